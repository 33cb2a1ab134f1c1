/*
 * Out-of-line destructor of the abstract text-block piece.
 */
#include "runtime/xaml/Inline.h"

namespace Runtime::Xaml {

Inline::~Inline() = default;

} // namespace Runtime::Xaml
