#pragma once

#include <functional>

#include <QObject>

// The reconnect watcher (QML context property "NetWatcher"): while the sync
// connection is down, the first mouse move or key press arms one
// reconnection after the reconnect delay; further activity while it is
// armed only logs. A connect or disconnect event ends the waiting (an armed
// timer still fires later, and the sync client decides whether anything
// happens then).
//
// Made by the application manager for every QML context; the armed timer
// holds no reference to the watcher, so it may go while one is armed. Main
// thread only.
class NetWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int kReconnectDelayMs = 5000;

    // `reconnect` is what a fired timer calls (the sync client's Reconnect);
    // `on_disconnect` runs at every disconnect event (the application clears
    // its cached-user flag). Either may be empty.
    NetWatcher(std::function<void()> reconnect, std::function<void()> on_disconnect,
        QObject *parent = nullptr);

    // User activity from the main window; both behave alike.
    Q_INVOKABLE void onMouseMove();
    Q_INVOKABLE void onKeyboard();

    // The sync client's connection events.
    void OnNetConnect();
    void OnNetDisconnect();

    // Arms the delayed reconnection unless one is armed already.
    void Reconnect();

    bool IsConnected() const { return connected_; }
    bool IsPending() const { return pending_; }
    void SetReconnectDelay(int ms) { delay_ms_ = ms; }
    int ReconnectDelay() const { return delay_ms_; }

private:
    std::function<void()> reconnect_;
    std::function<void()> on_disconnect_;
    bool connected_ = false;
    bool pending_ = false;
    int delay_ms_ = kReconnectDelayMs;
};
