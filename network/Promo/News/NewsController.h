#pragma once

#include "network/Promo/PromoPageController.h"

#include <memory>

namespace Veltrix::Gleamnet::Promo::News {

class NewsManager;

// Shows the news item's page (NewsPage) in the window's frame and tells the manager when
// it opened and closed. Make it with std::make_shared. UI thread only.
class NewsController final : public PromoPageController {
public:
    static constexpr std::string_view Tag = "NewsController";

    explicit NewsController(std::shared_ptr<NewsManager> manager);

    // The page at the manager's address; false when the news is not ready.
    bool OpenNewsPage() { return OpenPage(); }

private:
    std::optional<std::string> PageUri() const override;
    void OnPageOpened() override;
    void OnPageClosed() override;

    std::shared_ptr<NewsManager> m_manager;
};

} // namespace Veltrix::Gleamnet::Promo::News
