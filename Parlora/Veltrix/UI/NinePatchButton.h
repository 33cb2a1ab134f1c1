#pragma once

#include "Parlora/Veltrix/UI/PressedEventArgs.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/TemplatedControl.h"
#include "runtime/xaml/Thickness.h"

#include <QString>
#include <QUrl>

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <string>
#include <vector>

namespace Veltrix::UI {

class NinePatchImage;

// A button with a text and an icon on nine-patch backgrounds (normal, pressed, disabled).
// Every press counts, wherever in the button it starts; Pressed carries no travel.
// Template parts (each optional): "backgroundNormal", "backgroundPressed",
// "backgroundDisabled" (NinePatchImages), "text", "iconImage", "textViewbox"; visual
// states "Normal" and "Pressed". UI thread only.
class NinePatchButton : public Runtime::Xaml::TemplatedControl {
    Q_OBJECT
    Q_PROPERTY(QString text READ QText NOTIFY TextChanged)
    Q_PROPERTY(QUrl iconSource READ IconUrl NOTIFY IconSourceChanged)
    Q_PROPERTY(Runtime::Xaml::Element::Alignment horizontalTextAlignment MEMBER HorizontalTextAlignment NOTIFY LayoutChanged)
    Q_PROPERTY(Runtime::Xaml::Element::Alignment verticalTextAlignment MEMBER VerticalTextAlignment NOTIFY LayoutChanged)
    Q_PROPERTY(Runtime::Xaml::Element::Alignment horizontalIconAlignment MEMBER HorizontalIconAlignment NOTIFY LayoutChanged)
    Q_PROPERTY(Runtime::Xaml::Element::Alignment verticalIconAlignment MEMBER VerticalIconAlignment NOTIFY LayoutChanged)
    Q_PROPERTY(int textAlignment MEMBER TextAlignment NOTIFY LayoutChanged)

public:
    using PressedEvent = boost::signals2::signal<void(NinePatchButton* sender, PressedEventArgs& e)>;

    explicit NinePatchButton(QQuickItem* parent = nullptr);

    const std::string& Text() const { return m_text; }
    void SetText(std::string text);
    const std::string& Source() const { return m_source; }
    void SetSource(std::string source);
    const std::string& PressedSource() const { return m_pressedSource; }
    void SetPressedSource(std::string source);
    const std::string& DisabledSource() const { return m_disabledSource; }
    void SetDisabledSource(std::string source) { m_disabledSource = std::move(source); }
    // The icon's picture address.
    const std::string& IconSource() const { return m_iconSource; }
    void SetIconSource(std::string source);
    void SetIconMargin(Runtime::Xaml::Thickness margin);
    bool TintSourceOnPressed() const { return m_tintSourceOnPressed; }
    // True with no pressed picture: the pressed background is the normal one darkened.
    void SetTintSourceOnPressed(bool tint);
    bool UseNinePatchPadding() const { return m_useNinePatchPadding; }
    void SetUseNinePatchPadding(bool use);
    bool AutoDownscaleText() const { return m_autoDownscaleText; }
    // True fits the text into the button; false shows it at its size.
    void SetAutoDownscaleText(bool downscale);

    // Where the text and the icon sit (the text centred by default), and how lines of the
    // text align (Qt::AlignHCenter and friends); Refresh after changing them.
    Runtime::Xaml::Element::Alignment HorizontalTextAlignment = Runtime::Xaml::Element::Center;
    Runtime::Xaml::Element::Alignment VerticalTextAlignment = Runtime::Xaml::Element::Center;
    Runtime::Xaml::Element::Alignment HorizontalIconAlignment = Runtime::Xaml::Element::Start;
    Runtime::Xaml::Element::Alignment VerticalIconAlignment = Runtime::Xaml::Element::Center;
    int TextAlignment = Qt::AlignHCenter;
    void Refresh() { emit LayoutChanged(); }

    // The text's line height in pixels; `proportional` reads it as a factor of the font's.
    void SetPriceTextLineHeight(double lineHeight, bool proportional);

    PressedEvent PressedDown;
    PressedEvent Pressed;

signals:
    void LayoutChanged();
    void TextChanged();
    void IconSourceChanged();

protected:
    void OnApplyTemplate() override;

private:
    QString QText() const { return QString::fromStdString(m_text); }
    QUrl IconUrl() const;
    void UpdateBackgrounds();
    void UpdatePadding();
    void OnButtonPressed(Runtime::Xaml::PointerRoutedEventArgs& e);
    void OnButtonReleased(Runtime::Xaml::PointerRoutedEventArgs& e);
    void OnButtonCancel();

    std::string m_text;
    std::string m_source;
    std::string m_pressedSource;
    std::string m_disabledSource;
    std::string m_iconSource;
    Runtime::Xaml::Thickness m_iconMargin;
    bool m_tintSourceOnPressed = false;
    bool m_useNinePatchPadding = false;
    bool m_autoDownscaleText = false;
    boost::signals2::scoped_connection m_paddingConnection;
    std::vector<boost::signals2::scoped_connection> m_releaseHandlers;
};

} // namespace Veltrix::UI
