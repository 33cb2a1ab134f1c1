/*
 * Defines the animation's destructor out of line, with default behaviour.
 */
#include "runtime/xaml/DeclaredDoubleAnimation.h"

namespace Runtime::Xaml {

DeclaredDoubleAnimation::~DeclaredDoubleAnimation() = default;

} // namespace Runtime::Xaml
