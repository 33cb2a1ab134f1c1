// Feeds arbitrary bytes to every reader of what the video upload gets from outside: the
// client-secrets file, a reply of the token address, the token file, and the value of an
// upload session's "Range" header. None throws but as documented; what each accepts
// holds what the upload relies on.
//
// The token file lives in a private folder under /dev/shm (the temporary folder when
// there is none), made at start and removed at exit.

#include "fuzz/common/FuzzDataFolder.h"
#include "platform/WinUtils/Log/Logger.h"
#include "recording/Sharing/Youtube/ClientSecrets.h"
#include "recording/Sharing/Youtube/ResumableUpload.h"
#include "recording/Sharing/Youtube/TokenStore.h"
#include "recording/Sharing/Youtube/UserCredential.h"
#include "runtime/clock/VirtualClock.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

using namespace Veltrix::Sharing::Youtube;

struct App {
    App()
    {
        Runtime::Clock::SetCurrent(clock);
        Veltrix::WinUtils::Log::Logger::SetLevel(Veltrix::WinUtils::Log::Logger::LogLevel::ERROR);
    }

    Fuzz::FuzzDataFolder folder{"mimblet-fuzz-upload-"};
    std::shared_ptr<Runtime::VirtualClock> clock = std::make_shared<Runtime::VirtualClock>();
};

void CheckSecrets(std::string_view text)
{
    try {
        const auto secrets = ClientSecrets::Parse(text);
        if (secrets.ClientId.empty() || secrets.ClientSecret.empty() || secrets.AuthUri.empty() || secrets.TokenUri.empty())
            std::abort();
    } catch (const std::invalid_argument&) {
    }
}

void CheckTokenReply(std::string_view text)
{
    StoredToken token{"c", "s", "old", "refresh", 0};
    const std::int64_t now = Runtime::Clock::Current()->WallTimeMs();
    if (!UserCredential::ApplyTokenReply(200, text, token)) {
        if (token.AccessToken != "old" || token.RefreshToken != "refresh" || token.ExpiresAtMs != 0)
            std::abort(); // a refused reply changes nothing
        return;
    }
    constexpr std::int64_t TenYearsMs = 10LL * 365 * 24 * 3600 * 1000;
    if (token.AccessToken.empty() || token.RefreshToken.empty() || token.ExpiresAtMs < now || token.ExpiresAtMs > now + TenYearsMs)
        std::abort();
}

void CheckTokenFile(const std::filesystem::path& folder, std::string_view text)
{
    const auto file = folder / "tokens.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
    TokenStore store(file);
    static_cast<void>(store.Load("user"));
    const StoredToken saved{"c", "s", "at", "rt", 42};
    if (!store.Save("user", saved))
        std::abort();
    const auto loaded = store.Load("user");
    if (!loaded || loaded->AccessToken != "at" || loaded->RefreshToken != "rt" || loaded->ExpiresAtMs != 42)
        std::abort();
}

void CheckRange(std::string_view text)
{
    for (const std::int64_t length : {std::int64_t{1}, std::int64_t{525288}, INT64_MAX}) {
        const auto held = ResumableUpload::HeldBytes(text, length);
        if (held && (*held < 1 || *held > length))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static App app;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckSecrets(text);
    CheckTokenReply(text);
    CheckTokenFile(app.folder.Path(), text);
    CheckRange(text);
    return 0;
}
