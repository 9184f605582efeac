/*
 * Implements the sync client's state machine on the main thread. StartNet, Disconnect and
 * Reconnect set state_ and post the matching ThreadNet action to the TCP thread, while OnConnect
 * and OnDisconnect, arriving through the reply sink, settle the state and clear the sign-in of the
 * connection. Login marks a login outstanding; OnLoginReply accepts one reply, runs the signIn
 * hook, and OnLoginSuccess leads through the id pools to TickSync and the SyncRun. The run reports
 * progress, its end and stalls back through the hooks bound in the constructor. CanSync and
 * AcceptsNotices gate run replies and notices, and account traffic goes to account_.
 */
#include "mainnet.h"

#include <QDateTime>
#include <QDebug>

#include "core/languagetable.h"
#include "core/notifier.h"
#include "core/processhooks.h"
#include "net/netmessages.h"
#include "note/notetcpthread.h"
#include "store/diffwatcher.h"
#include "store/freeidmanager.h"
#include "store/storecontext.h"
#include "sync/netwatcher.h"
#include "sync/syncrun.h"

namespace silk {

namespace {

// Runs `action` on the connection thread with its connection; nothing before
// the thread exists.
void PostToConnection(const Location &from, void (ThreadNet::*action)())
{
    NoteTcpThread *thread = NoteTcpThread::GetInstance();
    if (!thread)
        return;
    // The ThreadNet is looked up when the task runs on the TCP thread, not when it is posted; a
    // null net makes the task do nothing.
    thread->PostTask(from, [thread, action] {
        if (ThreadNet *net = thread->GetThreadNet())
            (net->*action)();
    });
}

// What the log may say of a token: that there is one.
QString HiddenToken(const QString &token)
{
    return token.isEmpty() ? QStringLiteral("<no token>") : QStringLiteral("<token hidden>");
}

} // namespace

// The run's hooks read hooks_ at call time, so session hooks set after construction still reach
// progress reports. run_ is the last member, so it is destroyed first, before the members its
// lambdas touch.
MainNet::MainNet()
    : run_(std::make_unique<SyncRun>(SyncRun::Hooks {
        [this](uint done, uint total) {
            if (hooks_.progress)
                hooks_.progress(done, total);
        },
        [this] { OnSyncOver(); }, [this] { OnRunStalled(); } }))
{
}

MainNet::~MainNet()
{
    qDebug() << "[MainNet] destruction";
    // The sink is cleared only while it still points at this client, so a different installed sink
    // is left in place.
    if (net::GetReplySink() == this)
        net::SetReplySink(nullptr);
}

// ---------------------------------------------------------------- connection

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
    // The state becomes kConnecting even when no TCP thread exists yet, so later StartNet calls
    // are refused until Disconnect or OnDisconnect resets it.
    state_ = State::kConnecting;
    PostToConnection(FROM_HERE, &ThreadNet::Start);
}

void MainNet::Disconnect()
{
    if (state_ == State::kDisconnected) {
        qDebug() << "[MainNet] StartNet already not connect";
        return;
    }
    state_ = State::kDisconnected;
    // The sign-in and the run end at once, because the close is done here rather than by a later
    // disconnect event.
    EndConnection();
    PostToConnection(FROM_HERE, &ThreadNet::Disconnect);
}

void MainNet::Reconnect()
{
    qWarning() << "[Net] reconnect";
    if (state_ != State::kDisconnected) {
        qWarning() << "net reconnect failed: is not disconnect state";
        return;
    }
    qDebug() << "[MainNet] StartNet already not connect";
    StartNet();
    // OnConnect reads auto_login_ to send Login again with the kept token, phone and nickname.
    // With no kept token the connection still starts, just unsigned.
    if (!token_.isEmpty())
        auto_login_ = true;
    else
        qWarning() << "net reconnect failed: login_token is empty";
}

void MainNet::OnConnect()
{
    state_ = State::kConnected;
    qDebug() << "[MainNet] OnConnect";
    // A new connection is not signed in, whatever the last one was.
    EndConnection();
    // is_register is 0, so a re-login never registers the account again.
    if (auto_login_)
        Login(token_, 0, phone_, nickname_);
    if (NetWatcher *watcher = Watcher())
        watcher->OnNetConnect();
}

void MainNet::OnDisconnect()
{
    state_ = State::kDisconnected;
    EndConnection();
    if (NetWatcher *watcher = Watcher())
        watcher->OnNetDisconnect();
}

