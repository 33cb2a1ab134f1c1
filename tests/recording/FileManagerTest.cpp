// "Show in folder" over a private session bus: the file manager's ShowItems when one is on
// the bus, else the file's folder through the desktop's opener.

#include "platform/WinUtils/Launcher.h"
#include "recording/Sharing/FileManager.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeDBusService.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/SessionBus.h"

#include <QDBusMessage>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <vector>

namespace RecordingTests {
namespace {

using Veltrix::Sharing::FileManager;

// The file manager: records the items it was asked to show.
class FakeFileManager : public TestSupport::FakeDBusService {
public:
    explicit FakeFileManager(QDBusConnection bus)
        : FakeDBusService(std::move(bus), FileManager::Service, FileManager::Path) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        if (message.interface() != FileManager::Interface || message.member() != "ShowItems")
            return false;
        items = message.arguments().value(0).toStringList();
        Bus().send(message.createReply());
        return true;
    }

    QStringList items;
};

TEST(FileManagerTest, ShowsTheFileInItsManagerElseOpensItsFolder)
{
    TestSupport::SessionBus bus;
    if (!bus.Running())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/deps.sh installs it)";
    std::vector<QUrl> opened;
    bool opens = true;
    Veltrix::WinUtils::Launcher::SetOpener([&](const QUrl& url) {
        opened.push_back(url);
        return opens;
    });
    const std::filesystem::path clip = "/home/someone/Videos/Parlora/My clip #1.mp4";
    {
        FakeFileManager manager(bus.Connect());
        EXPECT_TRUE(RuntimeTests::Await(FileManager::ShowItem(clip, bus.Connect())));
        EXPECT_EQ(manager.items, QStringList{"file:///home/someone/Videos/Parlora/My%20clip%20%231.mp4"});
        EXPECT_TRUE(opened.empty());
    }
    // No file manager on the bus: the folder opens.
    EXPECT_TRUE(RuntimeTests::Await(FileManager::ShowItem(clip, bus.Connect())));
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl::fromLocalFile("/home/someone/Videos/Parlora")});
    // Nothing can open it: the caller learns so.
    opens = false;
    EXPECT_FALSE(RuntimeTests::Await(FileManager::ShowItem(clip, bus.Connect())));
    Veltrix::WinUtils::Launcher::SetOpener(nullptr);
}

// Without a file manager the folder goes to xdg-open, whose failure (no program opens
// folders on this desktop) comes as its exit code: the caller learns it, and is not told
// the folder was shown.
TEST(FileManagerTest, TheOpenersFailureToOpenTheFolderIsOne)
{
    QTemporaryDir bin;
    const std::string got = bin.path().toStdString() + "/got.txt";
    {
        std::ofstream script(bin.path().toStdString() + "/xdg-open");
        script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << got << "'\nexit ${FAKE_XDG_OPEN_EXIT:-0}\n";
    }
    std::filesystem::permissions(bin.path().toStdString() + "/xdg-open", std::filesystem::perms::owner_all);
    const TestSupport::ScopedEnvironment path("PATH", bin.path().toStdString() + ":" + std::getenv("PATH"));
    const std::filesystem::path clip = "/home/someone/Videos/Parlora/My clip #1.mp4";
    const QDBusConnection noBus(QStringLiteral("not connected"));
    for (const auto& [exitCode, shown] : {std::pair{"0", true}, std::pair{"3", false}}) {
        SCOPED_TRACE(exitCode);
        const TestSupport::ScopedEnvironment exit("FAKE_XDG_OPEN_EXIT", exitCode);
        std::filesystem::remove(got);
        EXPECT_EQ(RuntimeTests::Await(FileManager::ShowItem(clip, noBus)), shown);
        std::ifstream in(got);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "file:///home/someone/Videos/Parlora\n");
    }
}

} // namespace
} // namespace RecordingTests
