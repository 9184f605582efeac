/*
 * Arms at most one delayed reconnect at a time. The pending flag is set when the timer is
 * scheduled and cleared only by a connect or disconnect event, so activity in between only logs.
 */
#include "netwatcher.h"

#include <QDebug>
#include <QTimer>

NetWatcher::NetWatcher(
    std::function<void()> reconnect, std::function<void()> on_disconnect, QObject *parent)
    : QObject(parent)
    , reconnect_(std::move(reconnect))
    , on_disconnect_(std::move(on_disconnect))
{
}

void NetWatcher::onMouseMove()
{
    if (!connected_)
        Reconnect();
}

void NetWatcher::onKeyboard()
{
    if (!connected_)
        Reconnect();
}

void NetWatcher::Reconnect()
{
    qDebug() << "[NetWatcher]reconnect";
    if (pending_) {
        qDebug() << "[NetWatcher]reconnect is connecting";
        return;
    }
    pending_ = true;
    // Bound to no object: the timer outlives a watcher replaced at logout.
    QTimer::singleShot(delay_ms_, [reconnect = reconnect_] {
        qDebug() << "[NetWatcher] call net reconnect";
        if (reconnect)
            reconnect();
    });
}

void NetWatcher::OnNetConnect()
{
    qDebug() << "[NetWatcher] on net connect";
    connected_ = true;
    pending_ = false;
}

void NetWatcher::OnNetDisconnect()
{
    qDebug() << "[NetWatcher] on net disconnect";
    connected_ = false;
    pending_ = false;
    if (on_disconnect_)
        on_disconnect_();
}
