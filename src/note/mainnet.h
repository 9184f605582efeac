#pragma once

#include <functional>
#include <memory>

#include <QList>
#include <QString>
#include <QtGlobal>

#include "course/resupdate.h"
#include "net/netreplysink.h"
#include "sync/accountreplies.h"
#include "store/freeidclient.h"
#include "store/sectiondiffclient.h"

class FreeIdManager;
class NetWatcher;

namespace pennaro {
class BMessage;
class DiffWatcher;
class Section;
} // namespace pennaro

namespace silk {

class SyncRun;

// The sync client: the connection state, the sign-in, the sync run and the
// requests to the sync server. Made by the application manager's
// constructor, before anything else, and never destroyed; starts
// disconnected. The connection itself runs on "TcpThread"; before that
// thread exists only the state changes. Replies and connection events arrive
// through the reply sink (the application installs the client with
// net::SetReplySink). Main thread only.
//
// Sign-in: Login keeps the token for the re-login after a reconnection
// (never logged); a login_reply counts only while a login is outstanding and
// then signs in the user it names, unless another user is signed in. A
// connection is "signed in" from an accepted login_reply until it drops;
// only then do runs start and run replies count. SignOut forgets the token.
class MainNet : public pennaro::SectionDiffClient, public FreeIdClient, public net::NetReplySink
{
public:
    enum class State {
        kDisconnected,
        kConnecting,
        kConnected,
    };

    // What the client needs of the application, which fills it at start-up.
    // Empty functions are skipped.
    struct SessionHooks
    {
        // The per-user set-up for the user the server accepted (the user
        // object, the user's data, the cached sign-in). False when it failed;
        // the user is then not signed in and no run starts.
        std::function<bool(const net::LoginData &login)> signIn;
        // The signed-in user's id pools, or null.
        std::function<FreeIdManager *()> freeIds;
        // The reconnect watcher of the current screens, or null.
        std::function<NetWatcher *()> watcher;
        // Progress of a sync run (done of total) and its end, for the screens.
        std::function<void(uint done, uint total)> progress;
        std::function<void()> syncOver;
    };

    // Where the replies outside a run go; the application manager fills them
    // at start-up. Empty functions are skipped.
    struct ReplyHooks
    {
        AccountReplies::Hooks account;
        // The signed-in user's page history watcher, or null.
        std::function<pennaro::DiffWatcher *()> diffWatcher;
    };

    MainNet();
    ~MainNet() override;

    // --- Connection --------------------------------------------------------
    // From the disconnected state only: becomes connecting and has the
    // connection started. Otherwise logs "[MainNet] StartNet already
    // connected" or "... already connecting".
    void StartNet();
    // When connected or connecting: becomes disconnected, ends the sign-in of
    // the connection and the run, and has the connection closed (no
    // disconnect event follows). Otherwise logs "[MainNet] StartNet already
    // not connect".
    void Disconnect();
    // From the disconnected state only (else a warning): starts the
    // connection and, when a token is kept, signs in again once it is up.
    void Reconnect();
    bool IsConnected() const { return state_ == State::kConnected; }
    bool IsDisconnected() const { return state_ == State::kDisconnected; }
    State GetState() const { return state_; }

    // --- Sign-in -----------------------------------------------------------
    // Sends login and keeps token, phone and nickname for re-logins. Refused
    // while the guest is signed in.
    void Login(const QString &token, int is_register, const QString &phone,
        const QString &nickname);
    // Starts the id pool check, which ends in a sync run.
    void OnLoginSuccess();
    // Logout: forgets the token, the auto-login and the signed-in user, and
    // ends the run. The connection is left to the caller.
    void SignOut();
    // The account signed in, 0 when none.
    qint64 SignedInUserId() const { return user_id_; }
    // Whether the current connection is signed in.
    bool IsSignedIn() const { return signed_in_; }

    // --- Sync run ----------------------------------------------------------
    // A run starts now, or after the one active (the id pools call this once
    // they are full). Nothing while the connection is not signed in or the
    // guest is.
    void TickSync() override;
    // The finish step of a sync run, also run 100 ms after a guest signs in:
    // progress 100, the seed step, the sync-over hook, a request for the
    // profile unless the guest is signed in, then the user-ready step.
    void OnSyncOver();
    qint64 GetProgress() const;
    const SyncRun &run() const { return *run_; }

