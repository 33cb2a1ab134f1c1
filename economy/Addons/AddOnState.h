#pragma once

#include <cstdint>

namespace Veltrix::Parlora::Addons {

// Where an add-on stands in its life. NOT_BOUGHT to PURCHASE_ERROR count as not bought:
// buying starts only from them.
enum class AddOnState : std::int32_t {
    NOT_BOUGHT = 0,
    PENDING_PURCHASE = 1,
    PURCHASE_ERROR = 2,
    BOUGHT_NOT_INSTALLED = 3,
    INSTALL_ERROR = 4,
    TO_UPDATE = 5,
    PENDING_INSTALL = 6,
    DOWNLOADING = 7,
    EXTRACTING = 8,
    READY = 9,
    ENABLED = 10,
};

// Whether an add-on's files are installed, and in which version.
enum class AddonInfoState : std::int32_t {
    NotInstalled = 0,
    Installed = 1,
    InstalledButUpdatable = 2,
};

// The state of an owned add-on whose files are in that install state.
constexpr AddOnState OwnedStateOf(AddonInfoState installed)
{
    switch (installed) {
    case AddonInfoState::Installed:
        return AddOnState::READY;
    case AddonInfoState::InstalledButUpdatable:
        return AddOnState::TO_UPDATE;
    case AddonInfoState::NotInstalled:
        break;
    }
    return AddOnState::BOUGHT_NOT_INSTALLED;
}

// The install state's name in log lines.
constexpr const char* NameOf(AddonInfoState installed)
{
    switch (installed) {
    case AddonInfoState::Installed:
        return "Installed";
    case AddonInfoState::InstalledButUpdatable:
        return "InstalledButUpdatable";
    case AddonInfoState::NotInstalled:
        break;
    }
    return "NotInstalled";
}

} // namespace Veltrix::Parlora::Addons
