/*
 * Keeps the abnormal-exit handler behind a mutex and the guest flag in an atomic, so that both may
 * be set and read from any thread.
 */
#include "processhooks.h"

#include <QDebug>

#include <atomic>
#include <mutex>

namespace pennaro {

namespace {

std::mutex g_exit_lock;
std::function<void(const QString &)> g_exit_handler;
std::atomic<bool> g_guest { false };

} // namespace

void SetAbnormalExitHandler(std::function<void(const QString &reason)> handler)
{
    std::lock_guard<std::mutex> lock(g_exit_lock);
    g_exit_handler = std::move(handler);
}

void RequestAbnormalExit(const QString &reason)
{
    // The handler is copied under the lock and called outside it, so a handler that calls
    // SetAbnormalExitHandler does not deadlock.
    std::function<void(const QString &)> handler;
    {
        std::lock_guard<std::mutex> lock(g_exit_lock);
        handler = g_exit_handler;
    }
    if (handler)
        handler(reason);
    else
        qWarning().noquote() << "[Process] abnormal exit requested, no handler: " + reason;
}

void SetGuestSession(bool guest)
{
    g_guest.store(guest);
}

bool IsGuestSession()
{
    return g_guest.load();
}

} // namespace pennaro
