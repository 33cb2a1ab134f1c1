#pragma once

#include "Parlora/Veltrix/Utils/DailyReminderManager.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/notifications/IToastNotifier.h"

#include <QDateTime>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Veltrix::Utils {

// The usual daily reminder: a month of toasts at the chosen time of day, renewed whenever
// the app is opened, and a reward for coming back within five hours of the reminder.
// Toasts are kept by the app (ToastSchedule) and shown when due while it runs. An app
// derives from it and implements OnRewardDailyReminder. UI thread only.
class DefaultDailyReminderManager : public DailyReminderManager {
public:
    static constexpr std::int64_t TicksPerMs = 10'000;
    // 0001-01-01 to 1970-01-01 in 100-nanosecond ticks.
    static constexpr std::int64_t UnixEpochTicks = 621'355'968'000'000'000;
    static constexpr int MonthOfToasts = 30;

    DefaultDailyReminderManager();

    std::shared_ptr<DefaultDailyReminderManager> Initialize(const std::string& checkboxTitle, const std::string& datePickerTitle,
                                                            const std::string& dialogTitle, const std::string& dialogMessage,
                                                            std::string applicationIcon, std::string notificationSound,
                                                            std::string localizedStringsPrefix, std::int32_t localizedStringsLastNumber);
    std::shared_ptr<DefaultDailyReminderManager> Initialize(const std::string& checkboxTitle, const std::string& datePickerTitle,
                                                            const std::string& dialogTitle, const std::string& dialogMessage,
                                                            std::string applicationIcon, std::string notificationSound,
                                                            std::int32_t toastDays, std::string toastText);

    bool IsEnabled() const override { return m_dailyReminder.Value(); }
    void SetIsEnabled(bool enabled) override { m_dailyReminder.SetValue(enabled); }
    std::string Time() const override { return m_dailyReminderTime.Value(); }
    void SetTime(const std::string& time) override { m_dailyReminderTime.SetValue(time); }
    void UpdateDailyReminder() override;
    void CheckAndRewardDailyReminder() override;

    std::int64_t NextUtcTicks() const { return m_nextUtcTicks.Value(); }
    std::int64_t RewardedUtcTicks() const { return m_rewardedUtcTicks.Value(); }

    // The first reminder at or after 15 seconds from `localNow`: today at the time of day,
    // or tomorrow when that is too close or past.
    static QDateTime NextReminderTime(const QDateTime& localNow, std::chrono::seconds timeOfDay);
    enum class RewardCheck { TooEarly, Reward, Renew };
    // What coming back at `nowTicks` earns, given the stored next and rewarded times.
    static RewardCheck CheckReward(std::int64_t nowTicks, std::int64_t nextTicks, std::int64_t rewardedTicks);
    static std::int64_t ToTicks(std::chrono::system_clock::time_point time);

protected:
    virtual void OnRewardDailyReminder() = 0;

    void UpdateToasts(bool createNewToasts, std::chrono::system_clock::time_point start);
    std::vector<Runtime::ToastContent> CreateToastContents(bool varying) const;

private:
    Runtime::ToastContent ToastWith(std::string text) const;

    WinUtils::Storage::IsolatedStorageProperty<bool> m_dailyReminder{"dailyReminder", false};
    WinUtils::Storage::IsolatedStorageProperty<std::string> m_dailyReminderTime{"dailyReminderTime", "19:00:00"};
    WinUtils::Storage::IsolatedStorageProperty<std::int64_t> m_nextUtcTicks{"dailyReminderNextUtcTicks", -1};
    WinUtils::Storage::IsolatedStorageProperty<std::int64_t> m_rewardedUtcTicks{"dailyReminderRewardedUtcTicks", -1};
    std::string m_applicationIcon;
    std::string m_notificationSound;
    std::string m_localizedStringsPrefix;
    std::optional<std::string> m_toastText;
    std::int32_t m_toastDays = 0;
    std::int32_t m_localizedStringsLastNumber = 0;
};

} // namespace Veltrix::Utils
