#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace Core {

// Turns SIGTERM and SIGHUP (the desktop session ending, a shutdown, `kill`)
// into a request to quit on the main thread, so that the program quits as
// its own quit does instead of ending unsaved. The handler only writes the
// signal number into a pipe (async-signal-safe); a notifier on the pipe's
// other end emits quitRequested. Each signal's handler is installed once
// and resets itself: a second signal of the same kind, while the quit is
// still saving, ends the process the default way.
//
// One at a time; made and used on the main thread.
class QuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

    // False when the pipe or a handler could not be set up (logged); the
    // signals then keep their default action.
    bool isActive() const { return active_; }

signals:
    void quitRequested(int signal_number);

private:
    void readPipe();

    std::unique_ptr<QSocketNotifier> notifier_;
    bool active_ = false;
};

} // namespace Core
