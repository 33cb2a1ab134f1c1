#include "platform/Utils/DisplayPath.h"

#include <QDir>

namespace Veltrix::Utils {

namespace {

// Without "." and ".." steps and without a trailing "/".
std::filesystem::path Normal(const std::filesystem::path& path)
{
    auto normal = path.lexically_normal();
    if (!normal.has_filename() && normal.has_relative_path())
        normal = normal.parent_path();
    return normal;
}

} // namespace

std::string DisplayPath::Of(const std::filesystem::path& path)
{
    const std::filesystem::path home = Normal(QDir::homePath().toStdString());
    // Whole names are compared, so "/home/ann2" is not inside "/home/ann".
    const std::filesystem::path inside = Normal(path).lexically_relative(home);
    if (!home.is_absolute() || home == "/" || inside.empty() || *inside.begin() == "..")
        return path.string();
    if (inside == ".")
        return "~";
    return (std::filesystem::path("~") / inside).string();
}

} // namespace Veltrix::Utils
