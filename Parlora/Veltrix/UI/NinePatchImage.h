#pragma once

#include "runtime/xaml/TemplatedControl.h"
#include "runtime/xaml/Thickness.h"
#include "runtime/xaml/Viewbox.h"

#include <QColor>

#include <boost/signals2/signal.hpp>

#include <optional>
#include <string>

namespace Veltrix::UI {

// A nine-patch picture at any size: its fixed borders unscaled, the bands and the middle
// stretched (the template's "backgroundImage", a BorderImage, with the nine-patch's
// borders as its nine-grid). The picture is rebuilt only when the source, the tint or the
// size changes. A control smaller than the fixed borders shows the picture with no
// nine-grid. UI thread only.
class NinePatchImage : public Runtime::Xaml::TemplatedControl {
    Q_OBJECT

public:
    explicit NinePatchImage(QQuickItem* parent = nullptr);

    const std::string& Source() const { return m_source; }
    void SetSource(std::string source);
    QColor TintColor() const { return m_tintColor; }
    void SetTintColor(QColor tint);
    Runtime::Xaml::Viewbox::Stretch Stretch() const { return m_stretch; }
    void SetStretch(Runtime::Xaml::Viewbox::Stretch stretch) { m_stretch = stretch; }

    // The content padding of the nine-patch shown (zero when none is).
    Runtime::Xaml::Thickness NinePatchPadding() const { return m_padding; }
    // The nine-grid the image uses now.
    Runtime::Xaml::Thickness NineGrid() const { return m_nineGrid; }

    boost::signals2::signal<void(NinePatchImage* sender)> PaddingChanged;

protected:
    void OnApplyTemplate() override;

private:
    void Update9Patch();

    std::string m_source;
    QColor m_tintColor = Qt::white;
    Runtime::Xaml::Viewbox::Stretch m_stretch = Runtime::Xaml::Viewbox::Fill;
    std::optional<std::string> m_inputPatchUrl;
    std::optional<std::string> m_currentNinePatchUri;
    QColor m_currentTint = Qt::white;
    int m_currentNinePatchWidth = -1;
    int m_currentNinePatchHeight = -1;
    Runtime::Xaml::Thickness m_padding;
    Runtime::Xaml::Thickness m_nineGrid;
};

} // namespace Veltrix::UI
