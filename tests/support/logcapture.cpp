#include "logcapture.h"

#include <QMutexLocker>
#include <QtTest/QTest>

namespace pennaro::test {

namespace {
LogCapture *g_active = nullptr;
}

LogCapture::LogCapture()
{
    Q_ASSERT(!g_active);
    g_active = this;
    previous_ = qInstallMessageHandler(&LogCapture::Handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previous_);
    g_active = nullptr;
}

void LogCapture::Handler(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    LogCapture *self = g_active;
    if (!self)
        return;
    {
        QMutexLocker lock(&self->mutex_);
        self->lines_.append(msg);
    }
    if (self->previous_)
        self->previous_(type, ctx, msg);
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&mutex_);
    return lines_;
}

int LogCapture::count(const QString &text) const
{
    QMutexLocker lock(&mutex_);
    int n = 0;
    for (const QString &line : lines_)
        n += line.contains(text) ? 1 : 0;
    return n;
}

bool LogCapture::waitFor(const QString &text, int timeoutMs) const
{
    return QTest::qWaitFor([&] { return contains(text); }, timeoutMs);
}

void LogCapture::clear()
{
    QMutexLocker lock(&mutex_);
    lines_.clear();
}

} // namespace pennaro::test
