// One app per user: a later start hands its arguments to the running one over the local
// socket; a socket left by a program that died is taken over.

#include "game/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

namespace AppTests {

using Veltrix::Mimblet::SingleInstance;

TEST(SingleInstance, ALaterStartHandsItsArgumentsToTheRunningOne)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/mimblet.sock").toStdString();
    SingleInstance running(path);
    ASSERT_FALSE(running.HandOverOrListen(""));
    std::vector<std::string> received;
    running.ArgumentsReceived.connect([&](const std::string& arguments) { received.push_back(arguments); });

    // The later start blocks while it hands over, so it runs beside this event loop.
    bool handedOver = false;
    std::thread later([&] {
        SingleInstance second(path);
        handedOver = second.HandOverOrListen("vx-launch=toast id=7");
    });
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), std::size_t(1), 5000);
    later.join();
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(received[0], "vx-launch=toast id=7");
}

TEST(SingleInstance, ASocketLeftByADeadProgramIsTakenOver)
{
    QTemporaryDir dir;
    const std::string path = (dir.path() + "/mimblet.sock").toStdString();
    std::ofstream(path) << "stale";
    SingleInstance first(path);
    EXPECT_FALSE(first.HandOverOrListen("")) << "nobody answers on a stale socket";

    std::vector<std::string> received;
    first.ArgumentsReceived.connect([&](const std::string& arguments) { received.push_back(arguments); });
    std::thread later([&] { SingleInstance(path).HandOverOrListen("again"); });
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), std::size_t(1), 5000);
    later.join();
    EXPECT_EQ(received[0], "again");
}

} // namespace AppTests
