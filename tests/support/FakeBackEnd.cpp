#include "tests/support/FakeBackEnd.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace TestSupport {

namespace {

using Responder = std::function<FakeReply(const RecordedRequest&)>;

// Size of the pool that serves connections: a reply waiting out its Delay or PieceDelay holds one
// of these threads for the whole wait.
constexpr size_t ServerThreads = 48;

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    // The cast to unsigned char keeps tolower defined for bytes above 127; strings of different
    // lengths never compare equal, so "Content-Type" matches "content-type" but not "Content-Typ".
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// Form decoding: "%XX" is a byte, "+" a blank.
std::string DecodeQueryPart(std::string_view text)
{
    // For example, "a%20b+c" decodes to "a b c".
    return httplib::detail::decode_url(std::string(text), true);
}

NameValueList ParseQuery(std::string_view query)
{
    NameValueList pairs;
    while (!query.empty()) {
        // With no '&' left, find gives npos and the minimum makes the part the rest of the text;
        // "a=1&&b" splits into "a=1", "" (skipped) and "b".
        const size_t end = std::min(query.find('&'), query.size());
        const std::string_view part = query.substr(0, end);
        // Clamped so that removing the separator after the last part cannot run past the end.
        query.remove_prefix(std::min(end + 1, query.size()));
        if (part.empty())
            continue;
        const size_t equals = part.find('=');
        // A name without '=' gets an empty value, so QueryValue("b") gives "" rather than nullopt;
        // "=x" gives an empty name.
        if (equals == std::string_view::npos)
            pairs.emplace_back(DecodeQueryPart(part), std::string());
        else
            pairs.emplace_back(DecodeQueryPart(part.substr(0, equals)), DecodeQueryPart(part.substr(equals + 1)));
    }
    return pairs;
}

RecordedRequest Record(const httplib::Request& request)
{
    RecordedRequest recorded;
    recorded.Method = request.method;
    const std::string& target = request.target;
    // substr(0, npos) keeps the whole target when there is no '?'; RawQuery and Query then stay
    // empty.
    const size_t question = target.find('?');
    recorded.Path = target.substr(0, question);
    if (question != std::string::npos)
        recorded.RawQuery = target.substr(question + 1);
    recorded.Query = ParseQuery(recorded.RawQuery);
    for (const auto& [name, value] : request.headers)
        recorded.Headers.emplace_back(name, value);
    recorded.Body = request.body;
    recorded.RemotePort = request.remote_port;
    return recorded;
}

// Sends a generated body piece by piece; `wait` pauses between pieces and is false when
// the server stops.
void ApplyGenerated(const FakeReply& reply, httplib::Response& response, std::function<bool(std::chrono::milliseconds)> wait)
{
    struct Progress {
        std::uint64_t Sent = 0;
    };
    // Shared so that the chunked provider below sees the same count of bytes sent as `piece` does.
    auto progress = std::make_shared<Progress>();
    auto piece = [reply, progress, wait = std::move(wait)](httplib::DataSink& sink) {
        // No pause before the first piece; when the server is stopping, returning false ends the
        // reply early.
        if (progress->Sent > 0 && reply.PieceDelay > std::chrono::milliseconds::zero() && !wait(reply.PieceDelay))
            return false;
        // Pieces of PieceBytes, the last one smaller: 10 generated bytes at 4 per piece go out as
        // 4, 4 and 2.
        const auto bytes = static_cast<std::size_t>(std::min<std::uint64_t>(reply.PieceBytes, reply.GeneratedBytes - progress->Sent));
        const std::string text(bytes, 'g');
        if (!sink.write(text.data(), text.size()))
            return false;
        progress->Sent += bytes;
        return true;
    };
    // With a length, the Content-Length is GeneratedBytes and httplib keeps calling until that
    // many bytes are sent; the offset it passes is ignored because `progress` tracks it.
    if (reply.AnnounceLength) {
        response.set_content_provider(reply.GeneratedBytes, reply.ContentType,
                                      [piece](size_t, size_t, httplib::DataSink& sink) mutable { return piece(sink); });
        return;
    }
    // Without a length the body is chunked, so the provider itself must signal the end with
    // sink.done() once every byte is out.
    response.set_chunked_content_provider(reply.ContentType, [piece, progress, total = reply.GeneratedBytes](size_t, httplib::DataSink& sink) mutable {
        if (progress->Sent >= total) {
            sink.done();
            return true;
        }
        return piece(sink);
    });
}

void Apply(const FakeReply& reply, httplib::Response& response, std::function<bool(std::chrono::milliseconds)> wait)
{
    response.status = reply.Status;
    for (const auto& [name, value] : reply.Headers)
        response.set_header(name, value);
    // A generated body takes precedence: Body and DropMidBody are then ignored.
    if (reply.GeneratedBytes > 0) {
        ApplyGenerated(reply, response, std::move(wait));
        return;
    }
    if (!reply.DropMidBody) {
        response.set_content(reply.Body, reply.ContentType);
        return;
    }
    // A body of known length goes out uncompressed through the provider; returning false
    // after the first half makes the server close the connection.
    auto body = std::make_shared<std::string>(reply.Body);
    response.set_content_provider(body->size(), reply.ContentType,
                                  [body](size_t offset, size_t, httplib::DataSink& sink) {
                                      // Only the first call writes, rounding the half down: a
                                      // 9-byte body announces 9 and sends 4.
                                      if (offset == 0)
                                          sink.write(body->data(), body->size() / 2);
                                      return false;
                                  });
}

} // namespace

