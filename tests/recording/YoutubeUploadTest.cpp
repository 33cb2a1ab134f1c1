// The video upload against a fake sign-in and upload server on 127.0.0.1, with a scripted
// browser (a launcher that performs the redirect itself) and the real form, progress view
// and link dialog shown in the test window.

#include "RecordingUiFixture.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/MaskedProgressBar.h"
#include "Parlora/Veltrix/XAML/ProgressView.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/WinUtils/Launcher.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "recording/Sharing/SharingHelper.h"
#include "recording/Sharing/Youtube/AuthorizationBroker.h"
#include "recording/Sharing/Youtube/Pkce.h"
#include "recording/Sharing/Youtube/TokenStore.h"
#include "recording/Sharing/YoutubeHelper.h"
#include "recording/XAML/ShareLinkDialog.h"
#include "recording/XAML/SharingList.h"
#include "recording/XAML/YouTubeShare.h"
#include "runtime/Exceptions.h"
#include "runtime/tasks/OneShot.h"
#include "runtime/threading/ThreadPool.h"
#include "runtime/xaml/Element.h"
#include "tests/runtime/TaskTestSupport.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/ScopedEnvironment.h"

#include <QUrl>
#include <QUrlQuery>

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <thread>

namespace RecordingTests {
namespace {

using namespace std::chrono_literals;
using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;
using TestSupport::RecordedRequest;
using Veltrix::Parlora::Localization::LocalizationManager;
using Veltrix::Sharing::YoutubeHelper;
using Veltrix::XAML::ProgressView;
using Veltrix::XAML::ShareLinkDialog;
using Veltrix::XAML::YouTubeShare;
namespace fs = std::filesystem;

// With 256 KiB chunks, 600000 = 262144 + 262144 + 75712, so the last PUT covers bytes 524288 to
// 599999.
constexpr std::int64_t ClipBytes = 600000; // two whole chunks and a part
// The opening request's Location header points here, and each chunk is PUT to this path.
constexpr const char* SessionPath = "/upload/session/1";

// Parses a form body or query string and returns the percent-decoded value of `name`, or an empty
// string when the name is absent.
std::string Query(const std::string& text, const char* name)
{
    return QUrlQuery(QString::fromStdString(text)).queryItemValue(name, QUrl::FullyDecoded).toStdString();
}

// The browser: told where to sign in, it answers the loopback address as the user would.
struct ScriptedBrowser {
    // SignIn sends back the code, WrongState sends back a state prefixed with "forged", and
    // Decline sends error=access_denied. NotOpened makes Open return false, and Silent reports the
    // browser as opened but never calls back.
    enum class Ending { SignIn, WrongState, Decline, NotOpened, Silent };
    Ending ending = Ending::SignIn;
    // Each URL is recorded before the ending is checked, so NotOpened and Silent still count as an
    // attempt to open the browser.
    std::vector<QUrl> opened;
    std::vector<std::thread> threads;
    // Holds -1 when the first request to the loopback address got no HTTP status at all.
    std::atomic<int> redirectStatus = 0;
    // A second request to the loopback address after the first: it must find nobody.
    std::atomic<bool> secondReached = false;

