/*
 * Manages the daily-reminder setting: one process-wide manager and one settings row, both held in
 * a static state. Initialize must run on a manager owned by a shared_ptr, because it subscribes it
 * to the ReturnedFromSettings event and binds the row's handlers through weak pointers. The popup
 * coroutine asks the user, turns the reminder on, shows the settings menu modally until it
 * finishes or Back closes it, and then fires ReturnedFromSettings. OnEvent compares the stored
 * enabled flag and time with a snapshot and calls UpdateDailyReminder only on a change.
 */
#include "Parlora/Veltrix/Utils/DailyReminderManager.h"

#include "Parlora/Veltrix/XAML/CheckboxWithTimePickerSettingsEntry.h"
#include "Parlora/Veltrix/XAML/DialogControl.h"
#include "Parlora/Veltrix/XAML/SettingsMenu.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/Events/CommonEvents.h"
#include "platform/Parlora/Events/EventBus.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/WinUtils/Log/Logger.h"

#include "runtime/tasks/OneShot.h"
#include <QPointer>

#include <algorithm>
#include <cstdio>

namespace Veltrix::Utils {

using XAML::CheckboxWithTimePickerSettingsEntry;
using XAML::SettingsMenu;

namespace {

constexpr const char* Tag = "DailyReminderManager";

// Process-wide data: the current manager, the one settings row and whether the event listener was
// added. ResetProcessState clears all three.
struct ProcessState {
    std::shared_ptr<DailyReminderManager> current;
    std::shared_ptr<CheckboxWithTimePickerSettingsEntry> setting;
    bool subscribedToEvents = false;
};

ProcessState& State()
{
    static ProcessState state;
    return state;
}

} // namespace

std::shared_ptr<DailyReminderManager> DailyReminderManager::Current() { return State().current; }

void DailyReminderManager::SetCurrent(std::shared_ptr<DailyReminderManager> manager) { State().current = std::move(manager); }

std::shared_ptr<CheckboxWithTimePickerSettingsEntry> DailyReminderManager::DailyReminderSetting() { return State().setting; }

void DailyReminderManager::ResetProcessState() { State() = {}; }

QCoro::Task<> DailyReminderManager::OpenCurrentReminderPopupAsync()
{
    // With no current manager, this logs and returns without showing anything.
    const auto manager = Current();
    if (!manager) {
        WinUtils::Log::Logger::InfoT(Tag, "No daily reminder in this app; nothing to ask");
        co_return;
    }
    co_await manager->OpenDailyReminderPopupAsync();
}

std::optional<std::chrono::seconds> DailyReminderManager::ParseTimeOfDay(const std::string& text)
{
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    char end = 0;
    // The trailing %c makes the count 4 when anything follows the seconds, so "19:00:00x" and
    // "19:00" both fail. %2d also accepts one digit, so "7:5:0" parses as 07:05:00.
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &hours, &minutes, &seconds, &end) != 3)
        return std::nullopt;
    if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
        return std::nullopt;
    // "19:30:00" gives 70200 seconds.
    return std::chrono::hours(hours) + std::chrono::minutes(minutes) + std::chrono::seconds(seconds);
}

std::string DailyReminderManager::FormatTimeOfDay(std::chrono::seconds time)
{
    const auto total = time.count();
    char text[16];
    // Hours wrap at 24: 90000 seconds (25 h) prints "01:00:00".
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(total / 3600 % 24), static_cast<int>(total / 60 % 60),
                  static_cast<int>(total % 60));
    return text;
}

