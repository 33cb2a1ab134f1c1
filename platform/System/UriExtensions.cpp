#include "platform/System/UriExtensions.h"
#include "runtime/Ascii.h"

#include <QByteArray>

namespace System {

namespace {


// The scheme's length, without the ':'; 0 when the text has none. A single letter is a
// drive ("C:/a"), not a scheme.
size_t SchemeLength(std::string_view address)
{
    if (address.empty() || !Runtime::Ascii::IsAlpha(address[0]))
        return 0;
    size_t i = 1;
    while (i < address.size() && (Runtime::Ascii::IsAlphaNumeric(address[i]) || address[i] == '+' || address[i] == '-' || address[i] == '.'))
        ++i;
    return i > 1 && i < address.size() && address[i] == ':' ? i : 0;
}

bool SchemeIs(std::string_view address, std::string_view scheme)
{
    const size_t length = SchemeLength(address);
    if (length != scheme.size())
        return false;
    return Runtime::Ascii::EqualsIgnoreCase(address.substr(0, length), scheme);
}

// The path of an absolute address, escapes kept: after "<scheme>:" and "//authority",
// up to "?" or "#".
std::string_view AbsolutePath(std::string_view address)
{
    std::string_view rest = address.substr(SchemeLength(address) + 1);
    if (rest.starts_with("//")) {
        const size_t pathStart = rest.find_first_of("/?#", 2);
        rest = pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
    }
    return rest.substr(0, rest.find_first_of("?#"));
}

bool IsDrivePath(std::string_view path) { return path.size() > 2 && path[1] == ':' && Runtime::Ascii::IsAlpha(path[0]); }

} // namespace

bool UriExtensions::IsAbsolute(std::string_view address) { return SchemeLength(address) > 0; }

std::string UriExtensions::GetContentUri(std::string_view u)
{
    // File and app-data addresses name files of their own: as package addresses they would
    // name package files of the same path.
    if (u.starts_with(FILE_CONSTANT) || SchemeIs(u, APP_DATA_SCHEME))
        return std::string(u);
    if (!IsAbsolute(u))
        return "ms-appx:///" + std::string(u);
    const std::string_view path = AbsolutePath(u);
    const QByteArray localPath = QByteArray::fromPercentEncoding(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    return "ms-appx://" + localPath.toStdString();
}

std::string UriExtensions::GetNativeFilePath(std::string_view fileUri)
{
    if (SchemeIs(fileUri, FILE_SCHEME) || SchemeIs(fileUri, APP_DATA_SCHEME))
        return std::string(fileUri);
    const std::string_view path = IsAbsolute(fileUri) ? AbsolutePath(fileUri) : fileUri;
    if (IsDrivePath(path) || path.starts_with("./"))
        return std::string(path);
    if (path.starts_with('/'))
        return "." + std::string(path);
    return "./" + std::string(path);
}

} // namespace System
