// Mail composition through a recording composer, and the desktop composer's argument list
// through a stand-in "xdg-email" on the PATH.

#include "NetworkTestSupport.h"

#include "network/Mail/MailManager.h"
#include "network/Mail/XdgEmailComposer.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

using namespace Veltrix::Gleamnet::Mail;
using Veltrix::WinUtils::Log::FileLogger;

namespace {

class RecordingComposer final : public IEmailComposer {
public:
    bool Compose(const EmailMessage& message) override
    {
        Messages.push_back(message);
        return true;
    }
    std::vector<EmailMessage> Messages;
};

size_t Count(const std::string& text, std::string_view part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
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
        std::ofstream(path) << "data";
        return path.string();
    }

    MailManager Manager;
    std::shared_ptr<RecordingComposer> Composer = std::make_shared<RecordingComposer>();
};

TEST_F(MailManagerTest, WithoutAttachments_RecipientSubjectAndBodyOnly)
{
    ASSERT_TRUE(Manager.SendEmailNow("dev@example.org", "Development files", "Body", std::nullopt));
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
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    ASSERT_TRUE(Manager.SendEmailNow("dev@example.org", "s", "b", std::vector<std::string>{zip, backslashed, "/nonexistent/file.txt"}));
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
    Manager.SendEmailNow("dev@example.org", "s", "b", std::vector<std::string>{archive});
    FileLogger::Log("after the archive");   // same session: no new header
    Manager.SendEmailNow("dev@example.org", "s", "b", std::vector<std::string>{live});
    FileLogger::Log("after the live log");   // the stopped logger starts a new session

    std::ifstream in(live);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(Count(log, std::string(FileLogger::Header)), 2u) << log;
    ASSERT_EQ(Composer->Messages.size(), 2u);
    EXPECT_EQ(Composer->Messages[1].Attachments, (std::vector<std::string>{live}));
    FileLogger::Stop();
    FileLogger::SetLogPath(savedPath);
}

TEST_F(MailManagerTest, DesktopComposer_GetsAnArgumentListAndNoShell)
{
    // A stand-in xdg-email that writes each argument on a line of its own.
    const auto bin = std::filesystem::path(m_folder.path().toStdString()) / "bin";
    std::filesystem::create_directories(bin);
    const auto out = bin / "args.txt";
    {
        std::ofstream script(bin / "xdg-email");
        script << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << out.string() << ".tmp\"\nmv \"" << out.string()
               << ".tmp\" \"" << out.string() << "\"\n";
    }
    std::filesystem::permissions(bin / "xdg-email", std::filesystem::perms::owner_all);
    const std::string savedPath = getenv("PATH");
    setenv("PATH", (bin.string() + ":" + savedPath).c_str(), 1);

    XdgEmailComposer composer;
    const bool started = composer.Compose({"dev@example.org", "Logs; $(touch pwned)", "Line 1\n`id`", {"/tmp/a b.zip"}});
    setenv("PATH", savedPath.c_str(), 1);
    ASSERT_TRUE(started);

    QElapsedTimer timer;
    timer.start();
    while (!std::filesystem::exists(out) && timer.elapsed() < 5000)
        QThread::msleep(10);
    std::ifstream in(out);
    const std::string args((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(args, "--utf8\n--subject\nLogs; $(touch pwned)\n--body\nLine 1\n`id`\n--attach\n/tmp/a b.zip\ndev@example.org\n");
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));

    // An address that would read as an option is refused.
    EXPECT_FALSE(composer.Compose({"--help", "s", "b", {}}));
}
