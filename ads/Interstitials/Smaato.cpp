#include "ads/Interstitials/Smaato.h"

namespace Veltrix::Ads::Interstitials {

void Smaato::Initialize()
{
    SetInitialized(true);
}

void Smaato::ShowInterstitial()
{
}

} // namespace Veltrix::Ads::Interstitials
