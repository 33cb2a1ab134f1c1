#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Veltrix::Gleamnet::Promo::News {

// The grid's news item: a full-screen page that promotes something.
struct News {
    std::string FullScreenNewsHtmlUrl;
    std::int64_t Timestamp = 0;
    // The app the item advertises; an item whose app is installed is not shown.
    std::string AdvertisedAppIdForClient;
    // Called with the page's timings when it closes; empty when none.
    std::string CloseUrl;

    // The item from the grid's "news" object, member names matched without regard to
    // case; none when it is not an object or a member has the wrong type, and then
    // `problem`, when given, says which in words ("is not an object").
    static std::optional<News> FromJson(const nlohmann::json& json, std::string* problem = nullptr);
};

} // namespace Veltrix::Gleamnet::Promo::News