    // Runs on the caller's thread. The redirect is made from a separate thread, because the app
    // answers it on the UI thread, which must stay free to do so.
    bool Open(const QUrl& url)
    {
        opened.push_back(url);
        const QUrlQuery query(url);
        const std::string redirect = query.queryItemValue("redirect_uri", QUrl::FullyDecoded).toStdString();
        std::string state = query.queryItemValue("state", QUrl::FullyDecoded).toStdString();
        if (ending == Ending::NotOpened)
            return false;
        if (ending == Ending::Silent)
            return true;
        if (ending == Ending::WrongState)
            state = "forged" + state;
        // The redirect, the state and the decline flag are captured by value when the browser
        // opens, so changing `ending` for a later case does not affect a thread that is already
        // running.
        threads.emplace_back([this, redirect, state, decline = ending == Ending::Decline] {
            Veltrix::WinUtils::Web::Url back(redirect);
            if (decline)
                back.SetParameter("error", "access_denied");
            else
                back.SetParameter("code", "c0de/1");
            back.SetParameter("state", state);
            const auto first = Veltrix::WinUtils::Web::RestCall::GetString(back, "browser");
            redirectStatus = first.StatusCode.value_or(-1);
            const auto second = Veltrix::WinUtils::Web::RestCall::GetString(back, "browser");
            secondReached = second.StatusCode.has_value();
            // Counted last, after both requests, so Join waits for the whole thread body and not
            // just the first request.
            ++finished;
        });
        return true;
    }
    // The app answers the browser on the UI thread: the UI thread turns until every
    // browser thread is done (joining at once could block the answer it waits for).
    void Join()
    {
        // Pumps the UI thread until every thread has counted itself in. Only then can the joins no
        // longer block.
        RuntimeTests::PumpUntil([this] { return finished == threads.size(); });
        for (auto& thread : threads)
            thread.join();
        threads.clear();
        // Reset so that a later Join compares against the next batch of threads only.
        finished = 0;
    }
    std::atomic<std::size_t> finished = 0;   // browser threads that ended
};

// A popup the request opened, shown in the test window until it finishes.
struct ShownPopup {
    // The item is kept after it leaves the window, so Popup<T>() can still find a view that has
    // finished. The scoped connection disconnects from Finished when this record is destroyed.
    std::shared_ptr<QQuickItem> item;
    Runtime::OneShot<bool> closed;
    boost::signals2::scoped_connection finished;
};

class YoutubeUploadTest : public RecordingUiTest {
protected:
    // The environment is set before ServiceSettings::Reload, so the settings read the fake
    // server's address. The launcher and the YoutubeHelper services are swapped out before any
    // test can start an upload.
    void SetUp() override
    {
        RecordingUiTest::SetUp();
        fs::create_directories(Package() / "Assets");
        WriteClientSecrets();
        Environment.Set("MIMBLET_YOUTUBE_UPLOAD_URL", server.BaseUrl());
        Environment.Set("MIMBLET_YOUTUBE_WATCH_HOST", "watch.example");
        Veltrix::Core::ServiceSettings::Reload();
        Veltrix::Core::AppConfiguration::SetYoutubeTags({"mimblet cat", "pets"});
        Veltrix::WinUtils::Launcher::SetOpener([this](const QUrl& url) { return browser.Open(url); });
        YoutubeHelper::SetServices(Fakes());
        ScriptServer();
        clip = fs::path(Package()) / "clip.mp4";
        std::string bytes(ClipBytes, '\0');
        // The pattern i*7 % 251 gives byte 0 = 0, byte 1 = 7 and byte 36 = 1. Since 251 does not
        // divide 262144, the chunks differ from each other, so a chunk that went to the wrong
        // place would change `received`.
        for (std::int64_t i = 0; i < ClipBytes; ++i)
            bytes[static_cast<size_t>(i)] = static_cast<char>(i * 7 % 251);
        std::ofstream(clip, std::ios::binary) << bytes;
        clipBytes = bytes;
    }
    void TearDown() override
    {
        // Joining the browser threads first means no thread is still calling the loopback address
        // while the services and settings are torn down.
        browser.Join();
        YoutubeHelper::SetServices(std::nullopt);
        Veltrix::WinUtils::Launcher::SetOpener(nullptr);
        Veltrix::Core::AppConfiguration::SetYoutubeTags({});
        // The environment is restored before Reload, so the settings go back to their real
        // addresses.
        Environment.Restore();
        Veltrix::Core::ServiceSettings::Reload();
        // The views shown go before the window that drew them.
        popups.clear();
        RecordingUiTest::TearDown();
    }

