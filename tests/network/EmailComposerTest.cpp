// The one e-mail composer: the desktop's e-mail portal on a private session bus when it
// answers (files handed over as open descriptors), else xdg-email with an argument list
// (a stand-in on the PATH that fails on an empty option, as the real one does).

#include "network/Mail/EmailComposer.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeDBusService.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/SessionBus.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace NetworkTests {
namespace {

using Veltrix::Gleamnet::Mail::EmailComposer;
using Veltrix::Gleamnet::Mail::EmailMessage;

// The portal: records what ComposeEmail was given, with the attachments' bytes.
class FakeEmailPortal : public TestSupport::FakeDBusService {
public:
    // Serves the composer's own service name and object path on the given bus; registering the
    // descriptor list type lets qdbus_cast decode attachment_fds.
    explicit FakeEmailPortal(QDBusConnection bus)
        : FakeDBusService(std::move(bus), EmailComposer::Service, EmailComposer::Path)
    {
        qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        if (message.interface() != EmailComposer::Interface || message.member() != "ComposeEmail")
            return false;
        // The options map is the call's second argument; any key that is missing reads as an empty
        // string.
        const QVariantMap options = qdbus_cast<QVariantMap>(message.arguments().value(1));
        address = options.value("address").toString();
        subject = options.value("subject").toString();
        body = options.value("body").toString();
        const auto fds = qdbus_cast<QList<QDBusUnixFileDescriptor>>(options.value("attachment_fds"));
        // Each descriptor is read through QFile, and one that does not open is skipped, so
        // attachments holds only the contents that could be read.
        for (const auto& fd : fds) {
            QFile file;
            if (file.open(fd.fileDescriptor(), QIODevice::ReadOnly))
                attachments << QString::fromUtf8(file.readAll());
        }
        // The reply carries a request object path; with this reply the test expects Compose to
        // report success.
        Bus().send(message.createReply(QVariant::fromValue(QDBusObjectPath("/org/freedesktop/portal/desktop/request/1"))));
        return true;
    }

