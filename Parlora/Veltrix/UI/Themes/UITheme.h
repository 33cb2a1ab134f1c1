#pragma once

#include "runtime/xaml/Thickness.h"

#include <QColor>
#include <QVariant>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

class QObject;
class QQuickItem;

namespace Runtime::Xaml {
class Control;
class Panel;
class Style;
class TextBlock;
} // namespace Runtime::Xaml

namespace Veltrix::UI {
class ImageButton;
class MaskedProgressBar;
class NinePatchButton;
class NinePatchImage;
} // namespace Veltrix::UI

namespace Veltrix::UI::Themes {

// The app's look for the framework's screens: optional values the app sets at start-up
// (Values()), and Assign operations with which a screen applies a value to one of its
// elements only when the app has set it, so unset values leave the markup's own look.
// Six text and accent colours are published for markup by name (custom resources, also
// the markup's Theme singleton). Pictures are addresses ("ms-appx:///..."), an empty one
// unset; fonts are "file#Family" addresses. UI thread only.
class UITheme {
public:
    UITheme() = delete;

    struct Overrides {
        // Colour
        std::optional<QColor> SplashBackgroundColor = QColor(255, 255, 255, 255);
        std::optional<QColor> DefaultDarkTextColor = QColor(0, 0, 0, 255);
        std::optional<QColor> DefaultLightTextColor = QColor(255, 255, 255, 255);
        std::optional<QColor> DarkerTextThemeColor = QColor(35, 35, 35, 255);
        std::optional<QColor> DarkTextThemeColor = QColor(50, 50, 50, 255);
        std::optional<QColor> DarkAccentThemeColor = QColor(0, 0, 100, 255);
        std::optional<QColor> LightAccentThemeColor = QColor(0, 0, 200, 255);
        std::optional<QColor> DefaultModalViewBackgroundTintColor{};
        std::optional<QColor> DefaultButtonTextColor{};
        std::optional<QColor> DefaultTitleTextColor{};
        std::optional<QColor> DefaultMenuTitleTextColor{};
        std::optional<QColor> DefaultTextColor{};
        std::optional<QColor> DefaultSingleLineInputBoxTextColor{};
        std::optional<QColor> DefaultMultiLineInputBoxTextColor{};
        std::optional<QColor> CurrencyRewardFontColor{};
        std::optional<QColor> InfoSmallButtonTextColor{};
        std::optional<QColor> InfoBigButtonTextColor{};
        std::optional<QColor> InfoFooterLinksColor{};
        std::optional<QColor> InfoFooterTextColor{};
        std::optional<QColor> MicrophoneButtonTextColor{};
        std::optional<QColor> SharingListPlayButtonColor{};
        std::optional<QColor> HowToPlayTextColor{};
        std::optional<QColor> HowToPlaySubtitleTextColor{};
        std::optional<QColor> ShareDialogShareToColor{};
        std::optional<QColor> ShareDialogShareButtonTextsColor{};
        std::optional<QColor> SharePostcardFontColor{};
        std::optional<QColor> PopupNotificationTextColor{};
        std::optional<QColor> AppUpdateDialogTitleTextColor{};
        std::optional<QColor> AppUpdateDialogButtonTextColor{};
        std::optional<QColor> AgeGateComboboxTextColor{};
        std::optional<QColor> AgeGateComboboxBackgroundColor{};
        std::optional<QColor> PromoDialogNoAdsForegroundColor{};
        std::optional<QColor> PromoDialogDescriptionForegroundColor{};
        // Image `Uri`
        std::string DefaultCloseButtonUri{};
        std::string ModalViewCloseButtonUri{};
        std::string TransparentStopButtonUri{};
        std::string DefaultModalViewBackgroundUri{};
        std::string ParentalModalViewBackgroundUri{};
        std::string DefaultPlatformDialogBackgroundUri = "ms-appx:///Parlora/Images/dialog_background.9.png";
        std::string DefaultFullScreenDialogBackgroundUri = "ms-appx:///Parlora/Images/view_background_fullscreen.png";
        std::string FullScreenDialogOpaqueBackgroundUri{};
        std::string DefaultButtonBackgroundUri{};
        std::string AlternativeButtonBackgroundUri{};
        std::string DefaultSingleLineInputBoxBackgroundUri{};
        std::string DefaultMultiLineInputBoxBackgroundUri{};
        std::string DefaultMaskedProgressBarProgressUri{};
        std::string DefaultMaskedProgressBarOverlayUri{};
        std::string SwitchControlBackground{};
        std::string SwitchControlBackgroundOn{};
        std::string SwitchControlHandle{};
        std::string DefaultCounterBackground{};
        std::string NinePatch65OneLineInputBackgroundUri{};
        std::string NinePatch75PrimaryButtonBackgroundUri{};
        std::string CurrencyRewardIconImageUri{};
        std::string CurrencyListIconImageUri{};
        std::string CurrencyStatusIconImageUri{};
        std::string CurrencyHeaderStatusBackgroundImageUri{};
        std::string CurrencyHeaderBackgroundImageUri{};
        std::string CurrencyHeaderGetMoreButtonImageUri{};
        std::string WardrobeHeaderBackgroundImageUri{};
        std::string WardrobeHeaderBackgroundLeftUri{};
        std::string WardrobeHeaderBackgroundMidUri{};
        std::string WardrobeHeaderGetMoreButtonImageUri{};
        std::string WardrobeItemBackgroundUri{};
        std::string WardrobeCategoryItemArrowUri{};
        std::string WardrobeAddOnPreviewNavBarBackgroundUri{};
        std::string WardrobeAddOnPreviewPrevArrowUri{};
        std::string WardrobeAddOnPreviewNextArrowUri{};
        std::string VideoGalleryButtonImageUri{};
        std::string VideoClipButtonImageUri{};
        std::string SettingsArrowUri{};
        std::string SmallButtonBackgroundUri{};
        std::string InfoFooterBackgroundUri{};
        std::string InfoButtonStoreUri{};
        std::string InfoButtonWebsiteUri{};
        std::string InfoButtonHowToPlayUri{};
        std::string SharingListPlayButtonUri{};
        std::string HowToPlayThickUri{};
        std::string YoutubeShareIconUri{};
        std::string PopupInfoButtonUri{};
        std::string PopupNotificationBackgroundUri{};
        std::string AppUpdateDialogBackgroundUri{};
        std::string AppUpdateDialogIconUri{};
        std::string AppUpdateDialogButtonIconUri{};
        std::string ChildLockButtonBackgroundUri{};
        std::string ChildLockInputNumbersViewBackgroundUri{};
        std::string PromoDialogNoAdsUri{};
        std::string CurrencyAwardBackgroundUri{};
        std::string CurrencyAwardDefaultImage{};
        // Font
        std::string PopupFont{};
        std::string PopupTitleFont{};
        std::string PopupButtonFont{};
        std::string PopupTextFont{};
        std::string InputFont{};
        std::string BoldFont{};
        std::string SemiBold{};
        std::string ExtraBold{};
        std::string SharePostcardFont{};
        // Whole number
        std::optional<std::int32_t> ProgressBarWidth = 252;
        std::optional<std::int32_t> ProgressBarHeight = 48;
        std::optional<std::int32_t> ProgressBarClipWidth = 242;
        std::optional<std::int32_t> ProgressBarProgressWidth = 472;
        std::optional<std::int32_t> CurrencyAwardWidth{};
        std::optional<std::int32_t> CurrencyAwardHeight{};
        // Number
        std::optional<double> ProgressBarRadius = 40.0;
        std::optional<double> SharePostcardMaxFontSize{};
        // Margin
        std::optional<Runtime::Xaml::Thickness> ModalViewCloseButtonMargin{};
        // Text
        std::string CurrencyRewardWatchAnotherText{};
        std::string CurrencyRewardFoodAmountText{};
        std::string RateTitle{};
        std::string RateItNow{};
        std::string RateNotNow{};
        std::string RateDontLike{};
        // Plain colour
        QColor WardrobeButtonStroke = QColor(0, 0, 0, 0);
    };

