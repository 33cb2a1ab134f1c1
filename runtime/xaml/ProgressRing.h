#pragma once

#include "runtime/xaml/QuickControl.h"

namespace Runtime::Xaml {

// A spinning ring of dots in the foreground colour that shows work going on, drawn
// while IsActive. In markup: `ProgressRing { isActive: true }`. UI thread only.
class ProgressRing : public QuickControl {
    Q_OBJECT
    Q_PROPERTY(bool isActive READ IsActive WRITE SetActive NOTIFY ActiveChanged)

public:
    explicit ProgressRing(QQuickItem* parent = nullptr);

    bool IsActive() const;
    void SetActive(bool active);

signals:
    void ActiveChanged();
};

} // namespace Runtime::Xaml
