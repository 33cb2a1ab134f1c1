#include "platform/WinUtils/Launcher.h"

#include "runtime/tasks/OneShot.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>

namespace Veltrix::WinUtils {

namespace {

constexpr std::array AllowedSchemes = {"mailto", "http", "https"};
// The maker's apps register "vx-<app GUID>".
constexpr std::string_view AppSchemePrefix = "vx-";

struct OpenerHolder {
    std::mutex mutex;
    Launcher::Opener opener;
};

OpenerHolder& TheOpener()
{
    static OpenerHolder holder;
    return holder;
}

// The desktop's handler through xdg-open, as Qt would start it, but with its chatter (a
// handler's complaints, a missing browser) kept out of the app's terminal: the app
// reports what it needs itself.
bool OpenWithDesktop(const QUrl& url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return QDesktopServices::openUrl(url);
    QProcess process;
    process.setProgram(opener);
    process.setArguments({url.toString(QUrl::FullyEncoded)});
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    return process.startDetached();
}

// The opener a test installed, else none.
Launcher::Opener InstalledOpener()
{
    auto& holder = TheOpener();
    std::lock_guard lock(holder.mutex);
    return holder.opener;
}

Launcher::Opener CurrentOpener()
{
    if (Launcher::Opener opener = InstalledOpener())
        return opener;
    return OpenWithDesktop;
}

bool Open(const QUrl& url)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    if (QThread::currentThread() == app->thread())
        return CurrentOpener()(url);
    return QMetaObject::invokeMethod(app, [url] { CurrentOpener()(url); }, Qt::QueuedConnection);
}

} // namespace

bool Launcher::LaunchUri(std::string_view address)
{
    const QUrl url = QUrl::fromEncoded(QByteArray(address.data(), static_cast<qsizetype>(address.size())), QUrl::StrictMode);
    if (!url.isValid())
        return false;
    const auto scheme = url.scheme().toLower().toStdString();
    const bool allowed = std::find(AllowedSchemes.begin(), AllowedSchemes.end(), scheme) != AllowedSchemes.end()
                         || scheme.starts_with(AppSchemePrefix);
    if (!allowed)
        return false;
    return Open(url);
}

bool Launcher::LaunchFile(const std::filesystem::path& file)
{
    return Open(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

QCoro::Task<bool> Launcher::LaunchFileAsync(std::filesystem::path file)
{
    const QUrl url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
    if (const Opener opener = InstalledOpener())
        co_return opener(url);
    // The desktop's opener only starts xdg-open, and xdg-open's failure (no handler) comes
    // later as its exit code: it is awaited here. A file: address never reads as an option.
    const std::optional<int> exitCode = co_await RunProgram(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)}, HandlerWaitMs);
    co_return !exitCode || *exitCode == 0;
}

QCoro::Task<std::optional<int>> Launcher::RunProgram(QString program, QStringList arguments, int waitMs)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    // Nothing is read from it: a program it hands over to may hold these for hours.
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // Whichever comes first, its end, its failure to start or the time limit, gives the
    // outcome. The calls are direct and belong to the process, so none runs once it is
    // gone. (The library's process waits deliver their signals through queued calls, which
    // can still run after the wait has ended and its awaiter is gone.)
    Runtime::OneShot<std::optional<int>> outcome;
    QObject::connect(process.get(), &QProcess::finished, process.get(),
                     [outcome](int exitCode, QProcess::ExitStatus status) mutable {
                         outcome.TrySetResult(status == QProcess::NormalExit ? exitCode : -1);
                     });
    QObject::connect(process.get(), &QProcess::errorOccurred, process.get(),
                     [outcome](QProcess::ProcessError error) mutable {
                         if (error == QProcess::FailedToStart)
                             outcome.TrySetResult(-1);
                     });
    QTimer::singleShot(waitMs, process.get(), [outcome]() mutable { outcome.TrySetResult(std::nullopt); });
    process->start();
    const std::optional<int> exitCode = co_await outcome;
    if (exitCode || process->state() == QProcess::NotRunning)
        co_return exitCode;
    // Still running: it waits on the program it handed over to. It is left to end on its
    // own; the object goes once it has (or once it failed to start after all).
    QObject::connect(process.get(), &QProcess::finished, process.get(), &QObject::deleteLater);
    QObject::connect(process.get(), &QProcess::errorOccurred, process.get(), &QObject::deleteLater);
    [[maybe_unused]] QProcess* running = process.release();
    co_return std::nullopt;
}

void Launcher::SetOpener(Opener opener)
{
    auto& holder = TheOpener();
    std::lock_guard lock(holder.mutex);
    holder.opener = std::move(opener);
}

} // namespace Veltrix::WinUtils
