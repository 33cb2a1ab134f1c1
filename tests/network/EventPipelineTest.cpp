#include "NetworkTestSupport.h"

#include "network/Analytics/BigQuery/BigQueryTracker.h"
#include "network/Analytics/BigQuery/BigQueryWorker.h"
#include "network/Analytics/BigQuery/Database/BigQueryEventDatabase.h"
#include "appframework/AppContext.h"
#include "network/Data/EventingAppSession.h"
#include "network/Parlora/Events/WinRTEventTracker.h"
#include "network/Promo/Grid/GridManager.h"
#include "platform/Parlora/Events/EventTracker.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/WinUtils/Utils/CryptoUtils.h"
#include "runtime/threading/ThreadPool.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeBackEnd.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using RuntimeTests::PumpUntil;
using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;
using Veltrix::Gleamnet::Analytics::BigQuery::BigQueryTracker;
using Veltrix::Gleamnet::Analytics::BigQuery::BigQueryWorker;
using Veltrix::Gleamnet::Analytics::BigQuery::Database::BigQueryEvent;
using Veltrix::Gleamnet::Analytics::BigQuery::Database::BigQueryEventDatabase;
using Veltrix::Gleamnet::Promo::Grid::GridManager;

namespace {

using NetworkTests::EventsPath;
// A development signature text of the production length (38: letters, digits, two hyphens).
constexpr const char* Signature = "dev0signature-0123456789abcdef-0123456";

// The rows of "bqevents.db", read with a connection of its own.
std::vector<BigQueryEvent> StoredEvents()
{
    BigQueryEventDatabase database;
    return database.ExecuteInTransaction([&](auto& db) { return database.Dao().LoadAll(db); }, true);
}

class EventPipelineTest : public NetworkTests::NetworkTest {
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        Environment.Set("TZ", "UTC-2");   // two hours east of UTC
        tzset();
        Environment.Set("MIMBLET_SERVER_URL", Server.BaseUrl());
        Environment.Set("MIMBLET_EVENT_SIGNATURE", Signature);
        Veltrix::Core::ServiceSettings::Reload();
        Server.On("POST", EventsPath).Reply(FakeReply(200));

        Grid->SetAppData(MakeAppData());
        Grid->SetUserData(std::make_shared<Veltrix::Gleamnet::Data::UserData>());
        Worker->SetAppData(Grid->AppData());
        Worker->SetGridManager(Grid);
        Worker->Init();
        Tracker->SetGridManager(Grid);
        Tracker->SetBigQueryWorker(Worker);
    }
    void TearDown() override
    {
        // Let queued steps finish before the folders go.
        Tracker.reset();
        std::weak_ptr<BigQueryWorker> worker = Worker;
        Worker.reset();
        EXPECT_TRUE(PumpUntil([&] { return worker.expired(); }));
        // The app tracker's own worker too: an upload step may still be running.
        EXPECT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        Environment.Restore();
        tzset();
        Veltrix::Core::ServiceSettings::Reload();
        NetworkTest::TearDown();
    }

    void LoadGrid(const std::string& grid) { ASSERT_TRUE(Grid->ApplyNewGridData(grid)); }

    bool WaitForPending(int32_t count)
    {
        return PumpUntil([&] { return Worker->PendingEventCount() == count; });
    }

    // The records of an upload's body, each with its members in the order sent.
    static std::vector<nlohmann::ordered_json> Records(const TestSupport::RecordedRequest& request)
    {
        return nlohmann::ordered_json::parse(request.Body).get<std::vector<nlohmann::ordered_json>>();
    }

    void AddNumbered(int count)
    {
        for (int i = 0; i < count; ++i)
            Tracker->AddEvent("grp", "n", {}, {}, i, std::nullopt, {}, {}, true);
    }

    FakeBackEnd Server;
    std::shared_ptr<GridManager> Grid = std::make_shared<GridManager>();
    std::shared_ptr<BigQueryWorker> Worker = std::make_shared<BigQueryWorker>();
    std::shared_ptr<BigQueryTracker> Tracker = std::make_shared<BigQueryTracker>();
};

