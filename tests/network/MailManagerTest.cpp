// Mail composition through a recording composer (the desktop composer has its own test).

#include "NetworkTestSupport.h"

#include "network/Mail/MailManager.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "tests/runtime/TaskTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace Veltrix::Gleamnet::Mail;
using Veltrix::WinUtils::Log::FileLogger;

namespace {

using NetworkTests::RecordingComposer;

// Each search resumes one character past the last match, so overlapping matches count: "aaa"
// searched for "aa" gives 2.
size_t Count(const std::string& text, std::string_view part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Whether this process holds `file` open (the file logger's writer is started).
bool HeldOpen(const std::filesystem::path& file)
{
    // Walks the descriptor links under /proc/self/fd; read_symlink reports failures through
    // `error` and returns an empty path, so an unreadable entry simply does not match.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(fd.path(), error) == file)
            return true;
    }
    return false;
}

} // namespace

class MailManagerTest : public NetworkTests::NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        Manager.SetComposer(Composer);
        std::filesystem::create_directories(Runtime::StorageRoots::LocalFolder());
    }

    std::string MakeFile(const std::string& name)
    {
        const auto path = Runtime::StorageRoots::LocalFolder() / name;
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(path) << "data";
        return path.string();
    }

    MailManager Manager;
    std::shared_ptr<RecordingComposer> Composer = std::make_shared<RecordingComposer>();
};

TEST_F(MailManagerTest, WithoutAttachments_RecipientSubjectAndBodyOnly)
{
    // With std::nullopt for attachments, the message carries recipient, subject and body with no
    // attachment list.
    ASSERT_TRUE(RuntimeTests::Await(Manager.SendEmailNow("dev@example.org", "Development files", "Body", std::nullopt)));
    ASSERT_EQ(Composer->Messages.size(), 1u);
    EXPECT_EQ(Composer->Messages[0].To, "dev@example.org");
    EXPECT_EQ(Composer->Messages[0].Subject, "Development files");
    EXPECT_EQ(Composer->Messages[0].Body, "Body");
    EXPECT_TRUE(Composer->Messages[0].Attachments.empty());
}

TEST_F(MailManagerTest, Attachments_InOrderEitherSeparatorAndUnreadableOnesLeftOut)
{
    const std::string zip = MakeFile("VxLocalDump.zip");
    std::string backslashed = MakeFile("notes.txt");
    // With every slash turned into a backslash, the expected attachment is the forward-slash path,
    // the unreadable third path is dropped and the order is kept.
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    ASSERT_TRUE(RuntimeTests::Await(Manager.SendEmailNow("dev@example.org", "s", "b", std::vector<std::string>{zip, backslashed, "/nonexistent/file.txt"})));
    EXPECT_EQ(Composer->Messages.at(0).Attachments,
              (std::vector<std::string>{zip, (Runtime::StorageRoots::LocalFolder() / "notes.txt").string()}));
}

TEST_F(MailManagerTest, AttachingTheLiveLog_StopsTheFileLoggerFirst_AnArchiveDoesNot)
{
    const std::string live = (Runtime::StorageRoots::LocalFolder() / FileLogger::FileName).string();
    const std::string savedPath = FileLogger::LogPath();
    FileLogger::SetLogPath(live);   // the path is remembered per process: this test's folder
    FileLogger::Clear();
    FileLogger::Log("first line");
    const std::string archive = MakeFile("VxNativeLog.zip");
    RuntimeTests::Await(Manager.SendEmailNow("dev@example.org", "s", "b", std::vector<std::string>{archive}));
    // Attaching a zip archive leaves the file logger's writer holding the live log open.
    EXPECT_TRUE(HeldOpen(live));
    FileLogger::Log("after the archive");
    RuntimeTests::Await(Manager.SendEmailNow("dev@example.org", "s", "b", std::vector<std::string>{live}));
    // Attaching the live log itself releases the file before the mail is composed.
    EXPECT_FALSE(HeldOpen(live));
    FileLogger::Log("after the live log");   // the stopped logger goes on in the same session

    std::ifstream in(live);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    // The header appears once although the writer ran twice, so logging after the stop appended to
    // the same file.
    EXPECT_EQ(Count(log, std::string(FileLogger::Header)), 1u) << log;
    ASSERT_EQ(Composer->Messages.size(), 2u);
    EXPECT_EQ(Composer->Messages[1].Attachments, (std::vector<std::string>{live}));
    // Stopping the writer and restoring the saved path keeps later tests from writing into this
    // test's folder.
    FileLogger::Stop();
    FileLogger::SetLogPath(savedPath);
}
