#pragma once

#include <string>

namespace Runtime {

// The app's language choice. The primary language override, when not empty, is the
// language the app's texts are shown in, ahead of the user's own languages; empty means
// the app follows the user's languages. Thread-safe: any thread.
class ApplicationLanguages {
public:
    ApplicationLanguages() = delete;

    static std::string PrimaryLanguageOverride();
    static void SetPrimaryLanguageOverride(std::string language);
};

} // namespace Runtime