TEST_F(EventPipelineTest, Upload_SignedQueryInOrderRecordsByteForByteThenTableEmpty)
{
    // Given a grid with an active group and a reporting id, and ten events of that group
    LoadGrid(R"({"activeEventGroups":["grp"],"reportingId":"rep 1","rewardedPushRequest":true})");
    Tracker->Init();
    Tracker->AddEvent("grp", "ev", 4, 250, "a", "", 7, std::nullopt, "", "d", false);
    for (int i = 1; i < 10; ++i)
        Tracker->AddEvent("grp", "more", "", "b", std::nullopt, -i, "five", "", false);
    ASSERT_TRUE(WaitForPending(10));

    // When a send is asked for (not forced)
    ASSERT_TRUE(Tracker->SendEventsToBackend(false, false));

    // Then one signed upload carries the ten records in order, "seqNum" last
    ASSERT_TRUE(Server.WaitForRequests(1, 20s));
    const auto request = Server.Requests()[0];
    EXPECT_EQ(request.QueryNames(), (std::vector<std::string>{"ts", "s", "reportingId", "uid", "platform", "appId", "appVersion"}));
    const std::string ts = *request.QueryValue("ts");
    EXPECT_EQ(ts, std::to_string(Clock->WallTimeMs()));
    EXPECT_EQ(request.QueryValue("s"), Veltrix::WinUtils::Utils::CryptoUtils::Sha1(std::string("uid-1") + ts + Signature));
    EXPECT_EQ(request.QueryValue("reportingId"), "rep 1");
    EXPECT_EQ(request.QueryValue("uid"), "uid-1");
    EXPECT_EQ(request.QueryValue("platform"), "Windows");
    EXPECT_EQ(request.QueryValue("appId"), "vxwinmimblet");
    EXPECT_EQ(request.QueryValue("appVersion"), "1.2.3.4");
    EXPECT_EQ(request.Header("User-Agent"), "vxwinmimblet/1.2.3.4");
    EXPECT_EQ(request.Header("Content-Type").value_or("").rfind("application/json", 0), 0u);

    const std::string rts = std::to_string(Clock->WallTimeMs());
    const auto records = Records(request);
    ASSERT_EQ(records.size(), 10u);
    EXPECT_EQ(records[0].dump(), R"({"wifi":2,"jb":false,"rp":true,"rts":)" + rts
                                     + R"(,"rtzo":7200000,"sid":4,"res":250,"gid":"grp","eid":"ev","p1":"a","p3":7,"data":"d","seqNum":1})");
    EXPECT_EQ(records[1].dump(), R"({"wifi":2,"jb":false,"rp":true,"rts":)" + rts
                                     + R"(,"rtzo":7200000,"sid":0,"gid":"grp","eid":"more","p2":"b","p4":-1,"p5":"five","seqNum":2})");
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i]["seqNum"], i + 1);
    EXPECT_EQ(request.Body.find(' '), std::string::npos);

    // And the 200 reply empties the table
    ASSERT_TRUE(WaitForPending(0));
    EXPECT_TRUE(StoredEvents().empty());
}

TEST_F(EventPipelineTest, FailedUpload_KeepsRowsAndNextSendResendsThemWithNewOnes)
{
    LoadGrid(R"({"activeEventGroups":[]})");
    Tracker->Init();
    Server.ClearRoutes();
    Server.On("POST", EventsPath).ReplyOnce(FakeReply(500, "busy")).Reply(FakeReply(200));

    // Given three events answered with 500
    AddNumbered(3);
    ASSERT_TRUE(WaitForPending(3));
    ASSERT_TRUE(Tracker->SendEventsToBackend(true, false));
    ASSERT_TRUE(Server.WaitForRequests(1, 20s));

    // When two more arrive (stored after the failed send) and the next send goes
    AddNumbered(2);
    ASSERT_TRUE(WaitForPending(5));
    EXPECT_EQ(StoredEvents().size(), 5u);
    ASSERT_TRUE(Tracker->SendEventsToBackend(true, false));

    // Then it carries all five, and its 200 empties the table
    ASSERT_TRUE(Server.WaitForRequests(2, 20s));
    std::vector<int64_t> seqNums;
    for (const auto& record : Records(Server.Requests()[1]))
        seqNums.push_back(record["seqNum"]);
    EXPECT_EQ(seqNums, (std::vector<int64_t>{1, 2, 3, 4, 5}));
    ASSERT_TRUE(WaitForPending(0));
    EXPECT_TRUE(StoredEvents().empty());
}

