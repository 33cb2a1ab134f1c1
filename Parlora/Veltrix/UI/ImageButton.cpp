/*
 * Pointer presses that start on the template's root grid switch to "Pressed" and connect release
 * handlers. A release raises Pressed with the travel since the press; exit, cancel or capture loss
 * only restore "Normal". Source changes go through UpdateBitmaps, which loads the plain picture
 * into "backgroundImage" and, when the pressed state is used, a tinted key of it into
 * "pressedImage". Both remember the last address, so a repeat loads nothing.
 */
#include "Parlora/Veltrix/UI/ImageButton.h"

#include "platform/Utils/FileUtils.h"
#include "platform/Utils/ImageUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/xaml/ImageSource.h"

namespace Veltrix::UI {

using Runtime::Xaml::ImageSource;
using Runtime::Xaml::PointerRoutedEventArgs;

namespace {

bool FileExists(const std::string& uri)
{
    try {
        // Opening the stream is the existence test; a throw counts as missing and is logged.
        return Utils::FileUtils::OpenFileStream(uri) != nullptr;
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::WarnT("ImageButton", "No picture at {0}: {1}", uri, std::string(e.what()));
        return false;
    }
}

} // namespace

ImageButton::ImageButton(QQuickItem* parent) : TemplatedControl(parent)
{
    SetDefaultStyleKey("ImageButton");
    setActiveFocusOnTab(true);   // Tab reaches it, Return, Enter or Space presses it (KeyboardFocus)
    PointerPressed.connect([this](Control*, PointerRoutedEventArgs& e) { TintImage(e); });
}

void ImageButton::SetSource(std::string source)
{
    if (source == m_source)
        return;
    m_source = std::move(source);
    SourceChanged(this, m_source);
    // An empty source is passed as nullopt, which clears the images instead of trying to open an
    // empty address.
    UpdateBitmaps(m_source.empty() ? std::nullopt : std::optional(m_source));
}

void ImageButton::SetUsePressedState(bool use)
{
    m_usePressedState = use;
    // Reapplies the current picture so the pressed image is set or cleared at once.
    UpdateBitmaps(m_currentImageUri);
}

void ImageButton::SetHidden(bool hidden)
{
    m_hidden = hidden;
    ApplyVisibility();
}

void ImageButton::SetVisibility(Runtime::Xaml::Visibility visibility)
{
    m_visibility = visibility;
    ApplyVisibility();
}

void ImageButton::ApplyVisibility()
{
    const auto shown = m_hidden ? Runtime::Xaml::Visibility::Collapsed : m_visibility;
    Runtime::Xaml::Element::SetVisibility(this, shown);
    // Becoming visible drops any press left over from before the button was hidden.
    if (shown == Runtime::Xaml::Visibility::Visible)
        UnTintImage();
}

void ImageButton::ResetState() { UnTintImage(); }

void ImageButton::OnApplyTemplate()
{
    GoToState("Normal", false);
    UpdateBitmaps(m_source.empty() ? std::nullopt : std::optional(m_source));
}

void ImageButton::TintImage(PointerRoutedEventArgs& e)
{
    QQuickItem* root = GetTemplateChild("RootGrid");
    // Only presses that start on the root grid itself count; presses whose original source is
    // another part are ignored.
    if (!root || e.OriginalSource() != root)
        return;
    m_pressStartPoint = e.GetCurrentPoint(this);
    RegisterOnReleaseHandlers();
    if (m_usePressedState)
        GoToState("Pressed", true);
    if (!PressedDown.empty()) {
        PressedEventArgs args(e, 0.0, 0.0);
        PressedDown(this, args);
    }
}

void ImageButton::UnTintAndPress(PointerRoutedEventArgs& e)
{
    UnregisterOnReleaseHandlers();
    GoToState("Normal", true);
    if (Pressed.empty())
        return;
    const QPointF release = e.GetCurrentPoint(this);
    // E.g. pressed at (10,20) and released at (14,18): Pressed gets dx 4, dy -2.
    PressedEventArgs args(e, release.x() - m_pressStartPoint.x(), release.y() - m_pressStartPoint.y());
    Pressed(this, args);
}

void ImageButton::UnTintImage()
{
    UnregisterOnReleaseHandlers();
    GoToState("Normal", true);
}

void ImageButton::RegisterOnReleaseHandlers()
{
    // Clears first so repeated presses never stack duplicate handlers.
    UnregisterOnReleaseHandlers();
    m_releaseHandlers.emplace_back(PointerReleased.connect([this](Control*, PointerRoutedEventArgs& e) { UnTintAndPress(e); }));
    for (auto* event : {&PointerExited, &PointerCanceled, &PointerCaptureLost})
        m_releaseHandlers.emplace_back(event->connect([this](Control*, PointerRoutedEventArgs&) { UnTintImage(); }));
}

// Disconnecting inside a handler of the same signal is safe: the running slot finishes.
void ImageButton::UnregisterOnReleaseHandlers() { m_releaseHandlers.clear(); }

// Loads are quick here (the image element decodes on its own), so they run at once on
// the UI thread: nothing outlives the button and nothing runs unawaited.
void ImageButton::UpdateBitmaps(const std::optional<std::string>& uri)
{
    UpdateDefaultBitmap(uri);
    // A picture that is not there shows in neither image.
    const auto shown = GetTemplateChild("backgroundImage") ? m_currentImageUri : uri;
    // With the background part present, the tint follows m_currentImageUri, which
    // UpdateDefaultBitmap has just reset when the file was missing; without that part the
    // requested uri is used.
    UpdateTintBitmap(m_usePressedState ? shown : std::nullopt);
}

void ImageButton::UpdateDefaultBitmap(const std::optional<std::string>& uri)
{
    QQuickItem* background = GetTemplateChild("backgroundImage");
    // Skipping an unchanged address also skips the file check.
    if (!background || uri == m_currentImageUri)
        return;
    m_currentImageUri = uri;
    if (uri && FileExists(*uri)) {
        ImageSource::Set(background, *uri);
        return;
    }
    ImageSource::Clear(background);
    // A missing picture also clears the tinted copy and forgets its address, so a later tint is
    // reloaded.
    if (QQuickItem* pressed = GetTemplateChild("pressedImage")) {
        ImageSource::Clear(pressed);
        m_currentTintImageUri.reset();
    }
    m_currentImageUri.reset();
}

void ImageButton::UpdateTintBitmap(const std::optional<std::string>& uri)
{
    QQuickItem* pressed = GetTemplateChild("pressedImage");
    if (!pressed || uri == m_currentTintImageUri)
        return;
    m_currentTintImageUri = uri;
    if (uri)
        ImageSource::Set(pressed, Utils::ImageUtils::ImageKey(*uri, m_tintColor));
    else
        ImageSource::Clear(pressed);
}

} // namespace Veltrix::UI
