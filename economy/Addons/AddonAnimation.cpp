/*
 * Builds a packaged animation's folder from its owner's name and its own.
 */
#include "economy/Addons/AddonAnimation.h"

#include "economy/Addons/Addon.h"
#include "runtime/Format.h"

namespace Veltrix::Parlora::Addons {

// FolderPath may read the member Name because Name is declared, and so initialised, before
// FolderPath.
AddonAnimation::AddonAnimation(std::string name, const Addon& owner)
    : Name(std::move(name)), FolderPath(Runtime::Format("/Assets/1024_Mim2/addons/{0}/{1}/{0}/", owner.Name, Name))
{
}

} // namespace Veltrix::Parlora::Addons
