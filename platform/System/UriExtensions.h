#pragma once

#include <string>
#include <string_view>

namespace System {

// Conversions of address texts to the app's package addresses and to native paths.
// An address is absolute when it starts with a scheme ("ms-appx:", "http:", "file:");
// anything else is relative. No state; any thread.
class UriExtensions {
public:
    static constexpr std::string_view FILE_SCHEME = "file";
    static constexpr std::string_view FILE_CONSTANT = "file:";
    static constexpr std::string_view APP_DATA_SCHEME = "ms-appdata";

    UriExtensions() = delete;

    // A "file:" address unchanged; another absolute address as "ms-appx://" followed by
    // its path with escapes undone ("ms-appx:///a/b" keeps its form); a relative one as
    // "ms-appx:///" followed by it.
    static std::string GetContentUri(std::string_view u);

    // A "file" or "ms-appdata" address unchanged (the app's own stored files, such as
    // "ms-appdata:///local/grid_button.png", keep naming their data folder); otherwise its
    // path (escapes kept; the text itself for a relative address) made relative: "/a"
    // becomes "./a", "./a" stays, "a" becomes "./a"; a drive path ("C:/a") stays.
    static std::string GetNativeFilePath(std::string_view fileUri);

    // Whether the text starts with a scheme and ':'.
    static bool IsAbsolute(std::string_view address);
};

} // namespace System
