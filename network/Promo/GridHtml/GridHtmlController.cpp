/*
 * Builds the grid's promotion-page controller. It hands PromoPageController the log line for each
 * step of opening, clicking and closing, plus the GridPage type to place in the frame. The only
 * grid-specific part is the page address, which it takes from the shared GridHtmlManager.
 */
#include "network/Promo/GridHtml/GridHtmlController.h"

#include "network/Promo/GridHtml/GridHtmlManager.h"
#include "network/Promo/GridHtml/GridPage.h"

namespace Veltrix::Gleamnet::Promo::GridHtml {

GridHtmlController::GridHtmlController(std::shared_ptr<GridHtmlManager> manager)
    : PromoPageController({.tag = Tag,
                           .opening = "Opening Grid web browser...",
                           .noUri = "Grid HTML URL doesn't exist",
                           .cannotNavigate = "Cannot navigate to Grid web browser",
                           .notContentYet = "GridPage is not this frame's content yet",
                           .opened = "Grid web browser opened",
                           .clicked = "Grid web browser was clicked inside, checking URI {0}...",
                           .closing = "Closing Grid web browser...",
                           .notContent = "GridPage is not this frame's content",
                           .closed = "Grid web browser closed"},
                          Navigation::PageType::Of<GridPage>()),
      m_manager(std::move(manager))
{
}

// Without a manager there is no address, the same answer as for a grid that names no page. The
// manager's getter takes its lock, so this read does not clash with a grid being read on a pool
// thread.
std::optional<std::string> GridHtmlController::PageUri() const { return m_manager ? m_manager->GridHtmlUri() : std::nullopt; }

} // namespace Veltrix::Gleamnet::Promo::GridHtml
