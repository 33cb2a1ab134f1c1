// Desktop toasts over a private session bus with a fake notification service.

#include "runtime/notifications/DBusToastNotifier.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeDBusService.h"
#include "tests/support/SessionBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// The desktop's notification service: records Notify calls and answers with id 7.
class FakeNotifications : public TestSupport::FakeDBusService {
public:
    explicit FakeNotifications(QDBusConnection bus)
        : FakeDBusService(std::move(bus), Runtime::DBusToastNotifier::Service, Runtime::DBusToastNotifier::Path) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        if (message.member() != "Notify")
            return false;
        calls.push_back(message.arguments());
        Bus().send(message.createReply(QVariant::fromValue(7u)));
        return true;
    }

    // The service's signal that the user activated notification `id`.
    void Activate(uint id, const QString& action)
    {
        QDBusMessage signal = QDBusMessage::createSignal(Runtime::DBusToastNotifier::Path, Runtime::DBusToastNotifier::Interface, "ActionInvoked");
        signal << id << action;
        Bus().send(signal);
    }

    std::vector<QVariantList> calls;
};

} // namespace

TEST(DBusToastNotifierTest, Show_SendsANotificationAndActivationHandsBackItsLaunchText)
{
    TestSupport::SessionBus bus;
    if (!bus.Running())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/deps.sh installs it)";
    FakeNotifications service(bus.Connect());
    // The desktop entry is the application's.
    const QString entry = QGuiApplication::desktopFileName();
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.Toasty"));
    auto notifier = Runtime::DBusToastNotifier::Create(bus.Connect(), "mimblet", "file:///icons/mimblet.png");
    std::vector<std::string> activated;
    notifier->Activated.connect([&](const std::string& launch) { activated.push_back(launch); });

    // Show returns before anything is sent: the caller never waits for the service.
    notifier->Show({"Free food", "Come back", "launch-1"});
    EXPECT_TRUE(service.calls.empty());
    EXPECT_TRUE(RuntimeTests::PumpUntil([&] { return !service.calls.empty(); }, std::chrono::seconds(5)));
    ASSERT_EQ(service.calls.size(), 1u);
    const QVariantList& args = service.calls[0];
    EXPECT_EQ(args.value(0).toString(), "mimblet");
    EXPECT_EQ(args.value(2).toString(), "file:///icons/mimblet.png");
    EXPECT_EQ(args.value(3).toString(), "Free food");
    EXPECT_EQ(args.value(4).toString(), "Come back");
    EXPECT_EQ(args.value(5).toStringList(), (QStringList{"default", "Free food"}));
    EXPECT_EQ(qdbus_cast<QVariantMap>(args.value(6)).value("desktop-entry").toString(), "org.example.Toasty");
    // Without a package picture of that name, the icon theme's name
    EXPECT_EQ(Runtime::DBusToastNotifier::DefaultIcon(), "org.example.Toasty");
    QGuiApplication::setDesktopFileName(entry);

    // When the user activates another program's notification, then ours (id 7, asked
    // again until the notifier has taken the service's answer on this thread)
    service.Activate(8, "default");
    EXPECT_TRUE(RuntimeTests::PumpUntil(
        [&] {
            service.Activate(7, "default");
            return !activated.empty();
        },
        std::chrono::seconds(5)));
    EXPECT_EQ(activated, (std::vector<std::string>{"launch-1"}));
    bus.DisconnectAll();
}

TEST(DBusToastNotifierTest, NoBus_TheToastIsDroppedWithoutAFailure)
{
    const QDBusConnection nowhere = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/mimblet-bus"), "toast-nowhere");
    auto notifier = Runtime::DBusToastNotifier::Create(nowhere, "mimblet");
    EXPECT_NO_THROW(notifier->Show({"t", "b", "l"}));
    QDBusConnection::disconnectFromBus("toast-nowhere");
}
