#include "economy/Addons/StoreInventory.h"

namespace Veltrix::Parlora::Addons {

StoreInventory& StoreInventory::Instance()
{
    static StoreInventory instance;
    return instance;
}

void StoreInventory::Setup(const nlohmann::json&) {}

} // namespace Veltrix::Parlora::Addons
