#include "mainnet.h"

#include <QDebug>

namespace silk {

MainNet::MainNet() = default;

void MainNet::StartNet()
{
    if (state_ == State::kConnected) {
        qDebug() << "[MainNet] StartNet already connected";
        return;
    }
    if (state_ == State::kConnecting) {
        qDebug() << "[MainNet] StartNet already connecting";
        return;
    }
    state_ = State::kConnecting;
}

void MainNet::Disconnect()
{
    if (state_ == State::kDisconnected) {
        qDebug() << "[MainNet] StartNet already not connect";
        return;
    }
    state_ = State::kDisconnected;
}

void MainNet::TestError()
{
    qDebug() << "[Net] send error";
}

} // namespace silk
