// The desktop's folder chooser over a private session bus, with a file-chooser portal of
// the test's own that answers on the request object as the real one does.

#include "recording/Sharing/PortalFolderPicker.h"
#include "runtime/Exceptions.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeDBusService.h"
#include "tests/support/SessionBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <gtest/gtest.h>

#include <memory>

namespace RecordingTests {
namespace {

using Veltrix::Sharing::PortalFolderPicker;

class FakeFileChooser : public TestSupport::FakeDBusService {
public:
    explicit FakeFileChooser(QDBusConnection bus)
        : FakeDBusService(std::move(bus), PortalFolderPicker::Service, PortalFolderPicker::Path,
                          QDBusConnection::SubPath) {}

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        if (message.interface() == "org.freedesktop.portal.Request" && message.member() == "Close") {
            closed.push_back(message.path());
            return true;
        }
        if (message.interface() != PortalFolderPicker::Interface || message.member() != "OpenFile")
            return false;
        title = message.arguments().value(1).toString();
        options = qdbus_cast<QVariantMap>(message.arguments().value(2));
        QString sender = message.service().mid(1);
        sender.replace('.', '_');
        const QString request = "/org/freedesktop/portal/desktop/request/" + sender + "/" + options.value("handle_token").toString();
        Bus().send(message.createReply(QVariant::fromValue(QDBusObjectPath(request))));
        requests.push_back(request);
        if (!hold)
            Respond(request);
        return true;
    }
    // Answers the request at `request` with `answer` and `uris`.
    void Respond(const QString& request)
    {
        QDBusMessage response = QDBusMessage::createSignal(request, "org.freedesktop.portal.Request", "Response");
        response << answer << QVariantMap{{"uris", uris}};
        Bus().send(response);
    }
    // The portal stops, as when it crashes with its chooser open.
    void Vanish() { Bus().unregisterService(PortalFolderPicker::Service); }

    uint answer = 0;
    QStringList uris;
    QString title;
    QVariantMap options;
    // The chooser stays open until the test answers.
    bool hold = false;
    QStringList requests;
    // The requests whose chooser the app closed.
    QStringList closed;
};

// The folder chosen, "none", "failed" when the place chosen is no local folder, or
// "unavailable" when no chooser could be shown.
std::string Outcome(QCoro::Task<std::optional<std::filesystem::path>>& choice)
{
    try {
        const auto folder = RuntimeTests::Await(choice);
        return folder ? folder->string() : "none";
    } catch (const Runtime::IOException&) {
        return "failed";
    } catch (const Runtime::NotSupportedException&) {
        return "unavailable";
    }
}

std::string Outcome(QCoro::Task<std::optional<std::filesystem::path>>&& choice) { return Outcome(choice); }

// A private bus with the test's portal and a picker on it.
class FolderPickerTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!bus.Running())
            GTEST_SKIP() << "dbus-daemon is not installed (scripts/deps.sh installs it)";
        portal = std::make_unique<FakeFileChooser>(bus.Connect());
        picker = std::make_unique<PortalFolderPicker>(bus.Connect());
    }

    TestSupport::SessionBus bus;
    std::unique_ptr<FakeFileChooser> portal;
    std::unique_ptr<PortalFolderPicker> picker;
};

TEST_F(FolderPickerTest, ThePortalsChoiceIsTheFolder)
{
    {
        auto& portal = *this->portal;
        auto& picker = *this->picker;

        // Given a user who picks a folder with a space in its name
        portal.uris = {"file:///home/someone/My%20Clips"};
        EXPECT_EQ(RuntimeTests::Await(picker.PickFolder("Save a copy", "Save here")), std::filesystem::path("/home/someone/My Clips"));
        EXPECT_EQ(portal.title, "Save a copy");
        EXPECT_TRUE(portal.options.value("directory").toBool()) << "a folder, not a file, is asked for";
        EXPECT_EQ(portal.options.value("accept_label").toString(), "Save here") << "the button says what the folder is for";

        // A cancelled chooser chooses nothing; a place that is no local folder fails
        portal.answer = 1;
        EXPECT_EQ(Outcome(picker.PickFolder("Save a copy", "Save here")), "none");
        // A chooser the portal ended itself (it could not show one) is no choice of the
        // user's: the caller may offer its own
        portal.answer = 2;
        EXPECT_EQ(Outcome(picker.PickFolder("Save a copy", "Save here")), "unavailable");
        portal.answer = 0;
        portal.uris = {"sftp://elsewhere/clips"};
        EXPECT_EQ(Outcome(picker.PickFolder("Save a copy", "Save here")), "failed");
    }
    portal.reset();
    // Without a portal no chooser can be shown, and nothing hangs
    PortalFolderPicker lonely(bus.Connect());
    EXPECT_EQ(Outcome(lonely.PickFolder("Save a copy", "Save here")), "unavailable");
}

// Only a folder on this machine named by an absolute path is taken, byte for byte.
TEST_F(FolderPickerTest, OnlyALocalAbsoluteFolderIsChosen)
{
    auto& portal = *this->portal;
    auto& picker = *this->picker;
    const struct {
        const char* uri;
        std::string outcome;
    } cases[] = {
        {"file://localhost/srv/clips", "/srv/clips"},
        {"file:///home/someone/caf%E9", "/home/someone/caf\xE9"},  // a name that is no UTF-8
        {"file:///home/someone/Clips%00/etc", "failed"},           // would be cut at the NUL
        {"file:clips", "failed"},                                  // relative
        {"file://elsewhere/clips", "failed"},                      // another machine
        {"file:///home/someone/../../etc", "failed"},
        {"file:///home/someone/%2E%2E/etc", "failed"},
        {"file:///home/someone/./clips", "failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.uri);
        portal.uris = {c.uri};
        EXPECT_EQ(Outcome(picker.PickFolder("Save a copy", "Save here")), c.outcome);
    }
}

TEST_F(FolderPickerTest, EveryChoiceEndsOnceWithItsOwnAnswer)
{
    auto& portal = *this->portal;
    auto& picker = *this->picker;
    portal.hold = true;
    portal.uris = {"file:///home/someone/Clips"};

    // Given a chooser that is open
    auto first = picker.PickFolder("Save a copy", "Save here");
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return portal.requests.size() == 1; }, std::chrono::seconds(5)));
    // A second choice meanwhile chooses nothing at once and leaves the first its answer
    auto second = picker.PickFolder("Save a copy", "Save here");
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return second.isReady(); }, std::chrono::seconds(5)));
    EXPECT_EQ(Outcome(second), "none");
    portal.Respond(portal.requests.front());
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return first.isReady(); }, std::chrono::seconds(5)));
    EXPECT_EQ(RuntimeTests::Await(first), std::filesystem::path("/home/someone/Clips"));

    // A choice given up closes its chooser and chooses nothing
    auto dropped = picker.PickFolder("Save a copy", "Save here");
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return portal.requests.size() == 2; }, std::chrono::seconds(5)));
    picker.Cancel();
    EXPECT_EQ(Outcome(dropped), "none");
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return !portal.closed.empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(portal.closed, QStringList{portal.requests.back()});

    // A portal that goes away with its chooser open fails the choice
    auto orphaned = picker.PickFolder("Save a copy", "Save here");
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return portal.requests.size() == 3; }, std::chrono::seconds(5)));
    portal.Vanish();
    ASSERT_TRUE(RuntimeTests::PumpUntil([&] { return orphaned.isReady(); }, std::chrono::seconds(5)))
        << "the choice waits for a portal that is gone";
    EXPECT_EQ(Outcome(orphaned), "unavailable");
}

} // namespace
} // namespace RecordingTests