void MainNet::EndConnection()
{
    // token_, auto_login_ and user_id_ survive, so a reconnect can sign the same user back in;
    // only SignOut clears them.
    signed_in_ = false;
    login_outstanding_ = false;
    account_.EndConnection();
    run_->End();
}

void MainNet::OnRunStalled()
{
    qWarning() << "[MainNet] the sync server stopped answering; the connection is dropped";
    // Asks the TCP thread to close only if a connection is still open or opening. OnDisconnect
    // then runs here, as it would for a drop, which notifies the watcher.
    if (state_ != State::kDisconnected)
        PostToConnection(FROM_HERE, &ThreadNet::Disconnect);
    OnDisconnect();
}

NetWatcher *MainNet::Watcher() const
{
    return hooks_.watcher ? hooks_.watcher() : nullptr;
}

pennaro::DiffWatcher *MainNet::Diffs() const
{
    return reply_hooks_.diffWatcher ? reply_hooks_.diffWatcher() : nullptr;
}

// ---------------------------------------------------------------- sign-in

void MainNet::Login(
    const QString &token, int is_register, const QString &phone, const QString &nickname)
{
    if (pennaro::IsGuestSession()) {
        qWarning() << "[MainNet] no sign-in while the guest is signed in";
        return;
    }
    // The arguments are kept even if the reply is later refused; a reconnect reuses them.
    net::SendLogin(token, is_register, phone, nickname);
    token_ = token;
    phone_ = phone;
    nickname_ = nickname;
    login_outstanding_ = true;
    qDebug().noquote() << "send login:" << HiddenToken(token) << phone << nickname;
}

void MainNet::OnLoginReply(const net::LoginData &login)
{
    // A reply with no login outstanding is dropped. Every reply that passes this check clears
    // auto_login_, whatever its outcome.
    if (!login_outstanding_) {
        qWarning() << "[MainNet] login reply without a login ignored:" << login.user_id;
        return;
    }
    login_outstanding_ = false;
    auto_login_ = false;
    // user_id 0 shows the user-limit notice. Since the login is no longer outstanding and
    // auto_login_ is false, nothing retries.
    if (login.user_id == 0) {
        pennaro::Notify({ LanguageGet(QStringLiteral("title")),
            LanguageGet(QStringLiteral("message_user_limit")) });
        return;
    }
    // Example: with user 7 kept from an earlier sign-in, a reply for 9 is refused and signed_in_
    // stays false, while a reply for 7 is accepted. After SignOut user_id_ is 0, so any user is
    // accepted.
    if (user_id_ != 0 && user_id_ != login.user_id) {
        qWarning() << "[MainNet] login reply for another user refused:" << login.user_id
                   << "while" << user_id_ << "is signed in";
        return;
    }
    // A failed per-user set-up leaves user_id_ and signed_in_ unchanged, so no run can start.
    if (hooks_.signIn && !hooks_.signIn(login)) {
        qWarning() << "[MainNet] the user's data could not be set up:" << login.user_id;
        return;
    }
    user_id_ = login.user_id;
    signed_in_ = true;
    OnLoginSuccess();
}

void MainNet::OnLoginSuccess()
{
    // With an id pool manager, the pool check is what later calls TickSync; without one, the run
    // is asked for directly.
    if (FreeIdManager *ids = hooks_.freeIds ? hooks_.freeIds() : nullptr)
        ids->CheckFreeIds();
    else
        TickSync();
}

void MainNet::SignOut()
{
    token_.clear();
    phone_.clear();
    nickname_.clear();
    auto_login_ = false;
    user_id_ = 0;
    // state_ is not touched, so the connection stays open but no longer signed in.
    EndConnection();
}

// ---------------------------------------------------------------- sync run

bool MainNet::CanSync() const
{
    // All four must hold: a signed-in connection that is still connected, no guest session, and an
    // existing model context.
    return signed_in_ && state_ == State::kConnected && !pennaro::IsGuestSession()
        && pennaro::ContextModel();
}

void MainNet::TickSync()
{
    if (!CanSync()) {
        qDebug() << "[MainNet] no sync run: the connection is not signed in";
        return;
    }
    run_->Start();
}

void MainNet::OnSyncOver()
{
    // Order matters: progress is 100 before the seed step, the sync-over hook and the profile
    // request, and user_ready runs last.
    run_->ReportProgress(100);
    if (seed_)
        seed_();
    if (hooks_.syncOver)
        hooks_.syncOver();
    account_.RequestUserExt();
    if (user_ready_)
        user_ready_();
}