    static constexpr int PlatformDialogMaxWidth = 450;
    static constexpr int PlatformDialogMaxHeigh = 700;

    // The process's values; the defaults above until the app changes them.
    static Overrides& Values();

    // The framework's common styles (markup holding XStyle objects), loaded on first use
    // and kept for the process. XamlParseException when the markup does not load.
    static const QObject& CommonStylesResources();

    // The style under the key in the application's resources; true when the element was
    // restyled (a missing key leaves its style).
    static bool AssignApplicationStyle(QQuickItem* target, std::string_view key);
    // The same from the framework's common styles.
    static bool AssignCommonStyle(QQuickItem* target, std::string_view key);
    // The style of the resource dictionary (an object holding keyed styles, as
    // CommonStylesResources does) under the key; null for an empty key or none there.
    static const Runtime::Xaml::Style* GetResource(const QObject& dictionary, std::string_view key);
    static void AssignStyle(QQuickItem* target, const Runtime::Xaml::Style* style);
    static void AssignMargin(QQuickItem* target, const std::optional<Runtime::Xaml::Thickness>& value);
    static void AssignWidth(QQuickItem* target, const std::optional<std::int32_t>& value);
    static void AssignHeight(QQuickItem* target, const std::optional<std::int32_t>& value);
    static void AssignSource(ImageButton* target, const std::string& value);
    static void AssignSource(NinePatchImage* target, const std::string& value);
    static void AssignSource(NinePatchButton* target, const std::string& value);
    // An Image (or BorderImage) element; an image brush is an Image filling its parent here.
    static void AssignImageSource(QQuickItem* target, const std::string& value);
    static void AssignIconSource(NinePatchButton* target, const std::string& value);
    static void AssignOverlay(MaskedProgressBar* target, const std::string& value);
    static void AssignProgress(MaskedProgressBar* target, const std::string& value);
    // The text block overloads serve rich text too: a text block holding runs, links and
    // inline pictures is this UI's rich text block.
    static void AssignForegroundColor(Runtime::Xaml::TextBlock* target, const std::optional<QColor>& value);
    static void AssignForegroundColor(Runtime::Xaml::Control* target, const std::optional<QColor>& value);
    static void AssignBackgroundColor(Runtime::Xaml::Panel* target, const std::optional<QColor>& value);
    static void AssignBackgroundColor(Runtime::Xaml::Control* target, const std::optional<QColor>& value);
    static void AssignBorderColor(Runtime::Xaml::Control* target, const std::optional<QColor>& value);
    static void AssignFont(Runtime::Xaml::TextBlock* target, const std::string& value);
    static void AssignFont(Runtime::Xaml::Control* target, const std::string& value);
    static void AssignText(Runtime::Xaml::TextBlock* target, const std::string& value);
    static void AssignText(NinePatchButton* target, const std::string& value);
    static void AssignDouble(double& target, const std::optional<double>& value);

    // Stores the six published colours (an unset one unsets it) and publishes them.
    static void SetThemeColors(std::optional<QColor> defaultDarkText, std::optional<QColor> defaultLightText,
                               std::optional<QColor> darkerText, std::optional<QColor> darkText,
                               std::optional<QColor> darkAccent, std::optional<QColor> lightAccent);
    // Publishes each of the six colours that is set; an unset one keeps its entry.
    static void UpdateCustomResources();
    static void AddOrReplaceCustomResource(const std::string& key, const QVariant& value);
    // The published value under the key; an invalid variant when there is none.
    static QVariant GetCustomResource(std::string_view key);

    // For Arabic, Russian, Korean, Japanese and Chinese the app's phone font (or
    // "Segoe"); the given font otherwise.
    static std::string GetCurrentLanguageOverride(const std::string& font);
    // The app's phone font address, when it has one.
    static std::optional<std::string>& PhoneFontFamilyNormal();
};

} // namespace Veltrix::UI::Themes