// Case-insensitive, as HTTP header names are; the first match wins, and nullopt (absent) differs
// from an empty value.
std::optional<std::string> RecordedRequest::Header(std::string_view name) const
{
    for (const auto& [key, value] : Headers)
        if (EqualsIgnoreCase(key, name))
            return value;
    return std::nullopt;
}

// Case-sensitive on the decoded name; for a repeated name, the first value wins.
std::optional<std::string> RecordedRequest::QueryValue(std::string_view name) const
{
    for (const auto& [key, value] : Query)
        if (key == name)
            return value;
    return std::nullopt;
}

// In request order, with duplicates kept.
std::vector<std::string> RecordedRequest::QueryNames() const
{
    std::vector<std::string> names;
    for (const auto& pair : Query)
        names.push_back(pair.first);
    return names;
}

Route::Route(Key, FakeBackEnd& owner, std::string method, std::string path)
    : m_owner(owner), m_method(std::move(method)), m_path(std::move(path))
{
}

// Each builder takes the owner's lock because server threads read routes in Handle, so a route may
// be changed while requests arrive; requirements added here accumulate and all must hold.
Route& Route::WithQuery(std::string name, std::string value)
{
    std::lock_guard lock(m_owner.m_mutex);
    m_query.emplace_back(std::move(name), std::move(value));
    return *this;
}

Route& Route::WithBody(std::string body)
{
    std::lock_guard lock(m_owner.m_mutex);
    m_body = std::move(body);
    return *this;
}

Route& Route::Matching(std::function<bool(const RecordedRequest&)> predicate)
{
    std::lock_guard lock(m_owner.m_mutex);
    m_predicate = std::move(predicate);
    return *this;
}

// Queued replies are used first in, first out, one per matching request, before the standing
// responder.
Route& Route::ReplyOnce(FakeReply reply)
{
    std::lock_guard lock(m_owner.m_mutex);
    m_once.push_back(std::move(reply));
    return *this;
}

Route& Route::Reply(FakeReply reply)
{
    return Respond([reply = std::move(reply)](const RecordedRequest&) { return reply; });
}

Route& Route::Respond(std::function<FakeReply(const RecordedRequest&)> responder)
{
    std::lock_guard lock(m_owner.m_mutex);
    m_responder = std::move(responder);
    return *this;
}

// Under the owner's lock.
bool Route::Matches(const RecordedRequest& request) const
{
    // Method and path must match exactly; the path excludes the query.
    if (request.Method != m_method || request.Path != m_path)
        return false;
    for (const auto& [name, value] : m_query)
        if (request.QueryValue(name) != value)
            return false;
    if (m_body && request.Body != *m_body)
        return false;
    // The predicate runs under the owner's lock, so it must not call FakeBackEnd members that lock
    // m_mutex; that mutex is not recursive and the call would deadlock.
    return !m_predicate || m_predicate(request);
}

