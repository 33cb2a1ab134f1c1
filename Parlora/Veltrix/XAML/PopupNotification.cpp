#include "Parlora/Veltrix/XAML/PopupNotification.h"

#include "Parlora/Veltrix/UI/GameScreenHost.h"
#include "Parlora/Veltrix/UI/ImageButton.h"
#include "Parlora/Veltrix/UI/NinePatchImage.h"
#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "Parlora/Veltrix/XAML/ScreenPresenter.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/UI/Animations/AnimationHelper.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/tasks/Delay.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/ImageSource.h"
#include "runtime/xaml/InlineImage.h"
#include "runtime/xaml/QmlTypes.h"
#include "runtime/xaml/Run.h"
#include "runtime/xaml/TextBlock.h"

#include <chrono>
#include <stdexcept>
#include <utility>

namespace Veltrix::XAML {

using Navigation::NavigationManager;
using Runtime::Xaml::Element;
using UI::Animations::AnimationHelper;
using UI::Animations::EasingFunction;

namespace {

ScreenPresenter<QCoro::Task<>(const std::string&, std::int32_t)>& PopupPresenter()
{
    static ScreenPresenter<QCoro::Task<>(const std::string&, std::int32_t)> presenter;
    return presenter;
}

// Bubbles on screen now. The game's touch reason is one switch, so it goes off with the
// first bubble and on again only when the last one has closed. UI thread only.
int& BubblesOnScreen()
{
    static int count = 0;
    return count;
}

void TakeTouches()
{
    if (BubblesOnScreen()++ == 0)
        UI::GameScreenHost::StopTouchProcessing(PopupNotification::TouchReason);
}

void GiveTouchesBack()
{
    if (--BubblesOnScreen() == 0)
        UI::GameScreenHost::StartTouchProcessing(PopupNotification::TouchReason);
}

// A bubble destroyed without closing (its page's modal views dropped as a whole, or the
// app ending) leaves the count; the app's touch switch may be gone already, so it is not
// called here. The next bubble that closes gives the touches back.
void Uncount() { --BubblesOnScreen(); }

// Waits the duration and the fade-in, then hides the bubble unless it is gone already.
QCoro::Task<> HideAfter(std::weak_ptr<PopupNotification> weak, std::int32_t durationMs)
{
    co_await Runtime::Delay(std::chrono::milliseconds(durationMs + PopupNotification::FadeMilliseconds));
    if (auto notification = weak.lock())
        notification->Hide();
}

// Keeps the hidden bubble alive until its fade-out has run: a tap hides it from inside
// its own press handler, which must not delete the item under the event being delivered.
QCoro::Task<> ReleaseAfterFade(std::shared_ptr<PopupNotification> notification)
{
    co_await Runtime::Delay(std::chrono::milliseconds(PopupNotification::FadeMilliseconds));
    notification.reset();
}

// Each backslash followed by "n" becomes a line break.
QString WithLineBreaks(const std::string& text)
{
    return QString::fromStdString(text).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
}

// The named piece of the text block; the markup must have it.
template <typename T>
T* FindInline(const Runtime::Xaml::TextBlock& block, const char* name)
{
    for (auto* piece : block.Inlines())
        if (piece->objectName() == QLatin1String(name))
            if (auto* typed = qobject_cast<T*>(piece))
                return typed;
    throw std::logic_error(std::string("The notification's text has no piece named ") + name);
}

} // namespace

PopupNotification::PopupNotification(QQuickItem* parent)
    : UserControl(parent)
{
    Runtime::Xaml::QmlTypes::RegisterControl<UI::ImageButton>("ImageButton");
    Runtime::Xaml::QmlTypes::RegisterControl<UI::NinePatchImage>("NinePatchImage");
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/PopupNotification.xaml");
    m_richBlock = GetElement<Runtime::Xaml::TextBlock>("RichBlock");
    m_firstRun = FindInline<Runtime::Xaml::Run>(*m_richBlock, "FirstRun");
    m_secondRun = FindInline<Runtime::Xaml::Run>(*m_richBlock, "SecondRun");
    m_icon = FindInline<Runtime::Xaml::InlineImage>(*m_richBlock, "IconAsset");
    ApplyTheme();
    Element::SetFlowDirection(m_richBlock, Parlora::Localization::LocalizationManager::FlowDirection());
    Element::Events(GetElement<QQuickItem>("Root")).PointerPressed.connect([this](QQuickItem*, auto&) { Hide(); });
    GetElement<UI::ImageButton>("CloseButton")->Pressed.connect([this](UI::ImageButton*, auto&) { Hide(); });
}

PopupNotification::~PopupNotification()
{
    if (m_counted)
        Uncount();
}

void PopupNotification::ApplyTheme()
{
    const auto& theme = UI::Themes::UITheme::Values();
    auto* close = GetElement<UI::ImageButton>("CloseButton");
    const std::string& closeUri = theme.ModalViewCloseButtonUri.empty() ? theme.DefaultCloseButtonUri : theme.ModalViewCloseButtonUri;
    if (!closeUri.empty())
        close->SetSource(closeUri);
    if (!theme.PopupNotificationBackgroundUri.empty()) {
        GetElement<UI::NinePatchImage>("BackgroundElement")->SetSource(theme.PopupNotificationBackgroundUri);
        GetElement<Runtime::Xaml::Grid>("Bubble")->SetBackground(Qt::transparent);   // the picture's corners show
    }
    if (theme.DefaultTextColor)
        m_richBlock->SetForeground(*theme.DefaultTextColor);
    // Rich text loads its pictures through the image provider, not from app addresses.
    if (!theme.PopupInfoButtonUri.empty())
        m_icon->SetSource(Runtime::Xaml::ImageSource::Of(theme.PopupInfoButtonUri));
}

void PopupNotification::SetText(const std::string& raw)
{
    const QString text = WithLineBreaks(raw);
    const QString iconMarker = QString::fromLatin1(IconMarker);
    const auto marker = text.indexOf(iconMarker);
    m_iconShown = marker >= 0;
    if (m_iconShown) {
        m_firstRun->SetText(text.left(marker));
        m_secondRun->SetText(text.mid(marker + iconMarker.size()));
    } else {
        m_firstRun->SetText(text);
        m_secondRun->SetText({});
        m_icon->SetWidth(0);   // collapsed
        m_icon->SetSource({});
    }
}

std::string PopupNotification::FirstText() const { return m_firstRun->Text().toStdString(); }
std::string PopupNotification::SecondText() const { return m_secondRun->Text().toStdString(); }
bool PopupNotification::IconShown() const { return m_iconShown; }

std::shared_ptr<PopupNotification> PopupNotification::Create(const std::string& text, std::int32_t durationMs)
{
    auto notification = std::make_shared<PopupNotification>();
    notification->SetText(text);
    notification->Present(durationMs);
    return notification;
}

void PopupNotification::Present(std::int32_t durationMs)
{
    TakeTouches();
    m_counted = true;
    NavigationManager::ShowAsModal(shared_from_this());
    if (!parentItem()) {
        WinUtils::Log::Logger::WarnT("PopupNotification", "No page to show the notification on");
        m_closed = true;
        Closed();
        return;
    }
    // The back key hides the bubble like its close button; a bubble taken off the modal
    // stack any other way still gives the touches back.
    m_backPressed = NavigationManager::BackPressed.connect([this](bool& cancel) {
        if (NavigationManager::RootPopup() != this)
            return;
        cancel = true;
        Hide();
    });
    m_dismissed = NavigationManager::ModalViewDismissed.connect([this](QQuickItem* view) {
        if (view == this && !m_closed) {
            m_closed = true;
            Closed();
        }
    });
    // Leaving the page drops the modal views without dismissing them one by one.
    m_pageExit = NavigationManager::PageExit.connect([this](const Navigation::PageType&) {
        if (!m_closed) {
            m_closed = true;
            Closed();
        }
    });
    AnimationHelper::CreateOpacityAnimation(this, 0.0F, 1.0F, FadeMilliseconds, EasingFunction::SineEaseIn);
    if (durationMs > 0)
        Runtime::Forget(HideAfter(weak_from_this(), durationMs));
}

void PopupNotification::Hide()
{
    if (m_closed)
        return;
    m_closed = true;   // UI thread only: the first caller wins
    auto keepAlive = shared_from_this();
    AnimationHelper::CreateOpacityAnimation(this, 1.0F, 0.0F, FadeMilliseconds, EasingFunction::SineEaseIn);
    NavigationManager::HideModalUserControl(this, false);
    Closed();
    Runtime::Forget(ReleaseAfterFade(std::move(keepAlive)));
}

void PopupNotification::Closed()
{
    m_backPressed.disconnect();
    m_dismissed.disconnect();
    m_pageExit.disconnect();
    if (std::exchange(m_counted, false))
        GiveTouchesBack();
    m_closedShot.TrySetResult();
}

QCoro::Task<> PopupNotification::WaitClosed() { co_await m_closedShot; }

QCoro::Task<bool> PopupNotification::Show(std::string text, std::int32_t durationMs)
{
    if (const Presenter presenter = PopupPresenter().Get()) {
        Runtime::Forget(presenter(text, durationMs));
        co_return true;
    }
    Create(text, durationMs);
    co_return true;
}

QCoro::Task<> PopupNotification::ShowUntilClosed(std::string text, std::int32_t durationMs)
{
    if (const Presenter presenter = PopupPresenter().Get()) {
        co_await presenter(text, durationMs);
        co_return;
    }
    const auto notification = Create(text, durationMs);
    co_await notification->WaitClosed();
}

void PopupNotification::SetPresenter(Presenter presenter) { PopupPresenter().Set(std::move(presenter)); }

} // namespace Veltrix::XAML