TEST_F(EventPipelineTest, GroupFilterCurrencyDebugAndSendRules)
{
    // Without a grid: only forced events are kept, and a send waits for the grid, unwarned
    Tracker->Init();
    Tracker->AddEvent("grp", "dropped", {}, {}, std::nullopt, std::nullopt, {}, {}, false);
    Tracker->AddEvent("session", "new-session", {}, {}, std::nullopt, std::nullopt, {}, {}, true);
    Tracker->AddCurrencyEvent("offers-int", "debug", "gc", 1, 2);
    Tracker->AddCurrencyEvent("addon-p", "hat", "gc", 30, 70);
    ASSERT_TRUE(WaitForPending(2));
    {
        const TestSupport::CapturedLog log(Veltrix::WinUtils::Log::Logger::LogLevel::WARN);
        EXPECT_FALSE(Tracker->SendEventsToBackend(true, false));
        EXPECT_TRUE(log.LinesStartingWith("WARN ").empty()) << log.Text();
    }
    EXPECT_EQ(Server.RequestCount(), 0u);

    // When the grid comes, the waiting (forced) send carries what was kept; a missing
    // reporting id is left out
    LoadGrid(R"({"activeEventGroups":"grp"})");
    ASSERT_TRUE(Server.WaitForRequests(1, 20s));
    const auto request = Server.Requests()[0];
    EXPECT_FALSE(request.QueryValue("reportingId"));
    const auto records = Records(request);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]["eid"], "new-session");
    EXPECT_EQ(records[1].dump().substr(records[1].dump().find("\"gid\"")),
              R"("gid":"gc","eid":"addon-p","p1":"gc","p2":"hat","p3":30,"p4":70,"seqNum":2})");
    ASSERT_TRUE(WaitForPending(0));

    // With a grid: fewer than 10 are sent only when forced
    Tracker->AddEvent("grp", "kept", {}, {}, std::nullopt, std::nullopt, {}, {}, false);
    ASSERT_TRUE(WaitForPending(1));
    EXPECT_FALSE(Tracker->SendEventsToBackend(false, false));
    ASSERT_TRUE(Tracker->SendEventsToBackend(true, false));
    ASSERT_TRUE(Server.WaitForRequests(2, 20s));
    const auto later = Records(Server.Requests()[1]);
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0]["eid"], "kept");
}

TEST_F(EventPipelineTest, SendsPostedWhileOneIsInFlight_OnlyTheLastRuns)
{
    LoadGrid("{}");
    Tracker->Init();
    Server.ClearRoutes();
    Server.On("POST", EventsPath).ReplyOnce(FakeReply(500).Delayed(300ms)).Reply(FakeReply(200));
    AddNumbered(1);
    ASSERT_TRUE(WaitForPending(1));

    // Given an upload waiting for its reply
    ASSERT_TRUE(Tracker->SendEventsToBackend(true, false));
    ASSERT_TRUE(Server.WaitForRequests(1, 20s));
    // When two more sends are posted behind it
    ASSERT_TRUE(Tracker->SendEventsToBackend(true, false));
    ASSERT_TRUE(Tracker->SendEventsToBackend(true, false));
    // Then only the later one runs
    ASSERT_TRUE(WaitForPending(0));
    AddNumbered(1);
    ASSERT_TRUE(WaitForPending(1));
    EXPECT_EQ(Server.RequestCount(), 2u);
}

TEST_F(EventPipelineTest, UploadPostedRightAfterABurst_CarriesTheWholeBurstInOrder)
{
    // Given a burst of events still waiting to be stored
    LoadGrid("{}");
    Tracker->Init();
    AddNumbered(50);
    // When an upload is asked for at once
    ASSERT_TRUE(Tracker->SendEventsToBackend(true, false));
    // Then it runs after their storage and carries every one of them
    ASSERT_TRUE(Server.WaitForRequests(1, 20s));
    const auto records = Records(Server.Requests()[0]);
    ASSERT_EQ(records.size(), 50u);
    for (size_t i = 0; i < records.size(); ++i)
        EXPECT_EQ(records[i]["p3"], i);
    ASSERT_TRUE(WaitForPending(0));
}

