/*
 * Keeps the primary language override in one holder whose mutex guards each read and write; the
 * getter returns a copy taken under the lock.
 */
#include "runtime/globalization/ApplicationLanguages.h"

#include <mutex>
#include <utility>

namespace Runtime {

namespace {

struct Holder {
    std::mutex mutex;
    std::string primaryLanguageOverride;
};

Holder& TheHolder()
{
    // Built on first use, whatever the static initialization order.
    static Holder holder;
    return holder;
}

} // namespace

std::string ApplicationLanguages::PrimaryLanguageOverride()
{
    Holder& holder = TheHolder();
    std::lock_guard lock(holder.mutex);
    return holder.primaryLanguageOverride;
}

void ApplicationLanguages::SetPrimaryLanguageOverride(std::string language)
{
    Holder& holder = TheHolder();
    std::lock_guard lock(holder.mutex);
    holder.primaryLanguageOverride = std::move(language);
}

} // namespace Runtime
