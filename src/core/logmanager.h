#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace pennaro {

// One line of the in-app log list.
class LogItem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString content READ content CONSTANT)
    Q_PROPERTY(qlonglong time READ time CONSTANT)
    Q_PROPERTY(int log_type READ logType CONSTANT)
    Q_PROPERTY(qlonglong serial READ serial CONSTANT)
public:
    LogItem(int type, const QString &content, qint64 serial);

    QString content() const { return content_; }
    qlonglong time() const { return 0; }
    int logType() const { return type_; }
    // Counts the lines of the process from 1; a later line has a larger one.
    qlonglong serial() const { return serial_; }

private:
    const QString content_;
    const int type_;
    const qint64 serial_;
};

// The most recent log lines for the log viewer, and the viewer's console.
// Types: 1 debug, 2 info, 4 warning, 8 error. Lives for the whole process;
// main thread only (lines from other threads arrive through queued calls).
// Items stay owned by the manager even after QML has seen them.
class LogManager : public QObject
{
    Q_OBJECT
    // kMaxItems, for views that keep copies of the lines.
    Q_PROPERTY(int maxItems READ maxItems CONSTANT)
public:
    static constexpr int kMaxItems = 10000;

    LogManager();
    ~LogManager() override;

    int maxItems() const { return kMaxItems; }

    // Appends a line, dropping the oldest one past kMaxItems.
    void addLog(int type, const QString &text);

    // Items, oldest first, whose type bit is in `types` and whose content holds
    // the trimmed filter in any letter case.
    Q_INVOKABLE QList<QObject *> getLogsWithFilter(int types, QString filter) const;
    // The same, for the items whose serial is above `after` only: a view
    // that remembers lastSerial() asks for just the lines added since, and
    // the cost is the number of new lines, not the length of the list.
    Q_INVOKABLE QList<QObject *> getLogsWithFilterAfter(int types, QString filter, qlonglong after) const;
    // The serial of the newest line ever added (it may have been dropped);
    // 0 before the first line.
    Q_INVOKABLE qlonglong lastSerial() const { return last_serial_; }

    // A console line: broadcast as the script event "log", then run when it
    // is one of the console's own commands.
    Q_INVOKABLE void onInput(QString cmd);

    // What the console command "error" runs (the sync client's test error).
    void SetTestErrorAction(std::function<void()> action) { test_error_ = std::move(action); }
    // What the console command "user" reports; 0 while none is set.
    void SetUserCountSource(std::function<int()> source) { user_count_ = std::move(source); }

signals:
    void logAdded();

private:
    void RunCommand(const QString &command);

    QList<LogItem *> items_;
    qint64 last_serial_ = 0;
    std::function<void()> test_error_;
    std::function<int()> user_count_;
};

// "[yy-MM-dd HH:mm:ss.zzz] [tag] text" for the current local time.
QString FormatLogLine(int type, const QString &text);

} // namespace pennaro
