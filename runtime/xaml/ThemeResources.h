#pragma once

#include <QColor>
#include <QObject>

#include <optional>
#include <string_view>

namespace Runtime::Xaml {

// The six theme colours that markup reads by name, published by the UI theme: in QML
// the singleton `Theme` (Theme.darkAccentThemeColor, ...), in C++ by their resource keys
// ("DarkAccentThemeColor", ...). They start at the theme's defaults. UI thread only.
class ThemeResources : public QObject {
    Q_OBJECT
    Q_PROPERTY(QColor defaultDarkTextColor READ DefaultDarkTextColor NOTIFY ColorsChanged)
    Q_PROPERTY(QColor defaultLightTextColor READ DefaultLightTextColor NOTIFY ColorsChanged)
    Q_PROPERTY(QColor darkerTextThemeColor READ DarkerTextThemeColor NOTIFY ColorsChanged)
    Q_PROPERTY(QColor darkTextThemeColor READ DarkTextThemeColor NOTIFY ColorsChanged)
    Q_PROPERTY(QColor darkAccentThemeColor READ DarkAccentThemeColor NOTIFY ColorsChanged)
    Q_PROPERTY(QColor lightAccentThemeColor READ LightAccentThemeColor NOTIFY ColorsChanged)

public:
    static ThemeResources& Instance();

    // Publishes a colour under its key; false (and nothing changes) for another key.
    bool SetColor(std::string_view key, QColor color);
    std::optional<QColor> Color(std::string_view key) const;

    QColor DefaultDarkTextColor() const { return m_colors[0]; }
    QColor DefaultLightTextColor() const { return m_colors[1]; }
    QColor DarkerTextThemeColor() const { return m_colors[2]; }
    QColor DarkTextThemeColor() const { return m_colors[3]; }
    QColor DarkAccentThemeColor() const { return m_colors[4]; }
    QColor LightAccentThemeColor() const { return m_colors[5]; }

signals:
    void ColorsChanged();

private:
    ThemeResources() = default;

    QColor m_colors[6] = {QColor(0, 0, 0),       QColor(255, 255, 255), QColor(35, 35, 35),
                          QColor(50, 50, 50),    QColor(0, 0, 100),     QColor(0, 0, 200)};
};

} // namespace Runtime::Xaml
