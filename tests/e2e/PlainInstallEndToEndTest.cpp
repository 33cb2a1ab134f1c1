// The app as the README installs it: no server address configured at all. The package's
// grid gives a new player food at once and a first-install pack, feeding works from the
// first minute, the count survives a restart, the daily reward comes once a day, and the
// keys behave as on a desktop (the back key never ends the app, Ctrl+Q does). No start
// writes a warning: nothing is missing where no server is configured. Each test starts on
// a data folder of its own and makes the earlier starts it needs.

#include "tests/e2e/AppFixture.h"

#include "platform/WinUtils/StorageManager.h"
#include "tests/support/TextLines.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <fstream>
#include <iostream>
#include <iterator>
#include <tuple>

namespace {

using namespace E2E;

class PlainInstallEndToEndTest : public AppEndToEndTest {
protected:
    static void SetUpTestSuite()
    {
        AppEndToEndTest::SetUpTestSuite();
        Server.reset();
    }

    // The food the package's grid gives for a pack.
    static int PackagedAmount(const QString& packId)
    {
        QFile file(QCoreApplication::applicationDirPath() + "/Assets/DefaultGrid.json");
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        const QJsonArray packs = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("iapuPacks")).toArray();
        for (const QJsonValue& pack : packs) {
            if (pack.toObject().value(QStringLiteral("id")).toString() != packId)
                continue;
            for (const QJsonValue& item : pack.toObject().value(QStringLiteral("items")).toArray())
                if (item.toObject().value(QStringLiteral("name")).toString() == QStringLiteral("food"))
                    return item.toObject().value(QStringLiteral("amount")).toInt();
        }
        return -1;
    }

    bool PopupShown(int amount)
    {
        return Log().find("The reward pop-up shows " + std::to_string(amount) + " awarded") != std::string::npos;
    }
    static void StartWithANewLog()
    {
        QFile::remove(Root->path() + "/data/LocalState/VxNativeLog.txt");
    }
    // A first start, closed once its rewards have settled; the food balance it ended with.
    int FirstStart()
    {
        StartWithANewLog();
        StartAndWaitForCharacter(0);
        EXPECT_TRUE(WaitFor(RewardsSettled, 20s)) << Log();
        const std::optional<int> balance = LastFoodBalance(Log());
        EXPECT_TRUE(balance.has_value()) << Log();
        CloseWithoutWarnings();
        return balance.value_or(-1);
    }
    // Moves the stored start of the daily reward's period back, as a day passing would
    // (the app is not running).
    static void MoveDailyPeriodBack(std::chrono::hours hours)
    {
        Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open((Root->path() + "/data/settings.db").toStdString()));
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        {
            // The daily reward's time in ticks (100 ns), shared by the currencies.
            Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::int64_t> last("lastDailyGcRewardUtcTicks", 0);
            ASSERT_NE(last.Value(), 0) << "no daily period was started";
            last.SetValue(last.Value() - std::chrono::duration_cast<std::chrono::milliseconds>(hours).count() * 10'000);
        }
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        Runtime::SettingsStore::SetCurrent(nullptr);
    }

    // Sets the stored food balance (the app is not running).
    static void SetStoredBalance(int balance)
    {
        Runtime::SettingsStore::SetCurrent(Runtime::SettingsStore::Open((Root->path() + "/data/settings.db").toStdString()));
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        {
            // The food account, JSON text under the currency store's key.
            Veltrix::WinUtils::Storage::IsolatedStorageProperty<std::string> account("vcaAccount", "");
            QJsonObject json = QJsonDocument::fromJson(QByteArray::fromStdString(account.Value())).object();
            ASSERT_TRUE(json.contains(QStringLiteral("Balance"))) << account.Value();
            json[QStringLiteral("Balance")] = balance;
            account.SetValue(QJsonDocument(json).toJson(QJsonDocument::Compact).toStdString());
        }
        Veltrix::WinUtils::StorageManager::SetCurrent(nullptr);
        Runtime::SettingsStore::SetCurrent(nullptr);
    }

    // With no server nothing lacks a server's entry: the program wrote no warning (a WARN
    // line on stderr) in this start.
    static void ExpectNoWarnings(const std::string& output)
    {
        std::string warnings;
        for (const std::string& line : TestSupport::Lines(output))
            if (line.starts_with("WARN "))
                warnings += line + "\n";
        EXPECT_EQ(warnings, "") << output;
    }
    // Closes the window as CloseCleanly does, and the start wrote no warning.
    void CloseWithoutWarnings()
    {
        std::string output;
        CloseCleanly(&output);
        ExpectNoWarnings(output);
    }

