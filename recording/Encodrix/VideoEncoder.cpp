#include "recording/Encodrix/VideoEncoder.h"

#include "runtime/activation/Activator.h"
#include "runtime/storage/FileRandomAccessStream.h"
#include "runtime/storage/StorageAddress.h"
#include "runtime/storage/StorageRoots.h"

#include <mutex>
#include <system_error>

namespace Encodrix {

using Veltrix::VideoEncoding::IVideoEncoderFactory;

namespace {

constexpr const char* ComponentClassName = "Veltrix.VideoEncoding.VideoEncoder";

std::mutex factoryLock;
std::shared_ptr<IVideoEncoderFactory> installedFactory;

} // namespace

void VideoEncoder::SetComponentFactory(std::shared_ptr<IVideoEncoderFactory> factory)
{
    std::lock_guard lock(factoryLock);
    installedFactory = std::move(factory);
}

std::shared_ptr<IVideoEncoderFactory> VideoEncoder::ComponentFactory()
{
    {
        std::lock_guard lock(factoryLock);
        if (installedFactory)
            return installedFactory;
    }
    return Runtime::Activator::Current().Activate<IVideoEncoderFactory>(ComponentClassName);
}

bool VideoEncoder::IsAvailable()
{
    // The component's own answer is always yes once it loads; it is loaded with the first
    // clip encoded, not here: it links FFmpeg and its encoders, which would cost the app
    // some 20 MB from launch on. A component that is installed but cannot load fails that
    // clip's encoding with its error.
    static const bool available = [] {
        {
            std::lock_guard lock(factoryLock);
            if (installedFactory)
                return installedFactory->IsAvailable();
        }
        return Runtime::Activator::Current().IsInstalled(ComponentClassName);
    }();
    return available;
}

std::filesystem::path VideoEncoder::Folder() { return Runtime::StorageRoots::LocalFolder(); }

std::unique_ptr<VideoEncoder> VideoEncoder::CreateVideoEncoder(int32_t width, int32_t height, const std::string& fileName)
{
    Runtime::StorageAddress::CheckName(fileName, "fileName");
    const auto folder = Folder();
    std::filesystem::create_directories(folder);
    const auto path = folder / fileName;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::shared_ptr<Runtime::IRandomAccessStream> stream =
        Runtime::FileRandomAccessStream::Open(path, Runtime::FileRandomAccessStream::Mode::CreateReplace);
    try {
        return std::make_unique<VideoEncoder>(width, height, path, std::move(stream));
    } catch (...) {
        // The component writes the file's header as it is made: on a full disk that fails,
        // and the empty file it was to fill goes too.
        std::filesystem::remove(path, ignored);
        throw;
    }
}

VideoEncoder::VideoEncoder(int32_t width, int32_t height, std::filesystem::path file,
                           std::shared_ptr<Runtime::IRandomAccessStream> stream)
    : nativeEncoder(ComponentFactory()->Create(width, height, stream)), stream(std::move(stream)), file(std::move(file))
{
}

VideoEncoder::~VideoEncoder() = default;

void VideoEncoder::AppendFrame(std::span<const uint8_t> pixels, uint32_t durationMs)
{
    nativeEncoder->AddFrame(pixels, durationMs);
}

void VideoEncoder::AddAudio(std::span<const uint8_t> pcm)
{
    nativeEncoder->AddAudioSample(pcm);
}

void VideoEncoder::End()
{
    // The component holds the stream until it is destroyed: both go, so the file is closed.
    auto encoder = std::move(nativeEncoder);
    auto output = std::move(stream);
    if (encoder)
        encoder->Finalize();
}

std::optional<std::filesystem::path> VideoEncoder::VideoFilePath() const
{
    if (file.empty())
        return std::nullopt;
    return file;
}

} // namespace Encodrix
