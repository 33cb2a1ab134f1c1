/*
 * Tests FileRandomAccessStream. A created file is written, partly overwritten after a seek,
 * flushed, and read back in Read mode. A path under a folder that does not exist must fail with a
 * PlatformException that carries the FileNotFound HResult.
 */
#include "runtime/Exceptions.h"
#include "runtime/storage/FileRandomAccessStream.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using Runtime::FileRandomAccessStream;

TEST(FileRandomAccessStream, WritesSeeksAndReadsBack)
{
    QTemporaryDir dir;
    const std::filesystem::path path = dir.filePath("data.bin").toStdString();
    {
        auto stream = FileRandomAccessStream::Open(path, FileRandomAccessStream::Mode::CreateReplace);
        stream->Write("hello world", 11);
        // Seeking to 6 and writing 5 bytes overwrites "world" in place, so the position ends at 6
        // + 5 = 11 and the size stays 11.
        stream->Seek(6);
        stream->Write("WORLD", 5);
        EXPECT_EQ(stream->Position(), 11u);
        EXPECT_EQ(stream->Size(), 11u);
        stream->Flush();
    }
    auto stream = FileRandomAccessStream::Open(path, FileRandomAccessStream::Mode::Read);
    char buffer[32] = {};
    EXPECT_EQ(stream->Read(buffer, sizeof buffer), 11u);
    EXPECT_STREQ(buffer, "hello WORLD");
    // At end of file a read returns 0, and a stream opened in Read mode refuses writes with
    // PlatformException.
    EXPECT_EQ(stream->Read(buffer, sizeof buffer), 0u);
    EXPECT_THROW(stream->Write("x", 1), Runtime::PlatformException);
}

TEST(FileRandomAccessStream, MissingFileIsFileNotFound)
{
    try {
        FileRandomAccessStream::Open("/nonexistent/folder/file", FileRandomAccessStream::Mode::Read);
        FAIL();
    } catch (const Runtime::PlatformException& e) {
        EXPECT_EQ(e.HResult(), Runtime::HResults::FileNotFound);
    }
}
