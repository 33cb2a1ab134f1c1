#pragma once

#include <string>
#include <string_view>

namespace Runtime {

// The user's region as the POSIX locale categories give it, apart from the language the
// app's texts follow (ResourceContext): a category's locale is LC_ALL when set, else the
// category's own variable, else LANG, read at each call. "C", "POSIX" and no locale at
// all stand for US English, whose conventions the C locale follows. Any thread.
class RegionalSettings {
public:
    RegionalSettings() = delete;

    // The culture of the user's formats (LC_NUMERIC) as a BCP 47 tag: "de-AT" for
    // de_AT.UTF-8.
    static std::string Culture();
    // Whether the region of the user's measurement locale (LC_MEASUREMENT) uses the metric
    // system: every region but the United States, Liberia and Myanmar.
    static bool IsMetric();

    // The BCP 47 tag of a POSIX locale name without its code set and modifier
    // ("de_AT.UTF-8@euro" -> "de-AT"); "en-US" for "C", "POSIX" and the empty text.
    static std::string CultureOf(std::string_view posixLocale);
};

} // namespace Runtime
