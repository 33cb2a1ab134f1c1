#pragma once

namespace Runtime::Xaml {

// The direction text and layout flow in; right to left mirrors a layout
// (LayoutMirroring in QML).
enum class FlowDirection {
    LeftToRight,
    RightToLeft,
};

} // namespace Runtime::Xaml
