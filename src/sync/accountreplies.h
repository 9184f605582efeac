#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include "net/netreplysink.h"

namespace pennaro {
class BMessage;
}

namespace silk {

// The account side of the sync client: the round-trip delay, the user
// count, the profile, the message list and the acknowledgement of a sent
// message. A profile or an acknowledgement counts only while its request is
// outstanding on the current connection: an unsolicited profile would make
// the client write a profile back, an unsolicited acknowledgement would show
// a box. Main thread only.
class AccountReplies
{
public:
    // What the application keeps of the replies; empty functions are skipped.
    struct Hooks
    {
        std::function<void(int count)> userCount;
        // The profile as the client stores it (after the address fix-ups).
        std::function<void(const net::UserExtData &ext)> userExt;
        // The phone number kept in the global settings ("phone").
        std::function<QString()> settingsPhone;
        std::function<void(const QString &key, const QString &text)> deviceLogin;
    };
    using Clock = std::function<qint64()>;

    // Where a profile without a picture points.
    static const char kDefaultHeadImage[];

    AccountReplies();
    ~AccountReplies();
    AccountReplies(const AccountReplies &) = delete;
    AccountReplies &operator=(const AccountReplies &) = delete;

    void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
    // Milliseconds since the epoch; the wall clock unless replaced (tests).
    void SetClock(Clock clock) { clock_ = std::move(clock); }
    // The connection ended: no request is outstanding any more.
    void EndConnection();

    // --- Requests -----------------------------------------------------------
    void RequestUserExt();
    void UpdateUserExt(const net::UserExtData &ext);
    void GetMessages();
    void SendMessage(int receiver_id, const QString &message);

    // --- Replies -------------------------------------------------------------
    void OnHeartBeatReply(qint64 server_time);
    void OnServerInfoReply(int user_count);
    void OnUserExtReply(net::UserExtData ext);
    void OnMessagesReply(const QVector<net::MessageData> &messages);
    void OnSendMessageReply();
    void OnDeviceLogin(const QString &key, const QString &text);

    // --- Kept values ---------------------------------------------------------
    void SetNetworkDelay(int ms) { network_delay_ = ms; }
    qint64 GetNetworkDelay() const { return network_delay_; }
    // The list itself, in the order received.
    QList<pennaro::BMessage *> &GetMessageListRef() { return messages_; }
    // Sorts the list newest first and returns a copy of it (the messages
    // stay owned here).
    QList<pennaro::BMessage *> GetMessageList();

private:
    void ClearMessages();

    Hooks hooks_;
    Clock clock_;
    qint64 network_delay_ = 0;
    QList<pennaro::BMessage *> messages_;
    int user_ext_outstanding_ = 0;
    int send_message_outstanding_ = 0;
};

} // namespace silk
