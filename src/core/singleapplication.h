#pragma once

#include "singleinstanceguard.h"

#include <QApplication>

namespace Core {

// The application object of a program that runs once per operating-system
// user. Every process builds one; the first becomes the primary and receives
// the messages that later starts send before they exit.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    // `argc` must outlive the object (QApplication keeps a reference).
    SingleApplication(int &argc, char **argv);
    ~SingleApplication() override;

    bool isSecondary() const { return guard_->IsSecondary(); }
    QString primaryUser() const { return guard_->PrimaryUser(); }
    // Secondary only; false when the primary could not be reached in time.
    bool sendMessage(const QByteArray &message, int timeout_ms);

signals:
    void receivedMessage(quint32 instanceId, QByteArray message);

private:
    SingleInstanceGuard *guard_;
};

} // namespace Core