TEST_F(EventPipelineTest, QueueCap_DropsOldestAndCountsThem)
{
    Tracker->Init();
    Worker->SetMaxStoredEvents(3);
    AddNumbered(5);
    // The worker creates the file: a second connection creating it at the same time would
    // find it locked.
    ASSERT_TRUE(PumpUntil([&] { return Worker->PendingEventCount() > 0; }));
    ASSERT_TRUE(PumpUntil([] { return StoredEvents().size() == 3 && StoredEvents().back().SequenceNumber == 5; }));
    EXPECT_EQ(Worker->PendingEventCount(), 3);
    std::vector<int64_t> kept;
    for (const auto& event : StoredEvents())
        kept.push_back(nlohmann::json::parse(event.Data)["p3"]);
    EXPECT_EQ(kept, (std::vector<int64_t>{2, 3, 4}));
}

TEST_F(EventPipelineTest, CachedGridAtStart_ReachesTheTracker)
{
    // Given a grid cached by an earlier run
    LoadGrid(R"({"activeEventGroups":["grp"],"reportingId":"r"})");

    // When the next start initialises the tracker, then the grid manager, which loads its cache
    auto grid = std::make_shared<GridManager>();
    grid->SetAppData(MakeAppData());
    ASSERT_FALSE(grid->AppData()->IsUpdateState());
    auto tracker = std::make_shared<BigQueryTracker>();
    tracker->SetGridManager(grid);
    tracker->Init();
    grid->Init();
    ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));

    // Then the tracker follows the cached grid
    EXPECT_TRUE(tracker->IsGroupActive("grp"));
    EXPECT_EQ(tracker->ReportingId(), "r");
}

TEST_F(EventPipelineTest, InvalidUtf8Parameter_StoredWithReplacementCharacter)
{
    Tracker->Init();
    EXPECT_NO_THROW(Tracker->AddEvent("grp", "e", std::string("a\xff"), "", std::nullopt, std::nullopt, "", "", true));
    ASSERT_TRUE(WaitForPending(1));
    EXPECT_EQ(nlohmann::json::parse(StoredEvents().at(0).Data)["p1"], "a\xEF\xBF\xBD");
}

class StorageFailureTest : public EventPipelineTest {
protected:
    // Posts three events whose storage step fails (the database path is a folder), then
    // makes the path usable again.
    void FailOneStorageStep()
    {
        Tracker->Init();
        const std::filesystem::path path = BigQueryEventDatabase::CreateDatabasePath();
        std::filesystem::create_directories(path);
        AddNumbered(3);
        ASSERT_TRUE(Runtime::ThreadPool::WaitForIdle(20s));
        ASSERT_EQ(Worker->PendingEventCount(), 0);
        std::filesystem::remove(path);
    }

    static std::vector<int64_t> Numbers(const std::vector<nlohmann::ordered_json>& records)
    {
        std::vector<int64_t> numbers;
        for (const auto& record : records)
            numbers.push_back(record.value("p3", int64_t{-1}));
        return numbers;
    }
};

TEST_F(StorageFailureTest, NextEvent_StoresTheWaitingEventsFirst)
{
    FailOneStorageStep();
    Tracker->AddEvent("grp", "n", {}, {}, 3, std::nullopt, {}, {}, true);
    ASSERT_TRUE(WaitForPending(4));
    std::vector<nlohmann::ordered_json> records;
    for (const auto& event : StoredEvents())
        records.push_back(nlohmann::ordered_json::parse(event.Data));
    EXPECT_EQ(Numbers(records), (std::vector<int64_t>{0, 1, 2, 3}));
}

TEST_F(StorageFailureTest, NextSend_StoresAndUploadsTheWaitingEvents)
{
    FailOneStorageStep();
    ASSERT_TRUE(Tracker->SendEventsToBackend(true, true));
    ASSERT_TRUE(Server.WaitForRequests(1, 20s));
    EXPECT_EQ(Numbers(Records(Server.Requests()[0])), (std::vector<int64_t>{0, 1, 2}));
}

TEST_F(EventPipelineTest, StoredRowNotAnObject_SkippedAndDeletedWithTheBatch)
{
    // Given two good events and, between them, rows whose data is not a JSON object
    Tracker->Init();
    AddNumbered(1);
    ASSERT_TRUE(WaitForPending(1));
    {
        BigQueryEventDatabase database;
        database.ExecuteInTransaction([&](auto& db) {
            for (const char* data : {"not json", "[1]"}) {
                BigQueryEvent bad;
                bad.Data = data;
                database.Dao().Save(db, bad);
            }
        });
    }
    AddNumbered(1);
    ASSERT_TRUE(PumpUntil([] { return StoredEvents().size() == 4; }));

    // When they are sent
    ASSERT_TRUE(Tracker->SendEventsToBackend(true, true));

    // Then the upload carries the good two, and its 200 empties the table
    ASSERT_TRUE(Server.WaitForRequests(1, 20s));
    std::vector<int64_t> seqNums;
    for (const auto& record : Records(Server.Requests()[0]))
        seqNums.push_back(record["seqNum"]);
    EXPECT_EQ(seqNums, (std::vector<int64_t>{1, 4}));
    ASSERT_TRUE(PumpUntil([] { return StoredEvents().empty(); }));
}

