#include "platform/WinUtils/Launcher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <array>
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

Launcher::Opener CurrentOpener()
{
    auto& holder = TheOpener();
    std::lock_guard lock(holder.mutex);
    if (holder.opener)
        return holder.opener;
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

void Launcher::SetOpener(Opener opener)
{
    auto& holder = TheOpener();
    std::lock_guard lock(holder.mutex);
    holder.opener = std::move(opener);
}

} // namespace Veltrix::WinUtils
