#pragma once

#include "network/Promo/PromoPageController.h"

#include <memory>

namespace Veltrix::Gleamnet::Promo::GridHtml {

class GridHtmlManager;

// Shows the grid's promotion page (GridPage) in the window's frame; its opening and
// closing are only logged. Make it with std::make_shared. UI thread only.
class GridHtmlController final : public PromoPageController {
public:
    static constexpr std::string_view Tag = "GridHtmlController";

    explicit GridHtmlController(std::shared_ptr<GridHtmlManager> manager);

    // The page at the manager's address; false when the grid names none.
    bool OpenGridPage() { return OpenPage(); }

private:
    std::optional<std::string> PageUri() const override;

    std::shared_ptr<GridHtmlManager> m_manager;
};

} // namespace Veltrix::Gleamnet::Promo::GridHtml
