// The stored grant and its renewal against what a token file or a token address may hold:
// a value of the wrong kind is a missing value, never an exception, and no lifetime makes
// the expiry wrap around.

#include "recording/Sharing/Youtube/TokenStore.h"
#include "recording/Sharing/Youtube/UserCredential.h"
#include "tests/support/FakeBackEnd.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>

namespace RecordingTests {
namespace {

using TestSupport::FakeBackEnd;
using TestSupport::FakeReply;
using Veltrix::Sharing::Youtube::ClientSecrets;
using Veltrix::Sharing::Youtube::StoredToken;
using Veltrix::Sharing::Youtube::TokenStore;
using Veltrix::Sharing::Youtube::UserCredential;
namespace fs = std::filesystem;

TEST(YoutubeTokenStoreTest, AFileItCannotUseHoldsNothingAndIsReplacedOnSave)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const fs::path file = fs::path(folder.path().toStdString()) / "tokens.json";
    // Nested 75,000 levels deep: written out again whole, it would overflow the stack.
    const std::string deep = R"({"user": )" + std::string(75000, '[') + std::string(75000, ']') + "}";
    const std::string files[] = {
        deep,
        "not json",
        "[1, 2]",
        R"({"user": "at"})",
        R"({"user": {"client_id": 5, "access_token": "at"}})",
        R"({"user": {"access_token": ["at"]}})",
        R"({"user": {"access_token": "at", "refresh_token": null}})",
        R"({"user": {"access_token": "at", "expires_at_ms": "tomorrow"}})",
        R"({"user": {"access_token": "at", "expires_at_ms": 1e300}})",
    };
    for (const std::string& text : files) {
        SCOPED_TRACE(text.substr(0, 40));
        std::ofstream(file, std::ios::trunc) << text;
        TokenStore store(file);
        std::optional<StoredToken> loaded;
        EXPECT_NO_THROW(loaded = store.Load("user"));
        EXPECT_FALSE(loaded);
        EXPECT_TRUE(store.Save("user", {"c", "s", "at", "rt", 42}));
        const auto saved = store.Load("user");
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->AccessToken, "at");
        EXPECT_EQ(saved->ExpiresAtMs, 42);
    }
}

// Each reply of the token address to a renewal: whether it renews, and that a renewed
// token is used until it runs out (a later AccessToken asks nothing more).
TEST(YoutubeCredentialTest, ARenewalReadsOnlyWhatTheReplyRightlyHolds)
{
    struct Case {
        const char* reply;
        bool renewed;
    };
    const Case cases[] = {
        {R"({"access_token": "at2", "expires_in": 3600})", true},
        {R"({"access_token": "at2"})", true},
        {R"({"access_token": "at2", "expires_in": "3600"})", true},
        {R"({"access_token": "at2", "expires_in": 9223372036854775807})", true},
        {R"({"access_token": "at2", "expires_in": 18446744073709551615})", true},
        {R"({"access_token": "at2", "expires_in": 1e300})", true},
        {R"({"access_token": "at2", "refresh_token": 7})", true},
        {R"({"access_token": 5})", false},
        {R"({"access_token": ""})", false},
        {R"(["at2"])", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        FakeBackEnd server;
        server.On("POST", "/token").Reply(FakeReply(200, c.reply, "application/json"));
        const ClientSecrets secrets{"c", "s", server.Url("/auth"), server.Url("/token")};
        UserCredential credential(secrets, "user", {"c", "scope", "at1", "rt1", 0}, nullptr);
        bool renewed = false;
        EXPECT_NO_THROW(renewed = credential.Refresh());
        EXPECT_EQ(renewed, c.renewed);
        if (!c.renewed)
            continue;
        EXPECT_EQ(credential.AccessToken(), "at2");
        EXPECT_EQ(credential.AccessToken(), "at2");
        EXPECT_EQ(server.RequestCount(), 1u) << "the renewed token did not count as run out";
    }
}

} // namespace
} // namespace RecordingTests
