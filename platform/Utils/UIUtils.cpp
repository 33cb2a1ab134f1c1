#include "platform/Utils/UIUtils.h"

#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

namespace Veltrix::Utils {

namespace {

using WinUtils::Storage::IsolatedStorageProperty;

// Made for each read, so they follow the settings store in use.
bool DidShowChildMode()
{
    return IsolatedStorageProperty<bool>("didShowChildMode", false).Value();
}

bool DidShowPushNotifications()
{
    return IsolatedStorageProperty<bool>("didShowPushNotification", false).Value();
}

} // namespace

bool UIUtils::CanShowChildModesPopup()
{
    return !DidShowChildMode() && !Parlora::ParloraApplicationSettings::IsChildMode();
}

bool UIUtils::CanShowPushNotifications()
{
    return CommonUtils::IsInternetConnectionAvailable() && !DidShowPushNotifications();
}

bool UIUtils::CanShowStartupPopups(bool notifications, bool childMode)
{
    if (notifications && CanShowPushNotifications())
        return true;
    return childMode && CanShowChildModesPopup();
}

} // namespace Veltrix::Utils
