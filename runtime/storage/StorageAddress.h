#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace Runtime {

// Storage names and the app's addresses, mapped onto the roots of StorageRoots.
//
// A name (one file or folder) is refused when it is empty, "." or "..", or holds "/",
// "\" or NUL. A path is names joined by "/"; a trailing "/" (a folder) is allowed,
// an empty name elsewhere (a leading "/" or "a//b") is not, so a path can never leave
// the root it is resolved under.
//
// Addresses:
//   "ms-appx:///<path>"             the package folder; "\" in the path counts as "/"
//   "ms-appdata:///local/<path>"    the local folder
//   "ms-appdata:///temp/<path>"     the temporary folder
//   "ms-appdata:///roaming/<path>"  the roaming folder
// Schemes and the locality word are case-insensitive; an authority other than the empty
// one ("ms-appx://other/...") is refused; percent escapes are undone within each name,
// after the path was split, so "%2F" or "%2E%2E" cannot smuggle a separator or "..".
// Symbolic links are followed, but a path that leads out of its root through one (a
// link below the local folder that points elsewhere, or one that points nowhere) is
// refused too. The check is made when the path is resolved: a link put in place after
// that is not seen.
// Every refusal is an ArgumentException. Thread-safe (no state of its own).
class StorageAddress {
public:
    // Throws ArgumentException naming paramName unless name is one valid name.
    static void CheckName(std::string_view name, const std::string& paramName = "name");

    // root / path, each name of the path checked as above (no percent decoding: these
    // are plain file names). With backslashesAreSeparators, "\" counts as "/" (package
    // paths written with either separator).
    static std::filesystem::path Combine(const std::filesystem::path& root, std::string_view path,
                                         bool backslashesAreSeparators = false);

    // Whether the text starts with one of the schemes above (it may still be refused).
    static bool IsAppAddress(std::string_view address);

    // The native path of an address; the local, temporary and roaming folders are
    // created when missing, nothing below them is.
    static std::filesystem::path ToPath(std::string_view address);

    // Whether `path` is `root` or lies below it once the symbolic links of both are
    // followed. A path whose last element is a link to nothing counts as outside (a file
    // created through it would appear wherever the link points).
    static bool IsInside(const std::filesystem::path& path, const std::filesystem::path& root);
};

} // namespace Runtime
