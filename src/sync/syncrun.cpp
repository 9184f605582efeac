/*
 * Drives one sync run as a chain of steps, each started from the handler of the previous step's
 * reply: uploads found by the model's first-unsynced lookups, then sync_get, then a window of
 * sync_get_res fetches, then the edit uploads, then Finish. The flags outstanding_post_,
 * get_outstanding_, in_flight_ and sending_edits_ record which replies are awaited; WatchReplies
 * arms the one reply timer from them and End clears them all. Downloaded rows go through
 * SyncApplier inside the SyncWriteBatch transaction, and the watermark moves only after that batch
 * commits with every announced item applied.
 */
#include "syncrun.h"

#include <algorithm>
#include <limits>

#include <QDebug>
#include <QHash>
#include <QPair>

#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "net/netmessages.h"
#include "store/leveldbstore.h"
#include "store/storecontext.h"
#include "syncrecords.h"

namespace silk {

using pennaro::CourseManager;

namespace {

// The position of each name is its posted_ slot and the value KindIndex returns; AddPending
// indexes this table with item.type - 1.
const char *const kKinds[] = { "course", "chapter", "section" };

// 0 for notebooks, 1 for sections, 2 for pages; -1 for anything else.
int KindIndex(const QByteArray &kind)
{
    for (int i = 0; i < 3; ++i) {
        if (kind == kKinds[i])
            return i;
    }
    return -1;
}

} // namespace

SyncRun::SyncRun(Hooks hooks)
    : hooks_(std::move(hooks))
{
    // Single-shot and restarted by every WatchReplies call, so it measures silence since the last
    // request or reply, not the length of the run.
    reply_timer_.setSingleShot(true);
    QObject::connect(&reply_timer_, &QTimer::timeout, [this] {
        qWarning() << "[MainNet] no reply from the sync server for" << reply_timeout_ms_ << "ms";
        if (hooks_.stalled)
            hooks_.stalled();
    });
}

SyncRun::~SyncRun() = default;

void SyncRun::Start()
{
    // A Start during a run is kept as run_again_, which Finish turns into a new Start; End forgets
    // it.
    if (active_) {
        qDebug() << "[MainNet] a sync run is active; another follows it";
        run_again_ = true;
        return;
    }
    active_ = true;
    // Clearing posted_ lets records posted in an earlier run be posted again in this one.
    for (QSet<qint64> &posted : posted_)
        posted.clear();
    announced_until_ = 0;
    // Starts true; any item that fails to apply clears it, which keeps StoreWatermark from moving
    // the watermark.
    all_applied_ = true;
    TickSync();
}

void SyncRun::End()
{
    // Committing first keeps the rows already applied even when the run is cut off; the watermark
    // is not touched here.
    batch_.Commit();
    active_ = false;
    run_again_ = false;
    outstanding_post_.reset();
    get_outstanding_ = false;
    sending_edits_ = false;
    uploads_.End();
    for (QSet<qint64> &posted : posted_)
        posted.clear();
    pending_.clear();
    in_flight_ = 0;
    reply_timer_.stop();
}

// ---------------------------------------------------------------- uploads

void SyncRun::TickSync()
{
    // Without a signed-in model there is nothing to upload or apply, so the run ends instead of
    // waiting for replies.
    CourseManager *model = pennaro::ContextModel();
    if (!model) {
        End();
        return;
    }
    // posted_[0] makes the lookup pass over notebooks already posted this run, so one whose id the
    // server refused is not picked again.
    pennaro::Course *course = model->FindFirstUnsyncedCourse(posted_[0]);
    if (!course) {
        SyncPostChapter();
        return;
    }
    const net::CourseRecord record = syncrecords::ToRecord(*course);
    net::SendSyncPost(record);
    Post(kKinds[0], course->GetId(), record.modify_time);
    // Only the notebook step calls the progress hook; the chapter and page steps just raise
    // progress_ by one.
    ReportProgress(1);
}

void SyncRun::SyncPostChapter()
{
    CourseManager *model = pennaro::ContextModel();
    // The loaded section is owned here and freed when this function returns; the record sent is a
    // copy taken before that.
    const std::unique_ptr<pennaro::Chapter> chapter
        = model ? model->LoadFirstUnsyncedChapter(posted_[1]) : nullptr;
    if (!chapter) {
        SyncPostSection();
        return;
    }
    const net::ChapterRecord record = syncrecords::ToRecord(*chapter);
    net::SendSyncPost(record);
    Post(kKinds[1], chapter->GetId(), record.modify_time);
    IncreaseProgress();
}

void SyncRun::SyncPostSection()
{
    CourseManager *model = pennaro::ContextModel();
    const std::unique_ptr<pennaro::Section> page
        = model ? model->LoadFirstUnsyncedSection(posted_[2]) : nullptr;
    if (!page) {
        StartSyncGetFromServer();
        return;
    }
    const net::SectionRecord record = syncrecords::ToUploadRecord(*page);
    net::SendSyncPost(record);
    Post(kKinds[2], page->GetId(), record.modify_time);
    IncreaseProgress();
}

void SyncRun::Post(const QByteArray &kind, qint64 id, qint64 modify_time)
{
    posted_[KindIndex(kind)].insert(id);
    // One post is outstanding at a time; the next is sent only from OnPostReply.
    outstanding_post_ = OutstandingPost { kind, id, modify_time };
    WatchReplies();
}

void SyncRun::OnPostReply(const net::ResourceAck &ack)
{
    // Ids travel as their low 32 bits.
    if (!outstanding_post_ || ack.kind != outstanding_post_->kind
        || ack.id != static_cast<qint32>(outstanding_post_->id)) {
        qWarning() << "[SyncPostReply] reply to no outstanding upload ignored:" << ack.kind
                   << ack.id;
        return;
    }
    // Copied before the reset so the kind, id and modify_time are still at hand for the apply and
    // the next step.
    const OutstandingPost post = *outstanding_post_;
    outstanding_post_.reset();
    // A refused id still moves on to the next record; the refused one stays unsynced but is in
    // posted_, so it is not posted again this run.
    if (ack.res_id <= 0)
        qWarning() << "[SyncPostReply] server id refused:" << ack.res_id << post.kind << post.id;
    else {
        applier_.ApplyPostAck(post.kind, post.id, ack.res_id, ack.sync_time);
        uploads_.OnPosted(post.kind, post.id, post.modify_time);
    }
    // The same kind's lookup runs again because more records of that kind may be waiting; it moves
    // to the next kind once none is left, and -1 falls to the page step.
    switch (KindIndex(post.kind)) {
    case 0:
        TickSync();
        break;
    case 1:
        SyncPostChapter();
        break;
    default:
        SyncPostSection();
        break;
    }
}

// ---------------------------------------------------------------- downloads

qint64 SyncRun::NextGetTime() const
{
    CourseManager *model = pennaro::ContextModel();
    if (!model)
        return 0;
    const LeveldbStore *store = pennaro::ContextUserStore();
    // A missing store or key counts as 0; the minimum with the model's newest sync time then asks
    // from 0. Example: watermark 500 and newest stored 300 give 300.
    const qint64 kept = store ? store->getInt64(kWatermarkKey).value_or(0) : 0;
    return qMin(kept, model->GetLastSyncTime());
}

void SyncRun::StartSyncGetFromServer()
{
    qDebug() << "[Net] StartSyncGetFromServer";
    const qint64 since = NextGetTime();
    // Set before sending so that WatchReplies arms the timer and OnGetReply accepts the answer.
    get_outstanding_ = true;
    net::SendSyncGet(since);
    IncreaseProgress();
    qDebug() << "StartSyncGetFromServer:" << since << FormatTime(since);
    WatchReplies();
}

void SyncRun::OnGetReply(const QVector<net::SyncGetItemData> &items, bool complete)
{
    if (!get_outstanding_) {
        qWarning() << "[SyncGetReply] reply to no outstanding sync_get ignored";
        return;
    }
    if (!complete) {
        // The reply timer keeps running: the run ends as on a drop.
        qWarning() << "[SyncGetReply] incomplete reply ignored";
        return;
    }
    get_outstanding_ = false;
    AddPending(items);
    // An empty reply leaves item_count_ as it was; it is the denominator of the progress in
    // SyncGetRes.
    if (!items.isEmpty())
        item_count_ = items.size();
    SyncGetRes();
}

void SyncRun::AddPending(const QVector<net::SyncGetItemData> &items)
{
    CourseManager *model = pennaro::ContextModel();
    // Each kind's stored server versions are loaded at most once per call, and only when an item
    // of that kind appears and a model exists.
    QHash<qint64, qint64> stored[3];
    bool loaded[3] = { false, false, false };
    // Maps (type, res_id) to the item's slot in pending_, so an item announced twice is merged
    // instead of being fetched twice.
    QHash<QPair<int, qint64>, size_t> known;
    for (size_t i = 0; i < pending_.size(); ++i)
        known.insert(qMakePair(pending_[i].type, pending_[i].res_id), i);
    for (const net::SyncGetItemData &item : items) {
        if (item.type < net::kCourseType || item.type > net::kSectionType) {
            qWarning() << "[SyncGetReply] item of unknown type dropped:" << item.type
                       << item.res_id;
            continue;
        }
        // Raised even for items skipped below, which are already stored at that time.
        announced_until_ = qMax(announced_until_, item.sync_time);
        const int kind = item.type - 1;
        if (!loaded[kind] && model) {
            stored[kind] = model->GetServerVersions(QString::fromLatin1(kKinds[kind]));
            loaded[kind] = true;
        }
        const auto version = stored[kind].constFind(item.res_id);
        // Example: a stored version {42: 700} skips res_id 42 announced at 700, but 701 is
        // fetched.
        if (version != stored[kind].constEnd() && *version == item.sync_time)
            continue;
        const QPair<int, qint64> key(item.type, item.res_id);
        const auto same = known.constFind(key);
        if (same != known.constEnd()) {
            SyncGetItem &merged = pending_[*same];
            // Merging keeps the later time and leaves requested as it was.
            merged.sync_time = qMax(merged.sync_time, item.sync_time);
            continue;
        }
        known.insert(key, pending_.size());
        pending_.push_back({ item.sync_time, item.res_id, item.type, false });
    }
    // The stable sort orders by type, then by sync_time, so notebooks are requested before
    // sections and pages and older changes first; equal keys keep arrival order.
    std::stable_sort(pending_.begin(), pending_.end(), [](const SyncGetItem &a, const SyncGetItem &b) {
        return a.type != b.type ? a.type < b.type : a.sync_time < b.sync_time;
    });
}

void SyncRun::SyncGetRes()
{
    if (pending_.empty()) {
        ReportProgress(95);
        SendEdits();
        return;
    }
    // Progress is 10 until a count is known. Example: 40 announced and 30 pending give done 10, 10
    // / 40 * 85 = 21.25, plus 10 = 31.
    qint64 progress = 10;
    if (item_count_ > 0) {
        // Unsigned, so that more pending than announced yields the cap.
        const quint64 done = quint64(item_count_) - quint64(pending_.size());
        const float share = float(double(done) / double(item_count_) * 85.0);
        const float value = share + 10.0f;
        progress = value >= 100.0f ? 100 : qint64(value);
    }
    ReportProgress(progress);
    // Fills the window from the front up to kMaxInFlight, skipping items already requested: with 7
    // in flight, 3 new requests go out.
    int allowance = kMaxInFlight - in_flight_;
    for (SyncGetItem &item : pending_) {
        if (allowance <= 0)
            break;
        if (item.requested)
            continue;
        net::SendSyncGetRes(item.type, item.res_id);
        item.requested = true;
        ++in_flight_;
        --allowance;
    }
    WatchReplies();
}

void SyncRun::OnGetResReply(const net::SyncResourceData &resource)
{
    // Only requested items match, so a stray reply cannot release an item that was never sent.
    const auto answered = std::find_if(pending_.begin(), pending_.end(), [&](const SyncGetItem &i) {
        return i.requested && i.type == resource.type && i.res_id == resource.res_id;
    });
    bool applied = false;
    // An unreadable record is not applied but still releases its item below, so the window moves
    // on, and it counts as not applied.
    if (resource.readable) {
        // The row is written inside the batch transaction; AfterRow commits once the batch is
        // full.
        batch_.BeforeRow();
        applied = applier_.ApplyDownload(resource);
        batch_.AfterRow();
    } else
        qWarning() << "[SyncGetResReply] unreadable record:" << resource.type << resource.res_id;
    // A reply matching no request was still applied when readable, but it changes neither the
    // counters nor all_applied_.
    if (answered == pending_.end()) {
        qWarning() << "[SyncGetResReply] reply to no request:" << resource.type << resource.res_id;
        return;
    }
    if (!applied)
        all_applied_ = false;
    pending_.erase(answered);
    // qMax keeps the count from going below 0.
    in_flight_ = qMax(0, in_flight_ - 1);
    SyncGetRes();
}

// ---------------------------------------------------------------- edits

void SyncRun::SendEdits()
{
    uploads_.SendMarked();
    // When nothing was sent, or every send was answered already, the run finishes at once without
    // waiting.
    if (uploads_.Outstanding() == 0) {
        Finish();
        return;
    }
    sending_edits_ = true;
    WatchReplies();
}

void SyncRun::OnUpdateReply(const net::ResourceAck &ack)
{
    // A reply that uploads_ does not take leaves the run as it was.
    if (!uploads_.OnReply(ack, applier_))
        return;
    if (sending_edits_ && uploads_.Outstanding() == 0) {
        sending_edits_ = false;
        Finish();
        return;
    }
    if (sending_edits_)
        WatchReplies();
}

// ---------------------------------------------------------------- finish

void SyncRun::Finish()
{
    // Rows not yet stored must be fetched again: the watermark waits for them.
    if (batch_.Commit())
        StoreWatermark();
    else
        qWarning() << "[MainNet] downloaded rows not stored yet; the sync watermark stays";
    // The timer stops before the finish hook runs, so no stalled report follows the finish.
    reply_timer_.stop();
    if (hooks_.finish)
        hooks_.finish();
    // active_ is cleared before Start; otherwise Start would only set run_again_ again.
    active_ = false;
    if (run_again_) {
        run_again_ = false;
        Start();
    }
}

void SyncRun::StoreWatermark()
{
    // A phase with an item not applied, or with no announced time, leaves the old watermark, so
    // the next sync_get asks again from there.
    if (!all_applied_ || announced_until_ <= 0)
        return;
    LeveldbStore *store = pennaro::ContextUserStore();
    if (store && !store->putInt(kWatermarkKey, announced_until_))
        qWarning() << "[MainNet] cannot keep the sync watermark";
}

void SyncRun::ReportProgress(qint64 progress)
{
    progress_ = progress;
    if (hooks_.progress)
        hooks_.progress(uint(progress), 100);
}

void SyncRun::IncreaseProgress()
{
    // Raises the stored value, capped at 100, without calling the progress hook.
    progress_ = qMin<qint64>(progress_ + 1, 100);
}

void SyncRun::WatchReplies()
{
    // Each call while a reply is awaited restarts the full timeout.
    if (outstanding_post_ || get_outstanding_ || in_flight_ > 0 || sending_edits_)
        reply_timer_.start(reply_timeout_ms_);
    else
        reply_timer_.stop();
}

} // namespace silk
