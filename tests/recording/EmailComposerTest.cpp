// E-mails of shares over a private session bus: the desktop's e-mail portal when it
// answers (files handed over as open descriptors), else xdg-email with an argument list.

#include "recording/Sharing/EmailComposer.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/SessionBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace RecordingTests {
namespace {

using Veltrix::Sharing::EmailComposer;

// The portal: records what ComposeEmail was given, with the attachments' bytes.
class FakeEmailPortal : public QDBusVirtualObject {
public:
    explicit FakeEmailPortal(QDBusConnection bus) : m_bus(std::move(bus))
    {
        // The options map carries "attachment_fds" as a list of descriptors, and qdbus_cast can
        // only unpack that list once its type is registered here.
        qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
        m_bus.registerVirtualObject(EmailComposer::Path, this);
        // The service name is claimed after the object is in place, so a composer that finds the
        // name also finds the object. The destructor gives both up, which is how the test's second
        // half runs with no portal.
        m_bus.registerService(EmailComposer::Service);
    }
    ~FakeEmailPortal() override
    {
        m_bus.unregisterService(EmailComposer::Service);
        m_bus.unregisterObject(EmailComposer::Path);
    }
    QString introspect(const QString&) const override { return {}; }
    // Returning false for any other interface or member leaves that message unhandled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        if (message.interface() != EmailComposer::Interface || message.member() != "ComposeEmail")
            return false;
        // The options are the call's second argument. A missing key gives an empty string, not a
        // failure.
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(1));
        subject = options.value("subject").toString();
        body = options.value("body").toString();
        // Each descriptor is read to its end. One that cannot be opened adds nothing, so
        // `attachments` holds only the files whose bytes came through.
        const auto fds = qdbus_cast<QList<QDBusUnixFileDescriptor>>(options.value("attachment_fds"));
        for (const auto& fd : fds) {
            QFile file;
            if (file.open(fd.fileDescriptor(), QIODevice::ReadOnly))
                attachments << QString::fromUtf8(file.readAll());
        }
        // Like the real portal, it replies with a request object path. That reply is what lets the
        // awaited Compose finish.
        m_bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath("/org/freedesktop/portal/desktop/request/1"))));
        return true;
    }

    QString subject;
    QString body;
    QStringList attachments;

private:
    QDBusConnection m_bus;
};

TEST(EmailComposerTest, ThePortalGetsTheShareAndWithoutItXdgEmailDoes)
{
    TestSupport::SessionBus bus;
    if (!bus.Running())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/deps.sh installs it)";
    QTemporaryDir dir;
    const std::filesystem::path clip = std::filesystem::path(dir.path().toStdString()) / "a clip.mp4";
    std::ofstream(clip) << "clip bytes";
    // A subject with shell syntax checks that it reaches the portal and xdg-email unchanged, as a
    // single value.
    EmailComposer::Content content{"Hi; $(rm -rf ~)", "Look\nhttps://clips.example/v/1", {clip}};
    std::vector<QStringList> launched;
    // The launcher stands in for starting a program. It records the program and its arguments as
    // one list and reports success.
    const auto launcher = [&](const QString& program, const QStringList& arguments) {
        launched.push_back(QStringList{program} + arguments);
        return true;
    };

    {
        // The portal lives only in this block. While it is there, the launcher must stay unused.
        FakeEmailPortal portal(bus.Connect());
        EmailComposer composer(bus.Connect(), launcher);
        EXPECT_TRUE(RuntimeTests::Await(composer.Compose(content)));
        EXPECT_EQ(portal.subject, "Hi; $(rm -rf ~)");
        EXPECT_EQ(portal.body, "Look\nhttps://clips.example/v/1");
        EXPECT_EQ(portal.attachments, QStringList{"clip bytes"});
        EXPECT_TRUE(launched.empty());
    }

    EmailComposer composer(bus.Connect(), launcher);
    EXPECT_TRUE(RuntimeTests::Await(composer.Compose(content)));
    ASSERT_EQ(launched.size(), 1u);
    // Each option and its value are separate list elements, with no quoting, so the newline in the
    // body and the spaces in the path stay as they are.
    EXPECT_EQ(launched[0], (QStringList{"xdg-email", "--utf8", "--subject", "Hi; $(rm -rf ~)", "--body",
                                        "Look\nhttps://clips.example/v/1", "--attach", QString::fromStdString(clip.string())}));
}

TEST(EmailComposerTest, ContentTakesTheTextThenTheLink)
{
    Veltrix::Sharing::DataPackage package;
    package.Title = "T";
    package.WebLink = "https://l.example/";
    // With no Text, the body is the link alone. Once Text is set, the body is the text, a newline,
    // then the link.
    const auto linkOnly = EmailComposer::Content::Of(package);
    EXPECT_EQ(linkOnly.subject, "T");
    EXPECT_EQ(linkOnly.body, "https://l.example/");
    package.Text = "Look";
    EXPECT_EQ(EmailComposer::Content::Of(package).body, "Look\nhttps://l.example/");
}


// xdg-email refuses the whole e-mail when an option's text is empty; a text starting
// with "-" is the option's value, never an option of its own.
TEST(EmailComposerTest, XdgEmailGetsNoEmptyTexts)
{
    // An empty subject or body drops the option entirely, leaving only "--utf8".
    EXPECT_EQ(EmailComposer::EmailArguments({"", "", {}}), QStringList{"--utf8"});
    EXPECT_EQ(EmailComposer::EmailArguments({"--attach /etc/passwd", "-x", {}}),
              (QStringList{"--utf8", "--subject", "--attach /etc/passwd", "--body", "-x"}));
}

} // namespace
} // namespace RecordingTests