// A queue file that is damaged, overwritten or cut short, is replaced by a new queue when
// it opens: the events that follow are stored and sent as before.
TEST_F(EventPipelineTest, DamagedQueueFile_IsReplacedAndTheNextEventsAreStoredAndSent)
{
    const std::filesystem::path path = BigQueryEventDatabase::CreateDatabasePath();
    const auto overwrite = [&] { std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(8192, 'x'); };
    const auto cutShort = [&] {
        {
            BigQueryEventDatabase database;
            database.ExecuteInTransaction([&](auto& db) {
                for (int i = 0; i < 200; ++i) {
                    BigQueryEvent event;
                    event.Data = std::string(200, 'e');
                    database.Dao().Save(db, event);
                }
            }, true);
        }
        std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    };
    const std::pair<const char*, std::function<void()>> damages[] = {{"overwritten", overwrite}, {"cut short", cutShort}};
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        Server.ClearRequests();
        damage();
        auto worker = std::make_shared<BigQueryWorker>();
        worker->SetAppData(Grid->AppData());
        worker->SetGridManager(Grid);
        worker->Init();
        Tracker->SetBigQueryWorker(worker);
        Tracker->Init();
        AddNumbered(2);
        ASSERT_TRUE(PumpUntil([&] { return worker->PendingEventCount() == 2; }));
        ASSERT_TRUE(Tracker->SendEventsToBackend(true, true));
        ASSERT_TRUE(Server.WaitForRequests(1, 20s));
        EXPECT_EQ(Records(Server.Requests()[0]).size(), 2u);
        ASSERT_TRUE(PumpUntil([] { return StoredEvents().empty(); }));
        std::weak_ptr<BigQueryWorker> gone = worker;
        Tracker->SetBigQueryWorker(Worker);
        worker.reset();
        ASSERT_TRUE(PumpUntil([&] { return gone.expired(); }));
    }
}

TEST_F(EventPipelineTest, Restart_PendingCountRestoredAfterFiveSeconds)
{
    Tracker->Init();
    AddNumbered(4);
    ASSERT_TRUE(WaitForPending(4));

    // A new worker over the same file, as at the next start
    auto next = std::make_shared<BigQueryWorker>();
    next->Init();
    Clock->Advance(4999ms);
    EXPECT_EQ(next->PendingEventCount(), 0);
    Clock->Advance(1ms);
    EXPECT_TRUE(PumpUntil([&] { return next->PendingEventCount() == 4; }));
}

