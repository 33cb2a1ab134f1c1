#include "network/Promo/News/NewsManager.h"

#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"

namespace Veltrix::Gleamnet::Promo::News {

namespace {

WinUtils::Storage::IsolatedStorageProperty<std::int64_t> LastShownProperty() { return {"newslastShownTs", 0}; }

} // namespace

std::int64_t NewsManager::LastShownTimestamp() { return LastShownProperty().Value(); }
void NewsManager::SetLastShownTimestamp(std::int64_t value) { LastShownProperty().SetValue(value); }

} // namespace Veltrix::Gleamnet::Promo::News
