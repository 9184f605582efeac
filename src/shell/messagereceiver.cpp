/*
 * Shows the FramelessWindow named "login_window" when a second start of the program sends its
 * message, using the finder given at construction.
 */
#include "messagereceiver.h"

#include "framelesswindow.h"

#include <QDebug>

MessageReceiver::MessageReceiver(QmlObjectFinder find_qml_object, QObject *parent)
    : QObject(parent)
    , find_qml_object_(std::move(find_qml_object))
{
}

void MessageReceiver::receivedMessage(quint32 instanceId, QByteArray message)
{
    Q_UNUSED(instanceId);
    qDebug() << "[MessageReceiver] recv second app message:" << message;
    // An empty finder behaves as if no window were found.
    QObject *object = find_qml_object_ ? find_qml_object_(QStringLiteral("login_window")) : nullptr;
    if (auto *window = qobject_cast<FramelessWindow *>(object))
        window->show();
}
