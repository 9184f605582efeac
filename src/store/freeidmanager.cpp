/*
 * Keeps one persistent pool of free ids per kind (course, chapter, section) in a list cache, hands
 * ids out one at a time and refills the pools from the sync server. CheckFrom walks the pools in
 * order and stops at the first one below the low-water mark to ask for more. The reply is matched
 * against the oldest request for its kind, stored without ids that are in use or already pooled,
 * and the walk continues with the next pool. Once every pool has been looked at, the sync client's
 * upload phase is started. Guests get fixed ranges starting at 1, once per store.
 */
#include "freeidmanager.h"

#include <QCoreApplication>
#include <QDebug>
#include <QThread>

#include <climits>
#include <limits>

#include "decimaltext.h"
#include "freeidclient.h"
#include "kvlistcache.h"
#include "kvstorageengine.h"
#include "usedidchecker.h"

namespace {

// kind is the name sent to the server and matched in replies; list is the key of the pool in the
// cache.
struct PoolSpec
{
    const char *kind;
    const char *list;
    // Size of the guest's fixed range, starting at 1.
    qint64 guest_count;
    // The model keeps notebook and section ids in an int.
    qint64 max_id;
};

// CheckFreeIds, CheckChapterFreeIds and CheckSectionFreeIds start the walk at indices 0, 1 and 2,
// so this order must stay.
constexpr PoolSpec kPools[] = {
    { "course", "course_free_id_list", 1000, INT_MAX },
    { "chapter", "chapter_free_id_list", 2000, INT_MAX },
    { "section", "section_free_id_list", 5000, std::numeric_limits<qint64>::max() },
};
constexpr size_t kPoolCount = sizeof(kPools) / sizeof(kPools[0]);

// Set in the per-user store once the guest's ranges were handed out.
constexpr char kGuestSeededKey[] = "free_id_guest_seeded";

// The pools, their cache and the sync client's replies belong to the main
// thread; the cache is not locked.
void AssertOnMainThread()
{
    Q_ASSERT(!QCoreApplication::instance()
        || QThread::currentThread() == QCoreApplication::instance()->thread());
}

} // namespace

FreeIdManager::FreeIdManager(FreeIdClient *client, UsedIdChecker *used_ids)
    : client_(client)
    , used_ids_(used_ids)
{
    // engine_ stays a plain pointer into the engine that lists_ owns, so it is valid only while
    // lists_ lives.
    auto engine = std::make_unique<KVStorageEngine>();
    engine_ = engine.get();
    lists_ = std::make_unique<rdb::KVListCache>(std::move(engine));
}

FreeIdManager::~FreeIdManager() = default;

quint64 FreeIdManager::PoolLength(const QString &list_name)
{
    quint64 count = 0;
    lists_->length(list_name.toUtf8().constData(), &count);
    return count;
}

qint64 FreeIdManager::GenerateId(const QString &list_name)
{
    AssertOnMainThread();
    const QByteArray list = list_name.toUtf8();
    if (PoolLength(list_name) == 0)
        return 0;
    std::string value;
    // The value is read before the pop, and it is returned only if the pop succeeded.
    lists_->at(list.constData(), 0, &value);
    if (lists_->popFront(list.constData()) != 0) {
        // Handing the id out while it stays stored would give it out twice.
        qWarning() << "[FreeIdManager] cannot take an id from" << list_name;
        return 0;
    }
    qDebug().noquote() << "[FreeIdManager] generate max id :" << list_name
                       << QString::fromStdString(value);
    // Every take rechecks from the course pool, so taking a section id can still trigger a refill
    // of the notebook pool first.
    CheckFreeIds();
    const std::optional<qint64> id = pennaro::ParseInt64(value);
    // A damaged entry has already been popped, so the next call moves on to the following id.
    if (!id || *id <= 0) {
        qWarning() << "[FreeIdManager] dropped a damaged id from" << list_name;
        return 0;
    }
    return *id;
}

void FreeIdManager::CheckFreeIds()
{
    CheckFrom(0);
}

void FreeIdManager::CheckChapterFreeIds()
{
    CheckFrom(1);
}

void FreeIdManager::CheckSectionFreeIds()
{
    CheckFrom(2);
}

void FreeIdManager::CheckFrom(size_t pool)
{
    AssertOnMainThread();
    for (; pool < kPoolCount; ++pool) {
        const qint64 length = static_cast<qint64>(PoolLength(kPools[pool].list));
        // With, say, a target of 100 and 30 ids left, 70 are asked for.
        if (length < low_water_) {
            Ask(pool, static_cast<int>(target_ - length));
            // Only one request is out at a time; the walk resumes from the reply through
            // ContinueAfter.
            return;
        }
    }
    TickSync();
}

