/*
 * Keeps the theme's process-wide data in one lazily built struct: the override values, a map of
 * custom resources, the phone font and the loaded common styles. Publish copies each set one of
 * the six named colours into both the custom-resource map and the runtime's ThemeResources. It
 * runs first when the struct is built, and again on UpdateCustomResources or SetThemeColors. Most
 * Assign helpers ignore a null target, but the width, height and colour helpers dereference it, so
 * they need a non-null element.
 */
#include "Parlora/Veltrix/UI/Themes/UITheme.h"

#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/MaskedProgressBar.h"
#include "Parlora/Veltrix/UI/NinePatchButton.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "platform/GameClient/Localization/LocalizationManager.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ImageSource.h"
#include "runtime/xaml/Markup.h"
#include "runtime/xaml/Panel.h"
#include "runtime/xaml/Style.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/ThemeResources.h"

#include <array>
#include <memory>
#include <utility>

namespace Veltrix::UI::Themes {

namespace {

// The members live together so that one function-local static holds them all, built on first use
// by whichever accessor comes first.
struct State {
    UITheme::Overrides values;
    // std::less<> lets GetCustomResource look up a string_view without building a std::string.
    std::map<std::string, QVariant, std::less<>> customResources;
    std::optional<std::string> phoneFont;
    std::unique_ptr<QObject> commonStyles;
};

constexpr std::string_view CommonStylesMarkup = "ms-appx:///Parlora/Themes/CommonStyles.xaml";

// The six published colours by name.
std::array<std::pair<const char*, std::optional<QColor>*>, 6> PublishedColors(UITheme::Overrides& v);

void Publish(State& state)
{
    for (const auto& [name, color] : PublishedColors(state.values)) {
        if (!*color)
            continue;
        // insert_or_assign replaces a colour published earlier under the same name instead of
        // keeping the old one.
        state.customResources.insert_or_assign(name, QVariant::fromValue(**color));
        Runtime::Xaml::ThemeResources::Instance().SetColor(name, **color);
    }
}

// Made with the defaults published.
State& TheState()
{
    // Publish runs inside the static's initializer, so the default colours are already in
    // ThemeResources before any caller gets the state.
    static State state = [] {
        State s;
        Publish(s);
        return s;
    }();
    return state;
}

// These are pointers into the given Overrides, so Publish reads whatever values are set at the
// time it is called.
std::array<std::pair<const char*, std::optional<QColor>*>, 6> PublishedColors(UITheme::Overrides& v)
{
    return {{{"DefaultDarkTextColor", &v.DefaultDarkTextColor},
             {"DefaultLightTextColor", &v.DefaultLightTextColor},
             {"DarkerTextThemeColor", &v.DarkerTextThemeColor},
             {"DarkTextThemeColor", &v.DarkTextThemeColor},
             {"DarkAccentThemeColor", &v.DarkAccentThemeColor},
             {"LightAccentThemeColor", &v.LightAccentThemeColor}}};
}

} // namespace

UITheme::Overrides& UITheme::Values() { return TheState().values; }

std::optional<std::string>& UITheme::PhoneFontFamilyNormal() { return TheState().phoneFont; }

bool UITheme::AssignApplicationStyle(QQuickItem* target, std::string_view key)
{
    const Runtime::Xaml::Style* style = Runtime::Xaml::Style::Find(nullptr, key);
    if (!style)
        return false;
    Runtime::Xaml::Style::Apply(target, style);
    return true;
}

const QObject& UITheme::CommonStylesResources()
{
    State& state = TheState();
    // If the load throws, commonStyles stays empty, so the next call tries to load again.
    if (!state.commonStyles)
        state.commonStyles = Runtime::Xaml::Markup::CreateObject(CommonStylesMarkup);
    return *state.commonStyles;
}

bool UITheme::AssignCommonStyle(QQuickItem* target, std::string_view key)
{
    const Runtime::Xaml::Style* style = GetResource(CommonStylesResources(), key);
    if (!style)
        return false;
    Runtime::Xaml::Style::Apply(target, style);
    return true;
}

const Runtime::Xaml::Style* UITheme::GetResource(const QObject& dictionary, std::string_view key)
{
    if (key.empty())
        return nullptr;
    const QString wanted = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    // A linear search over the dictionary's Style descendants, since findChildren is recursive by
    // default. When two styles share a key, the first one found wins.
    for (const auto* style : dictionary.findChildren<Runtime::Xaml::Style*>()) {
        if (style->Key() == wanted)
            return style;
    }
    return nullptr;
}

void UITheme::AssignStyle(QQuickItem* target, const Runtime::Xaml::Style* style)
{
    if (style)
        Runtime::Xaml::Style::Apply(target, style);
}

void UITheme::AssignMargin(QQuickItem* target, const std::optional<Runtime::Xaml::Thickness>& value)
{
    if (target && value)
        Runtime::Xaml::Element::SetMargin(target, *value);
}

void UITheme::AssignWidth(QQuickItem* target, const std::optional<std::int32_t>& value)
{
    // A whole-pixel override: a ProgressBarWidth of 252 becomes setWidth(252.0).
    if (value)
        target->setWidth(double(*value));
}

void UITheme::AssignHeight(QQuickItem* target, const std::optional<std::int32_t>& value)
{
    if (value)
        target->setHeight(double(*value));
}

void UITheme::AssignSource(ImageButton* target, const std::string& value)
{
    if (target && !value.empty())
        target->SetSource(value);
}

void UITheme::AssignSource(NinePatchImage* target, const std::string& value)
{
    if (target && !value.empty())
        target->SetSource(value);
}

void UITheme::AssignSource(NinePatchButton* target, const std::string& value)
{
    if (target && !value.empty())
        target->SetSource(value);
}

void UITheme::AssignImageSource(QQuickItem* target, const std::string& value)
{
    if (target && !value.empty())
        Runtime::Xaml::ImageSource::Set(target, value);
}

void UITheme::AssignIconSource(NinePatchButton* target, const std::string& value)
{
    if (target && !value.empty())
        target->SetIconSource(value);
}

void UITheme::AssignOverlay(MaskedProgressBar* target, const std::string& value)
{
    if (target && !value.empty())
        target->SetOverlaySource(value);
}

void UITheme::AssignProgress(MaskedProgressBar* target, const std::string& value)
{
    if (target && !value.empty())
        target->SetProgressSource(value);
}

void UITheme::AssignForegroundColor(Runtime::Xaml::TextBlock* target, const std::optional<QColor>& value)
{
    if (value)
        target->SetForeground(*value);
}

void UITheme::AssignForegroundColor(Runtime::Xaml::Control* target, const std::optional<QColor>& value)
{
    if (value)
        target->SetForeground(*value);
}

void UITheme::AssignBackgroundColor(Runtime::Xaml::Panel* target, const std::optional<QColor>& value)
{
    if (value)
        target->SetBackground(*value);
}

void UITheme::AssignBackgroundColor(Runtime::Xaml::Control* target, const std::optional<QColor>& value)
{
    if (value)
        target->SetBackground(*value);
}

void UITheme::AssignBorderColor(Runtime::Xaml::Control* target, const std::optional<QColor>& value)
{
    if (value)
        target->SetBorderBrush(*value);
}

void UITheme::AssignFont(Runtime::Xaml::TextBlock* target, const std::string& value)
{
    // The "file#Family" address is passed through unchanged as the family string.
    if (target && !value.empty())
        target->SetFontFamily(QString::fromStdString(value));
}

void UITheme::AssignFont(Runtime::Xaml::Control* target, const std::string& value)
{
    if (target && !value.empty())
        target->SetFontFamily(QString::fromStdString(value));
}

void UITheme::AssignText(Runtime::Xaml::TextBlock* target, const std::string& value)
{
    if (target && !value.empty())
        target->SetText(QString::fromStdString(value));
}

void UITheme::AssignText(NinePatchButton* target, const std::string& value)
{
    if (target && !value.empty())
        target->SetText(value);
}

void UITheme::AssignDouble(double& target, const std::optional<double>& value)
{
    if (value)
        target = *value;
}

void UITheme::SetThemeColors(std::optional<QColor> defaultDarkText, std::optional<QColor> defaultLightText,
                             std::optional<QColor> darkerText, std::optional<QColor> darkText,
                             std::optional<QColor> darkAccent, std::optional<QColor> lightAccent)
{
    // All six are overwritten, so passing std::nullopt unsets a colour in Values. That colour's
    // already published entry stays until something replaces it.
    Overrides& v = Values();
    v.DefaultDarkTextColor = defaultDarkText;
    v.DefaultLightTextColor = defaultLightText;
    v.DarkerTextThemeColor = darkerText;
    v.DarkTextThemeColor = darkText;
    v.DarkAccentThemeColor = darkAccent;
    v.LightAccentThemeColor = lightAccent;
    UpdateCustomResources();
}

void UITheme::UpdateCustomResources() { Publish(TheState()); }

void UITheme::AddOrReplaceCustomResource(const std::string& key, const QVariant& value)
{
    // An invalid variant is never stored, and Publish stores only QColor values. So an invalid
    // result from GetCustomResource always means the key is absent.
    if (value.isValid())
        TheState().customResources.insert_or_assign(key, value);
}

QVariant UITheme::GetCustomResource(std::string_view key)
{
    const auto& resources = TheState().customResources;
    const auto found = resources.find(key);
    return found == resources.end() ? QVariant() : found->second;
}

std::string UITheme::GetCurrentLanguageOverride(const std::string& font)
{
    const std::string code = GameClient::Localization::LocalizationManager::LanguageCode();
    // The language code must equal one of these five strings exactly. Any other code keeps the
    // given font.
    for (const char* special : {"ar", "ru", "ko", "ja", "zh"}) {
        if (code == special)
            return PhoneFontFamilyNormal().value_or("Segoe");
    }
    return font;
}

} // namespace Veltrix::UI::Themes
