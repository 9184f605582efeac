#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QSet>
#include <QTimer>
#include <QVector>
#include <QtGlobal>

#include "edituploads.h"
#include "net/netreplysink.h"
#include "syncapplier.h"
#include "syncwritebatch.h"

namespace silk {

// An item the server announced in its answer to sync_get and that the run
// has not fetched yet.
struct SyncGetItem
{
    qint64 sync_time = 0;
    qint64 res_id = 0;
    int type = 0;
    bool requested = false;
};

// One sync run at a time, step by step, each step started by the reply to the
// previous one:
//   1-3 upload the notebooks, sections and pages the server has never
//       accepted (res_id 0), one sync_post each, in that order;
//   4   sync_get from the watermark;
//   5   fetch the announced items with sync_get_res, at most ten in flight,
//       reporting progress;
//   6   send every change the server has not acknowledged (res_update,
//       deleted records included) and wait for the answers;
//   7   the finish step (given by the owner).
//
// What keeps a run from looping, stalling or losing changes:
// - a record is posted at most once per run, and only a reply to the post
//   outstanding is taken; deleted records are never posted;
// - a reply to sync_get_res releases the item it names (type and res_id),
//   also when its record cannot be read or is rejected, so the window never
//   stalls; the in-flight count never goes below 0;
// - the watermark (the largest server time of the last download phase in
//   which every item was applied) is what sync_get asks from, capped by the
//   newest sync time stored, so changes older than a later upload are still
//   fetched; an item whose stored row already has its res_id and sync_time is
//   not fetched again;
// - no reply to a request of the run for the reply timeout (60 s unless set)
//   reports the run stalled; the owner then drops the connection, which ends
//   the run (End) with nothing pending; the next run starts over.
//
// Starting while a run is active marks that another run follows this one.
// Main thread only.
class SyncRun
{
public:
    struct Hooks
    {
        // Progress of the run (done of total; total is always 100).
        std::function<void(uint done, uint total)> progress;
        // The finish step, once the downloads are done.
        std::function<void()> finish;
        // No reply came within the reply timeout.
        std::function<void()> stalled;
    };

    static constexpr int kMaxInFlight = 10;
    static constexpr int kDefaultReplyTimeoutMs = 60000;
    // Where the signed-in user's key-value store keeps the watermark.
    static constexpr char kWatermarkKey[] = "sync_get_watermark";

    explicit SyncRun(Hooks hooks);
    ~SyncRun();
    SyncRun(const SyncRun &) = delete;
    SyncRun &operator=(const SyncRun &) = delete;

    // Starts a run; while one is active, marks that another follows it.
    void Start();
    // The connection dropped or the user signed out: the pending items, the
    // requests in flight, the outstanding requests and the follow-up mark
    // are forgotten; the watermark stays.
    void End();
    bool IsActive() const { return active_; }

    void OnPostReply(const net::ResourceAck &ack);
    void OnGetReply(const QVector<net::SyncGetItemData> &items, bool complete);
    void OnGetResReply(const net::SyncResourceData &resource);
    void OnUpdateReply(const net::ResourceAck &ack);

    qint64 GetProgress() const { return progress_; }
    // Stores the progress and reports it.
    void ReportProgress(qint64 progress);

    const std::deque<SyncGetItem> &Pending() const { return pending_; }
    int RequestsInFlight() const { return in_flight_; }
    // The sync time the next sync_get asks from.
    qint64 NextGetTime() const;
    void SetReplyTimeout(int ms) { reply_timeout_ms_ = ms; }
    int ReplyTimeout() const { return reply_timeout_ms_; }
    SyncApplier &applier() { return applier_; }
    EditUploads &uploads() { return uploads_; }

private:
    struct OutstandingPost
    {
        QByteArray kind;
        qint64 id = 0;
        qint64 modify_time = 0;
    };

    // The steps, in the order a run takes them.
    void TickSync();
    void SyncPostChapter();
    void SyncPostSection();
    void StartSyncGetFromServer();
    void SyncGetRes();
    void SendEdits();
    void Finish();

    void Post(const QByteArray &kind, qint64 id, qint64 modify_time);
    void AddPending(const QVector<net::SyncGetItemData> &items);
    void StoreWatermark();
    void IncreaseProgress();
    // Arms the reply timer while a reply is awaited, stops it otherwise.
    void WatchReplies();

    Hooks hooks_;
    SyncApplier applier_;
    EditUploads uploads_;
    // Downloaded rows, committed together (always before the watermark
    // moves and when the run ends).
    SyncWriteBatch batch_;
    bool active_ = false;
    bool run_again_ = false;
    std::optional<OutstandingPost> outstanding_post_;
    // Ids posted in this run, per kind (notebook, section, page).
    QSet<qint64> posted_[3];
    bool get_outstanding_ = false;
    // Step 6 waits for the answers to its sends.
    bool sending_edits_ = false;
    // Answers mostly leave from the front: a deque erases them without
    // moving the rest.
    std::deque<SyncGetItem> pending_;
    int in_flight_ = 0;
    qint64 item_count_ = 0;
    qint64 progress_ = 0;
    // The download phase: the largest server time announced, and whether
    // every announced item has been applied.
    qint64 announced_until_ = 0;
    bool all_applied_ = true;
    int reply_timeout_ms_ = kDefaultReplyTimeoutMs;
    QTimer reply_timer_;
};

} // namespace silk
