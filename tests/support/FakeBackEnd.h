#pragma once

// A scripted HTTP server for tests: it listens on 127.0.0.1 on a port the system picks,
// answers from its own threads, records every request it receives and replies as the test
// scripted it. Two or more can run at once (a primary and a fallback server, say); each
// has its own port and its own script.
//
//     TestSupport::FakeBackEnd server;
//     server.On("GET", "/rest/parlora/v1/ping").Reply({200, "ok"});
//     server.On("POST", "/rest/data/1/events/").WithQuery("uid", "u1")
//           .ReplyOnce({500, "busy"})         // the first matching request
//           .Reply(FakeReply(200).Delayed(100ms)); // every later one
//     ... code under test sends to server.Url("/rest/parlora/v1/ping") ...
//     ASSERT_TRUE(server.WaitForRequests(1, 5s));
//     EXPECT_EQ(server.Requests()[0].QueryValue("uid"), "u1");
//
// Routing: a request is answered by the most recently added route whose method and path
// are equal to the request's (exact, case-sensitive; the path without its query) and whose
// optional conditions (WithQuery, WithBody, Matching) all hold. A route answers first with
// its ReplyOnce replies, one per request in the order given, then with its Reply (or
// Respond) reply for ever; a route with neither left is skipped. A request that no route
// answers gets 404 with the body "no route" and is counted in UnmatchedCount().
//
// Replies can be delayed (FakeReply::Delay), can close the connection half-way through
// the body (FakeReply::DropMidBody), or carry any status. Stopping the server (destructor)
// cuts short every delay, so a test never waits for a reply it no longer needs.
//
// Thread-safe: the test thread scripts and reads records while server threads answer.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace TestSupport {

// Where the app asks for the grid and posts its analytics events.
inline constexpr const char* GridPath = "/rest/parlora/v3/Windows/";
inline constexpr const char* EventsPath = "/rest/data/1/events/";

using NameValueList = std::vector<std::pair<std::string, std::string>>;

// One request as the server received it.
struct RecordedRequest {
    std::string Method;
    // The path without the query, as sent (not percent-decoded).
    std::string Path;
    // The query text after "?", as sent (not decoded); empty when there was none.
    std::string RawQuery;
    // The query's name-value pairs in the order sent, percent-decoded ("+" is a blank).
    NameValueList Query;
    // The headers in the order received.
    NameValueList Headers;
    // The body after any Content-Encoding was undone.
    std::string Body;
    // The client's port: requests on one connection share it.
    int RemotePort = 0;

    // The first header of that name (case-insensitive), or none.
    std::optional<std::string> Header(std::string_view name) const;
    // The first query value of that name, or none.
    std::optional<std::string> QueryValue(std::string_view name) const;
    // The query's names in the order sent.
    std::vector<std::string> QueryNames() const;
};

// A canned reply: FakeReply(404, "missing"), FakeReply(200, json, "application/json"),
// FakeReply(200, body).Delayed(2s), FakeReply(302).WithHeader("Location", "...").
struct FakeReply {
    int Status = 200;
    std::string Body;
    std::string ContentType = "text/plain; charset=utf-8";
    // Further headers, such as {"Location", "..."} for a redirect.
    NameValueList Headers;
    // Waits this long before answering (cut short when the server stops).
    std::chrono::milliseconds Delay{0};
    // Announces the whole body's length, sends its first half, then closes the connection.
    bool DropMidBody = false;
    // In place of Body, a body made while it is sent (see Generated).
    std::uint64_t GeneratedBytes = 0;
    std::size_t PieceBytes = 64 * 1024;
    std::chrono::milliseconds PieceDelay{0};
    bool AnnounceLength = false;