void DailyReminderManager::Initialize(const std::string& checkboxTitle, const std::string& datePickerTitle,
                                      const std::string& dialogTitle, const std::string& dialogMessage)
{
    auto& state = State();
    // Only the first manager to initialize is added as a listener. shared_from_this needs the
    // manager to be owned by a shared_ptr.
    if (!state.subscribedToEvents) {
        state.subscribedToEvents = true;
        Parlora::Events::EventBus::Instance().AddListener(Parlora::Events::CommonEvents::ReturnedFromSettings, shared_from_this());
    }
    // The snapshot OnEvent compares against, so opening and leaving settings without changes does
    // not reschedule.
    m_lastEnabled = IsEnabled();
    m_lastTime = Time();
    m_dialogTitle = dialogTitle;
    m_dialogMessage = dialogMessage;
    // The row is made once, with the first call's titles, and the find keeps it from being listed
    // twice in the settings.
    if (!state.setting) {
        state.setting = std::make_shared<CheckboxWithTimePickerSettingsEntry>(checkboxTitle, datePickerTitle, XAML::Group::Notifications);
        auto& entries = SettingsMenu::AvailableSettings();
        if (std::find(entries.begin(), entries.end(), state.setting) == entries.end())
            entries.push_back(state.setting);
    }
    auto& entry = *state.setting;
    entry.SetIsChecked(IsEnabled());
    // The row follows whichever manager initialized last.
    std::weak_ptr<DailyReminderManager> weak = weak_from_this();
    // Weak pointers keep the row from holding the manager alive; after it is destroyed, toggling
    // does nothing.
    entry.CheckboxHandler = [weak](bool checked) {
        if (const auto self = weak.lock())
            self->SetIsEnabled(checked);
    };
    // A stored time that does not parse, including an empty one, is replaced by 19:00:00, and that
    // default is saved back.
    if (const auto parsed = ParseTimeOfDay(Time())) {
        entry.Time = *parsed;
    } else {
        entry.Time = std::chrono::hours(19);
        SetTime(FormatTimeOfDay(entry.Time));
    }
    entry.TimePickerHandler = [weak](std::chrono::seconds time) {
        if (const auto self = weak.lock())
            self->SetTime(FormatTimeOfDay(time));
    };
}

void DailyReminderManager::OnEvent(std::int32_t eventId, const Parlora::Events::EventData&)
{
    if (eventId != Parlora::Events::CommonEvents::ReturnedFromSettings)
        return;
    // Both values must be unchanged to skip; a change to either one reschedules and refreshes the
    // snapshot.
    if (IsEnabled() == m_lastEnabled && Time() == m_lastTime)
        return;
    m_lastEnabled = IsEnabled();
    m_lastTime = Time();
    UpdateDailyReminder();
}

QCoro::Task<> DailyReminderManager::OpenDailyReminderPopupAsync()
{
    using Parlora::Localization::LocalizationManager;
    std::vector<std::string> buttons{LocalizationManager::GetString("CapsYes"), LocalizationManager::GetString("CapsNo")};
    // Made in its own statement: a temporary inside a co_await expression is not safe
    // with this compiler.
    auto asked = XAML::DialogControl::ShowAsync(m_dialogTitle, m_dialogMessage, std::move(buttons), false, false);
    const std::int32_t answer = co_await std::move(asked);
    // 0 is the first button, "CapsYes"; "CapsNo" or any other result leaves the setting alone.
    if (answer != 0)
        co_return;
    SetIsEnabled(true);
    // Keeps the row's checkbox in step with the value just stored.
    if (const auto setting = DailyReminderSetting())
        setting->SetIsChecked(true);

    auto menu = std::make_shared<SettingsMenu>();
    QPointer<SettingsMenu> watched(menu.get());
    // Completed by either the menu's Finished signal or a Back press; the coroutine waits for
    // whichever comes first.
    Runtime::OneShot<> closed;
    const auto finish = [closed] {
        auto shared = closed;   // copies share the one result
        shared.TrySetResult();
    };
    boost::signals2::scoped_connection finished = menu->Finished.connect(finish);
    // Back is taken over only while this menu is the top popup. Setting cancel stops the default
    // back handling.
    boost::signals2::scoped_connection back = Navigation::NavigationManager::BackPressed.connect([watched, finish](bool& cancel) {
        if (watched && Navigation::NavigationManager::RootPopup() == watched.data()) {
            cancel = true;
            finish();
        }
    });
    Navigation::NavigationManager::ShowAsModal(menu);
    co_await menu->ShowAsync();
    co_await closed;
    // Disconnected before hiding, so a Back press during the hide animation is handled normally.
    finished.disconnect();
    back.disconnect();
    co_await menu->HideAsync();
    Navigation::NavigationManager::HideModalUserControl(menu.get(), false);
    // Fired so that the listening manager compares its snapshot with the changed enabled flag and
    // reschedules the reminder.
    Parlora::Events::EventBus::Instance().FireEvent(Parlora::Events::CommonEvents::ReturnedFromSettings);
}

} // namespace Veltrix::Utils
