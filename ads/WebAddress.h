#pragma once

#include <string>

namespace Veltrix::Ads {

// Whether `address` is an absolute http or https address with a host: the only kind an
// ad may open or load from.
bool IsWebAddress(const std::string& address);

} // namespace Veltrix::Ads
