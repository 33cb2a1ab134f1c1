/*
 * Tells add-on downloads apart from gift downloads, with fixed values 0 and 1.
 */
#pragma once

namespace Veltrix::Parlora::Addons {

enum class DownloadType { AddOn = 0, Gift = 1 };

} // namespace Veltrix::Parlora::Addons