    // Written in the "installed" layout, with the sign-in and token addresses pointing at the fake
    // server.
    void WriteClientSecrets()
    {
        const nlohmann::json secrets = {{"installed",
                                         {{"client_id", "client-1"},
                                          {"client_secret", "secret-1"},
                                          {"auth_uri", server.Url("/auth")},
                                          {"token_uri", server.Url("/token")}}}};
        std::ofstream(Package() / "Assets" / "client_secret.json") << secrets.dump();
    }

    // The provider's token address and the upload service: a session that keeps what
    // arrived in order and answers as the protocol says.
    void ScriptServer()
    {
        // Only the code "c0de/1" is traded, for at1 and rt1, and only rt1 renews, to at2. Any
        // other grant, including a forged or missing one, gets 400 invalid_grant.
        server.On("POST", "/token").Respond([](const RecordedRequest& request) {
            const std::string grant = Query(request.Body, "grant_type");
            if (grant == "authorization_code" && Query(request.Body, "code") == "c0de/1")
                return FakeReply(200, R"({"access_token":"at1","refresh_token":"rt1","expires_in":3600,"token_type":"Bearer"})",
                                 "application/json");
            if (grant == "refresh_token" && Query(request.Body, "refresh_token") == "rt1")
                return FakeReply(200, R"({"access_token":"at2","expires_in":3600})", "application/json");
            return FakeReply(400, R"({"error":"invalid_grant"})", "application/json");
        });
        server.On("POST", "/upload/youtube/v3/videos")
            .Reply(FakeReply(200, "{}", "application/json").WithHeader("Location", server.Url(SessionPath)));
        // The session handler lives on the fixture, so `held` and `received` carry over from one
        // chunk to the next.
        server.On("PUT", SessionPath).Respond([this](const RecordedRequest& request) { return Session(request); });
    }

    FakeReply Session(const RecordedRequest& request)
    {
        // The test reads `received` under the same mutex once the upload is over.
        std::lock_guard lock(sessionMutex);
        const std::string range = request.Header("Content-Range").value_or("");
        long long first = 0;
        long long last = 0;
        long long total = 0;
        // A chunk is kept only if its range parses, starts exactly at `held` and matches the
        // body's length. For example, "bytes 0-262143/600000" with 262144 bytes moves held to
        // 262144, and "bytes 524288-599999/600000" brings held to 600000 = total, which returns
        // 201 and the id vid123.
        if (std::sscanf(range.c_str(), "bytes %lld-%lld/%lld", &first, &last, &total) == 3 && first == held
            && static_cast<long long>(request.Body.size()) == last - first + 1) {
            received += request.Body;
            held = last + 1;
            if (held == total)
                return FakeReply(201, R"({"id":"vid123","kind":"video"})", "application/json");
        }
        // In every other case the reply is 308, with Range stating what is held, for example
        // "bytes=0-262143" after the first chunk. While nothing is held, the Range header is left
        // out.
        FakeReply reply(308);
        if (held > 0)
            reply.WithHeader("Range", "bytes=0-" + std::to_string(held - 1));
        return reply;
    }

    YoutubeHelper::Services Fakes()
    {
        YoutubeHelper::Services s;
        // The popup record is made before the failure check, so with popupFails the coroutine
        // throws before showing or recording anything. Only an ISimplePopup can close itself;
        // other items stay up until the test finishes them.
        s.showPopup = [this](std::shared_ptr<QQuickItem> item, int) -> QCoro::Task<bool> {
            auto popup = std::make_shared<ShownPopup>();
            popup->item = item;
            if (popupFails)
                throw std::runtime_error("the popup host broke");
            if (auto* simple = dynamic_cast<Veltrix::Utils::ISimplePopup*>(item.get()))
                popup->finished = simple->Finished.connect([p = popup.get()] { p->closed.TrySetResult(true); });
            item->setOpacity(1.0);
            Show(item);
            popups.push_back(popup);
            // Waits until the popup finishes, then takes it out of the window. Its record stays in
            // `popups`, so completed views can still be inspected afterwards.
            const bool result = co_await popup->closed;
            Runtime::Xaml::Element::RemoveFromParent(item.get());
            co_return result;
        };
        // Keeps the close callback, so a test can play the user closing the wait for the browser.
        // Every show must be matched by a hide for ExpectNothingLeft to pass.
        s.showBusy = [this](std::function<void()> closed) {
            ++busyShown;
            closeBusy = std::move(closed);
        };
        s.hideBusy = [this](int) { ++busyHidden; };
        s.notify = [this](std::string text) -> QCoro::Task<> {
            notices.push_back(text);
            co_return;
        };
        s.isOnline = [] { return true; };
        return s;
    }

