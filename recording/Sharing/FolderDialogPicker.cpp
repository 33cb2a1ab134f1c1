#include "recording/Sharing/FolderDialogPicker.h"

#include "platform/WinUtils/Log/Logger.h"
#include "runtime/Exceptions.h"
#include "runtime/xaml/Markup.h"
#include "runtime/xaml/Window.h"

#include <QQuickWindow>
#include <QStandardPaths>
#include <QUrl>

namespace Veltrix::Sharing {

namespace {

constexpr const char* FolderDialogPickerTag = "FolderPicker";

constexpr const char* DialogQml = R"(import QtQuick
import QtQuick.Dialogs
FolderDialog {}
)";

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
    const QUrl folder = m_dialog->property("selectedFolder").toUrl();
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
