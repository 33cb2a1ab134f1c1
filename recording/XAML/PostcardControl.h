#pragma once

#include "recording/XAML/Postcard.h"
#include "runtime/xaml/Thickness.h"
#include "runtime/xaml/UserControl.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <boost/signals2/signal.hpp>

#include <functional>
#include <memory>
#include <string>

namespace Veltrix::XAML {

// One postcard page: the picture filling the page's height (cut at the sides when wider
// than the page) and an editable greeting in its text rectangle, written at the largest
// whole font size (up to MaxFontSize) at which it still fits the rectangle's height. A
// picture cut at the sides widens the rectangle by the part cut off, within the page.
// Markup parts: "RootElement", "PostcardElement" (the picture) and "TextboxElement"
// (a multi-line text area). UI thread only.
class PostcardControl : public Runtime::Xaml::UserControl {
    Q_OBJECT

public:
    static constexpr double DefaultMaxFontSize = 35;
    // The height of `text` in `font` wrapped at `width`.
    using TextMeasure = std::function<double(const QString& text, const QFont& font, double width)>;

    explicit PostcardControl(QQuickItem* parent = nullptr);
    ~PostcardControl() override;

    const std::string& PostcardUri() const { return m_postcardUri; }
    // Shows the picture; empty clears it.
    void SetPostcardUri(const std::string& uri);
    QString TextBoxText() const;
    void SetTextBoxText(const QString& text);
    QRectF TextBoxRect() const { return m_textboxRect; }
    void SetTextBoxRect(QRectF rect);
    Runtime::Xaml::Thickness TextBoxPadding() const { return m_textboxPadding; }
    void SetTextBoxPadding(Runtime::Xaml::Thickness padding);
    double MaxFontSize() const { return m_maxFontSize; }
    // The greeting's current font size.
    double FontSize() const;
    QQuickItem* TextElement() const { return m_textbox; }
    // Replaces how text is measured (tests); none restores the real measure.
    void SetTextMeasure(TextMeasure measure);

    // Gives the greeting the keyboard focus with the caret after its last character.
    void Focus();
    bool HasTextFocus() const;

    // Lays the text rectangle out over the page and fits the font.
    void LayoutText();
    // The page as a picture at its current size: the picture as shown and the greeting,
    // without the caret.
    QImage Render() const;

    // Fits a greeting into `available` height: maxFontSize when the text is less high than
    // that at maxFontSize, else the largest size that fitted in a bisection between 0.01
    // and maxFontSize of at most six probes, rounded up to a whole size. heightAt(size)
    // gives the text's height at a size.
    static double FitFontSize(const std::function<double(double size)>& heightAt, double available, double maxFontSize);
    // The text's height wrapped at width, as the page draws it.
    static double MeasureText(const QString& text, const QFont& font, double width);

    boost::signals2::signal<void(PostcardControl* sender)> GotFocus;
    boost::signals2::signal<void(PostcardControl* sender)> LostFocus;
    // A tap on the picture; set handled to keep it from the pages' parents.
    boost::signals2::signal<void(PostcardControl* sender, bool& handled)> ImageTapped;

private slots:
    void OnTextChanged();

private:
    // The shown picture's width: its height scaled to the page's, never narrower than the page.
    double ImageRenderedWidth() const;
    QFont TextFont() const;
    void FitText();

    QQuickItem* m_root = nullptr;
    QQuickItem* m_image = nullptr;
    QQuickItem* m_textbox = nullptr;
    std::string m_postcardUri;
    std::shared_ptr<const QImage> m_picture;
    QRectF m_textboxRect{0, 0, 1, 1};
    Runtime::Xaml::Thickness m_textboxPadding = Runtime::Xaml::Thickness::Uniform(10);
    double m_maxFontSize = DefaultMaxFontSize;
    double m_maxTextboxElementHeight = 0;
    TextMeasure m_measure;
};

} // namespace Veltrix::XAML
