#pragma once

#include "Parlora/Veltrix/UI/PressedEventArgs.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/TemplatedControl.h"

#include <QColor>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <optional>
#include <string>
#include <vector>

namespace Veltrix::UI {

// The button of every screen: a picture (an address, "ms-appx:///Assets/x.png"), a
// tinted copy of it while held down, and two events: PressedDown when a press starts on
// the template's "RootGrid" and Pressed when that press is released, with the distance
// the pointer travelled. A press that leaves the button is lost. The same source set
// again loads nothing. UI thread only.
//
// Template parts (each optional): "RootGrid" (the hit target), "backgroundImage" and
// "pressedImage" (Images); visual states "Normal" and "Pressed".
class ImageButton : public Runtime::Xaml::TemplatedControl {
    Q_OBJECT

public:
    using PressedEvent = boost::signals2::signal<void(ImageButton* sender, PressedEventArgs& e)>;
    using SourceChangedEvent = boost::signals2::signal<void(ImageButton* sender, const std::string& newSource)>;

    explicit ImageButton(QQuickItem* parent = nullptr);

    const std::string& Source() const { return m_source; }
    void SetSource(std::string source);
    bool UsePressedState() const { return m_usePressedState; }
    void SetUsePressedState(bool use);
    QColor TintColor() const { return m_tintColor; }
    void SetTintColor(QColor tint) { m_tintColor = tint; }

    // Kept for callers that choose a loader; both load the same way here.
    bool ResolveSourceUri() const { return m_resolveSourceUri; }
    void SetResolveSourceUri(bool resolve) { m_resolveSourceUri = resolve; }
    // Hidden collapses the button whatever visibility is requested.
    bool Hidden() const { return m_hidden; }
    void SetHidden(bool hidden);
    Runtime::Xaml::Visibility RequestedVisibility() const { return m_visibility; }
    void SetVisibility(Runtime::Xaml::Visibility visibility);

    // Drops a running press and shows "Normal".
    void ResetState();

    SourceChangedEvent SourceChanged;
    PressedEvent PressedDown;
    PressedEvent Pressed;

protected:
    void OnApplyTemplate() override;

private:
    void TintImage(Runtime::Xaml::PointerRoutedEventArgs& e);
    void UnTintAndPress(Runtime::Xaml::PointerRoutedEventArgs& e);
    void UnTintImage();
    void RegisterOnReleaseHandlers();
    void UnregisterOnReleaseHandlers();

    void UpdateBitmaps(const std::optional<std::string>& uri);
    void UpdateDefaultBitmap(const std::optional<std::string>& uri);
    void UpdateTintBitmap(const std::optional<std::string>& uri);
    void ApplyVisibility();

    std::string m_source;
    bool m_usePressedState = true;
    QColor m_tintColor{0, 0, 0, 100};
    bool m_resolveSourceUri = false;
    bool m_hidden = false;
    Runtime::Xaml::Visibility m_visibility = Runtime::Xaml::Visibility::Visible;

    std::optional<std::string> m_currentImageUri;
    std::optional<std::string> m_currentTintImageUri;
    QPointF m_pressStartPoint;
    std::vector<boost::signals2::scoped_connection> m_releaseHandlers;
};

} // namespace Veltrix::UI
