#pragma once

#include <future>
#include <map>
#include <vector>

#include <QString>
#include <QVariantList>

#include "course/resupdate.h"
#include "store/sqlconnection.h"

namespace pennaro::test {

// A fresh user database made from the embedded schema in the test's private
// home, installed as the signed-in user's connection of the store test
// session (which takes over the store context), with the named worker
// threads running, free ids handed out from counters and every res_update
// recorded instead of sent.
class ModelTestDb
{
public:
    ModelTestDb();
    ~ModelTestDb();
    ModelTestDb(const ModelTestDb &) = delete;
    ModelTestDb &operator=(const ModelTestDb &) = delete;

    const QString &path() const { return path_; }
    const SqlConnection &connection() const { return db_; }

    // Runs statements on the shared connection; fails the test when they fail.
    void Exec(const QString &sql, const QVariantList &values = {});
    // The first column of the first row of a select, read on a second,
    // private connection so the answer is what is really in the file.
    QVariant Scalar(const QString &sql) const;

    // Next id each pool hands out; a pool set to 0 is empty.
    std::map<QString, qint64> next_ids { { "course_free_id_list", 100 },
        { "chapter_free_id_list", 200 }, { "section_free_id_list", 300 } };
    std::vector<ResUpdate> sent;
    // The records sent for that kind and id.
    std::vector<ResUpdate> SentFor(const char *kind, qint64 id) const;

private:
    QString path_;
    SqlConnection db_;
    ResUpdateSender previous_sender_;
};

// Blocks the IO worker until Release() or destruction, so that writes queued
// meanwhile wait behind it.
class IoWorkerHold
{
public:
    IoWorkerHold();
    ~IoWorkerHold();
    void Release();

private:
    std::promise<void> release_;
    bool released_ = false;
};

// Returns once every task posted to the IO worker before the call has run.
void DrainIoWorker();

} // namespace pennaro::test
