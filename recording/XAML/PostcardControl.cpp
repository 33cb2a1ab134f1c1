/*
 * Shows a postcard picture with an editable greeting over it and paints both into a QImage.
 * Setting the picture, text, rectangle or padding, and any change of the root's size, calls
 * LayoutText. LayoutText places the text area over the picture as shown and ends in FitText.
 * FitText measures the text through m_measure (MeasureText unless replaced) and FitFontSize's
 * bisection, then writes the font size back. Render draws the picture and text again from the text
 * area's placement and font, so it shows what the last layout left.
 */
#include "recording/XAML/PostcardControl.h"

#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/Utils/ImageUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/threading/UiThread.h"
#include "runtime/xaml/Canvas.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/FontFamily.h"
#include "runtime/xaml/ImageSource.h"

#include <QPainter>
#include <QQuickWindow>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace Veltrix::XAML {

using UI::Themes::UITheme;
using WinUtils::Log::Logger;

namespace {

constexpr const char* Tag = "PostcardControl";
// The bisection's probe limit and lower bound: six halvings of 0.01 to 35 leave a gap of about
// 0.55, less than one whole size.
constexpr int MaxProbes = 6;
constexpr double MinFontSize = 0.01;

QTextOption WrappingCentred()
{
    // Lines are centred and break at word boundaries, or inside a word too long for the line, so
    // no word runs past the width.
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// Lays `text` out in lines no wider than `width`; returns the height of all lines.
double LayOut(QTextLayout& layout, double width)
{
    layout.setTextOption(WrappingCentred());
    layout.beginLayout();
    double height = 0;
    // Each line takes the full width and sits below the previous one; createLine gives an invalid
    // line once all the text is placed.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition({0, height});
        height += line.height();
    }
    layout.endLayout();
    return height;
}

} // namespace

PostcardControl::PostcardControl(QQuickItem* parent) : UserControl(parent)
{
    Runtime::AssertUiThread();
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/PostcardControl.xaml");
    // The three parts are looked up without checks, and every later method uses them, so the
    // markup must hold all three.
    m_root = GetElement<QQuickItem>("RootElement");
    m_image = GetElement<QQuickItem>("PostcardElement");
    m_textbox = GetElement<QQuickItem>("TextboxElement");
    const auto& theme = UITheme::Values();
    // The theme's value, when assigned, replaces the default cap that FitFontSize works under.
    UITheme::AssignDouble(m_maxFontSize, theme.SharePostcardMaxFontSize);
    m_textbox->setProperty("font", TextFont());
    if (theme.SharePostcardFontColor)
        m_textbox->setProperty("color", *theme.SharePostcardFontColor);

    // The text area is a markup item whose type is not known here, so its textChanged signal is
    // connected by name.
    connect(m_textbox, SIGNAL(textChanged()), this, SLOT(OnTextChanged()));
    connect(m_textbox, &QQuickItem::activeFocusChanged, this, [this](bool focused) {
        if (focused)
            GotFocus(this);
        else
            LostFocus(this);
    });
    // The tap is marked handled only when a listener of ImageTapped set handled.
    Runtime::Xaml::Element::Events(m_image).Tapped.connect([this](QQuickItem*, Runtime::Xaml::TappedRoutedEventArgs& e) {
        bool handled = false;
        ImageTapped(this, handled);
        if (handled)
            e.SetHandled(true);
    });
    // A new page size changes the picture's shown width, so the text rectangle is placed again.
    connect(m_root, &QQuickItem::widthChanged, this, &PostcardControl::LayoutText);
    connect(m_root, &QQuickItem::heightChanged, this, &PostcardControl::LayoutText);
}

PostcardControl::~PostcardControl() = default;

QFont PostcardControl::TextFont() const
{
    const auto& theme = UITheme::Values();
    // Uses the postcard font, else the popup text font, else Qt's default font.
    const std::string& address = !theme.SharePostcardFont.empty() ? theme.SharePostcardFont : theme.PopupTextFont;
    return address.empty() ? QFont() : Runtime::Xaml::FontFamily::Resolve(address);
}

