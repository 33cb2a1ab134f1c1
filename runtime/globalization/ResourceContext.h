#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Runtime {

// The languages that text lookups follow, best first: the app's primary language
// override (ApplicationLanguages) when one is set, then the user's languages. Language
// tags are BCP 47 with "-" ("en-US", "zh-Hans-CN"). Thread-safe: any thread.
class ResourceContext {
public:
    ResourceContext() = delete;

    // Never empty: without any usable user language the app's default language stands in.
    static std::vector<std::string> Languages();

    // The user's languages from the system locale settings (LANGUAGE, LC_ALL, LANG...),
    // "C" and "POSIX" left out; "en-US" when none is left.
    static std::vector<std::string> UserLanguages();
    // Replaces the user's languages (tests); nullopt returns to the system's.
    static void SetUserLanguages(std::optional<std::vector<std::string>> languages);

    static constexpr char DefaultLanguage[] = "en-US";
};

} // namespace Runtime
