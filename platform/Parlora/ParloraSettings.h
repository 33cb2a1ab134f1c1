#pragma once

#include <optional>
#include <string>

namespace Veltrix::Parlora {

// The build mode the app runs in: "Devel", "Prod" or "Release", set once at start-up by
// the framework's set-up step. Until it is set the app counts as a release build.
// Thread-safe: any thread.
class ParloraSettings {
public:
    ParloraSettings() = delete;

    // None until set.
    static std::optional<std::string> BuildMode();
    // None returns to the state before start-up set it (for tests).
    static void SetBuildMode(std::optional<std::string> buildMode);

    static bool IsDevel();
    static bool IsProd();
    // "Release", or no build mode set.
    static bool IsRelease();
};

} // namespace Veltrix::Parlora
