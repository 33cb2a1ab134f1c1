#pragma once

#include "runtime/xaml/Panel.h"

namespace Runtime::Xaml {

// Scales its one child (the first child item) to its own size: Uniform fits it whole,
// UniformToFill (and Fill: an item scales uniformly) covers the box, overflowing it,
// None keeps it at its size; the child is centred. The child keeps its natural size
// (implicit size, else its size), so its own layout does not change with the scale.
class Viewbox : public Panel {
    Q_OBJECT
    Q_PROPERTY(Stretch stretch READ GetStretch WRITE SetStretch NOTIFY StretchChanged)
    Q_PROPERTY(StretchDirection stretchDirection READ GetStretchDirection WRITE SetStretchDirection NOTIFY StretchChanged)

public:
    // Shared with images (ImageSource::SetStretch).
    enum Stretch { None, Fill, Uniform, UniformToFill };
    Q_ENUM(Stretch)
    // Whether the child may grow (UpOnly), shrink (DownOnly) or both.
    enum StretchDirection { UpOnly, DownOnly, Both };
    Q_ENUM(StretchDirection)

    explicit Viewbox(QQuickItem* parent = nullptr);

    Stretch GetStretch() const { return m_stretch; }
    void SetStretch(Stretch stretch);
    StretchDirection GetStretchDirection() const { return m_direction; }
    void SetStretchDirection(StretchDirection direction);
    // The scale given to the child by the last layout.
    double ChildScale() const { return m_scale; }

signals:
    void StretchChanged();

protected:
    void Arrange() override;

private:
    Stretch m_stretch = Uniform;
    StretchDirection m_direction = Both;
    double m_scale = 1;
};

} // namespace Runtime::Xaml
