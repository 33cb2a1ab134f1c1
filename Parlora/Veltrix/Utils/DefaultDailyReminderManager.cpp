/*
 * Keeps the daily reminder on a month of local toasts and decides whether coming back earns a
 * reward, with all state in stored settings: the switch, the time of day, the next reminder and
 * the last rewarded reminder, each as ticks. UpdateDailyReminder works out the next reminder from
 * the time of day, stores it and replaces the toast schedule from that moment.
 * CheckAndRewardDailyReminder compares the current time with the stored times, may call
 * OnRewardDailyReminder, then renews through UpdateDailyReminder. The Initialize overload that is
 * used decides the toasts: a fixed text repeated, or random localized strings.
 */
#include "Parlora/Veltrix/Utils/DefaultDailyReminderManager.h"

#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/clock/Clock.h"
#include "runtime/notifications/ToastSchedule.h"

#include <random>

namespace Veltrix::Utils {

namespace {

constexpr const char* DefaultDailyReminderManagerTag = "DailyReminderManager";
constexpr std::int64_t DayMs = 86'400'000;
// The reward window: up to five hours after each daily occurrence of the stored reminder.
constexpr std::int64_t FiveHoursMs = 18'000'000;
constexpr std::int64_t AlmostADayMs = 85'500'000;   // 23 h 45 min
constexpr const char* ToastLaunch = R"({"type":"toast"})";

} // namespace

DefaultDailyReminderManager::DefaultDailyReminderManager() = default;

// Leaves m_toastText empty, so UpdateToasts asks for varying, localized toasts. shared_from_this
// needs the object to be owned by a shared_ptr already.
std::shared_ptr<DefaultDailyReminderManager> DefaultDailyReminderManager::Initialize(
    const std::string& checkboxTitle, const std::string& datePickerTitle, const std::string& dialogTitle,
    const std::string& dialogMessage, std::string applicationIcon, std::string notificationSound,
    std::string localizedStringsPrefix, std::int32_t localizedStringsLastNumber)
{
    DailyReminderManager::Initialize(checkboxTitle, datePickerTitle, dialogTitle, dialogMessage);
    m_applicationIcon = std::move(applicationIcon);
    m_notificationSound = std::move(notificationSound);
    m_localizedStringsPrefix = std::move(localizedStringsPrefix);
    m_localizedStringsLastNumber = localizedStringsLastNumber;
    return std::static_pointer_cast<DefaultDailyReminderManager>(shared_from_this());
}

// Setting m_toastText makes UpdateToasts repeat this one text for toastDays days.
std::shared_ptr<DefaultDailyReminderManager> DefaultDailyReminderManager::Initialize(
    const std::string& checkboxTitle, const std::string& datePickerTitle, const std::string& dialogTitle,
    const std::string& dialogMessage, std::string applicationIcon, std::string notificationSound, std::int32_t toastDays,
    std::string toastText)
{
    DailyReminderManager::Initialize(checkboxTitle, datePickerTitle, dialogTitle, dialogMessage);
    m_applicationIcon = std::move(applicationIcon);
    m_notificationSound = std::move(notificationSound);
    m_toastDays = toastDays;
    m_toastText = std::move(toastText);
    return std::static_pointer_cast<DefaultDailyReminderManager>(shared_from_this());
}

// Milliseconds since the Unix epoch times 10,000, plus the epoch offset, so the Unix epoch itself
// maps to UnixEpochTicks and one second later adds 10,000,000. Sub-millisecond parts are dropped.
std::int64_t DefaultDailyReminderManager::ToTicks(std::chrono::system_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count() * TicksPerMs + UnixEpochTicks;
}

QDateTime DefaultDailyReminderManager::NextReminderTime(const QDateTime& localNow, std::chrono::seconds timeOfDay)
{
    const auto total = static_cast<int>(timeOfDay.count());
    // With 19:00:00 (68,400 s) and now 18:59:50, today's 19:00:00 is before 19:00:05, so the
    // reminder moves to tomorrow; at 18:59:40 it stays today.
    QDateTime next(localNow.date(), QTime(total / 3600, total / 60 % 60, total % 60), localNow.timeSpec());
    if (next < localNow.addSecs(15))
        next = next.addDays(1);
    return next;
}

DefaultDailyReminderManager::RewardCheck DefaultDailyReminderManager::CheckReward(std::int64_t nowTicks, std::int64_t nextTicks,
                                                                                  std::int64_t rewardedTicks)
{
    // Ticks become milliseconds. A stored -1 for rewardedTicks leaves sinceReward huge, so the
    // first reward is never held back by it.
    const std::int64_t sinceNext = (nowTicks - nextTicks) / TicksPerMs;
    const std::int64_t sinceReward = (nowTicks - rewardedTicks) / TicksPerMs;
    if (sinceNext <= -10'000)
        return RewardCheck::TooEarly;
    // The remainder keeps the sign of sinceNext, as C++'s % does: every daily occurrence
    // since the stored next time counts, and so do the 10 seconds before it.
    if (sinceNext % DayMs < FiveHoursMs && sinceReward > AlmostADayMs)
        return RewardCheck::Reward;
    return RewardCheck::Renew;
}

void DefaultDailyReminderManager::UpdateDailyReminder()
{
    const auto now = Runtime::Clock::Current()->WallTime();
    if (!IsEnabled()) {
        UpdateToasts(false, now);
        return;
    }
    // A stored time that does not parse falls back to 19:00.
    const auto timeOfDay = ParseTimeOfDay(Time()).value_or(std::chrono::hours(19));
    const QDateTime localNow = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count(), Qt::LocalTime);
    const QDateTime next = NextReminderTime(localNow, timeOfDay);
    const auto nextPoint = std::chrono::system_clock::time_point(std::chrono::milliseconds(next.toMSecsSinceEpoch()));
    // Stored before the toasts are scheduled, since CheckReward measures from this value.
    m_nextUtcTicks.SetValue(ToTicks(nextPoint));
    UpdateToasts(true, nextPoint);
}

void DefaultDailyReminderManager::CheckAndRewardDailyReminder()
{
    if (!IsEnabled())
        return;
    // TooEarly returns without rescheduling. Renew and Reward both fall through to
    // UpdateDailyReminder.
    const std::int64_t now = ToTicks(Runtime::Clock::Current()->WallTime());
    const RewardCheck check = CheckReward(now, m_nextUtcTicks.Value(), m_rewardedUtcTicks.Value());
    if (check == RewardCheck::TooEarly)
        return;
    if (check == RewardCheck::Reward) {
        // Records the reminder that was met, not the current time, and does so before
        // UpdateDailyReminder overwrites the next time.
        m_rewardedUtcTicks.SetValue(m_nextUtcTicks.Value());
        OnRewardDailyReminder();
    }
    UpdateDailyReminder();
}

Runtime::ToastContent DefaultDailyReminderManager::ToastWith(std::string text) const
{
    return {CommonUtils::AppName(), std::move(text), ToastLaunch};
}

std::vector<Runtime::ToastContent> DefaultDailyReminderManager::CreateToastContents(bool varying) const
{
    std::vector<Runtime::ToastContent> toasts;
    if (!varying) {
        // A toastDays of zero or less schedules no toasts.
        for (int i = 0; i < m_toastDays; ++i)
            toasts.push_back(ToastWith(*m_toastText));
        return toasts;
    }
    std::mt19937 random{std::random_device{}()};
    // Suffixes run from 0 to the last number inclusive. A negative last number gives only 0.
    std::uniform_int_distribution<std::int32_t> number(0, std::max(0, m_localizedStringsLastNumber));
    for (int i = 0; i < MonthOfToasts; ++i) {
        const std::string key = m_localizedStringsPrefix + std::to_string(number(random));
        toasts.push_back(ToastWith(Parlora::Localization::LocalizationManager::GetString(key)));
    }
    return toasts;
}

// The schedule is replaced in one store write on the calling thread, so two updates can
// never interleave (the later one wins whole).
void DefaultDailyReminderManager::UpdateToasts(bool createNewToasts, std::chrono::system_clock::time_point start)
{
    const auto schedule = Runtime::ToastSchedule::Current();
    // Clearing first means a disabled reminder leaves no toasts behind.
    schedule->Clear();
    if (!createNewToasts)
        return;
    std::vector<std::pair<Runtime::ToastContent, std::chrono::system_clock::time_point>> toasts;
    // Whole local days: the toasts keep the time of day when the clocks change for summer.
    const QDateTime localStart = QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(start.time_since_epoch()).count(), Qt::LocalTime);
    int day = 0;
    for (auto& toast : CreateToastContents(!m_toastText.has_value())) {
        // The toast with index i is due i local days after the start, the first one at the start
        // itself.
        const auto at = std::chrono::milliseconds(localStart.addDays(day++).toMSecsSinceEpoch());
        toasts.emplace_back(std::move(toast), std::chrono::system_clock::time_point(at));
    }
    schedule->AddRange(toasts);
    WinUtils::Log::Logger::DebugT(DefaultDailyReminderManagerTag, "{0} reminder toasts scheduled", toasts.size());
}

} // namespace Veltrix::Utils
