#pragma once

// The ffmpeg command the encoding benchmarks compare against: raw BGRA frames and 16-bit
// mono audio encoded with the encoder component's settings, run as a child process.

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace Bench {

// The input stage of the commands below: the raw frames and track read and the frames
// converted to the encoder's picture format as the encoding command does, then dropped
// (a null output). Its time, taken from the encoding command's, leaves the encoding alone.
inline std::vector<std::string> FfmpegInputArguments(int width, int height, const std::filesystem::path& rawFrames,
                                                     const std::filesystem::path& rawAudio)
{
    const auto size = std::to_string(width) + "x" + std::to_string(height);
    return {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
            "-f", "rawvideo", "-pix_fmt", "bgra", "-s", size, "-framerate", "10", "-i", rawFrames.string(),
            "-f", "s16le", "-ar", "48000", "-ac", "1", "-i", rawAudio.string(),
            "-sws_flags", "bilinear", "-pix_fmt", "yuv420p"};
}

inline std::vector<std::string> FfmpegInputStageCommand(int width, int height, const std::filesystem::path& rawFrames,
                                                        const std::filesystem::path& rawAudio)
{
    auto command = FfmpegInputArguments(width, height, rawFrames, rawAudio);
    command.insert(command.end(), {"-f", "null", "-"});
    return command;
}

// The component's settings: x264 preset, threads and no B-frames, 840 kbit/s, 10 fps,
// BGRA converted with bilinear filtering; AAC 96 kbit/s, 48000 Hz mono.
inline std::vector<std::string> FfmpegMp4Command(int width, int height, const std::filesystem::path& rawFrames,
                                                 const std::filesystem::path& rawAudio, const std::filesystem::path& output)
{
    auto command = FfmpegInputArguments(width, height, rawFrames, rawAudio);
    command.insert(command.end(), {"-c:v", "libx264", "-preset", "veryfast", "-threads", "4", "-bf", "0", "-b:v", "840k",
                                   "-c:a", "aac", "-b:a", "96k", "-ar", "48000", "-ac", "1", output.string()});
    return command;
}

// Runs the command (no shell) to its end; its peak resident size in KiB. Throws when it
// cannot start or fails.
inline long RunCommand(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot start " + arguments[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments[0] + " failed");
    return usage.ru_maxrss;
}

} // namespace Bench
