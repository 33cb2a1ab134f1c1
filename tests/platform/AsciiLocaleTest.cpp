#include "platform/Core/ServiceSettings.h"
#include "platform/System/UriExtensions.h"
#include "runtime/Ascii.h"
#include "runtime/globalization/ResourceMap.h"
#include "tests/support/ScopedEnvironment.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <locale.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

using Runtime::Ascii;

namespace {

constexpr char Turkish[] = "tr_TR.UTF-8";

// Runs the test under a Turkish process locale, as Qt sets one from the environment. A
// machine without the locale gets it compiled, once, into a folder of the suite's own.
class TurkishLocaleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (const locale_t installed = ::newlocale(LC_ALL_MASK, Turkish, nullptr)) {
            ::freelocale(installed);
            return;
        }
        if (std::getenv("LOCPATH"))
            return;
        s_locales = std::make_unique<QTemporaryDir>();
        const QString target = s_locales->filePath(Turkish);
        if (s_locales->isValid() && QProcess::execute("localedef", {"-i", "tr_TR", "-f", "UTF-8", target}) == 0)
            s_localePath = std::make_unique<TestSupport::ScopedEnvironment>("LOCPATH", s_locales->path().toStdString());
    }
    static void TearDownTestSuite()
    {
        s_localePath.reset();
        s_locales.reset();
    }

    void SetUp() override
    {
        m_previous = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, Turkish))
            GTEST_SKIP() << "no Turkish locale on this machine, and localedef could not make one";
        // The C library's case mapping now leaves "I" as it is.
        ASSERT_NE(std::tolower('I'), 'i');
    }
    void TearDown() override { std::setlocale(LC_ALL, m_previous.c_str()); }

private:
    static inline std::unique_ptr<QTemporaryDir> s_locales;
    static inline std::unique_ptr<TestSupport::ScopedEnvironment> s_localePath;
    std::string m_previous;
};

} // namespace

TEST_F(TurkishLocaleTest, AsciiHelpers_IgnoreTheLocale)
{
    EXPECT_EQ(Ascii::ToLower("TITLE IS"), "title is");
    EXPECT_EQ(Ascii::ToUpper("icon"), "ICON");
    EXPECT_TRUE(Ascii::EqualsIgnoreCase("FILE", "file"));
    EXPECT_TRUE(Ascii::StartsWithIgnoreCase("MS-APPDATA:///LOCAL/x", "ms-appdata:"));
    EXPECT_EQ(Ascii::Trim(" \t\v\f\r\nI\n"), "I");
    // Bytes of other characters are no letters and keep their case
    EXPECT_EQ(Ascii::ToLower("\xC4\xB0\xC3\x87"), "\xC4\xB0\xC3\x87");
    EXPECT_EQ(Ascii::HexValue('F'), 15);
    EXPECT_EQ(Ascii::HexValue('g'), -1);
}

TEST_F(TurkishLocaleTest, TheirUsers_ReadNamesWithAnIAsAnywhereElse)
{
    // Setting names become environment variable names in capitals
    EXPECT_EQ(Veltrix::Core::ServiceSettings::EnvironmentName("iconUri"), "MIMBLET_ICON_URI");

    // An address scheme in capitals is still the file scheme
    EXPECT_EQ(System::UriExtensions::GetNativeFilePath("FILE:///tmp/a.wav"), "FILE:///tmp/a.wav");

    // Language tags compare without regard to case (the default language is the fallback)
    QTemporaryDir strings;
    for (const char* language : {"it-IT", "en-US"}) {
        std::filesystem::create_directories(strings.filePath(language).toStdString());
        std::ofstream(strings.filePath(QString(language) + "/Resources.json").toStdString()) << R"({"Ok": "Ok"})";
    }
    const Runtime::ResourceMap map(strings.path().toStdString());
    const auto found = map.Lookup("Resources/Ok", {"IT-IT"});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Language, "it-IT");
}
