#pragma once

#include "Parlora/Veltrix/XAML/SettingsEntry.h"
#include "platform/Utils/ISimplePopup.h"
#include "runtime/xaml/UserControl.h"

#include <QCoro/QCoroTask>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Runtime::Xaml {
class TextBlock;
} // namespace Runtime::Xaml

namespace Veltrix::XAML {

// The settings menu: a full-screen popup built from the app-wide list of settings entries,
// laid out in fixed groups (child mode, violence, notifications, settings) and, in
// development and production-test builds, a language selector and a "Development" group.
// Ticking a box stores its setting at once. UI thread only.
class SettingsMenu : public Runtime::Xaml::UserControl, public Utils::ISimplePopup {
    Q_OBJECT

public:
    static constexpr int FadeMilliseconds = 300;
    static constexpr std::array<std::string_view, 14> SupportedLanguages{
        "auto", "en-US", "de", "es", "ar", "fr", "it", "ja", "ko", "pt-BR", "pt", "ru", "tr", "zh-Hans"};

    explicit SettingsMenu(QQuickItem* parent = nullptr);

    // The entries every menu is built from, in order; components change it before a menu
    // is built. Made with the eleven built-in rows on first use.
    static std::vector<std::shared_ptr<SettingsEntry>>& AvailableSettings();
    // Forgets changes to the list (tests).
    static void ResetAvailableSettings();
    // The first entry with that property gets `active`.
    static void SetActive(Parlora::SettingsProperty property, bool active);
    // "desktop" from 1000 wide, else "phone".
    static const char* PlatformStateFor(double width);

    QCoro::Task<bool> ShowAsync() override;
    QCoro::Task<bool> HideAsync() override;
    QCoro::Task<> TransitionOut();

private:
    void CreateSettingsMenu();
    void AddDevelopmentRows(QQuickItem* debugGroup);
    static std::shared_ptr<SettingsEntry> Find(Parlora::SettingsProperty property);
    static std::vector<std::shared_ptr<SettingsEntry>> Collect(Parlora::SettingsProperty property);

    void AddTitle(QQuickItem* panel, const std::string& title);
    void AddCheckBox(QQuickItem* panel, const std::shared_ptr<SettingsEntry>& entry);
    void AddButton(QQuickItem* panel, const std::shared_ptr<SettingsEntry>& entry);
    void AddListView(QQuickItem* panel, const std::string& title, const std::vector<std::string>& items, int selectedIndex,
                     std::function<void(int index)> closed);
    void AddComboBox(const std::shared_ptr<SettingsEntry>& entry);
    void AddCustom(QQuickItem* panel, const std::shared_ptr<SettingsEntry>& entry);
    void AddTextBox(QQuickItem* panel, const std::string& title, const std::string& text);
    void AddSelectableTextBox(QQuickItem* panel, const std::string& label, const std::string& value);
    void AddLanguageControl(QQuickItem* panel);
    void AddDebugInfo(QQuickItem* panel);
    void AddUIDTextBox(QQuickItem* panel);
    void AddSubscriptionTokenTextBox(QQuickItem* panel);
    std::shared_ptr<Runtime::Xaml::TextBlock> StyledText(const std::string& text, std::string_view style);
    void OnSizeChanged();
    void BackButtonTapped();

    QQuickItem* m_root;
    QQuickItem* m_settingsGroup;
    bool m_buttonPressed = false;
};

} // namespace Veltrix::XAML
