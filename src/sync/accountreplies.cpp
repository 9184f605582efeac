/*
 * Sends the account requests and takes their replies. Profile and message-send requests each raise
 * a counter that the matching reply lowers, and EndConnection zeroes both so that late replies are
 * dropped. The heartbeat reply becomes a delay through the replaceable clock, and a profile is
 * fixed up and written back before the hooks see it. Messages are heap objects owned by the list:
 * a new message reply schedules the old ones for deletion, and the destructor deletes the rest.
 */
#include "accountreplies.h"

#include <algorithm>
#include <limits>

#include <QDateTime>
#include <QDebug>

#include "bmessage.h"
#include "core/languagetable.h"
#include "core/notifier.h"
#include "core/processhooks.h"
#include "net/netmessages.h"

namespace silk {

const char AccountReplies::kDefaultHeadImage[] = "https://corvane.pennaro.net/head/default.png";

namespace {

// now - then as an int, saturated: a lying server time neither overflows
// nor wraps around to a plausible delay.
int DelayMs(qint64 now, qint64 then)
{
    qint64 delay = 0;
    // Subtraction overflows only when the signs differ, and a negative `then` means the true
    // difference is too large, so it saturates high, otherwise low. For example, now 1000 and then
    // 400 give 600. Either way the result is then clamped into int range.
    if (__builtin_sub_overflow(now, then, &delay))
        delay = then < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return int(qBound<qint64>(std::numeric_limits<int>::min(), delay, std::numeric_limits<int>::max()));
}

// A profile picture at "http://..." is shown from "https://...".
QString SecureAddress(const QString &address)
{
    static const QString plain = QStringLiteral("http://");
    if (address.startsWith(plain))
        return QStringLiteral("https://") + address.mid(plain.size());
    return address;
}

} // namespace

// By default this reads milliseconds since the epoch from the wall clock; SetClock replaces it.
AccountReplies::AccountReplies()
    : clock_([] { return QDateTime::currentMSecsSinceEpoch(); })
{
}

AccountReplies::~AccountReplies()
{
    // Messages still listed are deleted at once; those dropped by ClearMessages were already
    // handed to deleteLater.
    qDeleteAll(messages_);
}

void AccountReplies::EndConnection()
{
    user_ext_outstanding_ = 0;
    send_message_outstanding_ = 0;
}

// ---------------------------------------------------------------- requests

void AccountReplies::RequestUserExt()
{
    // A guest session sends nothing and counts nothing, so a profile reply arriving then is
    // ignored as unsolicited.
    if (pennaro::IsGuestSession())
        return;
    net::SendGetUserExt();
    ++user_ext_outstanding_;
}

void AccountReplies::UpdateUserExt(const net::UserExtData &e)
{
    net::SendUpdateUserExt(e.real_name, e.sig, e.sex, e.head_image, e.phone, e.age);
}

void AccountReplies::GetMessages()
{
    net::SendGetMessages();
}

void AccountReplies::SendMessage(int receiver_id, const QString &message)
{
    if (pennaro::IsGuestSession())
        return;
    net::SendUserMessage(receiver_id, message);
    ++send_message_outstanding_;
}

// ---------------------------------------------------------------- replies

void AccountReplies::OnHeartBeatReply(qint64 server_time)
{
    SetNetworkDelay(DelayMs(clock_(), server_time));
}

void AccountReplies::OnServerInfoReply(int user_count)
{
    if (hooks_.userCount)
        hooks_.userCount(user_count);
}

void AccountReplies::OnUserExtReply(net::UserExtData ext)
{
    if (user_ext_outstanding_ <= 0) {
        qWarning() << "[GetUserExtReply] profile without a request ignored";
        return;
    }
    --user_ext_outstanding_;
    ext.head_image = SecureAddress(ext.head_image);
    // Both fix-ups are written back at once, each as the profile stands;
    // the profile kept is the one written last.
    if (ext.head_image.isEmpty()) {
        ext.head_image = QString::fromLatin1(kDefaultHeadImage);
        UpdateUserExt(ext);
    }
    if (ext.phone.isEmpty()) {
        // Without a settingsPhone hook the phone stays empty, but it is still written back.
        ext.phone = hooks_.settingsPhone ? hooks_.settingsPhone() : QString();
        UpdateUserExt(ext);
    }
    if (hooks_.userExt)
        hooks_.userExt(ext);
}

void AccountReplies::OnMessagesReply(const QVector<net::MessageData> &messages)
{
    // The list is replaced wholesale, not merged, so it holds exactly the messages of the latest
    // reply.
    ClearMessages();
    for (const net::MessageData &m : messages)
        messages_.append(new pennaro::BMessage(m.id, m.msg, m.sender_id, m.sender_name, m.send_time));
}

void AccountReplies::OnSendMessageReply()
{
    if (send_message_outstanding_ <= 0) {
        qWarning() << "[SendMessageReply] acknowledgement without a message sent ignored";
        return;
    }
    --send_message_outstanding_;
    pennaro::Notify({ LanguageGet(QStringLiteral("title")),
        LanguageGet(QStringLiteral("message_success")) });
}

void AccountReplies::OnDeviceLogin(const QString &key, const QString &text)
{
    if (hooks_.deviceLogin)
        hooks_.deviceLogin(key, text);
}

// ---------------------------------------------------------------- kept values

QList<pennaro::BMessage *> AccountReplies::GetMessageList()
{
    // Messages with equal send times keep their received order. The sort reorders the kept list
    // itself, so GetMessageListRef sees it newest first afterwards too.
    std::stable_sort(messages_.begin(), messages_.end(),
        [](const pennaro::BMessage *a, const pennaro::BMessage *b) {
            return a->send_time() > b->send_time();
        });
    return messages_;
}

void AccountReplies::ClearMessages()
{
    // The screens may still hold the old ones until their next event.
    for (pennaro::BMessage *message : messages_)
        message->deleteLater();
    messages_.clear();
}

} // namespace silk
