/*
 * Builds the settings popup from one process-wide list of SettingsEntry rows. AvailableSettings
 * creates that list with the built-in rows on first use. Other components add entries or switch
 * them on and off before a menu is constructed, because each menu reads the list only once, in
 * CreateSettingsMenu. Each group is filled by looking up active entries by property and turning
 * them into check boxes, buttons, drop-down lists or time-picker rows. The controls hold only weak
 * references to entries, so a control does nothing once nobody else holds its entry. Width changes
 * switch the visual state between desktop and phone, and ShowAsync and HideAsync fade the root in
 * and out.
 */
#include "Parlora/Veltrix/XAML/SettingsMenu.h"

#include "Parlora/Veltrix/XAML/CheckboxWithTimePickerSettingsEntry.h"
#include "Parlora/Veltrix/XAML/PopupFade.h"
#include "platform/GameClient/Localization/LocalizationManager.h"
#include "platform/Parlora/Localization/LocalizationManager.h"
#include "platform/Parlora/ParloraApplicationSettings.h"
#include "platform/Parlora/ParloraSettings.h"
#include "platform/Utils/CommonUtils.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Storage/IsolatedStorageProperty.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/tasks/Delay.h"
#include "runtime/xaml/Button.h"
#include "runtime/xaml/CheckBox.h"
#include "runtime/xaml/ComboBox.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/ElementEvents.h"
#include "runtime/xaml/Grid.h"
#include "runtime/xaml/StackPanel.h"
#include "runtime/xaml/Style.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/TextBox.h"

#include <QTimer>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>

