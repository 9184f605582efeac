#pragma once

#include <QObject>
#include <QString>

namespace pennaro {

// One message of the signed-in user's message list, as the server sent it.
// Owned by the sync client; the message screens read its properties.
class BMessage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(QString msg READ msg CONSTANT)
    Q_PROPERTY(int sender_id READ sender_id CONSTANT)
    Q_PROPERTY(QString sender_name READ sender_name CONSTANT)
    Q_PROPERTY(qlonglong send_time READ send_time CONSTANT)

public:
    BMessage(int id, QString msg, int sender_id, QString sender_name, qlonglong send_time)
        : id_(id)
        , msg_(std::move(msg))
        , sender_id_(sender_id)
        , sender_name_(std::move(sender_name))
        , send_time_(send_time)
    {
    }

    int id() const { return id_; }
    const QString &msg() const { return msg_; }
    int sender_id() const { return sender_id_; }
    const QString &sender_name() const { return sender_name_; }
    qlonglong send_time() const { return send_time_; }

private:
    int id_;
    QString msg_;
    int sender_id_;
    QString sender_name_;
    qlonglong send_time_;
};

} // namespace pennaro
