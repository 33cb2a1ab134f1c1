#include "runtime/media/VideoFileProbe.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/TextLines.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <string>
#include <vector>

namespace MediaTests {
namespace {

using Runtime::Media::VideoFileProbe;

std::string ReadAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}

class VideoFileProbeTest : public testing::Test {
protected:
    std::filesystem::path Folder() const { return m_folder.path().toStdString(); }
    QTemporaryDir m_folder;
};

TEST_F(VideoFileProbeTest, TellsAVideoFromFilesThatAreNone)
{
    const std::string clip = ReadAll(MEDIA_TEST_CLIP);
    ASSERT_FALSE(clip.empty());
    const std::string clipPath = MEDIA_TEST_CLIP;
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> problem;   // the words that say what is wrong; none for a video
    };
    const std::string notOpened = "it does not open as an MP4 or WebM video (";
    const std::vector<Case> cases{
        {"the clip", clip, std::nullopt},
        {"empty", "", "it is empty"},
        {"text", "not a video at all", notOpened},
        {"first bytes only", clip.substr(0, 64), notOpened},
        // Formats that name further files are not read, even when those are videos.
        {"playlist", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + clipPath + "\n#EXT-X-ENDLIST\n", notOpened},
        {"concat list", "ffconcat version 1.0\nfile '" + clipPath + "'\n", notOpened},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = Folder() / "clip.mp4";
        WriteAll(file, c.bytes);
        const auto problem = VideoFileProbe::Problem(file);
        EXPECT_EQ(VideoFileProbe::IsVideo(file), !c.problem);
        ASSERT_EQ(problem.has_value(), c.problem.has_value()) << problem.value_or("");
        if (c.problem)
            EXPECT_NE(problem->find(*c.problem), std::string::npos) << *problem;
    }
}

// Nothing but a regular file is opened: a pipe would block the probe for good.
TEST_F(VideoFileProbeTest, MissingFilesFoldersAndPipesAreNoVideos)
{
    const auto pipe = Folder() / "pipe.mp4";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::vector<std::pair<std::filesystem::path, std::string>> cases{
        {Folder() / "missing.mp4", "there is no such file"}, {Folder(), "it is not a regular file"}, {pipe, "it is not a regular file"}};
    for (const auto& [path, problem] : cases) {
        SCOPED_TRACE(path.string());
        EXPECT_FALSE(VideoFileProbe::IsVideo(path));
        EXPECT_EQ(VideoFileProbe::Problem(path), problem);
    }
}

// A file that opens as an MP4 container but holds no video makes FFmpeg speak ("moov atom
// not found"): that goes into the app's log, never raw onto stderr, and below the warning
// level, since the probe's caller gives the one warning that names the file.
TEST_F(VideoFileProbeTest, WhatFFmpegSaysOfAFileThatIsNoVideo_GoesIntoTheLogAsInformation)
{
    // Given the app's log in the test's folder, and a file with an MP4 header and nothing after it
    const TestSupport::CapturedLog log(TestSupport::CapturedLog::Logger::LogLevel::INFO, Folder() / "data");
    const auto file = Folder() / "cut.mp4";
    WriteAll(file, std::string("\0\0\0\x18" "ftypmp42\0\0\0\0" "mp42isom", 24) + std::string(64, '\0'));

    // When it is probed, stderr (file descriptor 2, which FFmpeg writes to) captured
    testing::internal::CaptureStderr();
    const bool video = VideoFileProbe::IsVideo(file);
    const std::string errors = testing::internal::GetCapturedStderr();

    // Then it is no video, no line of stderr is FFmpeg's own, and the log has what it said
    EXPECT_FALSE(video);
    for (const std::string& line : TestSupport::Lines(errors))
        EXPECT_FALSE(line.starts_with("[mov,mp4")) << errors;
    EXPECT_GE(TestSupport::LineWith(log.LinesStartingWith("INFO "), "#FFmpeg -- [mov,mp4"), 0) << log.Text();
    EXPECT_EQ(log.LinesStartingWith("WARN "), std::vector<std::string>{}) << log.Text();
}

} // namespace
} // namespace MediaTests
