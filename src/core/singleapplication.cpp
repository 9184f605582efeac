/*
 * Wraps a SingleInstanceGuard for the default directory and key, parented to the application. Its
 * receivedMessage is re-emitted, and sendMessage is forwarded to it.
 */
#include "singleapplication.h"

namespace Core {

SingleApplication::SingleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
    , guard_(new SingleInstanceGuard(
          SingleInstanceGuard::DefaultDirectory(), SingleInstanceGuard::DefaultKey(), this))
{
    connect(
        guard_, &SingleInstanceGuard::receivedMessage, this, &SingleApplication::receivedMessage);
}

SingleApplication::~SingleApplication() = default;

bool SingleApplication::sendMessage(const QByteArray &message, int timeout_ms)
{
    return guard_->SendMessage(message, timeout_ms);
}

} // namespace Core
