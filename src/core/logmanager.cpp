#include "logmanager.h"

#include "scripteventhook.h"
#include "threadlist.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QQmlEngine>
#include <QThread>

#include <nlohmann/json.hpp>

namespace pennaro {

namespace {

QString TypeTag(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("[debug]");
    case 2:
        return QStringLiteral("[info]");
    case 4:
        return QStringLiteral("[warn]");
    case 8:
        return QStringLiteral("[error]");
    default:
        return QString();
    }
}

QString LogEventText(const QString &command)
{
    const nlohmann::json object = { { "content", command.toUtf8().toStdString() } };
    return QString::fromStdString(
        object.dump(4, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace

LogItem::LogItem(int type, const QString &content)
    : content_(content)
    , type_(type)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

QString FormatLogLine(int type, const QString &text)
{
    return QDateTime::currentDateTime().toString(QStringLiteral("[yy-MM-dd HH:mm:ss.zzz] "))
        + TypeTag(type) + QLatin1Char(' ') + text;
}

LogManager::LogManager() = default;

LogManager::~LogManager()
{
    qDeleteAll(items_);
}

void LogManager::addLog(int type, const QString &text)
{
    items_.append(new LogItem(type, FormatLogLine(type, text)));
    if (items_.size() > kMaxItems) {
        // A view may still show it until it reloads on logAdded.
        items_.takeFirst()->deleteLater();
    }
    emit logAdded();
}

QList<QObject *> LogManager::getLogsWithFilter(int types, QString filter) const
{
    const QString needle = filter.trimmed().toLower();
    QList<QObject *> result;
    for (LogItem *item : items_) {
        if (!(item->logType() & types))
            continue;
        if (needle.isEmpty() || item->content().toLower().contains(needle))
            result.append(item);
    }
    return result;
}

void LogManager::onInput(QString cmd)
{
    const QString command = cmd.trimmed();
    if (command.isEmpty())
        return;
    DispatchScriptEvent(QStringLiteral("log"), LogEventText(command));
    RunCommand(command);
}

void LogManager::RunCommand(const QString &command)
{
    if (command == QLatin1String("pwd")) {
        qDebug() << "current dir:" << QDir::currentPath();
    } else if (command == QLatin1String("thread")) {
        qDebug().noquote() << "current thread:"
                           << QStringLiteral("%1 %2")
                                  .arg(CurrentThreadId())
                                  .arg(QThread::currentThread()->objectName());
        qDebug().noquote() << QStringLiteral("threads:\n") + GetThreadListText();
    } else if (command == QLatin1String("user")) {
        qDebug() << "current user count:" << (user_count_ ? user_count_() : 0);
    } else if (command == QLatin1String("error")) {
        if (test_error_)
            test_error_();
        else
            qWarning() << "[LogManager] no sync client to send the test error";
    }
    // "device" asks the sync client for nothing: it has no operation behind it.
}

} // namespace pennaro
