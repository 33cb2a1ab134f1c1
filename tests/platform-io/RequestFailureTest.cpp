// How a failed request reaches the log: the network's, the server's or the configuration's
// doing is one warning that says what happened, a stop of the app's one line of information, anything of ours an
// error with its stack.

#include "platform/WinUtils/Web/CurlSockets.h"
#include "platform/WinUtils/Web/HttpRequestException.h"
#include "platform/WinUtils/Web/RequestFailure.h"
#include "platform/WinUtils/Web/RestCall.h"
#include "platform/WinUtils/Web/RestResponse.h"
#include "platform/WinUtils/Web/Url.h"
#include "runtime/Exceptions.h"
#include "tests/support/CapturedLog.h"
#include "tests/support/FakeBackEnd.h"
#include "tests/support/SilentPort.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;
using Veltrix::WinUtils::Web::CurlSockets;
using Veltrix::WinUtils::Web::HttpRequestException;
using Veltrix::WinUtils::Web::RequestFailure;
using Veltrix::WinUtils::Web::RestCall;
using Veltrix::WinUtils::Web::RestResponse;
using Veltrix::WinUtils::Web::Url;
using Logger = TestSupport::CapturedLog::Logger;
using Reason = HttpRequestException::Reason;

constexpr const char* FailureTestAgent = "Mimblet/1.0 (test)";

class RequestFailureTest : public testing::Test {
protected:
    void TearDown() override
    {
        // Both reset process-wide state that the cases change: one case lowers the timeout to 300
        // ms and another calls EndAll, and either would otherwise carry into later tests.
        RestCall::SetTimeout(RestCall::DefaultTimeout);
        CurlSockets::Reopen();
    }

    // The app's log, with the app's data in the test's folder.
    TestSupport::CapturedLog Log() const { return TestSupport::CapturedLog(Logger::LogLevel::INFO, m_data.path().toStdString()); }

    // maxBodyBytes lets the too-large case set a limit of 1000, below its 2000-byte reply.
    RestResponse Get(const std::string& uri, size_t maxBodyBytes = RestCall::DefaultMaxBodyBytes) const
    {
        return RestCall::GetString(Url(uri), FailureTestAgent, maxBodyBytes);
    }

    FakeBackEnd m_server;

private:
    QTemporaryDir m_data;
};

// Builds a failed response by hand for outcomes no real request here produces: a cancellation,
// InvalidRequest, Other, and an exception thrown by our own code.
RestResponse FailedWith(std::exception_ptr error)
{
    RestResponse response(Url("http://127.0.0.1/grid"));
    response.Exception = std::move(error);
    return response;
}

RestResponse FailedWith(Reason reason) { return FailedWith(std::make_exception_ptr(HttpRequestException(reason, "the reason"))); }

