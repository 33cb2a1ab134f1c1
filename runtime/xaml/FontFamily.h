#pragma once

#include <QFont>
#include <QObject>
#include <QString>

#include <string_view>

namespace Runtime::Xaml {

class Control;

// Font addresses as markup and the theme give them: a family name ("Segoe UI") or a font
// file of the package with the family it holds ("ms-appx:///Assets/Fonts/X.ttf#Family",
// also "/Assets/Fonts/X.ttf#Family"). A file is loaded into the application's font
// database once. When the file holds the named family, that family is used; otherwise
// the file's own face stands in for it (the package ships free faces under the file
// names the theme was written with), with the file's weight. A file that is missing or
// does not load leaves the family name to the system's font matching, with one warning.
//
// Text that names no family of its own (an empty address: text blocks, controls and
// their templates, plain markup text) is drawn in the application's font. An app makes
// its theme's face that font with SetApplicationFont once at start-up; controls already
// on screen follow the change.
//
// In markup the singleton `Fonts` resolves them:
//     Text { font: Fonts.font(control.fontFamily, 20) }
// UI thread only.
class FontFamily : public QObject {
    Q_OBJECT

public:
    static FontFamily& Instance();

    // The font for an address (pixel size left unset); the application's font for an
    // empty one.
    static QFont Resolve(std::string_view source);
    // Makes the face of an address, with its file's weight, the application's font: the
    // face of every text that names none. An empty address gives the system's default
    // face back. Every control is told (Control::AppearanceChanged).
    static void SetApplicationFont(std::string_view source);
    // The font a control's vocabulary names: its family address, pixel size and, when
    // not normal, weight (a normal weight keeps the weight of the address's file).
    static QFont ForControl(const Control& control);

    Q_INVOKABLE QFont font(const QString& source, qreal pixelSize) const;
    Q_INVOKABLE QString family(const QString& source) const;

signals:
    void ApplicationFontChanged();

private:
    FontFamily() = default;
};

} // namespace Runtime::Xaml