    static constexpr int NewAccount = 6;
};

TEST_F(PlainInstallEndToEndTest, FirstStart_FoodAndTheFirstInstallPack_FeedingWorks_BackKeyKeepsTheApp)
{
    const int firstInstall = PackagedAmount("firstInstallPack");
    ASSERT_GT(firstInstall, 0) << "the package's grid has no first-install pack";
    StartAndWaitForPage(0);

    // The bowl shows the new player's food with the first-install pack, and its pop-up over
    // the character, faded in (until it closes by itself, some seconds later).
    ASSERT_TRUE(WaitFor([&] { return LastFoodBalance(Log()) == NewAccount + firstInstall; }, 20s)) << Log();
    ASSERT_TRUE(WaitFor([&] { return PopupShown(firstInstall); }, 20s)) << Log();
    EXPECT_TRUE(WaitFor([&] { return DialogShare(TheDisplay->Grab(Area)) > 0.3; }, 5s)) << "the pop-up does not show";
    SaveScreenshot(TheDisplay->Grab(Area), "e2e_plain_first_install_popup");

    // The back key closes the pop-up, before it closes itself some seconds after it showed:
    // the app says which did. On the bare main page the key does nothing, as Backspace and
    // the mouse's back button do not either (checked below, once the food given after them
    // has come through: the app takes its input in order).
    const std::size_t beforeKeys = Log().size();
    PressKey("Escape");
    ASSERT_TRUE(WaitFor([&] { return Log().find("The reward pop-up was closed by") != std::string::npos; }, 10s)) << Log();
    EXPECT_NE(Log().find("The reward pop-up was closed by the back key"), std::string::npos) << Log();
    PressKey("Escape");
    PressKey("BackSpace");
    RunTool("xdotool", {"click", "8"});

    // The main page at five window shapes (one so narrow that the scene is fitted to its
    // width), the tray closed and open. Each click waits until the page is laid out for the
    // new shape, where its buttons take clicks.
    const unsigned long window = FindWindow();
    for (const auto& [width, height] : {std::pair{310, 500}, {310, 600}, {480, 720}, {1280, 800}, {2560, 1080}}) {
        RunTool("xdotool", {"windowsize", "--sync", QString::number(window), QString::number(width), QString::number(height)});
        const QRect area = Geometry(window);
        ASSERT_TRUE(WaitFor([&] { return FoodButtonShown(area); }, 10s)) << "no food button at " << width << "x" << height;
        const std::string name = "e2e_plain_" + std::to_string(width) + "x" + std::to_string(height);
        SaveScreenshot(TheDisplay->Grab(area), name + "_tray_closed");
        // Two points: xdotool's synchronous move waits for the pointer to move.
        Click(area.topLeft() + FoodButtonMiddle(area.size()));
        ASSERT_TRUE(WaitFor([&] { return TrayShown(area); }, 10s)) << "the tray did not open at " << width << "x" << height;
        SaveScreenshot(TheDisplay->Grab(area), name + "_tray_open");
        Click(area.topLeft() + ButtonPoint(area.size(), 284, 444));
        ASSERT_TRUE(WaitFor([&] { return !TrayShown(area); }, 10s)) << "the tray did not close at " << width << "x" << height;
    }
    RunTool("xdotool", {"windowsize", "--sync", QString::number(window), QString::number(Area.width()), QString::number(Area.height())});
    ASSERT_TRUE(WaitFor([&] { return FoodButtonShown(Area); }, 10s)) << "no food button at the first size";

    // A food is eaten: the count drops by one.
    Feed();
    EXPECT_TRUE(WaitFor([&] { return LastFoodBalance(Log()) == NewAccount + firstInstall - 1; }, 5s)) << Log();
    ASSERT_EQ(App->state(), QProcess::Running) << LogSince(beforeKeys);
    EXPECT_EQ(LogSince(beforeKeys).find("The window closes"), std::string::npos);
    EXPECT_GT(FurPixels(TheDisplay->Grab(Area)), 2000) << "the game is not shown";
    CloseWithoutWarnings();
}

TEST_F(PlainInstallEndToEndTest, Restart_KeepsTheCount_AndGrantsNoSecondFirstInstallPack)
{
    const int balance = FirstStart();
    ASSERT_GT(balance, NewAccount) << "the first start granted no first-install pack";
    StartWithANewLog();
    StartAndWaitForCharacter(0);
    ASSERT_TRUE(WaitFor(RewardsSettled, 20s)) << Log();
    EXPECT_EQ(LastFoodBalance(Log()), balance) << Log();
    EXPECT_EQ(Log().find("The reward pop-up shows"), std::string::npos) << Log();
    CloseWithoutWarnings();
}

