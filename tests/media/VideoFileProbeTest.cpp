#include "runtime/media/VideoFileProbe.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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
        bool video;
    };
    const std::vector<Case> cases{
        {"the clip", clip, true},
        {"empty", "", false},
        {"text", "not a video at all", false},
        {"first bytes only", clip.substr(0, 64), false},
        // Formats that name further files are not read, even when those are videos.
        {"playlist", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + clipPath + "\n#EXT-X-ENDLIST\n", false},
        {"concat list", "ffconcat version 1.0\nfile '" + clipPath + "'\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = Folder() / "clip.mp4";
        WriteAll(file, c.bytes);
        EXPECT_EQ(VideoFileProbe::IsVideo(file), c.video);
    }
}

// Nothing but a regular file is opened: a pipe would block the probe for good.
TEST_F(VideoFileProbeTest, MissingFilesFoldersAndPipesAreNoVideos)
{
    const auto pipe = Folder() / "pipe.mp4";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const auto& path : {Folder() / "missing.mp4", Folder(), pipe}) {
        SCOPED_TRACE(path.string());
        EXPECT_FALSE(VideoFileProbe::IsVideo(path));
    }
}

} // namespace
} // namespace MediaTests