void FreeIdManager::ContinueAfter(size_t pool)
{
    if (pool + 1 < kPoolCount)
        CheckFrom(pool + 1);
    else
        TickSync();
}

void FreeIdManager::Ask(size_t pool, int count)
{
    asked_[pool].push_back(count);
    if (client_)
        client_->AllocFreeId(kPools[pool].kind, count);
    else
        qDebug() << "[FreeIdManager] no sync client to alloc free id" << kPools[pool].kind << count;
}

void FreeIdManager::TickSync()
{
    if (client_)
        client_->TickSync();
    else
        qDebug() << "[FreeIdManager] no sync client to tick sync";
}

void FreeIdManager::OnAllocFreeIdReply(const QString &kind, qint64 start, qint64 count)
{
    AssertOnMainThread();
    size_t pool = 0;
    while (pool < kPoolCount && kind != QLatin1String(kPools[pool].kind))
        ++pool;
    if (pool == kPoolCount) {
        qWarning() << "[FreeIdManager] alloc free id reply of unknown kind:" << kind;
        return;
    }
    // An unknown or refused reply does not continue the walk, so later pools and TickSync wait for
    // the next check.
    if (!IsAnswer(pool, start, count)) {
        qWarning() << "[FreeIdManager] refused alloc free id reply:" << kind << start << count;
        return;
    }
    StoreBatch(pool, start, count);
    ContinueAfter(pool);
}

bool FreeIdManager::IsAnswer(size_t pool, qint64 start, qint64 count)
{
    if (asked_[pool].empty())
        return false;
    // Requests are answered first in, first out: after asking 70 and then 50, the next reply may
    // hold at most 70 ids.
    const int asked = asked_[pool].front();
    asked_[pool].pop_front();
    // Written as start <= max - (count - 1) so that start + count cannot overflow; with INT_MAX
    // and 10 ids, start must be at most INT_MAX - 9.
    return start > 0 && count > 0 && count <= asked && start <= kPools[pool].max_id - (count - 1);
}

void FreeIdManager::StoreBatch(size_t pool, qint64 start, qint64 count)
{
    const PoolSpec &spec = kPools[pool];
    qDebug().noquote() << QStringLiteral("[FreeIdManager] alloc %1 free id reply:").arg(spec.kind)
                       << start << count;
    const qint64 last = start + (count - 1);
    QSet<qint64> used;
    // When the checker cannot answer, the whole batch is dropped rather than risk handing out an
    // id in use. Without a checker, only ids already in the pool are skipped.
    if (used_ids_ && !used_ids_->UsedIds(spec.kind, start, last, &used)) {
        qWarning() << "[FreeIdManager] cannot tell which" << spec.kind << "ids are in use;"
                   << "dropped ids from" << start << "to" << last;
        return;
    }
    const QSet<qint64> pooled = PoolIds(pool);
    std::vector<std::string> ids;
    ids.reserve(static_cast<size_t>(count));
    for (qint64 offset = 0; offset < count; ++offset) {
        const qint64 id = start + offset;
        if (!pooled.contains(id) && !used.contains(id))
            ids.push_back(std::to_string(id));
    }
    if (static_cast<qint64>(ids.size()) < count)
        qWarning() << "[FreeIdManager] skipped" << count - static_cast<qint64>(ids.size())
                   << spec.kind << "ids already in use from" << start << "to" << last;
    if (!ids.empty() && lists_->pushBackBatch(spec.list, ids) != 0)
        qWarning() << "[FreeIdManager] cannot store free ids of" << spec.kind;
}

QSet<qint64> FreeIdManager::PoolIds(size_t pool)
{
    std::vector<std::string> values;
    lists_->values(kPools[pool].list, &values);
    QSet<qint64> ids;
    for (const std::string &value : values) {
        // Unparsable entries are left out, so they never block a new id.
        if (const std::optional<qint64> id = pennaro::ParseInt64(value))
            ids.insert(*id);
    }
    return ids;
}

void FreeIdManager::InitGuestFreeIds()
{
    AssertOnMainThread();
    // Only the notebook pool is looked at.
    if (PoolLength(kPools[0].list) != 0)
        return;
    std::string seeded;
    engine_->get(kGuestSeededKey, &seeded);
    if (seeded == "1") {
        qInfo()
            << "[FreeIdManager] guest ids were handed out before; the notebook pool stays empty";
        return;
    }
    for (size_t pool = 0; pool < kPoolCount; ++pool) {
        StoreBatch(pool, 1, kPools[pool].guest_count);
        ContinueAfter(pool);
    }
    // Set after all three ranges are stored, so a later call finding the notebook pool empty does
    // not hand out the same guest ids again.
    engine_->set(kGuestSeededKey, "1");
}
