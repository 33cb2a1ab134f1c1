#pragma once

#include "runtime/xaml/UserControl.h"

namespace Veltrix::XAML {

// A placeholder for a memory read-out: shows only what its markup holds. UI thread only.
class MemoryDebugLabel : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    explicit MemoryDebugLabel(QQuickItem* parent = nullptr);

    // No effect: the label has nothing to measure.
    void StartMemoryDebugging() {}
    void StopMemoryDebugging() {}
};

} // namespace Veltrix::XAML
