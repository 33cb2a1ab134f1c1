// The desktop's folder chooser over a private session bus, with a file-chooser portal of
// the test's own that answers on the request object as the real one does.

#include "recording/Sharing/PortalFolderPicker.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/SessionBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <gtest/gtest.h>

namespace RecordingTests {
namespace {

using Veltrix::Sharing::PortalFolderPicker;

class FakeFileChooser : public QDBusVirtualObject {
public:
    explicit FakeFileChooser(QDBusConnection bus) : m_bus(std::move(bus))
    {
        m_bus.registerVirtualObject(PortalFolderPicker::Path, this);
        m_bus.registerService(PortalFolderPicker::Service);
    }
    ~FakeFileChooser() override
    {
        m_bus.unregisterService(PortalFolderPicker::Service);
        m_bus.unregisterObject(PortalFolderPicker::Path);
    }
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        if (message.interface() != PortalFolderPicker::Interface || message.member() != "OpenFile")
            return false;
        title = message.arguments().value(1).toString();
        options = qdbus_cast<QVariantMap>(message.arguments().value(2));
        QString sender = message.service().mid(1);
        sender.replace('.', '_');
        const QString request = "/org/freedesktop/portal/desktop/request/" + sender + "/" + options.value("handle_token").toString();
        m_bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        QDBusMessage response = QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
        response << answer << QVariantMap{{"uris", uris}};
        m_bus.send(response);
        return true;
    }

    uint answer = 0;
    QStringList uris;
    QString title;
    QVariantMap options;

private:
    QDBusConnection m_bus;
};

TEST(FolderPickerTest, ThePortalsChoiceIsTheFolder)
{
    TestSupport::SessionBus bus;
    if (!bus.Running())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/deps.sh installs it)";
    {
        FakeFileChooser portal(bus.Connect());
        PortalFolderPicker picker(bus.Connect());

        // Given a user who picks a folder with a space in its name
        portal.uris = {"file:///home/someone/My%20Clips"};
        EXPECT_EQ(RuntimeTests::Await(picker.PickFolder("Save a copy")), std::filesystem::path("/home/someone/My Clips"));
        EXPECT_EQ(portal.title, "Save a copy");
        EXPECT_TRUE(portal.options.value("directory").toBool()) << "a folder, not a file, is asked for";

        // A cancelled chooser and a place that is no local folder choose nothing
        portal.answer = 1;
        EXPECT_FALSE(RuntimeTests::Await(picker.PickFolder("Save a copy")));
        portal.answer = 0;
        portal.uris = {"sftp://elsewhere/clips"};
        EXPECT_FALSE(RuntimeTests::Await(picker.PickFolder("Save a copy")));
    }
    // Without a portal nothing is chosen, and nothing hangs
    PortalFolderPicker lonely(bus.Connect());
    EXPECT_FALSE(RuntimeTests::Await(lonely.PickFolder("Save a copy")));
}

} // namespace
} // namespace RecordingTests
