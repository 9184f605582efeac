/*
 * Installs a process-wide Qt message handler that appends each message to the one active capture
 * and then forwards it to the handler installed before. The static handler finds its instance
 * through g_active; constructor, destructor and handler all touch it under g_activeMutex, so a
 * message logged on a worker thread never reaches a capture already destroyed. The captured lines
 * have their own mutex_, taken by every reader and by the handler, so main-thread queries see a
 * consistent list.
 */
#include "logcapture.h"

#include <mutex>

#include <QMutexLocker>
#include <QtTest/QTest>

namespace pennaro::test {

namespace {
// Guards g_active and the capture it points at against the handler on other
// threads: a worker may log while a capture is made or destroyed.
std::mutex g_activeMutex;
LogCapture *g_active = nullptr;
} // namespace

LogCapture::LogCapture()
{
    std::lock_guard<std::mutex> lock(g_activeMutex);
    // Checked only in debug builds; a second capture would otherwise overwrite g_active and its
    // destructor would restore the wrong handler.
    Q_ASSERT(!g_active);
    g_active = this;
    previous_ = qInstallMessageHandler(&LogCapture::Handler);
}

LogCapture::~LogCapture()
{
    std::lock_guard<std::mutex> lock(g_activeMutex);
    // Reinstalls the handler that was active when this capture was made.
    qInstallMessageHandler(previous_);
    g_active = nullptr;
}

void LogCapture::Handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    QtMessageHandler previous = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_activeMutex);
        LogCapture *self = g_active;
        if (!self)
            return;
        QMutexLocker linesLock(&self->mutex_);
        self->lines_.append(msg);
        // The previous handler is copied out so it can be called after both locks are released; a
        // previous handler that logs again would re-enter Handler, and the non-recursive
        // std::mutex would then deadlock.
        previous = self->previous_;
    }
    if (previous)
        previous(type, ctx, msg);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&mutex_);
    return lines_;
}

int LogCapture::count(const QString &text) const
{
    QMutexLocker lock(&mutex_);
    // Counts matching lines, not occurrences: a line holding the text twice adds 1.
    int n = 0;
    for (const QString &line : lines_)
        n += line.contains(text) ? 1 : 0;
    return n;
}

bool LogCapture::waitFor(const QString &text, int timeoutMs) const
{
    // Lines captured before the call count as well, so an earlier match returns true at once.
    return QTest::qWaitFor([&] { return contains(text); }, timeoutMs);
}

void LogCapture::clear()
{
    QMutexLocker lock(&mutex_);
    lines_.clear();
}

} // namespace pennaro::test
