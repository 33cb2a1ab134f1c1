#pragma once

#include "network/Promo/PromoPage.h"

namespace Veltrix::Gleamnet::Promo::GridHtml {

// The grid's promotion page in the window's frame (GridHtmlController opens it). UI
// thread only.
class GridPage : public PromoPage {
    Q_OBJECT

public:
    static constexpr std::string_view Tag = "GridPage";

    GridPage();
    ~GridPage() override;
};

} // namespace Veltrix::Gleamnet::Promo::GridHtml
