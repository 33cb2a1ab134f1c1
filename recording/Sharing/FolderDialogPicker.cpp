#include "recording/Sharing/FolderDialogPicker.h"

#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/xaml/Markup.h"
#include "runtime/xaml/Window.h"

#include <QColor>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

namespace Veltrix::Sharing {

namespace {

constexpr const char* FolderDialogPickerTag = "FolderPicker";

// Qt Quick's own dialog, never the platform's, so that it behaves and looks the same
// everywhere: in the style of the app's controls (the first style imported is the one
// every later control gets) and in the app's colours (ApplyTheme).
constexpr const char* DialogQml = R"(import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
FolderDialog { options: FolderDialog.DontUseNativeDialog }
)";

// The dialog's list shows the row it highlights in the palette's highlight colours: the
// style's own, white on a pale blue, cannot be read. The list alone takes the app's: its
// text field and buttons keep theirs. A light highlight under the theme's body text reads
// whether the style fills the row with the highlight (Fusion, should another part of the
// process have chosen it first) or tints it (Basic). The dialog is a popup of the window.
void ApplyTheme(QQuickWindow& window)
{
    const auto& theme = UI::Themes::UITheme::Values();
    const std::optional<QColor> text = theme.DefaultTextColor ? theme.DefaultTextColor : theme.DefaultDarkTextColor;
    if (!theme.LightAccentThemeColor || !text)
        return;
    const QColor& accent = *theme.LightAccentThemeColor;
    // Halfway to white.
    const QColor highlight((accent.red() + 255) / 2, (accent.green() + 255) / 2, (accent.blue() + 255) / 2);
    for (QObject* popup : window.children()) {
        auto* list = popup->inherits("QQuickFolderDialogImpl") ? popup->findChild<QObject*>("folderDialogListView") : nullptr;
        if (auto* palette = list ? list->property("palette").value<QObject*>() : nullptr) {
            palette->setProperty("highlight", highlight);
            palette->setProperty("highlightedText", *text);
        }
    }
}

} // namespace

FolderDialogPicker::FolderDialogPicker() = default;

FolderDialogPicker::~FolderDialogPicker() { Cancel(); }

QCoro::Task<std::optional<std::filesystem::path>> FolderDialogPicker::PickFolder(std::string title, std::string acceptLabel)
{
    if (m_dialog) {
        WinUtils::Log::Logger::WarnT(FolderDialogPickerTag, "A folder is being chosen already");
        co_return std::nullopt;
    }
    auto* window = Runtime::Xaml::Window::Current();
    if (!window)
        throw Runtime::NotSupportedException("No window to show the folder chooser in");
    try {
        m_dialog = Runtime::Xaml::Markup::CreateInline(DialogQml);
    } catch (const std::exception& e) {
        throw Runtime::NotSupportedException(std::string("The app's folder chooser cannot be made: ") + e.what());
    }
    m_answer = {};
    m_dialog->setProperty("parentWindow", QVariant::fromValue(static_cast<QWindow*>(&window->Native())));
    m_dialog->setProperty("title", QString::fromStdString(title));
    m_dialog->setProperty("acceptLabel", QString::fromStdString(acceptLabel));
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    m_dialog->setProperty("currentFolder", QUrl::fromLocalFile(videos));
    connect(m_dialog.get(), SIGNAL(accepted()), this, SLOT(OnAccepted()));
    connect(m_dialog.get(), SIGNAL(rejected()), this, SLOT(OnRejected()));
    QMetaObject::invokeMethod(m_dialog.get(), "open");
    ApplyTheme(window->Native());
    const auto answer = m_answer;
    co_return co_await answer;
}

void FolderDialogPicker::Cancel()
{
    if (!m_dialog)
        return;
    QMetaObject::invokeMethod(m_dialog.get(), "close");
    End(std::nullopt);
}

void FolderDialogPicker::OnAccepted()
{
    if (!m_dialog)
        return;
    // The folder the dialog shows: the row it highlights by itself (its first subfolder)
    // is no choice of the user's, who saves "here".
    const QUrl folder = m_dialog->property("currentFolder").toUrl();
    if (!folder.isLocalFile() || folder.toLocalFile().isEmpty()) {
        WinUtils::Log::Logger::WarnT(FolderDialogPickerTag, "The place chosen is no folder on this computer");
        End(std::nullopt);
        return;
    }
    End(std::filesystem::path(folder.toLocalFile().toStdString()));
}

void FolderDialogPicker::OnRejected() { End(std::nullopt); }

// The dialog goes with the event loop: its own signal may be running.
void FolderDialogPicker::End(std::optional<std::filesystem::path> folder)
{
    if (!m_dialog)
        return;
    m_dialog.release()->deleteLater();
    m_answer.TrySetResult(std::move(folder));
}

} // namespace Veltrix::Sharing
