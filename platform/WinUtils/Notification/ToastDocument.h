#pragma once

#include <optional>
#include <string>

namespace Veltrix::WinUtils::Notification {

// A toast built from the one-image-and-text template: what an absent field leaves is the
// template's own value (no picture, no launch text, no audio element).
struct ToastDocument {
    std::string Text;
    std::optional<std::string> ImageSrc;
    std::optional<std::string> Launch;
    // The "audio" element: silent or not, and its sound.
    struct Audio {
        bool Silent = false;
        std::optional<std::string> Src;
        bool operator==(const Audio&) const = default;
    };
    std::optional<Audio> AudioElement;

    bool operator==(const ToastDocument&) const = default;
};

} // namespace Veltrix::WinUtils::Notification
