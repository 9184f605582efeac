/*
 * Uses a self-pipe. OnQuitSignal writes one byte per signal into a non-blocking pipe, and a
 * QSocketNotifier on the read end calls readPipe on the main thread, which emits quitRequested
 * once per byte. The pipe in g_pipe is file-scope state owned by the first QuitSignals. Its
 * destructor restores the default actions before closing the pipe, so no handler writes to a
 * closed descriptor.
 */
#include "quitsignals.h"

#include <QDebug>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Core {

namespace {

constexpr int kQuitSignals[] = { SIGTERM, SIGHUP };

// The pipe of the one QuitSignals alive: [0] read on the main thread,
// [1] written by the handler.
int g_pipe[2] = { -1, -1 };

void OnQuitSignal(int signal_number)
{
    // errno is saved and restored because write may change it under the code the signal
    // interrupted.
    const int saved_errno = errno;
    const unsigned char number = static_cast<unsigned char>(signal_number);
    // Nothing to do when the pipe is full: a quit is pending already.
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[1], &number, 1);
    errno = saved_errno;
}

bool InstallHandler(int signal_number)
{
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action after the first delivery, and SA_RESTART resumes
    // system calls the signal interrupted.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    return ::sigaction(signal_number, &action, nullptr) == 0;
}

void RestoreDefault(int signal_number)
{
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal_number, &action, nullptr);
}

} // namespace

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    // A later object finds the pipe already open, installs nothing and keeps active_ false.
    if (g_pipe[0] >= 0) {
        qWarning() << "[QuitSignals] already set up; these signals stay with the first";
        return;
    }
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        qWarning() << "[QuitSignals] no pipe:" << strerror(errno);
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &QuitSignals::readPipe);
    active_ = true;
    for (const int signal_number : kQuitSignals) {
        if (!InstallHandler(signal_number)) {
            qWarning() << "[QuitSignals] no handler for signal" << signal_number << strerror(errno);
            active_ = false;
        }
    }
}

QuitSignals::~QuitSignals()
{
    if (!notifier_)
        return;
    for (const int signal_number : kQuitSignals)
        RestoreDefault(signal_number);
    notifier_.reset();
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void QuitSignals::readPipe()
{
    unsigned char numbers[16];
    ssize_t got;
    // The read end is non-blocking, so the loop drains every pending byte and stops when read
    // returns 0 or -1.
    while ((got = ::read(g_pipe[0], numbers, sizeof numbers)) > 0) {
        for (ssize_t i = 0; i < got; ++i)
            emit quitRequested(numbers[i]);
    }
}

} // namespace Core