    // The link message template contains %s, where the watch link is put once the upload is done.
    QCoro::Task<bool> Share()
    {
        return Veltrix::Sharing::SharingHelper::ShareYoutubeVideo(clip, "My clip", "Made with Mimblet", "Link title",
                                                                 "Look at this: %s");
    }
    // Runs virtual time, the pool and the event loop until `done` holds.
    bool Drive(const std::function<bool()>& done)
    {
        // At most 400 rounds of 20 ms of virtual time, which is 8 virtual seconds. Each round
        // pumps real events for up to 10 ms or until `done` holds.
        for (int i = 0; i < 400 && !done(); ++i) {
            Advance(20ms);
            RuntimeTests::PumpUntil(done, 10ms);
        }
        return done();
    }
    // Lets whatever is under way go on for a while.
    void Settle()
    {
        // The condition never holds, so each round pumps its full 10 ms. That gives 500 virtual ms
        // in total for pending work to move on.
        for (int i = 0; i < 10; ++i) {
            Advance(50ms);
            RuntimeTests::PumpUntil([] { return false; }, 10ms);
        }
    }
    template <typename T>
    T* Popup()
    {
        // Searches from the newest record back, so the latest popup of the requested type wins.
        for (auto it = popups.rbegin(); it != popups.rend(); ++it)
            if (auto* popup = dynamic_cast<T*>((*it)->item.get()))
                return popup;
        return nullptr;
    }
    template <typename T>
    T* WaitFor()
    {
        // Returns null when no such popup appears within Drive's limit.
        Drive([&] { return Popup<T>() != nullptr; });
        return Popup<T>();
    }
    bool Result(QCoro::Task<bool>& task)
    {
        // If the task never finishes, this records a failure before awaiting it.
        EXPECT_TRUE(Drive([&] { return task.isReady(); }));
        return RuntimeTests::Await(task);
    }
    std::vector<RecordedRequest> RequestsTo(const std::string& method, const std::string& path) const
    {
        std::vector<RecordedRequest> found;
        for (const auto& request : server.Requests())
            if (request.Method == method && request.Path == path)
                found.push_back(request);
        return found;
    }
    void ClickButton(QQuickItem* control, const char* name)
    {
        // Lays the window out first, so the point (10, 10) is taken from the control's current
        // position.
        UpdateLayout();
        Click(control->findChild<QQuickItem*>(name), {10, 10});
    }
    void ExpectNothingLeft()
    {
        EXPECT_FALSE(YoutubeHelper::IsUploading());
        EXPECT_EQ(busyShown, busyHidden) << "the busy indicator went";
    }

    FakeBackEnd server;
    ScriptedBrowser browser;
    fs::path clip;
    std::string clipBytes;
    std::mutex sessionMutex;
    // The next byte offset the session expects. `received` holds every accepted chunk in order.
    long long held = 0;
    std::string received;
    std::vector<std::shared_ptr<ShownPopup>> popups;
    std::vector<std::string> notices;
    int busyShown = 0;
    int busyHidden = 0;
    std::function<void()> closeBusy;   // the user closing the sign-in's wait
    bool popupFails = false;
    TestSupport::ScopedEnvironment Environment;
};

TEST_F(YoutubeUploadTest, SignsInUploadsInChunksAndOffersTheLink)
{
    auto share = Share();
    // The first popup is the form. The sign-in happens before it, which is why the busy indicator
    // has already been shown and hidden once.
    auto* form = WaitFor<YouTubeShare>();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Title(), "My clip");
    EXPECT_EQ(form->Description(), "Made with Mimblet");
    EXPECT_EQ(busyShown, 1);
    EXPECT_EQ(busyHidden, 1) << "the busy indicator went when the sign-in ended";
    ClickButton(form, "UploadButton");

