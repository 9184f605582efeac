#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

// Receives what a second start of the program sends to the running one (its
// user name) and brings the login window back. Made once by the first
// instance's start-up, without a parent, and kept for the life of the
// process. Main thread only.
class MessageReceiver : public QObject
{
    Q_OBJECT
public:
    // Finds a QML object of the running screens by object name; null when
    // there is none.
    using QmlObjectFinder = std::function<QObject *(const QString &name)>;

    explicit MessageReceiver(QmlObjectFinder find_qml_object, QObject *parent = nullptr);

public slots:
    // Logs the message and shows the QML window "login_window" when it is a
    // FramelessWindow; does nothing more when there is no such window.
    void receivedMessage(quint32 instanceId, QByteArray message);

private:
    QmlObjectFinder find_qml_object_;
};
