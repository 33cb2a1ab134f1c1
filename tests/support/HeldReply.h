#pragma once

// A fake server's reply held back until the test lets it go: a request that hangs for as
// long as the test needs, and no longer than the holder lives.
//
//     TestSupport::HeldReply held(FakeReply(200, grid));
//     server.On("POST", GridPath).Respond(held.Responder());
//     ... the request waits ...
//     held.Release();   // or the end of `held`'s scope

#include "tests/support/FakeBackEnd.h"

#include <functional>
#include <future>
#include <mutex>
#include <utility>

namespace TestSupport {

class HeldReply {
public:
    explicit HeldReply(FakeReply reply) : m_reply(std::move(reply)) {}
    ~HeldReply() { Release(); }
    HeldReply(const HeldReply&) = delete;
    HeldReply& operator=(const HeldReply&) = delete;

    // For Route::Respond: each request waits for the release, then gets the reply.
    std::function<FakeReply(const RecordedRequest&)> Responder() const
    {
        return [released = m_released, reply = m_reply](const RecordedRequest&) {
            released.wait();
            return reply;
        };
    }
    // Lets every held and later request have its reply. Once; later calls do nothing.
    void Release()
    {
        std::call_once(m_once, [this] { m_release.set_value(); });
    }

private:
    FakeReply m_reply;
    std::promise<void> m_release;
    std::shared_future<void> m_released = m_release.get_future().share();
    std::once_flag m_once;
};

} // namespace TestSupport
