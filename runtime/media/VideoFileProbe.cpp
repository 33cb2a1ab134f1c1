#include "runtime/media/VideoFileProbe.h"

#include "runtime/activation/Activator.h"
#include "runtime/media/IVideoProbe.h"

#include <QtGlobal>

#include <memory>
#include <system_error>

namespace Runtime::Media {

namespace {

// Loaded with the first file checked and kept for the process (components are never
// unloaded); null when the library cannot be loaded.
IVideoProbe* LoadedProbe()
{
    static const std::shared_ptr<IVideoProbe> probe = []() -> std::shared_ptr<IVideoProbe> {
        try {
            return Activator::Current().Activate<IVideoProbe>("Runtime.Media.VideoProbe");
        } catch (const std::exception& e) {
            qWarning("Video files cannot be checked, so none is taken: %s", e.what());
            return nullptr;
        }
    }();
    return probe.get();
}

} // namespace

// A pool thread.
std::optional<std::string> VideoFileProbe::Problem(const std::filesystem::path& file)
{
    // Opening a pipe or device would wait for a writer for good: only a non-empty regular
    // file is read.
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return "there is no such file";
    if (!std::filesystem::is_regular_file(file, error))
        return "it is not a regular file";
    const auto bytes = std::filesystem::file_size(file, error);
    if (error)
        return "it cannot be read (" + error.message() + ")";
    if (bytes == 0)
        return "it is empty";
    IVideoProbe* probe = LoadedProbe();
    if (!probe)
        return "video files cannot be checked here";
    return probe->Problem(file);
}

} // namespace Runtime::Media
