#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <deque>
#include <memory>

class FreeIdClient;
class UsedIdChecker;
namespace rdb {
class KVAbstractStorageEngine;
class KVListCache;
} // namespace rdb

// The three pools of free ids in the signed-in user's key-value store,
// "course_free_id_list" (notebooks), "chapter_free_id_list" (sections) and
// "section_free_id_list" (pages), so that records are made without waiting
// for the server. Taking an id runs the refill check: the first pool holding
// fewer than 900 ids asks the server for enough to reach 1000; when all hold
// 900 or more the upload phase of a sync run starts. A reply stores its batch
// and continues the check with the following pools.
//
// Replies are peer data: a batch must answer an outstanding request and stay
// within it and within the kind's id range; ids already in a pool or used by
// a stored record are skipped. The guest, who never talks to the server, gets
// fixed ranges once per store.
//
// One per sign-in (the pools' keys are cached for the current store); main
// thread only.
class FreeIdManager
{
public:
    // Neither is owned and either may be null: without a client requests and
    // sync starts are only logged; without a checker only ids already in a
    // pool are skipped.
    FreeIdManager(FreeIdClient *client, UsedIdChecker *used_ids);
    ~FreeIdManager();
    FreeIdManager(const FreeIdManager &) = delete;
    FreeIdManager &operator=(const FreeIdManager &) = delete;

    // Takes the oldest id of the pool and runs the refill check; 0 when the
    // pool is empty (nothing else happens then) or the stored id is damaged.
    qint64 GenerateId(const QString &list_name);
    // The refill check from the notebook pool, and its continuations.
    void CheckFreeIds();
    void CheckChapterFreeIds();
    void CheckSectionFreeIds();
    // A batch of ids start .. start + count - 1 from the server.
    void OnAllocFreeIdReply(const QString &kind, qint64 start, qint64 count);
    // Seeds notebook ids 1..1000, section ids 1..2000 and page ids 1..5000
    // when the notebook pool is empty and this store was never seeded.
    void InitGuestFreeIds();

    quint64 PoolLength(const QString &list_name);

private:
    void CheckFrom(size_t pool);
    void ContinueAfter(size_t pool);
    void Ask(size_t pool, int count);
    void TickSync();
    bool IsAnswer(size_t pool, qint64 start, qint64 count);
    void StoreBatch(size_t pool, qint64 start, qint64 count);
    QSet<qint64> PoolIds(size_t pool);

    const qint64 target_ = 1000;
    const qint64 low_water_ = 900;
    rdb::KVAbstractStorageEngine *engine_; // owned by lists_
    std::unique_ptr<rdb::KVListCache> lists_;
    FreeIdClient *const client_;
    UsedIdChecker *const used_ids_;
    // Counts asked for and not answered yet, oldest first, per pool.
    std::deque<int> asked_[3];
};