TEST_F(RequestFailureTest, EachReason_HasItsWordsAndLevel_TheLibrarysTextAfterThem_AStackOnlyForOurs)
{
    // Given a server for each way a real request ends badly
    m_server.On("GET", "/slow").Reply(FakeReply(200, "late").Delayed(60s));
    // 844 bytes, with the connection dropped partway. The expected text of 422 bytes remaining
    // shows the drop comes halfway through.
    m_server.On("GET", "/cut").Reply(FakeReply(200, std::string(844, 'a')).DroppingMidBody());
    m_server.On("GET", "/large").Reply(FakeReply(200, std::string(2000, 'a')));
    m_server.On("GET", "/broken").Reply(FakeReply(500, "oops"));
    // A port that accepts a connection and, once told by AnswerNothing, closes it without any
    // reply.
    const TestSupport::SilentPort silent;
    std::string closedPort;
    {
        // A server started and destroyed at once, so its port is closed and connecting to it
        // fails.
        const FakeBackEnd gone;
        closedPort = gone.BaseUrl();
    }
    struct Case {
        const char* name;
        std::function<RestResponse()> request;
        const char* level;
        std::string text;      // the whole message after the tag
        const char* library;   // what the library said, after the words; "" when nothing
    };
    const std::string failed = "#Net -- The grid request failed";
    const std::vector<Case> cases = {
        {"no connection", [&] { return Get(closedPort + "/grid"); }, "WARN ", failed + ": no connection to the server (curl_easy_perform: ",
         "Failed to connect"},
        {"no answer in time",
         [&] {
             RestCall::SetTimeout(300ms);
             return Get(m_server.Url("/slow"));
         },
         "WARN ", failed + ": the server did not answer in time (curl_easy_perform: ", "timed out"},
        {"closed without a reply",
         [&] {
             // Get waits on the port, so it runs on another thread while this one tells the port
             // to close.
             auto response = std::async(std::launch::async, [&] { return Get(silent.BaseUrl() + "/grid"); });
             silent.AnswerNothing();
             return response.get();
         },
         "WARN ", failed + ": the server closed the connection without a reply (curl_easy_perform: ", "Empty reply from server"},
        {"ended early", [&] { return Get(m_server.Url("/cut")); }, "WARN ", failed + ": the reply ended early (curl_easy_perform: ",
         "transfer closed with 422 bytes remaining to read"},
        {"too large", [&] { return Get(m_server.Url("/large"), 1000); }, "WARN ", failed + ": the reply is too large (",
         "larger than 1000 bytes"},
        {"error status", [&] { return Get(m_server.Url("/broken")); }, "WARN ", failed + ": the server answered with error status 500", ""},
        {"ended by the app's quit",
         [&] {
             // EndAll comes before the request, so the request fails at once without reaching the
             // server, and the log reports a quit at INFO rather than a failure.
             CurlSockets::EndAll();
             return Get(m_server.Url("/broken"));
         },
         "INFO ", "#Net -- The grid request ended by the app's quit", ""},
        {"cancelled", [] { return FailedWith(std::make_exception_ptr(Runtime::OperationCanceledException("The request was stopped"))); },
         "INFO ", "#Net -- The grid request cancelled", ""},
        {"bad header or refused option", [] { return FailedWith(Reason::InvalidRequest); }, "ERROR ", failed + " <", "the reason"},
        // An address of the settings' (or a server's redirect): one warning with the reason.
        {"refused scheme", [&] { return Get("ftp://127.0.0.1/grid"); }, "WARN ",
         failed + ": the address's scheme is not supported (curl_easy_perform: ", "ftp"},
        {"library call failed", [] { return FailedWith(Reason::Other); }, "ERROR ", failed + " <", "the reason"},
        {"any other exception", [] { return FailedWith(std::make_exception_ptr(std::logic_error("a fault of ours"))); }, "ERROR ",
         failed + " <", "a fault of ours"},
    };
    // Every case shares one fixture and one server, so each case must leave the state the next one
    // expects; see the Reopen at the end of the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RestResponse response = c.request();
        // The capture starts after the request, so only what RequestFailure::Log writes is
        // examined.
        const auto log = Log();

        // When the failure is logged
        RequestFailure::Log("Net", response, "The grid request");

        // Then one line at its level says what happened, the library's text after it; only
        // a fault of ours carries a stack
        const auto lines = log.LinesStartingWith(c.level);
        // Exactly one line at the case's level; a duplicated line fails here.
        ASSERT_EQ(lines.size(), 1u) << log.Text();
        const size_t at = lines[0].find(c.text);
        ASSERT_NE(at, std::string::npos) << lines[0];
        // The library's text must come after the words. An empty library string is found at that
        // very position, so cases without one pass.
        EXPECT_NE(lines[0].find(c.library, at + c.text.size()), std::string::npos) << lines[0];
        // Each level string carries a trailing space so that one prefix cannot match inside
        // another; only ERROR marks an error of our own.
        const bool ours = std::string_view(c.level) == "ERROR ";
        if (response.Exception)
            EXPECT_EQ(RequestFailure::IsExpected(response.Exception), !ours);
        // Stack frames are the lines indented by three spaces, and they appear only with ERROR.
        EXPECT_EQ(log.LinesStartingWith("   ").empty(), !ours) << "a stack only with an error:\n" << log.Text();
        for (const char* other : {"INFO ", "WARN ", "ERROR "})
            if (std::string_view(other) != c.level)
                EXPECT_EQ(log.LinesStartingWith(other).size(), 0u) << log.Text();
        // A caller that picks its own level gets the same words
        const auto description = RequestFailure::Describe("The grid request", response);
        // Describe gives the same words that Log writes after the "#Net -- " tag.
        EXPECT_NE(lines[0].find("#Net -- " + description.Text), std::string::npos) << description.Text;
        // Reopened inside the loop because the quit case leaves every later request refused, and
        // TearDown runs only after the last case.
        CurlSockets::Reopen();
    }
}

