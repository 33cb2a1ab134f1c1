#include "recording/Sharing/FolderDialogPicker.h"

#include "Parlora/Veltrix/UI/Themes/UITheme.h"
#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/xaml/Markup.h"
#include "runtime/xaml/Window.h"

#include <QColor>
#include <QList>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

namespace Veltrix::Sharing {

namespace {

constexpr const char* FolderDialogPickerTag = "FolderPicker";
// The list of subfolders in the dialog Qt shows.
constexpr const char* ListName = "folderDialogListView";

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
// process have chosen it first) or tints it (Basic).
void ApplyTheme(QObject& shown)
{
    const auto& theme = UI::Themes::UITheme::Values();
    const std::optional<QColor> text = theme.DefaultTextColor ? theme.DefaultTextColor : theme.DefaultDarkTextColor;
    if (!theme.LightAccentThemeColor || !text)
        return;
    const QColor& accent = *theme.LightAccentThemeColor;
    // Halfway to white.
    const QColor highlight((accent.red() + 255) / 2, (accent.green() + 255) / 2, (accent.blue() + 255) / 2);
    auto* list = shown.findChild<QObject*>(ListName);
    if (auto* palette = list ? list->property("palette").value<QObject*>() : nullptr) {
        palette->setProperty("highlight", highlight);
        palette->setProperty("highlightedText", *text);
    }
}

// The dialogs Qt shows for folder dialogs: popups that it parents to the window.
QList<QObject*> ShownDialogs(QQuickWindow& window)
{
    QList<QObject*> shown;
    for (QObject* child : window.children())
        if (child->inherits("QQuickFolderDialogImpl"))
            shown.append(child);
    return shown;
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
    connect(m_dialog.get(), SIGNAL(currentFolderChanged()), this, SLOT(OnFolderShown()));
    const QList<QObject*> before = ShownDialogs(window->Native());
    QMetaObject::invokeMethod(m_dialog.get(), "open");
    for (QObject* shown : ShownDialogs(window->Native()))
        if (!before.contains(shown))
            m_shown = shown;
    if (m_shown)
        ApplyTheme(*m_shown);
    OnFolderShown();   // the folder it opened in
    const auto answer = m_answer;
    co_return co_await answer;
}

// Qt's dialog highlights a subfolder by itself whenever it shows a folder (the first, or
// the one it came up from) and takes that as its choice: the highlight goes, so that the
// dialog does not seem to offer that subfolder, and its choice is the folder shown, with
// which the accept button also works in a folder without subfolders.
void FolderDialogPicker::OnFolderShown()
{
    if (!m_dialog || !m_shown)
        return;
    // Cleared by hand, the list keeps no current row as its subfolders arrive.
    if (auto* list = m_shown->findChild<QObject*>(ListName))
        list->setProperty("currentIndex", -1);
    m_dialog->setProperty("selectedFolder", m_dialog->property("currentFolder"));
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
    // "Save here": the folder shown, whatever row is highlighted in it (a subfolder is
    // chosen by going into it).
    const QUrl folder = m_dialog->property("currentFolder").toUrl();
    if (!folder.isLocalFile() || folder.toLocalFile().isEmpty()) {
        WinUtils::Log::Logger::WarnT(FolderDialogPickerTag, "The place chosen is no folder on this computer");
        End(std::nullopt);
        return;
    }
    End(std::filesystem::path(folder.toLocalFile().toStdString()));
}

void FolderDialogPicker::OnRejected() { End(std::nullopt); }

// The dialog goes with the event loop: its own signal may be running. What Qt showed for it
// goes after it: Qt's helper, which goes with the dialog, keeps a plain pointer to it.
void FolderDialogPicker::End(std::optional<std::filesystem::path> folder)
{
    if (!m_dialog)
        return;
    QObject* dialog = m_dialog.release();
    if (m_shown)
        connect(dialog, &QObject::destroyed, m_shown.data(), &QObject::deleteLater);
    m_shown = nullptr;
    dialog->deleteLater();
    m_answer.TrySetResult(std::move(folder));
}

} // namespace Veltrix::Sharing
