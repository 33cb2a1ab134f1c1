#pragma once

#include "Encodrix/IVideoEncoder.h"
#include "Encodrix/IVideoEncoderFactory.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace Runtime {
class IRandomAccessStream;
}

namespace Encodrix {

// One MP4 file being encoded by the encoder component ("Veltrix.VideoEncoding.VideoEncoder"):
// the program's own face of the component, which owns the output file and its stream.
// One caller at a time (the encoding run's pool thread). A failing component call throws
// Runtime::PlatformException with the component's result code.
class VideoEncoder {
public:
    // Whether clips can be encoded here; the component is asked once per process (a
    // component that cannot be loaded counts as unavailable). Any thread.
    static bool IsAvailable();

    // The folder the encoder's files are made in: the app's local folder.
    static std::filesystem::path Folder();
    // A new file `fileName` in Folder(), replacing one of that name, encoded at
    // width x height. ArgumentException for a name that is not one plain file name; a
    // component that cannot start on the file (its header not written) leaves no file.
    static std::unique_ptr<VideoEncoder> CreateVideoEncoder(int32_t width, int32_t height, const std::string& fileName);

    VideoEncoder(int32_t width, int32_t height, std::filesystem::path file,
                 std::shared_ptr<Runtime::IRandomAccessStream> stream);
    ~VideoEncoder();
    VideoEncoder(const VideoEncoder&) = delete;
    VideoEncoder& operator=(const VideoEncoder&) = delete;

    // `pixels` holds width x height pixels of 4 bytes (B, G, R, A), rows top first.
    void AppendFrame(std::span<const uint8_t> pixels, uint32_t durationMs);
    // 16-bit mono PCM at 48000 Hz.
    void AddAudio(std::span<const uint8_t> pcm);
    // Completes the file and closes it; the stream is released also when that fails.
    void End();
    // The output file.
    std::optional<std::filesystem::path> VideoFilePath() const;

    // The component's factory; tests install a recording one (null: the real component again).
    static void SetComponentFactory(std::shared_ptr<Veltrix::VideoEncoding::IVideoEncoderFactory> factory);

private:
    static std::shared_ptr<Veltrix::VideoEncoding::IVideoEncoderFactory> ComponentFactory();

    std::shared_ptr<Veltrix::VideoEncoding::IVideoEncoder> nativeEncoder;
    std::shared_ptr<Runtime::IRandomAccessStream> stream;
    std::filesystem::path file;
};

} // namespace Encodrix
