#include "logging.h"

#include "logmanager.h"
#include "pathhelper.h"
#include "scripteventhook.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/dist_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

constexpr std::size_t kMaxFileSize = 0x200000;
constexpr std::size_t kRotatedFiles = 2;
constexpr int kListDebug = 1;
constexpr int kListInfo = 2;
constexpr int kListWarning = 4;
constexpr int kListError = 8;

// Set on the thread that runs the "lua.log" broadcast, so that what the
// broadcast itself logs is not broadcast again.
thread_local bool t_broadcasting = false;

// Set while the logger is being made: a message raised meanwhile (by Qt, say)
// must not wait for the logger it would need.
thread_local bool t_creating_logger = false;

std::atomic<pennaro::LogManager *> g_log_list { nullptr };

std::shared_ptr<spdlog::logger> CreateLogger()
{
    t_creating_logger = true;
    auto dist = std::make_shared<spdlog::sinks::dist_sink_st>();
    // Not PathHelper::GetWritePath: its failure is logged, and logging from
    // here would re-enter the logger's creation.
    const QString dir = PathHelper::GetAppDataLocation();
    QDir().mkpath(dir);
    const QString path = QDir::cleanPath(dir + QStringLiteral("/pennaro.log"));
    try {
        dist->add_sink(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
            QFile::encodeName(path).toStdString(), kMaxFileSize, kRotatedFiles, false));
    } catch (const spdlog::spdlog_ex &e) {
        std::fprintf(stderr, "[Log] cannot open the log file %s: %s\n", qPrintable(path), e.what());
    }
    auto logger = std::make_shared<spdlog::logger>("logger", dist);
    logger->set_formatter(
        std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local, "\r\n"));
    logger->set_level(spdlog::level::debug);
    t_creating_logger = false;
    return logger;
}

void WriteDebuggerOutput(const QByteArray &utf8)
{
    std::fwrite(utf8.constData(), 1, static_cast<std::size_t>(utf8.size()), stderr);
    std::fputc('\n', stderr);
}

void DeliverOnMainThread(int type, const QString &text, bool broadcast)
{
    if (pennaro::LogManager *list = g_log_list.load())
        list->addLog(type, text);
    if (!broadcast)
        return;
    t_broadcasting = true;
    pennaro::DispatchScriptEventStrings(QStringLiteral("lua.log"), QStringList { text });
    t_broadcasting = false;
}

// Lines that must not come back to the extensions as "lua.log": their own
// lines, and the script system's reports of their failures. A handler that
// fails on every event would otherwise raise one more event per failure,
// without end.
bool IsScriptFeedbackLine(const QString &text)
{
    static const QLatin1String prefixes[] = {
        QLatin1String("[Lua] "),
        QLatin1String("[ScriptExtention]"),
        QLatin1String("[lua][error]"),
        QLatin1String("__dispatch_event"),
    };
    for (const QLatin1String &prefix : prefixes) {
        if (text.startsWith(prefix))
            return true;
    }
    return false;
}

void Route(spdlog::level::level_enum level, int type, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    if (t_creating_logger) {
        WriteDebuggerOutput(utf8);
        return;
    }
    spdlog::logger *logger = GetLogger();
    logger->log(
        level, spdlog::string_view_t(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    logger->flush();
    WriteDebuggerOutput(utf8);

    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const bool broadcast = !t_broadcasting && !IsScriptFeedbackLine(text);
    QMetaObject::invokeMethod(
        app, [type, text, broadcast] { DeliverOnMainThread(type, text, broadcast); },
        Qt::QueuedConnection);
}

} // namespace

void pennaro::SetLogList(LogManager *list)
{
    g_log_list.store(list);
}

spdlog::logger *GetLogger()
{
    // Never destroyed: objects torn down at exit may still log.
    static auto *logger = new std::shared_ptr<spdlog::logger>(CreateLogger());
    return logger->get();
}

void LogMessageHandler(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    switch (type) {
    case QtDebugMsg:
        Route(spdlog::level::debug, kListDebug, text);
        break;
    case QtInfoMsg:
        Route(spdlog::level::info, kListInfo, text);
        break;
    case QtWarningMsg:
        Route(spdlog::level::warn, kListWarning, text);
        break;
    case QtCriticalMsg:
    case QtFatalMsg:
        Route(spdlog::level::critical, kListError, text);
        break;
    }
}

void InstallLogMessageHandler()
{
    qInstallMessageHandler(&LogMessageHandler);
}

void LogDebug(const QString &text)
{
    Route(spdlog::level::debug, kListDebug, text);
}

void LogInfo(const QString &text)
{
    Route(spdlog::level::info, kListInfo, text);
}

void LogWarn(const QString &text)
{
    Route(spdlog::level::warn, kListWarning, text);
}

void LogError(const QString &text)
{
    Route(spdlog::level::critical, kListError, text);
}
