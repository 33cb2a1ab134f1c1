// Peak memory of one REST call whose server sends a 300 MiB reply (chunked, so no length
// refuses it up front), as the grid fetch meets a hostile or broken server: the call as
// the grid fetch makes it (the default body limit), beside the same call with no limit.
// Run: build/bin/http_reply_memory_bench

#include "bench/PeakMemory.h"
#include "platform/WinUtils/Web/RestCall.h"

#include <httplib.h>

#include <cstdio>
#include <limits>
#include <string>
#include <thread>

using Veltrix::WinUtils::Web::RestCall;
using Veltrix::WinUtils::Web::RestResponse;
using Veltrix::WinUtils::Web::Url;

namespace {

constexpr std::uint64_t ReplyBytes = 300ull * 1024 * 1024;
constexpr std::size_t PieceBytes = 1024 * 1024;

template <typename Call>
void Measure(const char* name, Call call)
{
    Bench::ResetPeakMemory();
    const long before = Bench::ReadStatusKiB("VmRSS:");
    const RestResponse response = call();
    const long peak = Bench::ReadStatusKiB("VmHWM:");
    const std::size_t kept = response.ResponseData ? response.ResponseData->size() : 0;
    std::printf("%-40s peak +%6.1f MiB, body kept %zu bytes, outcome: %s\n", name, (peak - before) / 1024.0, kept,
                response.Exception ? response.ExceptionText().c_str() : "complete");
}

} // namespace

int main()
{
    httplib::Server server;
    const std::string piece(PieceBytes, ' ');
    const auto reply = [&piece](const httplib::Request&, httplib::Response& response) {
        auto sent = std::make_shared<std::uint64_t>(0);
        response.set_chunked_content_provider("application/json", [&piece, sent](size_t, httplib::DataSink& sink) {
            if (*sent >= ReplyBytes) {
                sink.done();
                return true;
            }
            *sent += piece.size();
            return sink.write(piece.data(), piece.size());
        });
    };
    server.Post(".*", reply);
    server.Get(".*", reply);
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread listening([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const Url url("http://127.0.0.1:" + std::to_string(port) + "/rest/parlora/v3/linux/");

    std::printf("A %llu MiB reply from a loopback server:\n", static_cast<unsigned long long>(ReplyBytes >> 20));
    Measure("grid fetch (Post, default limit)", [&] { return RestCall::Post(url, "bench", "{}"); });
    Measure("the same reply with no limit (GetString)",
            [&] { return RestCall::GetString(url, "bench", std::numeric_limits<std::size_t>::max()); });

    server.stop();
    listening.join();
    return 0;
}
