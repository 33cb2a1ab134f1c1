/*
 * Builds the developers' settings panel and mails diagnostic archives. InitEssentialSettings
 * appends text lines with the installation facts, a read-only UID box and two buttons to
 * m_settingsPanel, and InitTileNotificationSettings adds two checkboxes bound to the tile manager
 * through member-function pointers. Each button keeps its own copies of the app data and mail
 * manager pointers; a click starts SendFile, which awaits the bound producer (CompressNativeLog or
 * DumpLocalStorage) and mails the resulting archive through GenerateMailData. OpenSettingsDialog
 * passes the same panel to SettingsPage as a navigation argument on the UI thread. The setters
 * have to run before the Init methods, which add nothing when a dependency is missing or the build
 * mode is unavailable.
 */
#include "network/Settings/SettingsManager.h"

#include "network/Data/AppData.h"
#include "network/GleamnetBuildConfig.h"
#include "network/Mail/MailManager.h"
#include "network/Settings/SettingsPage.h"
#include "platform/Core/ServiceSettings.h"
#include "platform/Navigation/NavigationManager.h"
#include "platform/Parlora/ParloraSettings.h"
#include "platform/WinUtils/Compression/ZipCompression.h"
#include "platform/WinUtils/DeviceManager.h"
#include "platform/WinUtils/IDeviceManager.h"
#include "platform/WinUtils/Log/FileLogger.h"
#include "platform/WinUtils/Log/Logger.h"
#include "platform/WinUtils/Notification/TileNotificationManager.h"
#include "runtime/Format.h"
#include "runtime/storage/SecretFiles.h"
#include "runtime/storage/StorageRoots.h"
#include "runtime/tasks/TaskPolicies.h"
#include "runtime/xaml/Button.h"
#include "runtime/xaml/CheckBox.h"
#include "runtime/xaml/Element.h"
#include "runtime/xaml/StackPanel.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/TextBox.h"