    FakeReply(int status = 200, std::string body = {}, std::string contentType = "text/plain; charset=utf-8")
        : Status(status), Body(std::move(body)), ContentType(std::move(contentType))
    {
    }
    FakeReply& WithHeader(std::string name, std::string value)
    {
        Headers.emplace_back(std::move(name), std::move(value));
        return *this;
    }
    FakeReply& Delayed(std::chrono::milliseconds delay)
    {
        Delay = delay;
        return *this;
    }
    FakeReply& DroppingMidBody()
    {
        DropMidBody = true;
        return *this;
    }
    // A body of `bytes` bytes of 'g' made while it is sent, never held whole: pieces of
    // `pieceBytes` with `pause` before each later one (cut short when the server stops,
    // which closes the connection). Chunked unless `announceLength` sends Content-Length.
    FakeReply& Generated(std::uint64_t bytes, bool announceLength, std::size_t pieceBytes = 64 * 1024,
                         std::chrono::milliseconds pause = std::chrono::milliseconds(0))
    {
        GeneratedBytes = bytes;
        AnnounceLength = announceLength;
        PieceBytes = pieceBytes;
        PieceDelay = pause;
        return *this;
    }
};

class FakeBackEnd;

// A scripted answer to requests of one method and path. Returned by FakeBackEnd::On; the
// server owns it, and its setters may be called while the server runs.
class Route {
public:
    // Only requests whose query holds this name with this (decoded) value.
    Route& WithQuery(std::string name, std::string value);
    // Only requests whose body equals `body` exactly.
    Route& WithBody(std::string body);
    // Only requests for which `predicate` holds (called on a server thread under the
    // server's lock: it must not call the server).
    Route& Matching(std::function<bool(const RecordedRequest&)> predicate);

    // Answers the next matching request with `reply`; several calls queue in order.
    Route& ReplyOnce(FakeReply reply);
    // Answers every matching request (after the ReplyOnce queue) with `reply`.
    Route& Reply(FakeReply reply);
    // Answers every matching request (after the ReplyOnce queue) with what `responder`
    // returns for it (called on a server thread).
    Route& Respond(std::function<FakeReply(const RecordedRequest&)> responder);

    // Made only by FakeBackEnd::On.
    class Key {
        friend class FakeBackEnd;
        Key() = default;
    };
    Route(Key, FakeBackEnd& owner, std::string method, std::string path);

private:
    friend class FakeBackEnd;

    bool Matches(const RecordedRequest& request) const;

    FakeBackEnd& m_owner;
    std::string m_method;
    std::string m_path;
    NameValueList m_query;
    std::optional<std::string> m_body;
    std::function<bool(const RecordedRequest&)> m_predicate;
    std::deque<FakeReply> m_once;
    std::function<FakeReply(const RecordedRequest&)> m_responder;
};

class FakeBackEnd {
public:
    enum class Connections {
        // Each reply closes its connection, so stopping never waits for an idle client.
        ClosedAfterEachReply,
        // Connections stay open for further requests (keep-alive) while the client sends
        // one within a second; stopping may then wait up to that second.
        KeptOpen,
    };

    // Starts listening on 127.0.0.1 on an ephemeral port; throws std::runtime_error when
    // no port can be bound.
    explicit FakeBackEnd(Connections connections = Connections::ClosedAfterEachReply);
    // Stops the server: cuts short pending delays and waits for its threads.
    ~FakeBackEnd();

    FakeBackEnd(const FakeBackEnd&) = delete;
    FakeBackEnd& operator=(const FakeBackEnd&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:<port>", without a trailing "/".
    std::string BaseUrl() const;
    // BaseUrl() followed by `path` (which starts with "/").
    std::string Url(std::string_view path) const;

    // Adds a route for `method` ("GET", "POST", ...) and `path` (exact, without query).
    Route& On(std::string method, std::string path);
    // Removes every route (references to them become invalid); records stay.
    void ClearRoutes();

    // Everything received so far, in arrival order.
    std::vector<RecordedRequest> Requests() const;
    size_t RequestCount() const;
    // Requests that no route answered.
    size_t UnmatchedCount() const;
    void ClearRequests();
    // Waits until at least `count` requests have arrived; false when `timeout` passed first.
    bool WaitForRequests(size_t count, std::chrono::milliseconds timeout) const;

private:
    friend class Route;

    void Handle(const httplib::Request& request, httplib::Response& response);
    // False when the server stopped during the wait.
    bool WaitFor(std::chrono::milliseconds delay);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<Route> m_routes;
    std::vector<RecordedRequest> m_requests;
    size_t m_unmatched = 0;
    bool m_stopping = false;

    std::unique_ptr<httplib::Server> m_server;
    int m_port = 0;
    std::thread m_thread;
};

} // namespace TestSupport
