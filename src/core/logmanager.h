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
public:
    LogItem(int type, const QString &content);

    QString content() const { return content_; }
    qlonglong time() const { return 0; }
    int logType() const { return type_; }

private:
    const QString content_;
    const int type_;
};

// The most recent log lines for the log viewer, and the viewer's console.
// Types: 1 debug, 2 info, 4 warning, 8 error. Lives for the whole process;
// main thread only (lines from other threads arrive through queued calls).
// Items stay owned by the manager even after QML has seen them.
class LogManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxItems = 10000;

    LogManager();
    ~LogManager() override;

    // Appends a line, dropping the oldest one past kMaxItems.
    void addLog(int type, const QString &text);

    // Items, oldest first, whose type bit is in `types` and whose content holds
    // the trimmed filter in any letter case.
    Q_INVOKABLE QList<QObject *> getLogsWithFilter(int types, QString filter) const;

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
    std::function<void()> test_error_;
    std::function<int()> user_count_;
};

// "[yy-MM-dd HH:mm:ss.zzz] [tag] text" for the current local time.
QString FormatLogLine(int type, const QString &text);

} // namespace pennaro
