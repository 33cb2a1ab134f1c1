#pragma once

#include "network/Promo/PromoPage.h"

namespace Veltrix::Gleamnet::Promo::News {

// The news item's page in the window's frame (NewsController opens it). UI thread only.
class NewsPage : public PromoPage {
    Q_OBJECT

public:
    static constexpr std::string_view Tag = "NewsPage";

    NewsPage();
    ~NewsPage() override;
};

} // namespace Veltrix::Gleamnet::Promo::News
