#pragma once

#include "economy/Addons/AddOnState.h"

#include <memory>

namespace Veltrix::Parlora::Addons {

class AddOn;

// One add-on whose state changed, with the state it left. ADDONS_CHANGED carries a list
// of these.
struct AddOnChangeEvent {
    std::shared_ptr<Addons::AddOn> AddOn;
    AddOnState PreviousState = AddOnState::NOT_BOUGHT;
};

} // namespace Veltrix::Parlora::Addons