void PostcardControl::SetPostcardUri(const std::string& uri)
{
    m_postcardUri = uri;
    // The old picture is dropped first, so a failing load leaves no picture rather than the
    // previous one.
    m_picture.reset();
    if (!uri.empty()) {
        try {
            m_picture = Utils::ImageUtils::GetWriteableBitmap(uri);
        } catch (const std::exception& e) {
            // A missing picture leaves the page empty; the greeting still sits in its place.
            Logger::WarnT(Tag, e, "The postcard picture {0} cannot be shown", uri);
        }
    }
    Runtime::Xaml::ImageSource::SetPicture(m_image, m_picture);
    // The picture's shape decides how far it overflows the page, so the text is placed again.
    LayoutText();
}

QString PostcardControl::TextBoxText() const { return m_textbox->property("text").toString(); }

void PostcardControl::SetTextBoxText(const QString& text)
{
    m_textbox->setProperty("text", text);
    LayoutText();
}

void PostcardControl::SetTextBoxRect(QRectF rect)
{
    m_textboxRect = rect;
    LayoutText();
}

void PostcardControl::SetTextBoxPadding(Runtime::Xaml::Thickness padding)
{
    m_textboxPadding = padding;
    LayoutText();
}

double PostcardControl::FontSize() const { return m_textbox->property("font").value<QFont>().pixelSize(); }

void PostcardControl::SetTextMeasure(TextMeasure measure)
{
    m_measure = std::move(measure);
    FitText();
}

void PostcardControl::Focus()
{
    m_textbox->setProperty("cursorPosition", TextBoxText().size());
    m_textbox->forceActiveFocus(Qt::OtherFocusReason);
}

bool PostcardControl::HasTextFocus() const { return m_textbox->hasActiveFocus(); }

double PostcardControl::ImageRenderedWidth() const
{
    if (!m_picture || m_picture->isNull() || m_picture->height() == 0)
        return 0;
    // Scales so the picture covers the page. For example, a 400 by 300 page and an 800 by 400
    // picture give max(0.5, 0.75) = 0.75, a shown width of 600.
    const double scale = std::max(m_root->width() / m_picture->width(), m_root->height() / m_picture->height());
    return m_picture->width() * scale;
}

void PostcardControl::LayoutText()
{
    const double rootWidth = m_root->width();
    const double rootHeight = m_root->height();
    const double imageWidth = ImageRenderedWidth();
    // The part of the picture cut off at the sides: the rectangle's fractions are of the
    // whole picture, so the text widens with it and stays over the same spot.
    const double overflow = imageWidth > 0 ? (imageWidth - rootWidth) / imageWidth : 0;
    // Never past the page's sides, where the text would be cut off unseen.
    const double left = std::max(0.0, (m_textboxRect.x() - overflow / 2) * rootWidth);
    // Continuing that example, overflow is 200/600. A rectangle at x 0.3 with width 0.4 gives left
    // (0.3 - 1/6) * 400 = 53.3 and right (0.3 - 1/6 + 0.4 + 1/3) * 400 = 346.7, both kept within 0
    // and 400.
    const double right = std::min(rootWidth, (m_textboxRect.x() - overflow / 2 + m_textboxRect.width() + overflow) * rootWidth);
    Runtime::Xaml::Canvas::SetLeft(m_textbox, left);
    Runtime::Xaml::Canvas::SetTop(m_textbox, m_textboxRect.y() * rootHeight);
    m_textbox->setWidth(std::max(0.0, right - left));
    m_textbox->setHeight(std::max(0.0, m_textboxRect.height() * rootHeight));
    m_textbox->setProperty("leftPadding", m_textboxPadding.Left);
    m_textbox->setProperty("topPadding", m_textboxPadding.Top);
    m_textbox->setProperty("rightPadding", m_textboxPadding.Right);
    m_textbox->setProperty("bottomPadding", m_textboxPadding.Bottom);
    // This is the height left for text once the vertical padding is taken off; FitText fits the
    // greeting into it.
    m_maxTextboxElementHeight =
        std::max(0.0, m_textboxRect.height() * rootHeight - (m_textboxPadding.Top + m_textboxPadding.Bottom));
    FitText();
}