namespace Veltrix::XAML {

using namespace std::chrono_literals;
using Parlora::ParloraApplicationSettings;
using Parlora::SettingsProperty;
using Parlora::Localization::LocalizationManager;
using Runtime::Xaml::Element;
using Runtime::Xaml::Visibility;

namespace {

// Log tag for the warnings this file writes.
constexpr const char* Tag = "SettingsMenu";

// The built-in rows. On screen they are arranged by CreateSettingsMenu's groups, not by this
// order. The first five take localized texts, and the development rows use fixed English texts.
// LuminorToys has no row here, so its check box appears only when a component adds such an entry.
std::vector<std::shared_ptr<SettingsEntry>> DefaultSettings()
{
    const auto text = [](const char* key) { return LocalizationManager::GetString(key); };
    const auto entry = [](std::string title, std::string description, SettingsProperty property) {
        return std::make_shared<SettingsEntry>(std::move(title), std::move(description), property);
    };
    return {
        entry(text("ChildmodeTitle"), text("ChildmodeSummary"), SettingsProperty::ChildMode),
        // Its summary is one of the app's own strings, not the framework's.
        entry(text("ViolenceTitle"), Veltrix::GameClient::Localization::LocalizationManager::GetString("ViolenceSummary"),
              SettingsProperty::Violence),
        entry(text("NotificationsTitle"), text("NotificationsDialog"), SettingsProperty::PushNotifications),
        entry(text("ListenTitle"), text("ListenSummary"), SettingsProperty::LongerListening),
        entry(text("VideoGalleryPrefsTitle"), text("VideoGalleryPrefsSummary"), SettingsProperty::UserRecordedVideos),
        entry(text("PreferencesDebugTitle"), text("PreferencesDebugSummary"), SettingsProperty::DebugMode),
        entry("Show crash reports", "Show a crash report on restart after a crash?", SettingsProperty::StackTraceMode),
        entry("Show all popups", "Show all popups when the app starts?", SettingsProperty::ShowDebugPopups),
        entry("Debug ads", "Show ad debug control and set video clips into test mode.", SettingsProperty::DebugAds),
        entry("Memory label", "Is memory label visible?", SettingsProperty::MemoryLabel),
        entry("Delete local settings", "Deletes all all local settings including grid, but it preserves selected language.",
              SettingsProperty::DeleteLocalSettings),
    };
}

// `made` tells "never built" apart from "emptied by a component", so a list that was built and
// then emptied stays empty instead of being refilled.
struct SettingsList {
    bool made = false;
    std::vector<std::shared_ptr<SettingsEntry>> entries;
};

// A function-local static created on first call. It has no lock; all access is expected on the UI
// thread.
SettingsList& TheList()
{
    static SettingsList list;
    return list;
}

// Reads the whole file as bytes. It returns nullopt when the file cannot be opened; an empty file
// gives an empty string, which callers still count as found.
std::optional<std::string> ReadPackageText(const std::string& relative)
{
    std::ifstream file(Runtime::StorageRoots::PackageFolder() / relative, std::ios::binary);
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace

SettingsMenu::SettingsMenu(QQuickItem* parent)
    : UserControl(parent)
{
    // The XAML must be loaded first, because every GetElement below looks its element up in it.
    InitializeComponent("ms-appx:///Parlora/Veltrix/XAML/SettingsMenu.xaml");
    m_root = GetElement<QQuickItem>("RootGrid");
    m_settingsGroup = GetElement<QQuickItem>("SettingsGroup");
    // The layout's flow direction follows the current language.
    Element::SetFlowDirection(m_root, LocalizationManager::FlowDirection());
    connect(this, &QQuickItem::widthChanged, this, &SettingsMenu::OnSizeChanged);
    GetElement<Runtime::Xaml::Button>("BackButton")->Click.connect([this](Runtime::Xaml::Button&) { BackButtonTapped(); });
    // The rows are built once, here, from the list's current contents; later changes to
    // AvailableSettings do not reach this menu.
    CreateSettingsMenu();
    // Applies the state for the starting width, since widthChanged fires only on later changes.
    OnSizeChanged();
    // The fade-in is ShowAsync's; the menu starts transparent so it never flashes.
    m_root->setOpacity(0);
}

std::vector<std::shared_ptr<SettingsEntry>>& SettingsMenu::AvailableSettings()
{
    auto& list = TheList();
    // `made` is set before the list is filled, so the built-in rows are added at most once until
    // ResetAvailableSettings.
    if (!list.made) {
        list.made = true;
        list.entries = DefaultSettings();
    }
    return list.entries;
}

void SettingsMenu::ResetAvailableSettings()
{
    // A default SettingsList has made false and no entries, so the next AvailableSettings call
    // builds the built-in rows again.
    TheList() = {};
}

// Unlike Find, this matches inactive entries too, so it can switch an entry back on. Only the
// first match changes, and an unknown property is ignored.
void SettingsMenu::SetActive(SettingsProperty property, bool active)
{
    auto& entries = AvailableSettings();
    const auto found = std::find_if(entries.begin(), entries.end(), [property](const auto& e) { return e->Property == property; });
    if (found != entries.end())
        (*found)->Active = active;
}

// For example, a width of 999.5 gives "phone" and a width of 1000 gives "desktop".
const char* SettingsMenu::PlatformStateFor(double width) { return width >= 1000 ? "desktop" : "phone"; }

void SettingsMenu::BackButtonTapped() { Finished(); }

void SettingsMenu::OnSizeChanged() { GoToState(PlatformStateFor(width()), false); }

// Returns the first active match. Inactive entries are skipped, so an active duplicate later in
// the list wins over an inactive one before it.
std::shared_ptr<SettingsEntry> SettingsMenu::Find(SettingsProperty property)
{
    for (const auto& entry : AvailableSettings()) {
        if (entry->Active && entry->Property == property)
            return entry;
    }
    return nullptr;
}

// All active entries with the property, in list order; empty when there are none.
std::vector<std::shared_ptr<SettingsEntry>> SettingsMenu::Collect(SettingsProperty property)
{
    std::vector<std::shared_ptr<SettingsEntry>> found;
    for (const auto& entry : AvailableSettings()) {
        if (entry->Active && entry->Property == property)
            found.push_back(entry);
    }
    return found;
}

void SettingsMenu::CreateSettingsMenu()
{
    const auto text = [](const char* key) { return LocalizationManager::GetString(key); };
    GetElement<Runtime::Xaml::TextBlock>("SettingsTitle")->SetText(QString::fromStdString(text("Settings")));
    // Off phones the back button is made visible; on phones it keeps the visibility set in the
    // XAML.
    if (!Utils::CommonUtils::IsPhone())
        Element::SetVisibility(GetElement<QQuickItem>("BackButton"), Visibility::Visible);

    // Every lookup runs before building, so each group gets its title only when it has at least
    // one row.
    const auto violence = Find(SettingsProperty::Violence);
    const auto listening = Find(SettingsProperty::LongerListening);
    const auto videos = Find(SettingsProperty::UserRecordedVideos);
    const auto toys = Find(SettingsProperty::LuminorToys);
    const auto push = Find(SettingsProperty::PushNotifications);
    const auto childMode = Find(SettingsProperty::ChildMode);
    const auto custom = Collect(SettingsProperty::Custom);

    if (childMode) {
        auto* group = GetElement<QQuickItem>("ChildModeGroup");
        AddTitle(group, text("ChildmodeTitle"));
        AddCheckBox(group, childMode);
    }
    if (violence) {
        auto* group = GetElement<QQuickItem>("ViolenceGroup");
        AddTitle(group, text("ViolenceTitle"));
        AddCheckBox(group, violence);
    }
    std::vector<std::shared_ptr<SettingsEntry>> notificationRows;
    std::copy_if(custom.begin(), custom.end(), std::back_inserter(notificationRows),
                 [](const auto& e) { return e->Group == Group::Notifications; });
    // The notifications group appears when there is a push row or any custom row tagged
    // Notifications. Its custom rows come before the push check box.
    if (push || !notificationRows.empty()) {
        auto* group = GetElement<QQuickItem>("NotificationsGroup");
        AddTitle(group, text("Notifications"));
        for (const auto& row : notificationRows)
            AddCustom(group, row);
        if (push)
            AddCheckBox(group, push);
    }
    // The general settings title is added only if at least one of these three rows is active; the
    // rows keep the fixed order listening, videos, toys.
    if (listening || videos || toys) {
        AddTitle(m_settingsGroup, text("Settings"));
        for (const auto& entry : {listening, videos, toys}) {
            if (entry)
                AddCheckBox(m_settingsGroup, entry);
        }
    }
    // Every custom row goes to the settings group too; a time-picker row of the
    // notifications group thereby moves here.
    for (const auto& row : custom)
        AddCustom(m_settingsGroup, row);
    // Only development and production-test builds get the language selector and the Development
    // group; any other build stops here.
    if (!Parlora::ParloraSettings::IsDevel() && !Parlora::ParloraSettings::IsProd())
        return;
    AddLanguageControl(m_settingsGroup);
    AddDevelopmentRows(GetElement<QQuickItem>("DebugGroup"));
}

// Fills the Development group in this order: custom debug rows, the five debug check boxes, the
// delete button, then the build info, UID and push token boxes.
void SettingsMenu::AddDevelopmentRows(QQuickItem* debugGroup)
{
    AddTitle(debugGroup, "Development");
    for (const auto& row : Collect(SettingsProperty::CustomDebug))
        AddCustom(debugGroup, row);
    for (const auto property : {SettingsProperty::DebugMode, SettingsProperty::StackTraceMode, SettingsProperty::ShowDebugPopups,
                                SettingsProperty::DebugAds, SettingsProperty::MemoryLabel}) {
        if (const auto entry = Find(property))
            AddCheckBox(debugGroup, entry);
    }
    if (const auto erase = Find(SettingsProperty::DeleteLocalSettings))
        AddButton(debugGroup, erase);
    AddDebugInfo(debugGroup);
    AddUIDTextBox(debugGroup);
    AddSubscriptionTokenTextBox(debugGroup);
}

// The style is looked up by key from m_root's resources. Wrapping is on so long descriptions break
// into lines.
std::shared_ptr<Runtime::Xaml::TextBlock> SettingsMenu::StyledText(const std::string& text, std::string_view style)
{
    auto block = std::make_shared<Runtime::Xaml::TextBlock>();
    block->SetText(QString::fromStdString(text));
    block->SetWrap(true);
    Runtime::Xaml::Style::Apply(block.get(), Runtime::Xaml::Style::Find(m_root, style));
    return block;
}

void SettingsMenu::AddTitle(QQuickItem* panel, const std::string& title)
{
    Element::AppendChild(panel, StyledText(title, "SettingsGroupTitleText"));
}

void SettingsMenu::AddCheckBox(QQuickItem* panel, const std::shared_ptr<SettingsEntry>& entry)
{
    // The box gets its starting state from IsChecked before the change handlers are connected, so
    // setting it does not call Handler.
    auto box = std::make_shared<Runtime::Xaml::CheckBox>();
    box->SetContentText(QString::fromStdString(entry->Title));
    box->SetChecked(entry->IsChecked());
    Runtime::Xaml::Style::Apply(box.get(), Runtime::Xaml::Style::Find(m_root, "SettingsItemCheckbox"));
    // One lambda serves both Checked and Unchecked and passes the sender's new state. The weak
    // capture keeps the box from holding the entry alive.
    const auto changed = [weak = std::weak_ptr<SettingsEntry>(entry)](Runtime::Xaml::CheckBox& sender) {
        const auto target = weak.lock();
        if (target && target->Handler)
            target->Handler(sender.IsChecked());
    };
    box->Checked.connect(changed);
    box->Unchecked.connect(changed);
    Element::AppendChild(panel, box);
    Element::AppendChild(panel, StyledText(entry->Description, "SettingsItemDescription"));
}

void SettingsMenu::AddButton(QQuickItem* panel, const std::shared_ptr<SettingsEntry>& entry)
{
    auto row = std::make_shared<Runtime::Xaml::StackPanel>();
    // (untouched existing comment above) The tap is hooked on the whole row, so a tap on the title
    // or on the description runs the handler.
    row->SetBackground(Qt::transparent);   // a background makes the whole row hit-testable
    Element::AppendChild(row.get(), StyledText(entry->Title, "SettingsItemButtonText"));
    Element::AppendChild(row.get(), StyledText(entry->Description, "SettingsItemDescription"));
    Element::Events(row.get()).Tapped.connect([weak = std::weak_ptr<SettingsEntry>(entry)](QQuickItem*, auto&) {
        const auto target = weak.lock();
        // A button row has no state, so its handler always gets false.
        if (target && target->Handler)
            target->Handler(false);
    });
    Element::AppendChild(panel, row);
}

void SettingsMenu::AddListView(QQuickItem* panel, const std::string& title, const std::vector<std::string>& items,
                               int selectedIndex, std::function<void(int index)> closed)
{
    auto grid = std::make_shared<Runtime::Xaml::Grid>();
    // Two rows sized to their content: the title in row 0 (the default row) and the drop-down in
    // row 1.
    grid->SetRowTexts({QStringLiteral("Auto"), QStringLiteral("Auto")});
    Element::AppendChild(grid.get(), StyledText(title, "SettingsGroupTitleText"));
    auto combo = std::make_shared<Runtime::Xaml::ComboBox>();
    QStringList texts;
    for (const auto& item : items)
        texts.append(QString::fromStdString(item));
    combo->SetItems(texts);
    // A negative index is raised to 0, so -1 selects the first item.
    combo->SetSelectedIndex(std::max(selectedIndex, 0));
    Runtime::Xaml::Grid::SetRow(combo.get(), 1);
    Element::SetHorizontalAlignment(combo.get(), Element::Center);
    // Fires every time the list closes, with whatever index is selected then, even when it did not
    // change.
    combo->DropDownClosed.connect([closed = std::move(closed)](Runtime::Xaml::ComboBox& sender) { closed(sender.SelectedIndex()); });
    Element::AppendChild(grid.get(), combo);
    Element::AppendChild(panel, grid);
}

void SettingsMenu::AddComboBox(const std::shared_ptr<SettingsEntry>& entry)
{
    // A drop-down row always sits in the settings group, whatever group asked for it.
    AddListView(m_settingsGroup, entry->Title, entry->StringArray, entry->SelectedIndexComboBox,
                [weak = std::weak_ptr<SettingsEntry>(entry)](int index) {
                    const auto target = weak.lock();
                    if (!target)
                        return;
                    // The new index is stored before Handler runs, so the handler can read
                    // SelectedIndexComboBox to learn the choice.
                    target->SelectedIndexComboBox = index;
                    if (target->Handler)
                        target->Handler(false);
                });
}

void SettingsMenu::AddCustom(QQuickItem* panel, const std::shared_ptr<SettingsEntry>& entry)
{
    // Plain entry types are built here. DateTimePicker and CheckboxWithTimePicker entries fall
    // through to the type checks below.
    switch (entry->ElementType) {
    case ElementType::Checkbox: AddCheckBox(panel, entry); return;
    case ElementType::Button: AddButton(panel, entry); return;
    case ElementType::Combobox: AddComboBox(entry); return;
    default: break;
    }
    // The row is built by the entry itself, in the order tested here. An entry of neither type
    // adds nothing.
    if (auto* withBox = dynamic_cast<CheckboxWithTimePickerSettingsEntry*>(entry.get())) {
        withBox->SetStyles("SettingsItemCheckbox", "SettingsItemDescription");
        withBox->AddToPanel(panel);
    } else if (auto* picker = dynamic_cast<TimePickerSettingsEntry*>(entry.get())) {
        picker->AddToPanel(panel);
    }
}

void SettingsMenu::AddTextBox(QQuickItem* panel, const std::string& title, const std::string& text)
{
    // An empty title gives a single description-styled line instead of a two-line row.
    if (title.empty()) {
        Element::AppendChild(panel, StyledText(text, "SettingsItemDescription"));
        return;
    }
    auto row = std::make_shared<Runtime::Xaml::StackPanel>();
    Element::AppendChild(row.get(), StyledText(title, "SettingsItemButtonText"));
    Element::AppendChild(row.get(), StyledText(text, "SettingsItemDescription"));
    Element::AppendChild(panel, row);
}

void SettingsMenu::AddSelectableTextBox(QQuickItem* panel, const std::string& label, const std::string& value)
{
    auto row = std::make_shared<Runtime::Xaml::StackPanel>();
    Element::AppendChild(row.get(), StyledText(label, "SettingsItemButtonText"));
    auto box = std::make_shared<Runtime::Xaml::TextBox>();
    // The label doubles as the box's object name, so the box can be found by names such as "UID".
    box->setObjectName(QString::fromStdString(label));
    box->SetText(QString::fromStdString(value));
    box->SetReadOnly(true);
    // The whole value is selected when the box gets the focus, for copying. The focus goes
    // to the text field inside the box; selecting after the press is handled keeps the
    // press from placing the cursor over the selection.
    if (QQuickItem* field = box->Content())
        connect(field, &QQuickItem::activeFocusChanged, field, [field](bool focused) {
            if (focused)
                QMetaObject::invokeMethod(field, "selectAll", Qt::QueuedConnection);
        });
    Element::AppendChild(row.get(), box);
    Element::AppendChild(panel, row);
}

void SettingsMenu::AddLanguageControl(QQuickItem* panel)
{
    // The items follow SupportedLanguages, so index 0 is "auto".
    std::vector<std::string> items(SupportedLanguages.begin(), SupportedLanguages.end());
    int selected = 0;
    if (const auto stored = ParloraApplicationSettings::LanguageOverride(); stored && !stored->empty()) {
        const auto found = std::find(items.begin(), items.end(), *stored);
        // A stored "fr" selects index 5. An override that is not in the list, or none at all,
        // selects 0.
        selected = found == items.end() ? 0 : static_cast<int>(found - items.begin());
    }
    AddListView(panel, "Language", items, selected, [items](int index) {
        // An index outside the list, such as -1 when nothing is selected, gives an empty string.
        // That clears the override just as "auto" does.
        const std::string chosen = index >= 0 && index < static_cast<int>(items.size()) ? items[static_cast<std::size_t>(index)] : "";
        if (chosen.empty() || chosen == "auto")
            ParloraApplicationSettings::SetLanguageOverride(std::nullopt);
        else
            ParloraApplicationSettings::SetLanguageOverride(chosen);
        // The language is applied again each time the list closes, even when the choice did not
        // change.
        ParloraApplicationSettings::ApplyLanguage();
    });
}

// A few hundred bytes from the package, read at once on the UI thread.
void SettingsMenu::AddDebugInfo(QQuickItem* panel)
{
    // The first path that opens wins; when neither exists, no debug info row is added.
    for (const char* path : {"Assets/build_info.txt", "build_info.txt"}) {
        if (const auto text = ReadPackageText(path)) {
            AddTextBox(panel, "Debug info", *text);
            return;
        }
    }
}

void SettingsMenu::AddUIDTextBox(QQuickItem* panel)
{
    // Reading the device identifier can throw. The warning is logged and the row skipped, so the
    // rest of the menu is still built.
    try {
        AddSelectableTextBox(panel, "UID", WinUtils::DeviceManager::Current()->UID());
    } catch (const std::exception& e) {
        WinUtils::Log::Logger::WarnT(Tag, e, "No device identifier to show");
    }
}

void SettingsMenu::AddSubscriptionTokenTextBox(QQuickItem* panel)
{
    // With nothing stored under this key the value is nullopt, and no row is added.
    const WinUtils::Storage::IsolatedStorageProperty<std::optional<std::string>> channel("PushChannelData", std::nullopt);
    const auto data = channel.Value();
    if (!data)
        return;
    // With exceptions turned off, bad JSON yields a discarded value whose is_object is false, so
    // it reaches the warning below instead of throwing.
    const auto json = nlohmann::json::parse(*data, nullptr, false);
    if (!json.is_object() || !json.contains("tokenUrl") || !json["tokenUrl"].is_string()) {
        WinUtils::Log::Logger::WarnT(Tag, "The stored push channel has no token to show");
        return;
    }
    AddSelectableTextBox(panel, "Push token", json["tokenUrl"].get<std::string>());
}

QCoro::Task<bool> SettingsMenu::ShowAsync()
{
    // The constructor left the root at opacity 0, and this fades it from 0 to 1 over
    // FadeMilliseconds.
    return PopupFade::Run(m_root, 0.0F, 1.0F, FadeMilliseconds, UI::Animations::EasingFunction::Linear);
}

QCoro::Task<bool> SettingsMenu::HideAsync()
{
    return PopupFade::Run(m_root, 1.0F, 0.0F, FadeMilliseconds, UI::Animations::EasingFunction::Linear);
}

// Waits for the fade-out and drops its bool result.
QCoro::Task<> SettingsMenu::TransitionOut() { co_await HideAsync(); }

} // namespace Veltrix::XAML
