#include "ads/Banners/VxAdProvider.h"

namespace Veltrix::Ads::Banners {

std::shared_ptr<QQuickItem> VxAdProvider::RequestNewElement()
{
    SetInitialized(true);
    return nullptr;
}

void VxAdProvider::Clean()
{
    SetInitialized(false);
}

} // namespace Veltrix::Ads::Banners
