#pragma once

#include "platform/Parlora/Events/IEventListener.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace Veltrix::XAML {
class CheckboxWithTimePickerSettingsEntry;
} // namespace Veltrix::XAML

namespace Veltrix::Utils {

// The daily reminder: a switch and a time of day kept as settings, shown in the settings
// menu as a check box with a time picker, applied when the user comes back from the
// settings. An app turns it on by deriving a manager, calling Initialize and installing
// it as Current; without one every entry point does nothing. UI thread only.
class DailyReminderManager : public Parlora::Events::IEventListener, public std::enable_shared_from_this<DailyReminderManager> {
public:
    ~DailyReminderManager() override = default;

    static std::shared_ptr<DailyReminderManager> Current();
    static void SetCurrent(std::shared_ptr<DailyReminderManager> manager);
    // The settings row, made by the first Initialize of the process.
    static std::shared_ptr<XAML::CheckboxWithTimePickerSettingsEntry> DailyReminderSetting();
    // Forgets the row and the bus subscription (tests).
    static void ResetProcessState();

    // The reminder question through Current; nothing (logged) while no manager exists.
    static QCoro::Task<> OpenCurrentReminderPopupAsync();

    virtual bool IsEnabled() const = 0;
    virtual void SetIsEnabled(bool enabled) = 0;
    // The time of day as "hh:mm:ss".
    virtual std::string Time() const = 0;
    virtual void SetTime(const std::string& time) = 0;
    virtual void UpdateDailyReminder() = 0;
    virtual void CheckAndRewardDailyReminder() = 0;

    void Initialize(const std::string& checkboxTitle, const std::string& datePickerTitle, const std::string& dialogTitle,
                    const std::string& dialogMessage);
    void OnEvent(std::int32_t eventId, const Parlora::Events::EventData& data) override;
    // Asks whether to remind daily; on yes switches it on and opens the settings menu.
    QCoro::Task<> OpenDailyReminderPopupAsync();

    // "hh:mm:ss" -> seconds of the day; none when it is not a time of day.
    static std::optional<std::chrono::seconds> ParseTimeOfDay(const std::string& text);
    static std::string FormatTimeOfDay(std::chrono::seconds time);

private:
    bool m_lastEnabled = false;
    std::string m_lastTime;
    std::string m_dialogTitle = "[Title]";
    std::string m_dialogMessage = "[Message]";
};

} // namespace Veltrix::Utils