double PostcardControl::FitFontSize(const std::function<double(double size)>& heightAt, double available, double maxFontSize)
{
    double size = maxFontSize;
    if (!(heightAt(maxFontSize) < available)) {
        double fits = MinFontSize;
        double tooBig = maxFontSize;
        // With a cap of 35, a space of 100 and a text 4 pixels high per size, 35 gives 140. Probes
        // then run at 17.5 (18 gives 72, fits), 26.3 (27 gives 108), 21.9 (22 gives 88, fits),
        // 24.1 (25 gives 100, not less), 23.0 (23 gives 92, fits) and 23.5 (24 gives 96, fits).
        // This leaves 23.5, returned as 24.
        for (int probe = 0; probe < MaxProbes && fits < tooBig; ++probe) {
            const double middle = (fits + tooBig) / 2;
            if (heightAt(middle) < available)
                fits = middle;
            else
                tooBig = middle;
        }
        // When no probe fits, fits stays 0.01 and the result rounds up to 1.
        size = fits;
    }
    return std::ceil(size);
}

double PostcardControl::MeasureText(const QString& text, const QFont& font, double width)
{
    QTextLayout layout(text, font);
    return LayOut(layout, width);
}

void PostcardControl::OnTextChanged() { FitText(); }

void PostcardControl::FitText()
{
    const QString text = TextBoxText();
    // Empty text keeps whatever font size the text area had.
    if (text.isEmpty())
        return;
    // The text wraps inside the padding on both sides.
    const double width = std::max(10.0, m_textbox->width() - (m_textboxPadding.Left + m_textboxPadding.Right));
    // An unset m_measure falls back to MeasureText.
    const TextMeasure measure = m_measure ? m_measure : TextMeasure(&PostcardControl::MeasureText);
    QFont font = TextFont();
    // Fonts come in whole pixel sizes: a size is measured as the whole size it becomes.
    const auto heightAt = [&](double size) {
        font.setPixelSize(std::max(1, static_cast<int>(std::ceil(size))));
        return measure(text, font, width);
    };
    const int size = static_cast<int>(FitFontSize(heightAt, m_maxTextboxElementHeight, m_maxFontSize));
    QFont current = m_textbox->property("font").value<QFont>();
    // Only a changed size is written back to the text area.
    if (current.pixelSize() != size) {
        current.setPixelSize(std::max(1, size));
        m_textbox->setProperty("font", current);
    }
}

QImage PostcardControl::Render() const
{
    // The size is rounded up to whole pixels; a page with no width or no height gives a null
    // image.
    const QSize size(static_cast<int>(std::ceil(width())), static_cast<int>(std::ceil(height())));
    if (size.isEmpty())
        return {};
    // The image is drawn at the window's pixel ratio so it matches the screen's sharpness; outside
    // a window it uses one pixel per unit.
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    QImage picture(size * ratio, QImage::Format_ARGB32_Premultiplied);
    picture.setDevicePixelRatio(ratio);
    // A missing picture leaves the page white.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    if (m_picture && !m_picture->isNull()) {
        // As shown: the page's height filled, centred, cut at the sides.
        const double shownWidth = ImageRenderedWidth();
        const double shownHeight = m_picture->height() * (shownWidth / m_picture->width());
        const QRectF target((width() - shownWidth) / 2, (height() - shownHeight) / 2, shownWidth, shownHeight);
        painter.drawImage(target, *m_picture);
    }
    const QString text = TextBoxText();
    if (!text.isEmpty()) {
        const QRectF box(Runtime::Xaml::Canvas::GetLeft(m_textbox), Runtime::Xaml::Canvas::GetTop(m_textbox),
                         m_textbox->width(), m_textbox->height());
        const QRectF inner = box.adjusted(m_textboxPadding.Left, m_textboxPadding.Top, -m_textboxPadding.Right,
                                          -m_textboxPadding.Bottom);
        // The text is laid out with the text area's current font and the same wrapping and
        // 10-pixel minimum width as FitText's measure, so lines break as they were measured.
        QTextLayout layout(text, m_textbox->property("font").value<QFont>());
        const double textHeight = LayOut(layout, std::max(10.0, inner.width()));
        painter.setPen(m_textbox->property("color").value<QColor>());
        // Drawing is clipped to the text area including padding; text higher than the padded area
        // is centred and cut at both ends.
        painter.setClipRect(box);
        layout.draw(&painter, {inner.left(), inner.top() + (inner.height() - textHeight) / 2});
    }
    return picture;
}

} // namespace Veltrix::XAML