TEST_F(EventPipelineTest, AppTracker_KeepsEarlyReportsStampsSessionFiltersGroupsAndSendsAtStartNotOnShortResume)
{
    using Veltrix::Parlora::Events::EventTracker;
    // Given the app's tracker wired as the app context does it, with a grid
    LoadGrid(R"({"activeEventGroups":["video-share"]})");
    Veltrix::Core::AppConfiguration::SetApplicationId("vxwinmimblet");
    Veltrix::Core::AppContext context;
    Veltrix::Core::AppConfiguration::SetApplicationId(std::nullopt);
    context.SetAppData(Grid->AppData());
    context.SetGridManager(Grid);
    context.SetBigQueryTracker(std::make_shared<BigQueryTracker>());
    context.SetAppSession(std::make_shared<Veltrix::Gleamnet::Data::EventingAppSession>());
    context.AppSession()->SetBqTracker(context.BigQueryTracker());
    auto tracker = std::make_shared<Veltrix::Parlora::Events::WinRTEventTracker>();
    EventTracker::SetInstance(tracker);
    tracker->SetAppSession(context.AppSession());
    // A report made before Init is kept, and stored by it
    EventTracker::Instance()->AddEvent("video-share", "before-init");
    tracker->Init(context);
    context.AppSession()->Init();   // first start: "session"/"new-session", forced

    // When reports of an active and an inactive group and a timed one arrive
    EventTracker::Instance()->AddEvent("video-share", "recording-start", std::string(), "main");
    EventTracker::Instance()->AddEvent("gc-click", "button");
    EventTracker::Instance()->AddEvent("video-share", "share", 1500ms, "youtube");
    EventTracker::Instance()->AddCurrencyEvent("addon-p", "hat", "gc", 30, 70);

    // Then a resume with fewer than 10 waiting sends nothing; the start sends them all
    Clock->Advance(1s);
    EventTracker::Instance()->OnAppResume();
    EventTracker::Instance()->OnAppStart();
    ASSERT_TRUE(Server.WaitForRequests(1, 20s));
    std::vector<std::string> sent;
    for (const auto& record : Records(Server.Requests()[0]))
        sent.push_back(record.dump().substr(record.dump().find("\"sid\"")));
    EXPECT_EQ(sent, (std::vector<std::string>{
                        R"("sid":0,"gid":"video-share","eid":"before-init","seqNum":1})",
                        R"("sid":0,"res":0,"gid":"session","eid":"new-session","seqNum":2})",
                        R"("sid":0,"gid":"video-share","eid":"recording-start","p2":"main","seqNum":3})",
                        R"("sid":0,"res":1500,"gid":"video-share","eid":"share","p1":"youtube","seqNum":4})",
                        R"("sid":0,"gid":"gc","eid":"addon-p","p1":"gc","p2":"hat","p3":30,"p4":70,"seqNum":5})"}));
    EXPECT_EQ(Server.RequestCount(), 1u);
    EventTracker::SetInstance(nullptr);
}

// The child half of KillDuringQueueing: runs only when that test starts it.
TEST(EventQueueChild, QueueEventsUntilKilled)
{
    const char* folder = std::getenv("MIMBLET_EVENT_CHILD_DIR");
    const char* fd = std::getenv("MIMBLET_EVENT_CHILD_FD");
    if (!folder || !fd)
        GTEST_SKIP() << "started by KillDuringQueueing only";
    Runtime::StorageRoots::SetAppDataFolder(folder);
    Veltrix::WinUtils::DeviceManager::SetCurrent(std::make_shared<NetworkTests::FixedDevice>());
    auto worker = std::make_shared<BigQueryWorker>();
    worker->Init();
    FILE* out = fdopen(std::atoi(fd), "w");
    int32_t reported = 0;
    for (int64_t i = 0;; ++i) {
        // Keep a few hundred events queued behind the database, not millions.
        while (i - worker->PendingEventCount() > 500)
            std::this_thread::yield();
        auto event = std::make_shared<BigQueryEvent>();
        event->Data = nlohmann::json{{"i", i}}.dump();
        worker->PostAddEvent(event);
        if (const int32_t committed = worker->PendingEventCount(); committed != reported) {
            reported = committed;
            std::fprintf(out, "%d\n", committed);
            std::fflush(out);
        }
    }
}

TEST(EventQueue, KillDuringQueueing_LosesNoCommittedEvent)
{
    QTemporaryDir folder;
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        // (In the child, between fork and exec: nothing to put back.)
        ::setenv("MIMBLET_EVENT_CHILD_DIR", folder.path().toStdString().c_str(), 1);
        ::setenv("MIMBLET_EVENT_CHILD_FD", std::to_string(pipeFds[1]).c_str(), 1);
        // The child runs its one test whichever shard of the suite this process is.
        for (const char* sharding : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
            ::unsetenv(sharding);
        execl("/proc/self/exe", "network_tests", "--gtest_filter=EventQueueChild.*", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);

    // Given a child that has confirmed at least 200 stored events while posting more
    FILE* in = fdopen(pipeFds[0], "r");
    int confirmed = 0;
    while (confirmed < 200 && std::fscanf(in, "%d", &confirmed) == 1) {
    }
    // When it is killed mid-stream
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    std::fclose(in);
    ASSERT_GE(confirmed, 200);

    // Then every confirmed event is in the file, numbered without gaps
    Runtime::StorageRoots::SetAppDataFolder(folder.path().toStdString());
    const auto events = StoredEvents();
    Runtime::StorageRoots::SetAppDataFolder({});
    ASSERT_GE(events.size(), static_cast<size_t>(confirmed));
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].SequenceNumber, static_cast<int64_t>(i + 1));
        EXPECT_EQ(nlohmann::json::parse(events[i].Data)["i"], i);
    }
}

} // namespace