TEST_F(PlainInstallEndToEndTest, ADayLater_TheDailyRewardArrivesOnce_CtrlQQuits)
{
    const int daily = PackagedAmount("daily");
    ASSERT_GT(daily, 0) << "the package's grid has no daily pack";
    const int balance = FirstStart();
    ASSERT_GT(balance, NewAccount) << "the first start granted no first-install pack";
    MoveDailyPeriodBack(std::chrono::hours(19));

    StartWithANewLog();
    StartAndWaitForPage(0);
    EXPECT_TRUE(WaitFor([&] { return LastFoodBalance(Log()) == balance + daily; }, 20s)) << Log();
    EXPECT_TRUE(WaitFor([&] { return PopupShown(daily); }, 20s)) << Log();
    EXPECT_TRUE(WaitFor([&] { return DialogShare(TheDisplay->Grab(Area)) > 0.3; }, 5s)) << "the pop-up does not show";
    SaveScreenshot(TheDisplay->Grab(Area), "e2e_plain_daily_popup");
    CloseWithoutWarnings();

    // Started again the same day: no second reward.
    StartWithANewLog();
    StartAndWaitForCharacter(0);
    ASSERT_TRUE(WaitFor(RewardsSettled, 20s)) << Log();
    EXPECT_EQ(LastFoodBalance(Log()), balance + daily) << Log();
    EXPECT_EQ(Log().find("The reward pop-up shows"), std::string::npos) << Log();

    // Ctrl+Q ends the app as closing its window does.
    PressKey("ctrl+q");
    ASSERT_TRUE(App->waitForFinished(15000)) << "Ctrl+Q did not end the app";
    const std::string output = App->readAll().toStdString();
    ExpectCleanExit(*App, output);
    ExpectNoWarnings(output);
    const std::string log = Log();
    EXPECT_NE(log.rfind("The app ends (0)"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR "), std::string::npos) << log;
}

// With the bowl empty and no clip to offer, "More food" opens the offer with its one line
// (when the next free food comes), never an empty panel, also with no network at all: the
// app runs in a network namespace of its own with no route where the test may make one.
TEST_F(PlainInstallEndToEndTest, EmptyBowl_TheFoodOfferSaysWhenFreeFoodComes_Offline)
{
    const bool isolated = QProcess::execute("unshare", {"-n", "true"}) == 0;
    if (!isolated)
        std::cerr << "unshare -n is not allowed here: the app runs with the machine's network\n";
    ASSERT_GE(FirstStart(), 0);
    SetStoredBalance(0);
    StartWithANewLog();
    const unsigned long window = StartAndWaitForCharacter(0, isolated ? QStringList{"unshare", "-n"} : QStringList{});
    ASSERT_TRUE(WaitFor([&] { return LastFoodBalance(Log()) == 0; }, 10s)) << Log();
    const QImage before = TheDisplay->Grab(Area);
    Click(Area.topLeft() + FoodButtonMiddle(Area.size()));
    EXPECT_TRUE(WaitFor([&] { return ChangedShare(before, TheDisplay->Grab(Area)) > 0.5; }, 5s)) << "no offer over the page";
    for (const auto& [width, height] : {std::pair{310, 500}, {480, 720}, {1280, 800}, {2560, 1080}}) {
        RunTool("xdotool", {"windowsize", "--sync", QString::number(window), QString::number(width), QString::number(height)});
        const QRect area = Geometry(window);
        EXPECT_TRUE(WaitFor([&] { return FoodButtonShown(area, ShadedBowl); }, 10s)) << "no shaded page at " << width << "x" << height;
        SaveScreenshot(TheDisplay->Grab(area), "e2e_plain_offer_" + std::to_string(width) + "x" + std::to_string(height));
    }
    RunTool("xdotool", {"windowsize", "--sync", QString::number(window), QString::number(Area.width()), QString::number(Area.height())});
    EXPECT_TRUE(WaitFor([&] { return FoodButtonShown(Area, ShadedBowl); }, 10s)) << "no shaded page at the first size";
    // The back key closes the offer; the game stays.
    PressKey("Escape");
    EXPECT_TRUE(WaitFor([&] { return FurPixels(TheDisplay->Grab(Area)) > 2000 && ChangedShare(before, TheDisplay->Grab(Area)) < 0.3; }, 5s))
        << "the offer did not close";
    EXPECT_EQ(App->state(), QProcess::Running);
    CloseWithoutWarnings();
}

} // namespace
