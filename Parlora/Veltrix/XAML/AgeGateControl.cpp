#include "Parlora/Veltrix/XAML/AgeGateControl.h"

#include "Parlora/Veltrix/XAML/AgeGateResult.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

namespace Veltrix::XAML {

std::int32_t AgeGateControl::CurrentAgeGateResult()
{
    const WinUtils::Storage::IsolatedStorageProperty<std::int32_t> ageGateResult{
        "ageGateResult", static_cast<std::int32_t>(AgeGateResult::Unknown)};
    return ageGateResult.Value();
}

} // namespace Veltrix::XAML
