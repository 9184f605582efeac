#pragma once

#include <QObject>

// The reconnect watcher (QML context property "NetWatcher"): brings the sync
// connection back after it drops. Made by the application manager without
// arguments, again after a logout; it has no timer until the connection
// drops, which the sync client's reconnect work reports to it. Main thread.
class NetWatcher : public QObject
{
    Q_OBJECT
public:
    static constexpr int kReconnectDelayMs = 5000;

    explicit NetWatcher(QObject *parent = nullptr);
};