qint64 MainNet::GetProgress() const
{
    return run_->GetProgress();
}

void MainNet::SetSyncOverSteps(std::function<void()> seed, std::function<void()> user_ready)
{
    seed_ = std::move(seed);
    user_ready_ = std::move(user_ready);
}

void MainNet::SetSessionHooks(SessionHooks hooks)
{
    hooks_ = std::move(hooks);
}

void MainNet::SetReplyHooks(ReplyHooks hooks)
{
    reply_hooks_ = std::move(hooks);
    // The account hooks are copied into account_ now, so changing them later needs another call.
    // diffWatcher is read anew on each reply through Diffs.
    account_.SetHooks(reply_hooks_.account);
}

void MainNet::SetPageSyncedHandler(std::function<void(pennaro::Section *)> handler)
{
    // The applier serves downloads, put replies and notices alike, so this handler is called for
    // all three.
    run_->applier().SetPageSyncedHandler(std::move(handler));
}

void MainNet::SetBeforePageHandler(std::function<void(qint64 page_id)> handler)
{
    run_->applier().SetBeforePageHandler(std::move(handler));
}

void MainNet::SetReplyTimeout(int ms)
{
    run_->SetReplyTimeout(ms);
}

void MainNet::OnSyncGetReply(const QVector<net::SyncGetItemData> &items, bool complete)
{
    // A reply that arrives after the sign-in is lost, for example after Disconnect, is dropped
    // with a warning.
    if (CanSync())
        run_->OnGetReply(items, complete);
    else
        qWarning() << "[MainNet] sync_get_reply without a signed-in connection ignored";
}

void MainNet::OnSyncGetResReply(const net::SyncResourceData &resource)
{
    if (CanSync())
        run_->OnGetResReply(resource);
    else
        qWarning() << "[MainNet] sync_get_res_reply without a signed-in connection ignored";
}

void MainNet::OnSyncPostReply(const net::ResourceAck &ack)
{
    if (CanSync())
        run_->OnPostReply(ack);
    else
        qWarning() << "[MainNet] sync_post_reply without a signed-in connection ignored";
}

void MainNet::OnAllocFreeId(const QByteArray &kind, qint64 first_id, qint64 count)
{
    FreeIdManager *ids = hooks_.freeIds ? hooks_.freeIds() : nullptr;
    if (!CanSync() || !ids) {
        qWarning() << "[MainNet] alloc_free_id without a signed-in connection ignored";
        return;
    }
    // The kind arrives as bytes and is read as Latin-1 text.
    ids->OnAllocFreeIdReply(QString::fromLatin1(kind), first_id, count);
}

void MainNet::OnResUpdateReply(const net::ResourceAck &ack)
{
    if (CanSync())
        run_->OnUpdateReply(ack);
    else
        qWarning() << "[MainNet] res_update_reply without a signed-in connection ignored";
}

void MainNet::OnSyncPutReply(const net::SyncPutData &put)
{
    if (!CanSync()) {
        qWarning() << "[MainNet] sync_put_reply without a signed-in connection ignored";
        return;
    }
    // The put is applied even while a run is active. That run's own end calls OnSyncOver through
    // its hook, so the finish step is not run twice.
    run_->applier().ApplyPut(put);
    // Finishing a run early would skip its downloads.
    if (!run_->IsActive())
        OnSyncOver();
}

// ---------------------------------------------------------------- requests

void MainNet::SendResUpdate(const pennaro::ResUpdate &record)
{
    // When not signed in, the change is only logged. The record stays unacknowledged for the next
    // run to send.
    if (CanSync())
        run_->uploads().Send(record);
    else
        qDebug() << "[MainNet] change kept for the next sync run:" << record.kind << record.id;
}

void MainNet::TestError()
{
    qDebug() << "[Net] send error";
    net::SendTestError();
}

void MainNet::AllocFreeId(const QString &kind, int count)
{
    // Unlike SendResUpdate, this request and the page history requests below are sent with no
    // sign-in check.
    net::SendAllocFreeId(kind, count);
}

void MainNet::GetSectionDiffs(qint64 sectionId)
{
    net::SendGetSectionDiffs(sectionId);
}

