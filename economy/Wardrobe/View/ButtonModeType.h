/*
 * Enumerates eleven button modes, from Buy to SelectOff; they have no explicit values, so they
 * count up from zero in this order.
 */
#pragma once

namespace Veltrix::Parlora::Wardrobe::View {

enum class ButtonModeType { Buy, Download, Pending, Downloading, Extracting, Update, Retry, Use, Select, SelectOn, SelectOff };

} // namespace Veltrix::Parlora::Wardrobe::View
