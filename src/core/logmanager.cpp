/*
 * Keeps a bounded, serial-numbered list of formatted log lines for the viewer and runs its
 * console. addLog stamps each line with the time and a type tag, numbers it and drops the oldest
 * line past the limit. The filter queries scan only the tail newer than a given serial and match
 * on type bits and a lowercased substring. Console input is first broadcast to scripts as JSON,
 * then checked against the built-in commands.
 */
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

// An unknown type gives no tag, which leaves "[time]  text" with two spaces.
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
    // The event body is {"content": command} dumped with four-space indentation; the replace
    // handler substitutes invalid UTF-8 instead of throwing.
    const nlohmann::json object = { { "content", command.toUtf8().toStdString() } };
    return QString::fromStdString(
        object.dump(4, ' ', false, nlohmann::json::error_handler_t::replace));
}

} // namespace

LogItem::LogItem(int type, const QString &content, qint64 serial)
    : content_(content)
    , type_(type)
    , serial_(serial)
{
    // CppOwnership keeps QML's garbage collector from deleting items the manager still lists and
    // later deletes itself.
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
    // Serials start at 1 because last_serial_ is pre-incremented from 0.
    items_.append(new LogItem(type, FormatLogLine(type, text), ++last_serial_));
    if (items_.size() > kMaxItems) {
        // A view may still show it until it reloads on logAdded.
        items_.takeFirst()->deleteLater();
    }
    emit logAdded();
}

QList<QObject *> LogManager::getLogsWithFilter(int types, QString filter) const
{
    return getLogsWithFilterAfter(types, filter, 0);
}

QList<QObject *> LogManager::getLogsWithFilterAfter(int types, QString filter, qlonglong after) const
{
    // Serials rise along the list: the new lines are a tail of it.
    int first = items_.size();
    // Walks back from the end while serials exceed `after`: with serials 5 to 9 and after=7, first
    // ends on the item with serial 8. With after=0 it takes the whole list.
    while (first > 0 && items_.at(first - 1)->serial() > after)
        --first;
    const QString needle = filter.trimmed().toLower();
    QList<QObject *> result;
    for (int i = first; i < items_.size(); ++i) {
        LogItem *item = items_.at(i);
        // `types` is a bit mask: 3 selects debug and info, 15 selects everything, and 0 returns
        // nothing.
        if (!(item->logType() & types))
            continue;
        // Both sides are lowercased, so letter case is ignored; a filter of only spaces trims to
        // empty and matches every line.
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
    // Runs after the broadcast; a text that is not a console command ends with the broadcast
    // alone.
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
