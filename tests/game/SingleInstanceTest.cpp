// One app per user: a later start hands its arguments to the running one over the local
// socket; a socket left by a program that died is taken over.

#include "game/SingleInstance.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <latch>
#include <optional>
#include <thread>

namespace AppTests {

using Veltrix::Mimblet::SingleInstance;

// The running instance listens. Each later instance, on its own thread, hands over its argument
// string and activation token, and the running one reports both through ArgumentsReceived.
TEST(SingleInstance, ALaterStartHandsItsArgumentsAndActivationTokenToTheRunningOne)
{
    QTemporaryDir dir;
    // A fresh temporary folder per test gives each run its own socket path.
    const std::string path = (dir.path() + "/mimblet.sock").toStdString();
    SingleInstance running(path);
    // False means this instance found nobody to hand over to and now listens itself.
    ASSERT_FALSE(running.HandOverOrListen(""));
    std::vector<std::pair<std::string, std::string>> received;
    running.ArgumentsReceived.connect(
        [&](const std::string& arguments, const std::string& token) { received.emplace_back(arguments, token); });

    // Later starts with and without a token; each blocks while it hands over, so they run
    // beside this event loop.
    for (const auto& [arguments, token] : {std::pair<std::string, std::string>{"vx-launch=toast id=7", "wayland-token_1"},
                                           {"vx-launch=second", ""}}) {
        // Written on the later start's thread and read only after join.
        std::atomic<bool> handedOver = false;
        std::thread later([&, arguments = arguments, token = token] {
            SingleInstance second(path);
            // True means the arguments reached a running instance; the call blocks until then,
            // which is why it needs its own thread while the main thread runs the event loop.
            handedOver = second.HandOverOrListen(arguments, token);
        });
        // Taken before the wait, so the check below looks for exactly one new hand-over for each
        // start.
        const std::size_t before = received.size();
        // QTRY processes events while it polls, which lets the listening instance accept the
        // connection and emit the signal.
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), before + 1, 5000);
        later.join();
        EXPECT_TRUE(handedOver);
        // The empty token in the second case must arrive empty, with its arguments intact.
        EXPECT_EQ(received.back(), std::make_pair(arguments, token));
    }
}

// A plain file sits at the socket path, with a lock naming a process that has ended on this host.
// The first start must listen in their place and then accept a later start's hand-over.
TEST(SingleInstance, ASocketLeftByADeadProgramIsTakenOver)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/mimblet.sock").toStdString();
    std::ofstream(path) << "stale";
    // ...with the lock of a program that has ended.
    QProcess ended;
    // The true command exits at once, leaving the id of a process that has just ended.
    ended.start("true");
    ASSERT_TRUE(ended.waitForStarted(5000));
    const qint64 endedId = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(5000));
    // The lock holds the ended process's id, a name and this machine's host name, one per line.
    std::ofstream(path + ".lock") << endedId << "\nmimblet\n" << QSysInfo::machineHostName().toStdString() << "\n";
    SingleInstance first(path);
    EXPECT_FALSE(first.HandOverOrListen("")) << "nobody answers on a stale socket";

    std::vector<std::string> received;
    first.ArgumentsReceived.connect([&](const std::string& arguments, const std::string&) { received.push_back(arguments); });
    // A successful hand-over shows that the first start really listens on the path it took over.
    std::thread later([&] { SingleInstance(path).HandOverOrListen("again"); });
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), std::size_t(1), 5000);
    later.join();
    EXPECT_EQ(received[0], "again");
}

// Six starts on one path are released together, and exactly one may end up listening. Twenty
// rounds with fresh folders give the race more chances to show.
TEST(SingleInstance, OfStartsAtTheSameMomentExactlyOneRuns)
{
    constexpr int Starts = 6;
    for (int round = 0; round < 20; ++round) {
        QTemporaryDir dir;
        const std::string path = (dir.path() + "/mimblet.sock").toStdString();
        std::atomic<int> running{0};
        // ready lines up all threads before the call. decided keeps every instance alive until all
        // have decided, so the listener still exists while the others try to hand over.
        std::latch ready(Starts), decided(Starts);
        std::vector<std::unique_ptr<QThread>> starts;
        for (int i = 0; i < Starts; ++i)
            starts.emplace_back(QThread::create([&] {
                SingleInstance start(path);
                ready.arrive_and_wait();
                // A start that returns false has become the listener, so only those are counted.
                if (!start.HandOverOrListen("x"))
                    ++running;
                decided.arrive_and_wait();
            }));
        for (auto& start : starts)
            start->start();
        for (auto& start : starts)
            start->wait();
        ASSERT_EQ(running.load(), 1) << "round " << round;
    }
}

// A runtime folder that everyone can write to must not be used as the socket's home.
TEST(SingleInstance, TheSocketIsNeverPlacedInARuntimeFolderOthersCanWrite)
{
    QTemporaryDir open;
    // 0x7777 sets every Qt read, write and execute flag for owner, user, group and others.
    ASSERT_TRUE(QFile::setPermissions(open.path(), QFileDevice::Permissions(0x7777)));
    const TestSupport::ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", open.path().toStdString());
    // The default path is computed while XDG_RUNTIME_DIR points at that open folder.
    const std::string path = SingleInstance::DefaultSocketPath();
    // rfind at position 0 matches only a prefix, so npos means the path does not lie inside the
    // open folder.
    EXPECT_EQ(path.rfind(open.path().toStdString(), 0), std::string::npos) << path;
}

} // namespace AppTests
