// "Show in folder" over a private session bus: the file manager's ShowItems when one is on
// the bus, else the file's folder through the desktop's opener.

#include "platform/WinUtils/Launcher.h"
#include "recording/Sharing/FileManager.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/SessionBus.h"

#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace RecordingTests {
namespace {

using Veltrix::Sharing::FileManager;

// The file manager: records the items it was asked to show.
class FakeFileManager : public QDBusVirtualObject {
public:
    explicit FakeFileManager(QDBusConnection bus) : m_bus(std::move(bus))
    {
        m_bus.registerVirtualObject(FileManager::Path, this);
        m_bus.registerService(FileManager::Service);
    }
    ~FakeFileManager() override
    {
        m_bus.unregisterService(FileManager::Service);
        m_bus.unregisterObject(FileManager::Path);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        if (message.interface() != FileManager::Interface || message.member() != "ShowItems")
            return false;
        items = message.arguments().value(0).toStringList();
        m_bus.send(message.createReply());
        return true;
    }

    QStringList items;

private:
    QDBusConnection m_bus;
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

} // namespace
} // namespace RecordingTests