    QString address;
    QString subject;
    QString body;
    QStringList attachments;
};

using TestSupport::ScopedEnvironment;

TEST(EmailComposerTest, ThePortalGetsTheMessageAndWithoutItXdgEmailDoes)
{
    TestSupport::SessionBus bus;
    // Without a private session bus there is no portal to test, so the test is skipped.
    if (!bus.Running())
        GTEST_SKIP() << "dbus-daemon is not installed (scripts/deps.sh installs it)";
    QTemporaryDir dir;
    const std::string clip = dir.path().toStdString() + "/a clip.mp4";
    std::ofstream(clip) << "clip bytes";
    // A subject with shell syntax and a body with a newline must reach both paths unchanged, and
    // the attachment's file name contains a space.
    const EmailMessage message{"friend@example.org", "Hi; $(rm -rf ~)", "Look\nhttps://clips.example/v/1", {clip}};
    std::vector<QStringList> launched;
    // Records the program and its arguments instead of starting anything, and reports exit code 0.
    const auto runner = [&](QString program, QStringList arguments) -> QCoro::Task<std::optional<int>> {
        launched.push_back(QStringList{program} + arguments);
        co_return 0;
    };

    {
        // The portal lives only in this scope, so the second composer finds no portal on the bus
        // and falls back to the runner.
        FakeEmailPortal portal(bus.Connect());
        EmailComposer composer(bus.Connect(), runner);
        EXPECT_TRUE(RuntimeTests::Await(composer.Compose(message)));
        EXPECT_EQ(portal.address, "friend@example.org");
        EXPECT_EQ(portal.subject, "Hi; $(rm -rf ~)");
        EXPECT_EQ(portal.body, "Look\nhttps://clips.example/v/1");
        EXPECT_EQ(portal.attachments, QStringList{"clip bytes"});
        EXPECT_TRUE(launched.empty());
    }

    EmailComposer composer(bus.Connect(), runner);
    EXPECT_TRUE(RuntimeTests::Await(composer.Compose(message)));
    ASSERT_EQ(launched.size(), 1u);
    // Expected order: --utf8, the subject and body options, one --attach per file, and the address
    // last as a plain argument.
    EXPECT_EQ(launched[0], (QStringList{"xdg-email", "--utf8", "--subject", "Hi; $(rm -rf ~)", "--body",
                                        "Look\nhttps://clips.example/v/1", "--attach", QString::fromStdString(clip),
                                        "friend@example.org"}));
}

// The real xdg-email refuses the whole e-mail for an empty option's text: the composer
// leaves empty texts out, and reports the program's failure as a failure.
TEST(EmailComposerTest, XdgEmail_EmptyTextsLeftOut_ItsFailureIsOne)
{
    QTemporaryDir dir;
    const std::string bin = dir.path().toStdString();
    const std::string out = bin + "/args.txt";
    {
        std::ofstream script(bin + "/xdg-email");
        // The script exits 1 on any empty argument, otherwise writes each argument on its own line
        // to args.txt and exits with FAKE_XDG_EMAIL_EXIT, or 0 if that is unset.
        script << "#!/bin/sh\nfor a in \"$@\"; do [ -z \"$a\" ] && exit 1; done\n"
               << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << out << "'\n"
               << "exit ${FAKE_XDG_EMAIL_EXIT:-0}\n";
    }
    std::filesystem::permissions(bin + "/xdg-email", std::filesystem::perms::owner_all);
    // Putting the folder first on PATH makes the script the xdg-email that is found.
    const ScopedEnvironment path("PATH", bin + ":" + std::getenv("PATH"));
    // The connection is never opened, so the composer goes straight to xdg-email.
    EmailComposer composer(QDBusConnection(QStringLiteral("not connected")));

    struct Case {
        EmailMessage message;
        const char* exitCode;
        bool composed;
        const char* arguments;   // what the program was given
    };
    // First case: empty address, subject and body leave only --utf8 and the attachment; second:
    // texts with shell syntax arrive as single arguments; third: exit code 3 gives false although
    // the arguments were still written.
    for (const auto& [message, exitCode, composed, arguments] :
         {Case{{"", "", "", {"/tmp/a b.mp4"}}, "0", true, "--utf8\n--attach\n/tmp/a b.mp4\n"},
          Case{{"dev@example.org", "Logs; $(touch pwned)", "`id`", {}}, "0", true,
               "--utf8\n--subject\nLogs; $(touch pwned)\n--body\n`id`\ndev@example.org\n"},
          Case{{"", "s", "", {}}, "3", false, "--utf8\n--subject\ns\n"}}) {
        // Removing the output first means a run that writes nothing reads back as empty.
        std::filesystem::remove(out);
        const ScopedEnvironment exit("FAKE_XDG_EMAIL_EXIT", exitCode);
        EXPECT_EQ(RuntimeTests::Await(composer.Compose(message)), composed) << arguments;
        std::ifstream in(out);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), arguments);
    }
    // The subject's command was not run by any shell.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "pwned"));

    // An address that would read as an option is refused before anything runs.
    std::filesystem::remove(out);
    // No output file afterwards shows that the program never ran.
    EXPECT_FALSE(RuntimeTests::Await(composer.Compose({"--help", "s", "b", {}})));
    EXPECT_FALSE(std::filesystem::exists(out));
}

// E-mail is offered only where a desktop entry takes mailto: addresses.
TEST(EmailComposerTest, HandlerAvailable_OnlyWithAMailtoEntry)
{
    QTemporaryDir home, system;
    const std::string apps = system.path().toStdString() + "/applications/sub";
    std::filesystem::create_directories(apps);
    const ScopedEnvironment dataHome("XDG_DATA_HOME", home.path().toStdString());
    const ScopedEnvironment dataDirs("XDG_DATA_DIRS", system.path().toStdString());
    std::ofstream(apps + "/viewer.desktop") << "[Desktop Entry]\nName=Viewer\nMimeType=image/png;text/x-mailto;\n";
    // The entry lists text/x-mailto, which does not count; only x-scheme-handler/mailto does, as
    // the next entry shows.
    EXPECT_FALSE(EmailComposer::HandlerAvailable());
    std::ofstream(system.path().toStdString() + "/applications/mail.desktop") << "[Desktop Entry]\nName=Mail\nMimeType=message/rfc822;x-scheme-handler/mailto;\n";
    EXPECT_TRUE(EmailComposer::HandlerAvailable());
    // The user's own entry of the same name hides it.
    std::filesystem::create_directories(home.path().toStdString() + "/applications");
    // The user's entry has the same file name and Hidden=true, so the system entry no longer
    // counts.
    std::ofstream(home.path().toStdString() + "/applications/mail.desktop")
        << "[Desktop Entry]\nName=Mail\nHidden=true\n";
    EXPECT_FALSE(EmailComposer::HandlerAvailable());
}

} // namespace
} // namespace NetworkTests
