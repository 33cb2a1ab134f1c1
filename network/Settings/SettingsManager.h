#pragma once

#include "network/Mail/MailData.h"
#include "runtime/xaml/Thickness.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QQuickItem;

namespace Runtime::Xaml {
class Button;
}

namespace Veltrix::WinUtils::Notification {
class TileNotificationManager;
}

namespace Veltrix::Gleamnet::Data {
class AppData;
}

namespace Veltrix::Gleamnet::Mail {
class MailManager;
}

namespace Veltrix::Gleamnet::Settings {

// The developers' settings page: fills a panel with the facts of the installation
// (versions, app id, development flag, device UID), two buttons that mail the native log
// or the whole local folder, zipped, to the developers, and, with a tile manager, two
// toggles for the tile titles; OpenSettingsDialog shows the panel on SettingsPage.
//
// It exists in the "Devel" and "Prod" build modes only: in a release build every
// operation does nothing. The developers' address is the service setting
// "DevelopersEmailAddress" (empty by default: nothing is sent). UI thread only.
class SettingsManager {
public:
    static constexpr std::string_view Tag = "SettingsManager";
    static constexpr std::string_view AddressKey = "DevelopersEmailAddress";
    static constexpr Runtime::Xaml::Thickness HeaderThickness{0, 10, 0, 0};
    static constexpr Runtime::Xaml::Thickness NormalThickness{0, 6, 0, 0};
    static constexpr std::string_view NativeLogArchiveName = "VxNativeLog.zip";
    static constexpr std::string_view LocalDumpArchiveName = "VxLocalDump.zip";

    SettingsManager();
    ~SettingsManager();

    // The panel that receives the items in order (a vertical stack unless replaced).
    const std::shared_ptr<QQuickItem>& SettingsPanel() const { return m_settingsPanel; }
    void SetSettingsPanel(std::shared_ptr<QQuickItem> panel) { m_settingsPanel = std::move(panel); }
    void SetAppData(std::shared_ptr<Data::AppData> appData) { m_appData = std::move(appData); }
    void SetTileNotificationManager(std::shared_ptr<WinUtils::Notification::TileNotificationManager> manager)
    {
        m_tileNotificationManager = std::move(manager);
    }
    void SetMailManager(std::shared_ptr<Mail::MailManager> mailManager) { m_mailManager = std::move(mailManager); }

    // Whether the page exists in this build mode.
    static bool IsAvailable();
    // The developers' address (a service setting).
    static std::string Address();

    void InitEssentialSettings();
    void InitTileNotificationSettings();
    // Shows SettingsPanel on SettingsPage, on the UI thread.
    void OpenSettingsDialog();

    // Stops the file logger and zips its file; the archive's path, or none.
    static QCoro::Task<std::optional<std::filesystem::path>> CompressNativeLog();
    // Stops the file logger and zips the whole local folder but the sign-in tokens
    // (Runtime::SecretFiles); the archive's path, or none.
    static QCoro::Task<std::optional<std::filesystem::path>> DumpLocalStorage();
    static Mail::MailData GenerateMailData(const Data::AppData& appData, std::vector<std::string> paths);

private:
    using Producer = QCoro::Task<std::optional<std::filesystem::path>> (*)();

    void AddText(const std::string& text, double fontSize, Runtime::Xaml::Thickness margin);
    void AddButton(const std::string& text, Producer produce);
    static QCoro::Task<> SendFile(QPointer<Runtime::Xaml::Button> button, Producer produce, std::shared_ptr<Data::AppData> appData,
                                  std::shared_ptr<Mail::MailManager> mailManager);

    std::shared_ptr<QQuickItem> m_settingsPanel;
    std::shared_ptr<Data::AppData> m_appData;
    std::shared_ptr<WinUtils::Notification::TileNotificationManager> m_tileNotificationManager;
    std::shared_ptr<Mail::MailManager> m_mailManager;
};

} // namespace Veltrix::Gleamnet::Settings
