#include "ads/Banners/Smaato.h"

namespace Veltrix::Ads::Banners {

std::shared_ptr<QQuickItem> Smaato::RequestNewElement()
{
    SetInitialized(true);
    return nullptr;
}

void Smaato::Clean()
{
    SetInitialized(false);
}

} // namespace Veltrix::Ads::Banners
