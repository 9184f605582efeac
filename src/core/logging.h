#pragma once

#include <QString>
#include <QtMessageHandler>

#include <spdlog/logger.h>

// Every diagnostic of the program goes one road: the rotating log file
// "pennaro.log" (flushed per line), the debugger output (stderr), and, on the
// main thread, the in-app log list and the extensions' "lua.log" event.
// Any thread may log.

// The process logger "logger" writing the log file at level debug; created on
// first call, kept until the process ends. Lines written straight to it reach
// neither the Qt message log nor the in-app list.
spdlog::logger *GetLogger();

namespace pennaro {
class LogManager;
// The in-app log list that receives every line on the main thread; not owned.
// Null (the default) keeps no list. Set on the main thread.
void SetLogList(LogManager *list);
} // namespace pennaro

// The Qt message handler; install it before the application object exists.
void LogMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &text);
void InstallLogMessageHandler();

// The fronts of the script log functions: file levels debug, info, warning and
// critical; list types 1, 2, 4 and 8.
void LogDebug(const QString &text);
void LogInfo(const QString &text);
void LogWarn(const QString &text);
void LogError(const QString &text);
