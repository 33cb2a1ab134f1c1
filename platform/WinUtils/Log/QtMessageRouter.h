#pragma once

#include "platform/WinUtils/Log/Logger.h"

#include <QtGlobal>

#include <string_view>

namespace Veltrix::WinUtils::Log {

// Sends Qt's own messages (qDebug to qFatal, QML and JavaScript warnings) into the app's
// log as well: debug -> DEBUG, info -> INFO, warning -> WARN, critical and fatal ->
// ERROR, tagged with the message's logging category ("Qt" for the default one), except
// the web engine's known harmless registration chatter (IsKnownChatter), which is DEBUG.
// A message reaches stderr only through the log (warnings and errors, in the log's
// format); one that the log does not write (below its level) is dropped, and one that Qt
// raises while the logger itself is writing goes on to the handler that was installed
// before (Qt's prints it on stderr). FileLogger installs it when the log starts. Any
// thread.
class QtMessageRouter {
public:
    QtMessageRouter() = delete;

    // Installs the handler once per process; later calls do nothing.
    static void Install();
    // For a run that writes no log file (its data folder cannot be written): Qt's warnings
    // and errors go to stderr in the log's format, and nowhere else. Replaces Qt's message
    // handler for the rest of the process.
    static void InstallStderrOnly();

    // The log level of a Qt message type.
    static Logger::LogLevel LevelOf(QtMsgType type) noexcept;
    // The log level of a Qt message: its type's, but DEBUG for a warning that is known
    // harmless chatter.
    static Logger::LogLevel LevelOf(QtMsgType type, const QString& message) noexcept;

private:
    // Whether a warning is one the web engine writes as the first page registers its QML
    // types: value types it hands to pages, which QML itself cannot make. They say nothing
    // about the app or the page.
    static bool IsKnownChatter(const QString& message) noexcept;
    // The tag of a Qt message in the log: its logging category, "Qt" for the default one.
    static std::string_view TagOf(const QMessageLogContext& context) noexcept;
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static void HandleStderrOnly(QtMsgType type, const QMessageLogContext& context, const QString& message);
};

} // namespace Veltrix::WinUtils::Log