    // What the finish step runs around its own request, both on the main
    // thread: `seed` first (the help notebook and the hidden notebook), then,
    // last, `user_ready` (the user's settings). The application manager sets
    // them when it makes the client.
    void SetSyncOverSteps(std::function<void()> seed, std::function<void()> user_ready);
    void SetSessionHooks(SessionHooks hooks);
    void SetReplyHooks(ReplyHooks hooks);
    // Called with a listed page that a download or a notice updated in place.
    void SetPageSyncedHandler(std::function<void(pennaro::Section *)> handler);
    // Called with a listed page's id before a server version of it applies:
    // the open page's unsaved text is saved first, so the server's version
    // does not overwrite it.
    void SetBeforePageHandler(std::function<void(qint64 page_id)> handler);
    // How long a run waits for a reply before the connection counts as
    // dropped (60 s unless set).
    void SetReplyTimeout(int ms);

    // --- Account -----------------------------------------------------------
    // Requests; nothing leaves while the guest is signed in.
    void GetMessages();
    void SendMessage(int receiverId, const QString &message);
    void UpdateUserExt(const net::UserExtData &ext);
    void UpdateUserNickname(const QString &nickname);
    // The last heartbeat's round trip (ms; negative when the server's clock
    // is ahead).
    void SetNetworkDelay(int ms);
    qint64 GetNetworkDelay() const;
    // The message list as received / sorted newest first (a copy of the
    // pointers; the messages stay owned by the client).
    QList<pennaro::BMessage *> &GetMessageListRef();
    QList<pennaro::BMessage *> GetMessageList();
    AccountReplies &account() { return account_; }

    // --- Requests ----------------------------------------------------------
    // The model's change (installed as pennaro::SetResUpdateSender; the
    // record is already marked unacknowledged): sent at once on a signed-in
    // connection, else left to the next sync run.
    void SendResUpdate(const pennaro::ResUpdate &record);
    // The log console's "error" command: logs "[Net] send error" and sends
    // the server the test-error command.
    void TestError();
    void AllocFreeId(const QString &kind, int count) override;
    // The page history requests; the replies reach the diff watcher.
    void GetSectionDiffs(qint64 sectionId) override;
    void AddSectionDiff(qint64 sectionId, const QString &lastMd5, const QString &md5,
        const QString &diffBase64) override;

    // --- net::NetReplySink --------------------------------------------------
    void OnConnect() override;
    void OnDisconnect() override;
    void OnLoginReply(const net::LoginData &login) override;
    void OnSyncGetReply(const QVector<net::SyncGetItemData> &items, bool complete) override;
    void OnSyncGetResReply(const net::SyncResourceData &resource) override;
    void OnSyncPostReply(const net::ResourceAck &ack) override;
    void OnAllocFreeId(const QByteArray &kind, qint64 first_id, qint64 count) override;
    void OnSyncPutReply(const net::SyncPutData &put) override;
    void OnHeartBeatReply(qint64 server_time) override;
    void OnServerInfoReply(int user_count) override;
    void OnUserExtReply(const net::UserExtData &ext) override;
    void OnMessagesReply(const QVector<net::MessageData> &messages, bool complete) override;
    void OnSendMessageReply() override;
    void OnResUpdateReply(const net::ResourceAck &ack) override;
    void OnCourseUpdateNotice(const net::CourseNotice &notice) override;
    void OnChapterUpdateNotice(const net::ChapterNotice &notice) override;
    void OnSectionUpdateNotice(const net::SectionNotice &notice) override;
    void OnNewDeviceLoginNotice(const QString &key, const QString &text) override;
    void OnAddSectionDiffReply(const net::SectionDiffAck &ack) override;
    void OnGetSectionDiffsReply(qint64 page_id, const QStringList &entries) override;

private:
    // Whether a run may start or its replies count.
    bool CanSync() const;
    // The connection is gone (dropped, closed or stalled).
    void EndConnection();
    // No reply to a request of the run in time: the connection counts as
    // dropped.
    void OnRunStalled();
    NetWatcher *Watcher() const;
    pennaro::DiffWatcher *Diffs() const;
    // Notices count only for a signed-in account with a model.
    bool AcceptsNotices() const;

    State state_ = State::kDisconnected;
    // The arguments of the latest login sent.
    QString token_;
    QString phone_;
    QString nickname_;
    bool auto_login_ = false;
    bool login_outstanding_ = false;
    bool signed_in_ = false;
    qint64 user_id_ = 0;
    SessionHooks hooks_;
    std::function<void()> seed_;
    std::function<void()> user_ready_;
    ReplyHooks reply_hooks_;
    AccountReplies account_;
    std::unique_ptr<SyncRun> run_;
};

} // namespace silk
