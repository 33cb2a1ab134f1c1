/*
 * Turns app addresses (ms-appx: for the package, ms-appdata: for the local, temp or roaming
 * folder) and relative paths into file system paths under a fixed root. Each path is split on '/',
 * and each element is percent-decoded where the rules say so, checked by CheckName and appended.
 * IsInside then compares the canonical result with the canonical root, so neither a link nor a
 * name can lead out of it. Schemes and localities match without regard to case, and every
 * rejection is an ArgumentException naming the parameter.
 */
#include "runtime/storage/StorageAddress.h"

#include "runtime/Ascii.h"
#include "runtime/Exceptions.h"
#include "runtime/storage/StorageRoots.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>

namespace Runtime {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view PackageScheme = "ms-appx:";
constexpr std::string_view AppDataScheme = "ms-appdata:";

// The name as it can be shown in a message (a NUL would end the message text).
std::string Printable(std::string_view name)
{
    std::string out;
    for (char c : name)
        out += c == '\0' ? std::string("\\0") : std::string(1, c);
    return out;
}

// Undoes %XX escapes; a '%' not followed by two hex digits stays as it is.
std::string PercentDecoded(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // The test i + 2 < size makes sure both digits exist: in "a%4" the '%' stays literal,
        // while "%41" becomes the single byte 0x41.
        const int high = text[i] == '%' && i + 2 < text.size() ? Ascii::HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? Ascii::HexValue(text[i + 2]) : -1;
        if (low < 0) {
            out += text[i];
            continue;
        }
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

[[noreturn]] void ThrowBadAddress(std::string_view address, const char* why)
{
    throw ArgumentException("'" + Printable(address) + "' is not a valid app address: " + why, "address");
}

struct PathRules {
    bool backslashesAreSeparators = false;
    bool percentDecode = false;
    // Held by reference, so the struct must not outlive the string it was built from; both callers
    // pass function-local statics.
    const std::string& paramName;
};

fs::path Resolve(const fs::path& root, std::string_view path, const PathRules& rules)
{
    std::string text(path);
    if (rules.backslashesAreSeparators)
        std::replace(text.begin(), text.end(), '\\', '/');
    fs::path result = root;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('/', start);
        const bool last = end == std::string::npos;
        const std::string_view raw = std::string_view(text).substr(start, last ? std::string::npos : end - start);
        if (last && raw.empty())
            break; // an empty path, or a trailing "/": the folder itself
        // Decoding happens per element after splitting, so "%2F" cannot add a separator; a decoded
        // '/', NUL or ".." is then rejected by CheckName.
        const std::string name = rules.percentDecode ? PercentDecoded(raw) : std::string(raw);
        StorageAddress::CheckName(name, rules.paramName);
        result /= name;
        if (last)
            break;
        start = end + 1;
    }
    // Checked once on the whole result, because an element that is a symbolic link inside the root
    // could still point outside it.
    if (!StorageAddress::IsInside(result, root))
        throw ArgumentException("'" + Printable(path) + "' leads outside its storage folder.", rules.paramName);
    return result;
}

// The path part of "<scheme>//<authority>/<path>" when the authority is empty.
std::string_view PathAfterScheme(std::string_view address, std::string_view scheme)
{
    std::string_view rest = address.substr(scheme.size());
    if (rest.substr(0, 2) != "//")
        ThrowBadAddress(address, "expected \"//\" after the scheme");
    rest.remove_prefix(2);
    if (rest.empty())
        return rest;
    if (rest.front() != '/')
        ThrowBadAddress(address, "only the app's own package and data can be addressed");
    return rest.substr(1);
}

std::optional<fs::path> AppDataRoot(std::string_view locality)
{
    if (Ascii::EqualsIgnoreCase(locality, "local"))
        return StorageRoots::LocalFolder();
    if (Ascii::EqualsIgnoreCase(locality, "temp"))
        return StorageRoots::TemporaryFolder();
    if (Ascii::EqualsIgnoreCase(locality, "roaming"))
        return StorageRoots::RoamingFolder();
    return std::nullopt;
}

// "a/b/" as "a/b", so that it compares element by element with the paths below it.
fs::path WithoutTrailingSeparator(const fs::path& path)
{
    // Only a path ending in a separator has a relative part but no filename: "/a/b/" becomes
    // "/a/b", while "/" stays "/".
    return path.has_filename() || !path.has_relative_path() ? path : path.parent_path();
}

} // namespace

void StorageAddress::CheckName(std::string_view name, const std::string& paramName)
{
    // The three-character view includes the NUL, which a plain literal would drop.
    const bool bad = name.empty() || name == "." || name == ".."
                     || name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos;
    if (bad)
        throw ArgumentException("'" + Printable(name) + "' is not a valid file or folder name.", paramName);
}

// No percent-decoding here: each name is taken literally.
fs::path StorageAddress::Combine(const fs::path& root, std::string_view path, bool backslashesAreSeparators)
{
    static const std::string paramName = "path";
    return Resolve(root, path, PathRules {backslashesAreSeparators, false, paramName});
}

bool StorageAddress::IsInside(const fs::path& path, const fs::path& root)
{
    std::error_code error;
    // weakly_canonical resolves the part that exists and normalises the rest, so a root not yet
    // created still compares.
    const fs::path resolvedRoot = WithoutTrailingSeparator(fs::weakly_canonical(root, error));
    if (error)
        return false;
    struct stat st {};
    // lstat looks at the last element itself rather than at what it points to.
    const bool isLink = ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
    // A link must lead to something; any other path may name an item still to be made.
    const fs::path resolved = WithoutTrailingSeparator(isLink ? fs::canonical(path, error) : fs::weakly_canonical(path, error));
    if (error)
        return false;
    // Inside means the root's elements are a prefix of the path's, with the root itself counting
    // as inside. Root "/r/app" and "/r/apple/x" differ at the element "apple", so the latter is
    // not inside, though a plain string prefix test would match it.
    return std::mismatch(resolvedRoot.begin(), resolvedRoot.end(), resolved.begin(), resolved.end()).first
           == resolvedRoot.end();
}

bool StorageAddress::IsAppAddress(std::string_view address)
{
    return Ascii::StartsWithIgnoreCase(address, PackageScheme) || Ascii::StartsWithIgnoreCase(address, AppDataScheme);
}

fs::path StorageAddress::ToPath(std::string_view address)
{
    static const std::string paramName = "address";
    if (Ascii::StartsWithIgnoreCase(address, PackageScheme)) {
        const auto path = PathAfterScheme(address, PackageScheme);
        // Package paths treat backslashes as separators; app data paths do not, so there a
        // backslash reaches CheckName and is rejected.
        return Resolve(StorageRoots::PackageFolder(), path, PathRules {true, true, paramName});
    }
    if (!Ascii::StartsWithIgnoreCase(address, AppDataScheme))
        ThrowBadAddress(address, "unknown scheme");
    const auto path = PathAfterScheme(address, AppDataScheme);
    const size_t slash = path.find('/');
    const auto root = AppDataRoot(PercentDecoded(path.substr(0, slash)));
    if (!root)
        ThrowBadAddress(address, "expected local, temp or roaming");
    const auto rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    return Resolve(*root, rest, PathRules {false, true, paramName});
}

} // namespace Runtime
