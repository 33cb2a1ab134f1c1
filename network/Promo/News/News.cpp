#include "network/Promo/News/News.h"

#include "runtime/Ascii.h"

namespace Veltrix::Gleamnet::Promo::News {

std::optional<News> News::FromJson(const nlohmann::json& json)
{
    if (!json.is_object())
        return std::nullopt;
    News news;
    for (const auto& [key, value] : json.items()) {
        const std::string name = Runtime::Ascii::ToLower(key);
        if (value.is_null())
            continue;
        std::string* text = name == "fullscreennewshtmlurl"      ? &news.FullScreenNewsHtmlUrl
                            : name == "advertisedappidforclient" ? &news.AdvertisedAppIdForClient
                            : name == "closeurl"                 ? &news.CloseUrl
                                                                 : nullptr;
        if (text) {
            if (!value.is_string())
                return std::nullopt;
            *text = value.get<std::string>();
        } else if (name == "timestamp") {
            if (!value.is_number_integer())
                return std::nullopt;
            news.Timestamp = value.get<std::int64_t>();
        }
    }
    return news;
}

} // namespace Veltrix::Gleamnet::Promo::News