    auto* dialog = WaitFor<ShareLinkDialog>();
    ASSERT_TRUE(dialog);
    // The %s in the template is replaced by the watch link, built from MIMBLET_YOUTUBE_WATCH_HOST
    // and the id vid123 returned by the session.
    EXPECT_EQ(dialog->ShareMessage(), "Look at this: http://watch.example/watch?v=vid123");
    EXPECT_EQ(dialog->ShareTitle(), "Link title");
    EXPECT_FALSE(dialog->SharedUri());
    EXPECT_EQ(dialog->NotificationText(), LocalizationManager::YtUploadedMessage());
    auto* view = Popup<ProgressView>();
    ASSERT_TRUE(view);
    // The progress view has already left the window, but its record remains, so its final state
    // can still be read.
    EXPECT_TRUE(view->IsComplete());
    EXPECT_FALSE(view->WasClosed()) << "the finished upload closed its view by itself";
    ClickButton(dialog, "CloseButton");
    EXPECT_TRUE(Result(share));
    ExpectNothingLeft();
    // The browser thread writes the fields checked below, so it must be joined before they are
    // read.
    browser.Join();

    // The sign-in: the page asked for the upload scope with an S256 challenge and a state,
    // and the code came back to 127.0.0.1 with that state.
    ASSERT_EQ(browser.opened.size(), 1u);
    const QUrlQuery signIn(browser.opened[0]);
    const auto param = [&](const char* name) { return signIn.queryItemValue(name, QUrl::FullyDecoded).toStdString(); };
    EXPECT_EQ(browser.opened[0].path().toStdString(), "/auth");
    EXPECT_EQ(param("client_id"), "client-1");
    EXPECT_EQ(param("scope"), YoutubeHelper::UploadScope);
    EXPECT_EQ(param("response_type"), "code");
    EXPECT_EQ(param("code_challenge_method"), "S256");
    // The state must be at least 16 characters long, so that it cannot be guessed in a forged
    // redirect.
    EXPECT_GE(param("state").size(), 16u);
    const QUrl redirect(QString::fromStdString(param("redirect_uri")));
    EXPECT_EQ(redirect.host().toStdString(), "127.0.0.1");
    EXPECT_EQ(browser.redirectStatus, 200);
    EXPECT_FALSE(browser.secondReached) << "the listener closed after one request";

    // The token request carries the verifier of that challenge and the same redirect.
    const auto tokens = RequestsTo("POST", "/token");
    // Exactly one token request was made: the code exchange, with no renewal.
    ASSERT_EQ(tokens.size(), 1u);
    const std::string& form_ = tokens[0].Body;
    EXPECT_EQ(Query(form_, "grant_type"), "authorization_code");
    EXPECT_EQ(Query(form_, "code"), "c0de/1");
    EXPECT_EQ(Query(form_, "client_secret"), "secret-1");
    EXPECT_EQ(Query(form_, "redirect_uri"), param("redirect_uri"));
    // The verifier sent with the code must hash to the challenge that was on the sign-in page.
    EXPECT_EQ(Veltrix::Sharing::Youtube::Pkce::Challenge(Query(form_, "code_verifier")), param("code_challenge"));

    // The session's opening request: exact metadata and headers.
    const auto opening = RequestsTo("POST", "/upload/youtube/v3/videos");
    ASSERT_EQ(opening.size(), 1u);
    EXPECT_EQ(opening[0].RawQuery, "uploadType=resumable&part=snippet,status");
    // The body is compared character for character, including the order of the keys. The tags come
    // from SetYoutubeTags in SetUp.
    EXPECT_EQ(opening[0].Body,
              R"({"snippet":{"categoryId":"24","description":"Made with Mimblet","tags":["mimblet cat","pets"],"title":"My clip"},)"
              R"("status":{"embeddable":true,"privacyStatus":"public"}})");
    EXPECT_EQ(opening[0].Header("Authorization"), "Bearer at1");
    EXPECT_EQ(opening[0].Header("Content-Type"), "application/json; charset=UTF-8");
    EXPECT_EQ(opening[0].Header("X-Upload-Content-Type"), "video/*");
    EXPECT_EQ(opening[0].Header("X-Upload-Content-Length"), std::to_string(ClipBytes));

