#include "platform/WinUtils/Utils/UriExtensions.h"
#include "platform/WinUtils/Web/Url.h"
#include "runtime/Exceptions.h"

#include <gtest/gtest.h>

#include <locale>
#include <map>
#include <string>

using Veltrix::WinUtils::Utils::UriExtensions;
using Veltrix::WinUtils::Web::Url;

namespace {

// A numeric format with a decimal comma and grouping, as a German desktop would have.
struct CommaDecimals : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

class ScopedGlobalLocale {
public:
    explicit ScopedGlobalLocale(const std::locale& locale) : m_previous(std::locale::global(locale)) {}
    ~ScopedGlobalLocale() { std::locale::global(m_previous); }

private:
    std::locale m_previous;
};

} // namespace

TEST(UrlTest, GetUri_BaseAloneOrWithParametersInSettingOrder)
{
    EXPECT_EQ(Url("http://example.test/rest/ping").GetUri(), "http://example.test/rest/ping");

    Url url("http://example.test/rest");
    url.SetParameter("uid", "abc123").SetParameter("rooted", true);
    EXPECT_EQ(url.GetUri(), "http://example.test/rest?uid=abc123&rooted=true");
    EXPECT_EQ(url.ToString(), url.GetUri());
}

TEST(UrlTest, Constructors_FillSlotsAndNamedPlaceholders)
{
    EXPECT_EQ(Url("{0}/rest/parlora/v3/{1}/", "http://h.test", 42).UrlString(), "http://h.test/rest/parlora/v3/42/");
    EXPECT_EQ(Url("http://h.test/{platform}/{app}/{platform}", {{"platform", "linux"}, {"app", "mim"}}).UrlString(),
              "http://h.test/linux/mim/linux");
    // Replacements run in order, so a value holding a later placeholder is filled too.
    EXPECT_EQ(Url("http://h.test/{a}", {{"a", "{b}"}, {"b", "x"}}).UrlString(), "http://h.test/x");
}

TEST(UrlTest, SetParameter_NumbersAreCultureIndependent)
{
    const ScopedGlobalLocale german(std::locale(std::locale::classic(), new CommaDecimals));
    Url url("http://h.test/");
    url.SetParameter("f", 0.1).SetParameter("l", int64_t{-5}).SetParameter("big", 1234567.25).SetParameter("i", 100000);

    EXPECT_EQ(url.GetParameterAsString("f"), "0.1");
    EXPECT_EQ(url.GetParameterAsString("l"), "-5");
    EXPECT_EQ(url.GetParameterAsString("big"), "1234567.25");
    EXPECT_EQ(url.GetParameterAsString("i"), "100000");
    EXPECT_EQ(url.GetParameterAsLong("l"), -5);
}

TEST(UrlTest, SetParameter_SameNameTwiceThrows)
{
    Url url("http://h.test/");
    url.SetParameter("a", "1");
    EXPECT_THROW(url.SetParameter("a", "2"), Runtime::ArgumentException);
    EXPECT_EQ(url.GetUri(), "http://h.test/?a=1");
}

TEST(UrlTest, TypedGetters_ParseOrGiveNothing)
{
    Url url("http://h.test/");
    url.SetParameter("t", "TRUE").SetParameter("f", " false ").SetParameter("word", "yes").SetParameter("n", "+17")
        .SetParameter("x", "17x").SetParameter("empty", "").SetParameter("huge", "99999999999999999999");

    EXPECT_EQ(url.GetParameterAsBool("t"), true);
    EXPECT_EQ(url.GetParameterAsBool("f"), false);
    EXPECT_EQ(url.GetParameterAsBool("word"), std::nullopt);
    EXPECT_EQ(url.GetParameterAsBool("absent"), std::nullopt);
    EXPECT_EQ(url.GetParameterAsLong("n"), 17);
    EXPECT_EQ(url.GetParameterAsLong("x"), std::nullopt);
    EXPECT_EQ(url.GetParameterAsLong("empty"), std::nullopt);
    EXPECT_EQ(url.GetParameterAsLong("huge"), std::nullopt);
    EXPECT_EQ(url.GetParameterAsString("absent"), std::nullopt);
}