void MainNet::AddSectionDiff(
    qint64 sectionId, const QString &lastMd5, const QString &md5, const QString &diffBase64)
{
    net::SendAddSectionDiff(sectionId, lastMd5, md5, diffBase64);
}

// ---------------------------------------------------------------- account

void MainNet::GetMessages()
{
    account_.GetMessages();
}

void MainNet::SendMessage(int receiverId, const QString &message)
{
    account_.SendMessage(receiverId, message);
}

void MainNet::UpdateUserExt(const net::UserExtData &ext)
{
    account_.UpdateUserExt(ext);
}

void MainNet::UpdateUserNickname(const QString &nickname)
{
    net::SendUpdateUserNickname(nickname);
}

void MainNet::SetNetworkDelay(int ms)
{
    account_.SetNetworkDelay(ms);
}

qint64 MainNet::GetNetworkDelay() const
{
    return account_.GetNetworkDelay();
}

QList<pennaro::BMessage *> &MainNet::GetMessageListRef()
{
    return account_.GetMessageListRef();
}

QList<pennaro::BMessage *> MainNet::GetMessageList()
{
    return account_.GetMessageList();
}

void MainNet::OnHeartBeatReply(qint64 server_time)
{
    account_.OnHeartBeatReply(server_time);
}

void MainNet::OnServerInfoReply(int user_count)
{
    account_.OnServerInfoReply(user_count);
}

void MainNet::OnUserExtReply(const net::UserExtData &ext)
{
    account_.OnUserExtReply(ext);
}

void MainNet::OnMessagesReply(const QVector<net::MessageData> &messages, bool complete)
{
    // A cut-short list is still handed on, so account_ keeps the messages that were read.
    if (!complete)
        qWarning() << "[GetMessagesReply] list cut short; kept what was read:" << messages.size();
    account_.OnMessagesReply(messages);
}

void MainNet::OnSendMessageReply()
{
    account_.OnSendMessageReply();
}

// ---------------------------------------------------------------- notices

bool MainNet::AcceptsNotices() const
{
    // No state_ check is needed here, because every end of a connection clears signed_in_ through
    // EndConnection.
    return signed_in_ && !pennaro::IsGuestSession() && pennaro::ContextModel();
}

void MainNet::OnCourseUpdateNotice(const net::CourseNotice &notice)
{
    if (AcceptsNotices())
        run_->applier().ApplyNotice(notice, QDateTime::currentMSecsSinceEpoch());
    else
        qWarning() << "[CourseUpdateNotice] without a signed-in account ignored";
}

void MainNet::OnChapterUpdateNotice(const net::ChapterNotice &notice)
{
    if (AcceptsNotices())
        run_->applier().ApplyNotice(notice, QDateTime::currentMSecsSinceEpoch());
    else
        qWarning() << "[ChapterUpdateNotice] without a signed-in account ignored";
}

void MainNet::OnSectionUpdateNotice(const net::SectionNotice &notice)
{
    if (AcceptsNotices())
        run_->applier().ApplyNotice(notice, QDateTime::currentMSecsSinceEpoch());
    else
        qWarning() << "[SectionUpdateNotice] without a signed-in account ignored";
}

void MainNet::OnNewDeviceLoginNotice(const QString &key, const QString &text)
{
    if (!AcceptsNotices()) {
        qWarning() << "[NewDeviceLoginNotice] without a signed-in account ignored";
        return;
    }
    // Device-login notices go to account_ rather than to the run's applier.
    account_.OnDeviceLogin(key, text);
}

// ---------------------------------------------------------------- page histories

void MainNet::OnAddSectionDiffReply(const net::SectionDiffAck &ack)
{
    // The page id is narrowed to qint32 for the watcher's interface. With no watcher set, the
    // reply is logged and dropped.
    if (pennaro::DiffWatcher *diffs = Diffs())
        diffs->onAddSectionDiffReply(
            qint32(ack.page_id), ack.accepted, ack.time, ack.previous_md5, ack.md5);
    else
        qWarning() << "[AddSectionDiffReply] no page history watcher; dropped:" << ack.page_id;
}

void MainNet::OnGetSectionDiffsReply(qint64 page_id, const QStringList &entries)
{
    if (pennaro::DiffWatcher *diffs = Diffs())
        diffs->onGetSectionDiffsReply(qint32(page_id), entries);
    else
        qWarning() << "[GetSectionDiffsReply] no page history watcher; dropped:" << page_id;
}

} // namespace silk
