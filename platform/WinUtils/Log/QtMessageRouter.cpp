#include "platform/WinUtils/Log/QtMessageRouter.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Veltrix::WinUtils::Log {

namespace {

std::atomic<QtMessageHandler> s_previous {nullptr};

// Set while this thread hands a message to the logger.
thread_local bool t_routing = false;

// The web engine's value types that QML warns of as the first page opens ("<type> is
// neither a QObject, nor default- and copy-constructible ..."): the engine creates them
// itself, so QML never has to.
constexpr std::array<const char*, 3> EngineValueTypes{"QWebEngineCertificateError", "QWebEngineFullScreenRequest",
                                                      "QWebEngineLoadingInfo"};
constexpr const char* ValueTypeWarning = " is neither a QObject, nor default- and copy-constructible";

} // namespace

void QtMessageRouter::Install()
{
    static std::once_flag once;
    std::call_once(once, [] { s_previous.store(qInstallMessageHandler(&QtMessageRouter::Handle)); });
}

Logger::LogLevel QtMessageRouter::LevelOf(QtMsgType type) noexcept
{
    switch (type) {
    case QtDebugMsg: return Logger::LogLevel::DEBUG;
    case QtInfoMsg: return Logger::LogLevel::INFO;
    case QtWarningMsg: return Logger::LogLevel::WARN;
    case QtCriticalMsg:
    case QtFatalMsg: return Logger::LogLevel::ERROR;
    }
    return Logger::LogLevel::ERROR;
}

Logger::LogLevel QtMessageRouter::LevelOf(QtMsgType type, const QString& message) noexcept
{
    if (type == QtWarningMsg && IsKnownChatter(message))
        return Logger::LogLevel::DEBUG;
    return LevelOf(type);
}

bool QtMessageRouter::IsKnownChatter(const QString& message) noexcept
{
    for (const char* type : EngineValueTypes) {
        const QLatin1String name(type);
        if (message.startsWith(name) && QStringView(message).mid(name.size()).startsWith(QLatin1String(ValueTypeWarning)))
            return true;
    }
    return false;
}

std::string_view QtMessageRouter::TagOf(const QMessageLogContext& context) noexcept
{
    const bool named = context.category && std::strcmp(context.category, "default") != 0;
    return named ? std::string_view(context.category) : std::string_view("Qt");
}

void QtMessageRouter::InstallStderrOnly() { qInstallMessageHandler(&QtMessageRouter::HandleStderrOnly); }

// The thread Qt raised the message on.
void QtMessageRouter::Handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const Logger::LogLevel level = LevelOf(type, message);
    // Whatever the logger does (storage, the device manager) may itself make Qt speak:
    // that goes on to the handler installed before.
    if (!t_routing) {
        if (!Logger::Writes(level))
            return;   // below the log's level: dropped, as the log's own lines are
        t_routing = true;
        Logger::Log(level, TagOf(context), message.toStdString());
        t_routing = false;
        // In the log, and on stderr from there when it is a warning or worse, in the log's
        // format.
        return;
    }
    if (const QtMessageHandler previous = s_previous.load())
        previous(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

// The thread Qt raised the message on.
void QtMessageRouter::HandleStderrOnly(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const Logger::LogLevel level = LevelOf(type, message);
    if (level >= Logger::LogLevel::WARN)
        Logger::LogToStderr(level, TagOf(context), message.toStdString());
}

} // namespace Veltrix::WinUtils::Log