TEST(UrlTest, EscapedValues_ReadBackUnchanged)
{
    // Given names and values holding every character that has a meaning in a query
    const std::string tricky = "a&b=c?d#e+f%g h/é✓";
    Url url("https://h.test/path");
    url.SetParameter(tricky, tricky).SetParameter("plain", "x");

    // When the address is built and its query read back
    const std::string uri = url.GetUri();
    const auto pairs = UriExtensions::QueryToDictionary(uri);

    // Then only unreserved characters stay literal and every value comes back
    EXPECT_EQ(uri.find_first_of(" #+é", uri.find('?')), std::string::npos) << uri;
    ASSERT_TRUE(pairs);
    EXPECT_EQ(*pairs, (std::map<std::string, std::string>{{tricky, tricky}, {"plain", "x"}}));
}

TEST(UrlTest, GetUri_ThrowsForAnAddressThatIsNotAbsolute)
{
    EXPECT_THROW(Url("/rest/ping").GetUri(), Runtime::FormatException);
    EXPECT_THROW(Url("").GetUri(), Runtime::FormatException);
}

// What request logs show of an address: the scheme and host, never a path, query or the
// user information before the host.
TEST(UrlTest, HostOnly_KeepsSchemeAndHostAlone)
{
    const struct {
        const char* address;
        const char* shown;
    } cases[] = {
        {"https://h.test/channel/secret?uid=7#f", "https://h.test/..."},
        {"https://user:secret@h.test:8443/x", "https://h.test:8443/..."},
        {"https://user:secret@h.test", "https://h.test"},
        {"https://a@b:c@h.test?q=1", "https://h.test/..."},
        {"user:secret@h.test/path", "h.test/..."},
        {"https://h.test", "https://h.test"},
        {"https://h.test/p@th", "https://h.test/..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Url::HostOnly(c.address), c.shown) << c.address;
    // Addresses that are not confidential keep all but the user information.
    EXPECT_EQ(Url::WithoutUserInfo("user:secret@h.test/path"), "h.test/path");
    EXPECT_EQ(Url::WithoutUserInfo("https://a@b:c@h.test:8443/p@th?q=@#f"), "https://h.test:8443/p@th?q=@#f");
    EXPECT_EQ(Url::WithoutUserInfo("https://h.test/p@th"), "https://h.test/p@th");
}

TEST(UriExtensionsTest, QueryAndFragment_ParseWithOrWithoutTheirMark)
{
    const std::map<std::string, std::string> expected{{"code", "a b/c"}, {"state", "x+y"}, {"flag", ""}};

    EXPECT_EQ(UriExtensions::UriQueryToDictionary("?code=a%20b%2Fc&state=x%2By&flag"), expected);
    EXPECT_EQ(UriExtensions::UriQueryToDictionary("code=a+b%2fc&state=x%2By&flag="), expected);
    EXPECT_EQ(UriExtensions::UriFragmentToDictionary("##code=a+b%2Fc&state=x%2By&flag"), expected);
    EXPECT_EQ(UriExtensions::FragmentToDictionary("https://h.test/cb?q=1#code=a+b%2Fc&state=x%2By&flag"), expected);
    EXPECT_EQ(UriExtensions::QueryToDictionary("https://h.test/cb?code=a+b%2Fc&state=x%2By&flag#frag=1"), expected);
}

TEST(UriExtensionsTest, EmptyTextGivesNothingAndRepeatedNameThrows)
{
    EXPECT_EQ(UriExtensions::UriQueryToDictionary(""), std::nullopt);
    EXPECT_EQ(UriExtensions::UriFragmentToDictionary(""), std::nullopt);
    EXPECT_EQ(UriExtensions::QueryToDictionary("https://h.test/no-query"), std::nullopt);
    EXPECT_THROW(UriExtensions::UriQueryToDictionary("a=1&a=2"), Runtime::ArgumentException);
}
