/*
 * Turns a sound path into a file location: app addresses are converted, absolute paths pass
 * through unchanged, and any other path is joined under the package folder once its leading "./"
 * or ".\" prefixes are stripped.
 */
#include "engine/Sound/SoundFilePath.h"

#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"

namespace Veltrix::Core::Sound {

std::filesystem::path SoundFilePath::Resolve(std::string_view path)
{
    if (Runtime::StorageAddress::IsAppAddress(path))
        return Runtime::StorageAddress::ToPath(path);
    if (std::filesystem::path(path).is_absolute())
        return std::filesystem::path(path);
    // Every repeated prefix goes, so "././a.wav" becomes "a.wav".
    while (path.starts_with("./") || path.starts_with(".\\"))
        path.remove_prefix(2);
    return Runtime::StorageAddress::Combine(Runtime::StorageRoots::PackageFolder(), path, true);
}

} // namespace Veltrix::Core::Sound
