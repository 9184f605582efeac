#include "messagereceiver.h"

#include "appmanager.h"
#include "framelesswindow.h"

#include <QDebug>

MessageReceiver::MessageReceiver(QObject *parent)
    : QObject(parent)
{
}

void MessageReceiver::receivedMessage(quint32 instanceId, QByteArray message)
{
    Q_UNUSED(instanceId);
    qDebug() << "[MessageReceiver] recv second app message:" << message;
    QObject *object = pennaro::AppManager::GetInstance()->FindQmlObject("login_window");
    if (auto *window = qobject_cast<FramelessWindow *>(object))
        window->show();
}