    // The file went in 256 KiB chunks, whole and in order.
    std::vector<std::string> ranges;
    for (const auto& put : RequestsTo("PUT", SessionPath))
        ranges.push_back(put.Header("Content-Range").value_or(""));
    // Offsets 262144 and 524288 are multiples of 256 KiB, and the last chunk is the remaining
    // 75712 bytes.
    EXPECT_EQ(ranges, (std::vector<std::string>{"bytes 0-262143/600000", "bytes 262144-524287/600000",
                                                "bytes 524288-599999/600000"}));
    {
        std::lock_guard lock(sessionMutex);
        EXPECT_TRUE(received == clipBytes);
    }

    // The grant is kept in a file only the user may read.
    const auto tokenFile = Veltrix::Sharing::Youtube::TokenStore::DefaultFile();
    struct stat info {};
    ASSERT_EQ(::stat(tokenFile.c_str(), &info), 0);
    // Only the owner may read and write the file (0600): no bits for group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A later upload signs in with the stored grant: no browser. A request without texts
    // proposes "Title" and "Description".
    server.ClearRequests();
    std::optional<Veltrix::Sharing::VideoUploadResult> ended;
    YoutubeHelper::UploadVideo(clip, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                               [&](void*, const Veltrix::Sharing::YoutubeUploadEventArgs& e) { ended = e.Result; });
    // The first upload left three popups: the form, the progress view and the link dialog. The
    // second upload's form is therefore the fourth.
    auto* secondForm = Drive([&] { return popups.size() >= 4; }) ? Popup<YouTubeShare>() : nullptr;
    ASSERT_TRUE(secondForm);
    EXPECT_EQ(secondForm->Title(), "Title");
    EXPECT_EQ(secondForm->Description(), "Description");
    ClickButton(secondForm, "CloseButton");
    EXPECT_TRUE(Drive([&] { return ended.has_value(); }));
    EXPECT_EQ(ended, Veltrix::Sharing::VideoUploadResult::Failed) << "a cancelled form uploads nothing";
    EXPECT_EQ(browser.opened.size(), 1u);
    // No request at all, not even a token renewal: the grant stored by the first upload was used
    // as it was.
    EXPECT_EQ(server.RequestCount(), 0u);
    ExpectNothingLeft();
}

// Every way a request can end without a video: it reports once, shows what the user
// needs to know and leaves nothing behind.
TEST_F(YoutubeUploadTest, FailuresEndTheRequestAndLeaveNothingBehind)
{
    // The user action each case plays, if any, before the request is expected to end.
    enum class Step { None, CloseSignInWait, CloseForm, CloseProgressView, CloseFailedView };
    struct Case {
        const char* name;
        ScriptedBrowser::Ending ending;
        bool initFails;
        bool slowSession;
        bool popupFails;
        Step step;
        bool notified;     // the sign-in failure was shown
        bool uploadAsked;  // an upload session was asked for
    };
    using E = ScriptedBrowser::Ending;
    const Case cases[] = {
        // The back key on the wait for the browser: given up quietly, and the next
        // request signs in again.
        {"sign-in wait closed", E::Silent, false, false, false, Step::CloseSignInWait, false, false},
        {"init 500", E::SignIn, true, false, false, Step::CloseFailedView, false, true},
        {"form cancelled", E::SignIn, false, false, false, Step::CloseForm, false, false},
        {"sign-in declined", E::Decline, false, false, false, Step::None, true, false},
        {"wrong state refused", E::WrongState, false, false, false, Step::None, true, false},
        {"browser not opened", E::NotOpened, false, false, false, Step::None, true, false},
        {"progress view closed", E::SignIn, false, true, false, Step::CloseProgressView, false, true},
        {"popup host throws", E::SignIn, false, false, true, Step::None, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a stored grant, each case has to sign in through the scripted browser.
        fs::remove(Veltrix::Sharing::Youtube::TokenStore::DefaultFile());
        // Routes and requests are reset and scripted again, so a failing route from one case does
        // not carry over into the next.
        server.ClearRoutes();
        server.ClearRequests();
        ScriptServer();
        if (c.initFails)
            server.On("POST", "/upload/youtube/v3/videos").Reply(FakeReply(500, "busy"));
        if (c.slowSession)
            server.On("PUT", SessionPath).Reply(FakeReply(308).Delayed(60s));
        browser.ending = c.ending;
        popupFails = c.popupFails;
        // Cleared, so that Popup<T>() finds only this case's views.
        popups.clear();
        notices.clear();

        auto share = Share();
        switch (c.step) {
        case Step::CloseSignInWait:
            // Waits until the browser has been asked to open, then closes the wait through the
            // callback kept by showBusy.
            ASSERT_TRUE(Drive([&] { return browser.opened.size() == 1; }));
            ASSERT_TRUE(closeBusy);
            closeBusy();
            break;
        case Step::CloseForm:
            ASSERT_TRUE(WaitFor<YouTubeShare>());
            ClickButton(Popup<YouTubeShare>(), "CloseButton");
            break;
        case Step::CloseProgressView:
            ASSERT_TRUE(WaitFor<YouTubeShare>());
            ClickButton(Popup<YouTubeShare>(), "UploadButton");
            // Waits for the first chunk, so the view is closed in the middle of the upload.
            ASSERT_TRUE(Drive([&] { return !RequestsTo("PUT", SessionPath).empty(); }));
            ClickButton(Popup<ProgressView>(), "CloseButtonElement");
            break;
        case Step::CloseFailedView: {
            ASSERT_TRUE(WaitFor<YouTubeShare>());
            ClickButton(Popup<YouTubeShare>(), "UploadButton");
            // With the session refused, the progress view ends showing the UploadFailed text
            // instead of closing.
            ASSERT_TRUE(Drive([&] { return Popup<ProgressView>() && Popup<ProgressView>()->IsComplete(); }));
            auto* view = Popup<ProgressView>();
            EXPECT_EQ(view->CompleteText(), LocalizationManager::UploadFailed());
            Settle();
            EXPECT_FALSE(share.isReady()) << "the failure stays up until the user closes it";
            ClickButton(view, "CloseButtonElement");
            break;
        }
        case Step::None:
            break;
        }
        // Every case ends the request with false, and none leaves a link dialog behind.
        EXPECT_FALSE(Result(share));
        ExpectNothingLeft();
        EXPECT_FALSE(Popup<ShareLinkDialog>());
        // Only the sign-in failures (declined, wrong state, browser not opened) show the single
        // UploadFailed notice.
        EXPECT_EQ(notices, c.notified ? std::vector<std::string>{LocalizationManager::UploadFailed()} : std::vector<std::string>{});
        EXPECT_EQ(!RequestsTo("POST", "/upload/youtube/v3/videos").empty(), c.uploadAsked);
        EXPECT_TRUE(fs::exists(clip)) << "the clip stays for another try";
        browser.Join();
        if (c.ending == E::WrongState) {
            // The app answered the forged state with 400 and never traded the code.
            EXPECT_EQ(browser.redirectStatus, 400);
            EXPECT_TRUE(RequestsTo("POST", "/token").empty()) << "no code was traded";
        }
    }
}

// A request while another runs ends at once; the first ends when the browser never
// comes back.
TEST_F(YoutubeUploadTest, ASecondRequestEndsAtOnceAndAnAbandonedSignInTimesOut)
{
    browser.ending = ScriptedBrowser::Ending::Silent;
    auto first = Share();
    // The browser never comes back, so the first request stays in the sign-in.
    ASSERT_TRUE(Drive([&] { return browser.opened.size() == 1; }));
    auto second = Share();
    // The second request finishes with false without waiting, while the first is still counted as
    // uploading.
    EXPECT_TRUE(second.isReady()) << "the second request completed at once";
    EXPECT_FALSE(RuntimeTests::Await(second));
    EXPECT_TRUE(YoutubeHelper::IsUploading());

    // Moves virtual time on by the full sign-in timeout, which ends the first request with a
    // failure notice.
    Advance(std::chrono::duration_cast<std::chrono::milliseconds>(Veltrix::Sharing::Youtube::AuthorizationBroker::SignInTimeout));
    EXPECT_FALSE(Result(first));
    ExpectNothingLeft();
    EXPECT_EQ(notices, std::vector<std::string>{LocalizationManager::UploadFailed()});
}

TEST_F(YoutubeUploadTest, WithoutTagsOrClientSecretsNothingStarts)
{
    Veltrix::Core::AppConfiguration::SetYoutubeTags({});
    bool called = false;
    // Without tags, UploadVideo throws before anything starts, and the callback is never called.
    try {
        YoutubeHelper::UploadVideo(clip, "t", "d", "lt", "lm", [&](void*, const auto&) { called = true; });
        ADD_FAILURE() << "no exception";
    } catch (const Runtime::InvalidOperationException& e) {
        EXPECT_STREQ(e.what(), YoutubeHelper::MissingTagsMessage);
    }
    EXPECT_FALSE(called);
    EXPECT_FALSE(YoutubeHelper::IsUploading());
    Veltrix::Core::AppConfiguration::SetYoutubeTags({"mimblet cat"});

    // Configured: the list offers the upload; without the secrets it does not, and a
    // request that finds them gone says the upload failed.
    EXPECT_TRUE(YoutubeHelper::IsConfigured());
    // Resets the list to its default services, so Install starts from a clean state.
    Veltrix::XAML::SharingList::SetServices(std::nullopt);
    YoutubeHelper::InstallIntoSharingList();
    EXPECT_TRUE(Veltrix::XAML::SharingList::Services::Default().youtubeUpload);
    // Without the client secrets the helper is no longer configured, and Install removes the
    // upload entry.
    fs::remove(Package() / "Assets" / "client_secret.json");
    EXPECT_FALSE(YoutubeHelper::IsConfigured());
    YoutubeHelper::InstallIntoSharingList();
    EXPECT_FALSE(Veltrix::XAML::SharingList::Services::Default().youtubeUpload);
    // A request without secrets fails without opening the browser and shows one UploadFailed
    // notice.
    auto share = Share();
    EXPECT_FALSE(Result(share));
    EXPECT_TRUE(browser.opened.empty());
    EXPECT_EQ(notices, std::vector<std::string>{LocalizationManager::UploadFailed()});
    ExpectNothingLeft();
}

TEST(YoutubeHelperTexts, LinkMessageFillsTheTemplate)
{
    const std::string link = "http://watch.example/watch?v=a1";
    // No template gives the bare link. Every %s is replaced with the link, and a template without
    // %s gets " \n" and then the link. An empty template does too, which gives " \n" + link.
    // WatchLink percent-encodes the id, so a space becomes %20.
    EXPECT_EQ(YoutubeHelper::LinkMessage(std::nullopt, link), link);
    EXPECT_EQ(YoutubeHelper::LinkMessage("See %s and %s!", link), "See " + link + " and " + link + "!");
    EXPECT_EQ(YoutubeHelper::LinkMessage("My video", link), "My video \n" + link);
    EXPECT_EQ(YoutubeHelper::LinkMessage("", link), " \n" + link);
    EXPECT_EQ(YoutubeHelper::WatchLink("watch.example", "a b"), "http://watch.example/watch?v=a%20b");
}

} // namespace
} // namespace RecordingTests
