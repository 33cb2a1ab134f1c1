/*
 * Builds the ranked language list for text lookups: the list set through SetUserLanguages or else
 * the system's UI languages, never empty, with the app's primary override put in front. That list
 * sits behind a mutex; only its copy is taken under the lock, and the system is read outside it.
 */
#include "runtime/globalization/ResourceContext.h"

#include "runtime/globalization/ApplicationLanguages.h"

#include <QLocale>
#include <QString>

#include <mutex>

namespace Runtime {

namespace {

struct LanguagesHolder {
    std::mutex mutex;
    std::optional<std::vector<std::string>> userLanguages;
};

LanguagesHolder& TheLanguages()
{
    static LanguagesHolder holder;
    return holder;
}

std::vector<std::string> SystemLanguages()
{
    std::vector<std::string> languages;
    // Qt's tags may use underscores, so "de_AT" becomes "de-AT", and the C and POSIX placeholders
    // are dropped.
    for (const QString& language : QLocale::system().uiLanguages()) {
        if (language == QLatin1String("C") || language == QLatin1String("POSIX"))
            continue;
        languages.push_back(QString(language).replace(QLatin1Char('_'), QLatin1Char('-')).toStdString());
    }
    return languages;
}

} // namespace

std::vector<std::string> ResourceContext::UserLanguages()
{
    std::vector<std::string> languages;
    {
        LanguagesHolder& holder = TheLanguages();
        std::lock_guard lock(holder.mutex);
        if (holder.userLanguages)
            languages = *holder.userLanguages;
    }
    // A list set to an empty vector falls back to the system's, as nullopt does.
    if (languages.empty())
        languages = SystemLanguages();
    if (languages.empty())
        languages.emplace_back(DefaultLanguage);
    return languages;
}

void ResourceContext::SetUserLanguages(std::optional<std::vector<std::string>> languages)
{
    LanguagesHolder& holder = TheLanguages();
    std::lock_guard lock(holder.mutex);
    holder.userLanguages = std::move(languages);
}

std::vector<std::string> ResourceContext::Languages()
{
    std::vector<std::string> languages = UserLanguages();
    std::string preferred = ApplicationLanguages::PrimaryLanguageOverride();
    // Put in front without removing a copy of it further down the list.
    if (!preferred.empty())
        languages.insert(languages.begin(), std::move(preferred));
    return languages;
}

} // namespace Runtime
