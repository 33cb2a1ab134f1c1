/*
 * Runs the sign's show cycle. The constructor chains four storyboards so that each one's end
 * starts the next, and the last one collapses the sign. CheckTimeouts shows the sign and starts
 * the chain once the scheduled time has passed and every condition holds. Static handlers called
 * at animation boundaries toggle a shared allowed flag and reach the newest sign through a
 * process-wide record, which also holds the replaceable services. A tap hides the sign, clears the
 * schedule and asks the services to start a clip.
 */
#include "game/XAML/CardboardControl.h"

#include "engine/Utils/TimeUtils.h"
#include "platform/Core/AppConfiguration.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/xaml/DeclaredStoryboard.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"

#include <algorithm>
#include <limits>

namespace Veltrix::Mimblet::XAML {

using Runtime::Xaml::DeclaredStoryboard;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;

namespace {

constexpr std::string_view TAG = "CardboardControl";

// allowed starts false, so no sign shows until an idle or hungry animation has ended.
struct SignStatics {
    CardboardControl* lastInstance = nullptr;
    bool allowed = false;
    CardboardControl::Services services;
};

SignStatics& Statics()
{
    static SignStatics statics;   // UI thread only
    return statics;
}

// Seconds from the server: read as 64 bits, negative ones as 0, and never so large that
// the schedule's milliseconds overflow.
std::optional<std::int64_t> Seconds(const nlohmann::json& grid, const char* key)
{
    const auto value = grid.find(key);
    if (value == grid.end() || !value->is_number())
        return std::nullopt;
    // Dividing by 4000 leaves room for the times-1000 in SetDelay plus the current time. Clamping
    // turns negatives into 0, and the cast drops fractions: 12.7 becomes 12.
    constexpr double limit = static_cast<double>(std::numeric_limits<std::int64_t>::max() / 4000);
    const double seconds = value->get<double>();
    return static_cast<std::int64_t>(std::clamp(seconds, 0.0, limit));
}

} // namespace

void CardboardControl::SetServices(Services services) { Statics().services = std::move(services); }

CardboardControl::CardboardControl()
{
    InitializeComponent("ms-appx:///Veltrix/Mimblet/XAML/CardboardControl.xaml");
    m_connections.emplace_back(Element::Events(this).PointerPressed.connect([this](QQuickItem*, Runtime::Xaml::PointerRoutedEventArgs& e) {
        e.SetHandled(true);
        OnPointerPressed();
    }));
    // Starts collapsed; only CheckTimeouts makes it visible.
    Collapse();
    const char* chain[] = {"SlideIn", "Wiggle", "HalfWiggle", "WiggleReturn"};
    // SlideIn ends into Wiggle, Wiggle into HalfWiggle, HalfWiggle into WiggleReturn, and
    // WiggleReturn's end calls OnWiggleReturnCompleted.
    for (std::size_t i = 0; i < std::size(chain); ++i) {
        auto* storyboard = GetElement<DeclaredStoryboard>(chain[i]);
        storyboard->SetSpeedRatio(ANIMATION_SPEED_RATIO);
        if (i + 1 < std::size(chain)) {
            auto* next = GetElement<DeclaredStoryboard>(chain[i + 1]);
            m_connections.emplace_back(storyboard->Completed.connect([next] { next->Begin(); }));
        } else {
            m_connections.emplace_back(storyboard->Completed.connect([this] { OnWiggleReturnCompleted(); }));
        }
    }
    // A newer sign replaces the older one as the target of the static handlers.
    Statics().lastInstance = this;
    SetDelay(FIRST_POPUP_DELAY);
}

CardboardControl::~CardboardControl()
{
    // Clears the record only when this sign is the newest, so destroying an older sign leaves the
    // newer one reachable.
    if (Statics().lastInstance == this)
        Statics().lastInstance = nullptr;
}

CardboardControl* CardboardControl::LastInstance() { return Statics().lastInstance; }

std::int64_t CardboardControl::Now() { return Core::Utils::TimeUtils::CurrentTimeMillis(); }

// Example: SetDelay(30) at Now() = 1,000,000 schedules 1,030,000.
void CardboardControl::SetDelay(std::int64_t seconds) { m_nextDisplayTime = Now() + seconds * 1000; }

bool CardboardControl::IsShown() const { return Element::GetVisibility(this) == Visibility::Visible; }

void CardboardControl::Collapse() { Element::SetVisibility(this, Visibility::Collapsed); }

void CardboardControl::GridDataAvailable(const nlohmann::json* grid)
{
    if (!grid || !grid->is_object())
        return;
    // A key that is missing or not a boolean keeps the current setting.
    if (const auto disabled = grid->find("ext.fHC.d"); disabled != grid->end() && disabled->is_boolean())
        m_disabled = disabled->get<bool>();
    m_timeout = Seconds(*grid, "ext.fHC.t").value_or(m_timeout);
    m_noClickTimeout = Seconds(*grid, "ext.fHC.nCT").value_or(m_noClickTimeout);
    m_minSession = Seconds(*grid, "ext.fHC.mS").value_or(m_minSession);
    // After a tap the schedule is 0; grid data then restarts the 30 s first-popup delay.
    if (m_nextDisplayTime == 0)
        SetDelay(FIRST_POPUP_DELAY);
}

void CardboardControl::OnAnimationStarted() { Prevent(); }

void CardboardControl::Prevent()
{
    Statics().allowed = false;
    if (auto* sign = Statics().lastInstance; sign && sign->IsShown())
        sign->Collapse();
}

void CardboardControl::OnIdleAnimationFinished()
{
    Statics().allowed = true;
    if (auto* sign = Statics().lastInstance)
        sign->CheckTimeouts();
}

void CardboardControl::OnHungryAnimationFinished()
{
    Statics().allowed = true;
    if (auto* sign = Statics().lastInstance) {
        // Puts the schedule one second in the past so the check below passes its time test at
        // once.
        sign->m_nextDisplayTime = Now() - 1000;
        sign->CheckTimeouts();
    }
}

void CardboardControl::CheckTimeouts()
{
    // Zero means a tap cleared the schedule. This check only schedules the server time-out from
    // now (20 s by default) and shows nothing.
    if (m_nextDisplayTime == 0) {
        SetDelay(m_timeout);
        return;
    }
    const std::int64_t now = Now();
    // Equal to the scheduled time still counts as not due.
    if (now <= m_nextDisplayTime)
        return;
    const auto& services = Statics().services;
    // A missing SessionId gives 0, which fails the default minimum of 3 unless session checks are
    // ignored. A missing VideoClipAvailable blocks every showing. A missing InternetAvailable
    // falls back to the platform check.
    const std::int32_t session = services.SessionId ? services.SessionId() : 0;
    const bool sessionOk = Core::AppConfiguration::IgnoreSessionChecks() || session >= m_minSession;
    const bool clip = services.VideoClipAvailable && services.VideoClipAvailable();
    const bool online = services.InternetAvailable ? services.InternetAvailable() : Utils::CommonUtils::IsInternetConnectionAvailable();
    if (!(sessionOk && Statics().allowed && !m_disabled && clip && online))
        return;
    m_animationInProgress = true;
    Element::SetVisibility(this, Visibility::Visible);
    m_clicked = false;
    // Pushes the schedule 5 s ahead, so checks during the showing return early.
    m_nextDisplayTime = now + ShowingMillis;
    GetElement<DeclaredStoryboard>("SlideIn")->Begin();
}

void CardboardControl::OnPointerPressed()
{
    Collapse();
    // Marks the showing as tapped, so the chain's end does not reschedule it. The 0 schedule makes
    // the next check apply the server time-out.
    m_clicked = true;
    m_nextDisplayTime = 0;
    if (const auto& start = Statics().services.StartShowingVideoClip)
        start();
    else
        WinUtils::Log::Logger::InfoT(TAG, "No clip can start: the game's clip manager is not wired");
}

void CardboardControl::OnWiggleReturnCompleted()
{
    m_animationInProgress = false;
    Collapse();
    // Example: an untapped showing ending at time N schedules the next one for N + 45,000 with the
    // default 45 s.
    if (!m_clicked)
        SetDelay(m_noClickTimeout);
}

void CardboardControl::WindowSizeChanged(double width, double height)
{
    // Phones are always small. Otherwise the width-to-height ratio picks the state: 1280x1024
    // (1.25) gives middle, 1920x1080 (1.78) gives large.
    if (Utils::CommonUtils::IsPhone() || width < height * 1.1)
        GoToState("small", false);
    else if (width < height * 1.35)
        GoToState("middle", false);
    else
        GoToState("large", false);
}

} // namespace Veltrix::Mimblet::XAML