namespace Veltrix::Gleamnet::Settings {

using Runtime::Xaml::Element;
using WinUtils::Compression::ZipCompression;
using WinUtils::Log::FileLogger;
using WinUtils::Log::Logger;

namespace {

constexpr double UidBoxWidth = 420;

// Spelled out so the panel line and the mail body show the development flag the same way.
const char* TrueFalse(bool value) { return value ? "True" : "False"; }

// Returns an empty string when the device manager throws a std::exception, logging a warning, so
// the panel and the mail body are still built without a UID.
std::string DeviceUid()
{
    try {
        return WinUtils::DeviceManager::Current()->UID();
    } catch (const std::exception& e) {
        Logger::WarnT(SettingsManager::Tag, e, "No device identifier to show");
        return {};
    }
}

} // namespace

// The default panel is a new StackPanel, so the Init methods can fill it without SetSettingsPanel;
// a panel set later does not receive items that were already added to the old one.
SettingsManager::SettingsManager() : m_settingsPanel(std::make_shared<Runtime::Xaml::StackPanel>()) {}

SettingsManager::~SettingsManager() = default;

// InitEssentialSettings, InitTileNotificationSettings and OpenSettingsDialog return early when
// this is false.
bool SettingsManager::IsAvailable() { return Parlora::ParloraSettings::IsDevel() || Parlora::ParloraSettings::IsProd(); }

// Read from the service settings on every call, so a changed address is used at the next send
// without rebuilding the panel.
std::string SettingsManager::Address() { return Core::ServiceSettings::Get(AddressKey); }

// Appends one wrapping TextBlock at the end of the panel, so the order of calls is the order on
// screen.
void SettingsManager::AddText(const std::string& text, double fontSize, Runtime::Xaml::Thickness margin)
{
    auto block = std::make_shared<Runtime::Xaml::TextBlock>();
    block->SetText(QString::fromStdString(text));
    block->SetFontSize(fontSize);
    block->SetWrap(true);
    Element::SetMargin(block.get(), margin);
    Element::AppendChild(m_settingsPanel.get(), std::move(block));
}

void SettingsManager::InitEssentialSettings()
{
    // The buttons capture the app data and mail manager, so when either is missing the whole
    // section is left out rather than half built.
    if (!IsAvailable() || !m_appData || !m_mailManager || !m_settingsPanel)
        return;
    AddText("Essential", 20, HeaderThickness);
    // Each pair is shown as "label: value", for example "Devel platform: True".
    const std::pair<const char*, std::string> facts[] = {
        {"App version", m_appData->ApplicationVersion()},
        {"App Id", m_appData->ApplicationId()},
        {"Gleamnet version", GleamnetVersion::Version},
        {"Devel platform", TrueFalse(m_appData->UsingDevelPlatform())},
    };
    for (const auto& [label, value] : facts)
        AddText(Runtime::Format("{0}: {1}", label, value), 14, NormalThickness);

    // The UID gets its own header line and a separate box so that the value can be selected and
    // copied.
    auto header = std::make_shared<Runtime::Xaml::TextBlock>();
    header->SetText(QStringLiteral("UID"));
    header->SetFontSize(14);
    Element::SetMargin(header.get(), NormalThickness);
    Element::AppendChild(m_settingsPanel.get(), std::move(header));
    auto uid = std::make_shared<Runtime::Xaml::TextBox>();
    uid->setObjectName(QStringLiteral("UID"));
    uid->SetText(QString::fromStdString(DeviceUid()));
    uid->SetReadOnly(true);
    // Wide enough for a GUID; on a desktop window it does not run across the whole page.
    uid->setWidth(UidBoxWidth);
    Element::SetHorizontalAlignment(uid.get(), Element::Start);
    // The whole UID is selected when the box gets the focus, for copying. The focus goes
    // to the text field inside; selecting after the press is handled keeps the press from
    // placing the cursor over the selection.
    QQuickItem* field = uid->Content();
    // Passing field as the context object ties the connection's lifetime to the text field.
    QObject::connect(field, &QQuickItem::activeFocusChanged, field, [field](bool focused) {
        if (focused)
            QMetaObject::invokeMethod(field, "selectAll", Qt::QueuedConnection);
    });
    Element::AppendChild(m_settingsPanel.get(), std::move(uid));

    // The producers are static functions passed as plain function pointers, and AddButton binds
    // each one to its button.
    AddButton("Send Logs", &CompressNativeLog);
    AddButton("Dump Local Storage", &DumpLocalStorage);
}

void SettingsManager::AddButton(const std::string& text, Producer produce)
{
    auto button = std::make_shared<Runtime::Xaml::Button>();
    // The object name and the visible text are both the label.
    button->setObjectName(QString::fromStdString(text));
    button->SetContentText(QString::fromStdString(text));
    Element::SetMargin(button.get(), NormalThickness);
    Element::SetHorizontalAlignment(button.get(), Element::Start);
    // The pointers are copied when the button is made, so a later SetAppData or SetMailManager
    // does not reach buttons that already exist. The handler itself is not a coroutine and does
    // not wait for SendFile to finish.
    button->Click.connect([produce, appData = m_appData, mail = m_mailManager](Runtime::Xaml::Button& sender) {
        // The QPointer becomes null if the button is destroyed while SendFile is suspended; it is
        // checked after the await.
        Runtime::Forget(SendFile(QPointer<Runtime::Xaml::Button>(&sender), produce, appData, mail));
    });
    Element::AppendChild(m_settingsPanel.get(), std::move(button));
}

void SettingsManager::InitTileNotificationSettings()
{
    if (!IsAvailable() || !m_tileNotificationManager || !m_settingsPanel)
        return;
    AddText("Tile settings", 20, HeaderThickness);
    using Manager = WinUtils::Notification::TileNotificationManager;
    // Pairs each label with its getter and setter so both checkboxes go through the same loop
    // body.
    struct Toggle {
        const char* header;
        bool (Manager::*get)() const;
        void (Manager::*set)(bool);
    };
    for (const Toggle& toggle : {Toggle{"Use medium tile title", &Manager::UseMediumTileTitle, &Manager::SetUseMediumTileTitle},
                                 Toggle{"Use wide tile title", &Manager::UseWideTileTitle, &Manager::SetUseWideTileTitle}}) {
        auto box = std::make_shared<Runtime::Xaml::CheckBox>();
        box->setObjectName(QString::fromLatin1(toggle.header));
        box->SetContentText(QString::fromLatin1(toggle.header));
        // The initial state is read from the manager, so the box shows the current setting.
        box->SetChecked((*m_tileNotificationManager.*toggle.get)());
        Element::SetMargin(box.get(), NormalThickness);
        // Writes the box's state back to the manager and is connected to both Checked and
        // Unchecked, so both directions are stored; the captured shared_ptr keeps the manager
        // alive as long as these connections.
        const auto store = [manager = m_tileNotificationManager, set = toggle.set](Runtime::Xaml::CheckBox& sender) {
            (*manager.*set)(sender.IsChecked());
        };
        box->Checked.connect(store);
        box->Unchecked.connect(store);
        Element::AppendChild(m_settingsPanel.get(), std::move(box));
    }
}

void SettingsManager::OpenSettingsDialog()
{
    if (!IsAvailable())
        return;
    Logger::DebugT(Tag, "Navigating to settings page");
    // The shared panel is captured and passed under SettingsPage::PanelKey. Exceptions thrown
    // while navigating are caught and logged inside the UI callback, so none escape CallOnUI.
    WinUtils::DeviceManager::Current()->CallOnUI([panel = m_settingsPanel] {
        try {
            Navigation::NavigationManager::NavigateTo<SettingsPage>(Navigation::TransitionArguments{{SettingsPage::PanelKey, panel}});
        } catch (const std::exception& e) {
            Logger::ErrorT(Tag, e, "The settings page cannot be shown");
        }
    });
}

// Static, with every dependency passed by value, so the coroutine never refers to the
// SettingsManager, which may be gone when it resumes. It returns without touching the button when
// mail cannot be sent or no address is configured.
QCoro::Task<> SettingsManager::SendFile(QPointer<Runtime::Xaml::Button> button, Producer produce, std::shared_ptr<Data::AppData> appData,
                                        std::shared_ptr<Mail::MailManager> mailManager)
{
    if (!Mail::MailManager::CanSendEmail())
        co_return;
    if (Address().empty()) {
        Logger::WarnT(Tag, "No developers' address is configured ({0}); nothing is sent", AddressKey);
        co_return;
    }
    // Disabled until the file is ready: a second press cannot start a second archive.
    button->SetEnabled(false);
    // The path stays empty when the producer throws or returns none; in that case the button is
    // enabled again and no mail is sent.
    std::optional<std::filesystem::path> path;
    try {
        path = co_await produce();
    } catch (const std::exception& e) {
        Logger::ErrorT(Tag, e, "The file to send could not be made");
    }
    if (button)
        button->SetEnabled(true);
    if (path) {
        // The mail carries one attachment, the archive's path as a string.
        std::vector<std::string> attachments;
        attachments.push_back(path->string());
        mailManager->SendEmail(GenerateMailData(*appData, std::move(attachments)));
    }
}

QCoro::Task<std::optional<std::filesystem::path>> SettingsManager::CompressNativeLog()
{
    // The logger is stopped first so that its file is closed before it is zipped.
    FileLogger::Stop();
    const std::string log = FileLogger::LogPath();
    // With no log path there is nothing to archive, and SendFile then sends no mail.
    if (log.empty())
        co_return std::nullopt;
    std::vector<std::filesystem::path> files;
    files.emplace_back(log);
    co_return co_await ZipCompression::CompressFilesAsync(std::move(files), std::string(NativeLogArchiveName));
}

QCoro::Task<std::optional<std::filesystem::path>> SettingsManager::DumpLocalStorage()
{
    // The file logger is stopped here too, as in CompressNativeLog, before the folder is zipped.
    FileLogger::Stop();
    // The sign-in tokens are the user's credentials: they stay on the machine.
    std::vector<std::string> leftOut(Runtime::SecretFiles::All.begin(), Runtime::SecretFiles::All.end());
    co_return co_await ZipCompression::CompressFolderAsync(Runtime::StorageRoots::LocalFolder(), std::string(LocalDumpArchiveName),
                                                           std::move(leftOut));
}

// The body repeats the facts shown on the panel, read when the mail is made; the UID line is empty
// when DeviceUid fails.
Mail::MailData SettingsManager::GenerateMailData(const Data::AppData& appData, std::vector<std::string> paths)
{
    Mail::MailData mail;
    mail.Address = Address();
    mail.Subject = "Development files";
    mail.Body = Runtime::Format(
        "Find file(s) attached to this email.\n\nAdditional information\nApp version: {0}\nApp Id: {1}\nGleamnet version: {2}\n"
        "Devel platform: {3}\nUID: {4}",
        appData.ApplicationVersion(), appData.ApplicationId(), GleamnetVersion::Version, TrueFalse(appData.UsingDevelPlatform()),
        DeviceUid());
    mail.AttachmentPaths = std::move(paths);
    return mail;
}

} // namespace Veltrix::Gleamnet::Settings
