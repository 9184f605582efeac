#pragma once

#include <QMutex>
#include <QStringList>
#include <QtMessageHandler>

namespace pennaro::test {

// Records every Qt message (qDebug, qInfo, qWarning, ...) written while it
// lives, from any thread, and passes each one on to the handler that was
// installed before it. Only one LogCapture may exist at a time.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    // Number of captured lines that contain the text.
    int count(const QString &text) const;
    bool contains(const QString &text) const { return count(text) > 0; }
    // Runs the event loop until a line containing the text arrives or the
    // timeout (ms) expires.
    bool waitFor(const QString &text, int timeoutMs = 5000) const;
    void clear();

private:
    static void Handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg);

    mutable QMutex mutex_;
    QStringList lines_;
    QtMessageHandler previous_ = nullptr;
};

} // namespace pennaro::test