FakeBackEnd::FakeBackEnd(Connections connections) : m_server(std::make_unique<httplib::Server>())
{
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response);
    };
    // A regex that matches every path, so routing is left to the routes.
    const char* everything = ".*";
    m_server->Get(everything, handler);
    m_server->Post(everything, handler);
    m_server->Put(everything, handler);
    m_server->Patch(everything, handler);
    m_server->Delete(everything, handler);
    m_server->Options(everything, handler);
    if (connections == Connections::KeptOpen) {
        // Up to 1000 requests per connection, and an idle connection closes after one second.
        m_server->set_keep_alive_max_count(1000);
        m_server->set_keep_alive_timeout(1);
    } else {
        // One request per connection, so that stopping never waits for an idle keep-alive.
        m_server->set_keep_alive_max_count(1);
    }

    // Enough threads that many held-back replies never keep others waiting (httplib takes
    // ownership of the queue it is given).
    m_server->new_task_queue = [] { return new httplib::ThreadPool(ServerThreads); };

    // Returns -1 when no port can be bound.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        throw std::runtime_error("FakeBackEnd: cannot bind a port on 127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() is ignored until the accept loop runs, so wait for it before handing out
    // the server (the socket already queues connections).
    while (!m_server->is_running())
        std::this_thread::yield();
}

FakeBackEnd::~FakeBackEnd()
{
    {
        // Set under the lock so that a WaitFor checking its predicate cannot miss it.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Wakes the delayed replies first, so they give up and free their threads before stop() waits
    // for them.
    m_changed.notify_all();
    m_server->stop();
    m_thread.join();
}

std::string FakeBackEnd::BaseUrl() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::string FakeBackEnd::Url(std::string_view path) const
{
    return BaseUrl() + std::string(path);
}

// A route added later takes precedence over an earlier one that matches the same request, because
// Handle searches from the back.
Route& FakeBackEnd::On(std::string method, std::string path)
{
    std::lock_guard lock(m_mutex);
    return m_routes.emplace_back(Route::Key(), *this, std::move(method), std::move(path));
}

void FakeBackEnd::ClearRoutes()
{
    std::lock_guard lock(m_mutex);
    // Routes returned by On are destroyed here; references to them must not be used afterwards.
    m_routes.clear();
}

std::vector<RecordedRequest> FakeBackEnd::Requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

size_t FakeBackEnd::RequestCount() const
{
    std::lock_guard lock(m_mutex);
    return m_requests.size();
}

size_t FakeBackEnd::UnmatchedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_unmatched;
}

void FakeBackEnd::ClearRequests()
{
    std::lock_guard lock(m_mutex);
    m_requests.clear();
    m_unmatched = 0;
}

bool FakeBackEnd::WaitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    // Counts every recorded request since the last ClearRequests, matched or not; Handle notifies
    // after each one is recorded.
    return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

// On a server thread.
void FakeBackEnd::Handle(const httplib::Request& request, httplib::Response& response)
{
    // Built before taking the lock, so decoding does not hold up other server threads.
    const RecordedRequest recorded = Record(request);
    Responder responder;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(recorded);
        // A matching route with neither queued replies nor a responder leaves `responder` empty,
        // so the search goes on to older routes.
        for (auto route = m_routes.rbegin(); route != m_routes.rend() && !responder; ++route) {
            if (!route->Matches(recorded))
                continue;
            if (!route->m_once.empty()) {
                responder = [reply = std::move(route->m_once.front())](const RecordedRequest&) { return reply; };
                route->m_once.pop_front();
            } else {
                responder = route->m_responder;
            }
        }
        // Such requests get a 404 with "no route".
        if (!responder)
            ++m_unmatched;
    }
    m_changed.notify_all();

    // The test's responder runs without the lock, so it may read the records.
    const FakeReply reply = responder ? responder(recorded) : FakeReply(404, "no route");
    // When the server stops during the delay, the reply is a bare 503.
    if (reply.Delay > std::chrono::milliseconds::zero() && !WaitFor(reply.Delay)) {
        response.status = 503;
        return;
    }
    Apply(reply, response, [this](std::chrono::milliseconds delay) { return WaitFor(delay); });
}

bool FakeBackEnd::WaitFor(std::chrono::milliseconds delay)
{
    std::unique_lock lock(m_mutex);
    // The predicate makes wakings for new requests resume the wait rather than end it: true when
    // the full delay passed, false as soon as the server is stopping, even if it already was.
    return !m_changed.wait_for(lock, delay, [this] { return m_stopping; });
}

} // namespace TestSupport
