/*
 * Reads a news entry from a JSON object, matching keys regardless of case and skipping null values
 * and unknown keys. The three address fields must be strings and "timestamp" must be a whole
 * number. A value of any other kind refuses the whole entry.
 */
#include "network/Promo/News/News.h"

#include "runtime/Ascii.h"

namespace Veltrix::Gleamnet::Promo::News {

std::optional<News> News::FromJson(const nlohmann::json& json, std::string* problem)
{
    // A caller may pass a null `problem` when it needs only the verdict and not the reason.
    const auto refuse = [problem](std::string words) {
        if (problem)
            *problem = std::move(words);
        return std::nullopt;
    };
    if (!json.is_object())
        return refuse("is not an object");
    News news;
    for (const auto& [key, value] : json.items()) {
        // Both "closeUrl" and "CLOSEURL" fill CloseUrl. If a key appears in two spellings,
        // whichever the loop meets last wins.
        const std::string name = Runtime::Ascii::ToLower(key);
        // A null value counts as absent and leaves the field at its default, so {"closeUrl": null}
        // still yields an entry.
        if (value.is_null())
            continue;
        std::string* text = name == "fullscreennewshtmlurl"      ? &news.FullScreenNewsHtmlUrl
                            : name == "advertisedappidforclient" ? &news.AdvertisedAppIdForClient
                            : name == "closeurl"                 ? &news.CloseUrl
                                                                 : nullptr;
        if (text) {
            if (!value.is_string())
                return refuse("has a \"" + key + "\" that is not a text");
            *text = value.get<std::string>();
        } else if (name == "timestamp") {
            if (!value.is_number_integer())
                return refuse("has a \"" + key + "\" that is not a whole number");
            news.Timestamp = value.get<std::int64_t>();
        }
    }
    return news;
}

} // namespace Veltrix::Gleamnet::Promo::News