// A reply's text in a log line: one short line, whatever the server sent.
TEST(RequestFailureExcerptTest, OneShortLine_ControlCharactersAndInvalidBytesBlank_CutWholeCharacters)
{
    // An HTML page with CR LF, LF and indentation, padded by 5000 characters, far past any limit
    // used here.
    const std::string page = "<!DOCTYPE html>\r\n<html>\n  <head><title>500</title></head>\n" + std::string(5000, 'x') + "\n</html>\n";
    struct Case {
        const char* name;
        std::string text;
        std::size_t max;
        std::string excerpt;
    };
    // Worked cases: ESC, DEL and U+009B become blanks, but the no-break space U+00A0 is kept. In
    // the Latin-1 page, the bytes E9, E8 and FB are not valid UTF-8; each becomes a blank that
    // merges with a neighbouring space into one. In the HTML page at 40 characters, the doctype
    // takes 15, then a space, six for <html>, a space and 17 of the next line, then "...".
    const std::vector<Case> cases = {
        {"short text", "busy", 200, "busy"},
        {"nothing", "", 200, ""},
        {"only blanks", " \r\n\t ", 200, ""},
        {"line ends and tabs: one space each run, none at the ends", "\n  a\r\n\tb \n", 200, "a b"},
        {"escape, delete and C1 controls", "a\x1b[31mb\x7f" "c\xc2\x9b" "d\xc2\xa0" "e", 200, "a [31mb c d\xc2\xa0" "e"},
        {"next line, line and paragraph separators", "a\xc2\x85" "b\xe2\x80\xa8" "c\xe2\x80\xa9" "d", 200, "a b c d"},
        {"a run of stray continuation bytes: one space", "a" + std::string(5000, '\x80') + "b", 200, "a b"},
        {"only bytes that are no UTF-8", std::string(5000, '\x80'), 200, ""},
        {"overlong, surrogate, past U+10FFFF, no lead, cut short", "a\xc0\xaf" "b\xed\xa0\x80" "c\xf4\x90\x80\x80" "d\xff" "e\xe2\x82" "f", 200,
         "a b c d e f"},
        {"a Latin-1 page", "caf\xe9 cr\xe8me br\xfbl\xe9" "e", 200, "caf cr me br l e"},
        {"a sequence cut short at the end", "ab\xf0\x9f\x98", 200, "ab"},
        {"exactly the limit", "abcde", 5, "abcde"},
        {"over the limit", "abcdef", 5, "abcde..."},
        {"a space at the cut is dropped", "abcd ef", 5, "abcd..."},
        {"UTF-8 characters counted whole", "\xc3\xa9\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z", 4, "\xc3\xa9\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80..."},
        {"an HTML error page", page, 40, "<!DOCTYPE html> <html> <head><title>500<..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RequestFailure::Excerpt(c.text, c.max), c.excerpt);
    }
    // Without a max, ExcerptCharacters applies. The page is long enough to be cut, so the result
    // is that many ASCII characters plus the three dots.
    const std::string excerpt = RequestFailure::Excerpt(page);
    EXPECT_EQ(excerpt.size(), RequestFailure::ExcerptCharacters + 3);
    EXPECT_EQ(excerpt.find('\n'), std::string::npos);

    // Bounded in bytes too: at most four a character, whatever the bytes
    std::string stray, wide;
    // Each stray piece is an x and two continuation bytes that collapse into one space, so it
    // gives two characters from three bytes. Each wide piece is one four-byte UTF-8 sequence, the
    // most bytes a character can take, so the cut excerpt is exactly four bytes per character plus
    // the dots.
    for (int i = 0; i < 5000; ++i) {
        stray += "x\x80\xbf";
        wide += "\xf0\x9f\x98\x80";
    }
    EXPECT_LE(RequestFailure::Excerpt(stray).size(), RequestFailure::ExcerptCharacters + 3);
    EXPECT_EQ(RequestFailure::Excerpt(wide).size(), 4 * RequestFailure::ExcerptCharacters + 3);
}

} // namespace
