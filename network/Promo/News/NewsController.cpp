/*
 * Adapts the shared promotion-page controller to the news item. The constructor supplies the news
 * log lines and the NewsPage type, and PageUri asks the manager for the page address. The open and
 * close hooks forward to the manager, which records when the item was shown and sends the close
 * notification.
 */
#include "network/Promo/News/NewsController.h"

#include "network/Promo/News/NewsManager.h"
#include "network/Promo/News/NewsPage.h"

namespace Veltrix::Gleamnet::Promo::News {

// The {0} in the clicked line receives the link as PromoLink::Logged formats it, passed by
// OnWebContentClicked.
NewsController::NewsController(std::shared_ptr<NewsManager> manager)
    : PromoPageController({.tag = Tag,
                           .opening = "Opening News web browser...",
                           .noUri = "News HTML URL doesn't exist. News is not ready",
                           .cannotNavigate = "Cannot navigate to News web browser",
                           .notContentYet = "NewsPage is not this frame's content yet",
                           .opened = "News web browser opened",
                           .clicked = "News web browser was clicked inside, checking URI {0}...",
                           .closing = "Closing News web browser...",
                           .notContent = "NewsPage is not this frame's content",
                           .closed = "News web browser closed"},
                          Navigation::PageType::Of<NewsPage>()),
      m_manager(std::move(manager))
{
}

// With no manager there is no address, so the base's OpenPage logs the noUri line and returns
// false.
std::optional<std::string> NewsController::PageUri() const { return m_manager ? m_manager->NewsUri() : std::nullopt; }

void NewsController::OnPageOpened()
{
    // Without a manager the page still opens and closes, but nothing is recorded.
    if (m_manager)
        m_manager->OnNewsOpen();
}

void NewsController::OnPageClosed()
{
    if (m_manager)
        m_manager->OnNewsClose();
}

} // namespace Veltrix::Gleamnet::Promo::News
