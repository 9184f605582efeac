/*
 * Sets up a private SQLite database for the model tests and takes it down in reverse order. The
 * constructor starts the worker threads, opens the "note" connection on a file in the test home,
 * runs the embedded schema, and installs the connection, an id generator and a recording
 * res_update sender into the shared test session. The destructor drains the IO worker before it
 * puts the old sender back and stops the threads, so writes still queued land in the file and are
 * recorded. Scalar reads through its own read-only sqlite3 handle. IoWorkerHold and DrainIoWorker
 * wait on the IO thread through promises.
 */
#include "modeltestdb.h"

#include <memory>

#include <QFile>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "core/processhooks.h"
#include "note/browsermainloop.h"
#include "note/notethread.h"
#include "store/sqlquery.h"
#include "storetestsession.h"
#include "testhome.h"

namespace pennaro::test {

ModelTestDb::ModelTestDb()
    : path_(TestHomePath() + "/db_test.sqlite")
{
    BrowserMainLoop::GetInstance()->CreateThreads();
    db_ = SqlConnection::addDatabase("QSQLITE", "note");
    db_.setDatabaseName(path_);
    EXPECT_TRUE(db_.open());
    QFile schema(":/assets/main.sql");
    EXPECT_TRUE(schema.open(QIODevice::ReadOnly | QIODevice::Text));
    Exec(QString::fromUtf8(schema.readAll()));

    StoreTestSession &session = StoreTestSession::Get();
    session.db = db_;
    SetGuestSession(false);
    // next_ids[key] inserts 0 for a pool it doesn't know, so an unknown or emptied pool returns 0;
    // otherwise, for example, the section pool returns 300, then 301.
    session.generateId = [this](const QString &key) {
        qint64 &next = next_ids[key];
        return next == 0 ? 0 : next++;
    };
    previous_sender_
        = SetResUpdateSender([this](ResUpdate record) { sent.push_back(std::move(record)); });
}

ModelTestDb::~ModelTestDb()
{
    // Draining first lets queued writes reach the file and the recording sender before the old
    // sender is put back.
    DrainIoWorker();
    SetResUpdateSender(std::move(previous_sender_));
    StoreTestSession::Get().generateId = nullptr;
    BrowserMainLoop::GetInstance()->ShutdownThreads();
}

void ModelTestDb::Exec(const QString &sql, const QVariantList &values)
{
    SqlQuery query(db_);
    EXPECT_TRUE(query.exec(sql, values))
        << sql.toStdString() << ": " << query.lastError().text().toStdString();
}

QVariant ModelTestDb::Scalar(const QString &sql) const
{
    sqlite3 *db = nullptr;
    QVariant result;
    // Each call opens a new read-only handle; NULL, real and blob values, and a select with no
    // row, all give an invalid QVariant.
    if (sqlite3_open_v2(path_.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW) {
            switch (sqlite3_column_type(stmt, 0)) {
            case SQLITE_INTEGER:
                result = static_cast<qint64>(sqlite3_column_int64(stmt, 0));
                break;
            case SQLITE_TEXT:
                result = QString::fromUtf8(
                    reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)),
                    sqlite3_column_bytes(stmt, 0));
                break;
            default:
                break;
            }
        }
        sqlite3_finalize(stmt);
    }
    // The close sits outside the if, so a handle left by a failed open is released too.
    sqlite3_close(db);
    return result;
}

std::vector<ResUpdate> ModelTestDb::SentFor(const char *kind, qint64 id) const
{
    std::vector<ResUpdate> result;
    for (const ResUpdate &record : sent) {
        if (record.kind == kind && record.id == id)
            result.push_back(record);
    }
    return result;
}

IoWorkerHold::IoWorkerHold()
{
    // Shared with the task: the task may still be inside set_value() when
    // the waiting side goes on.
    auto started = std::make_shared<std::promise<void>>();
    std::shared_future<void> release = release_.get_future().share();
    const bool posted
        = silk::NoteThread::PostTask(silk::NoteThread::IO, FROM_HERE, [started, release] {
              started->set_value();
              release.wait();
          });
    if (!posted) {
        ADD_FAILURE() << "the IO worker is not running";
        return;
    }
    // Waiting for the task to start means the worker is blocked once the constructor returns.
    started->get_future().wait();
}

IoWorkerHold::~IoWorkerHold()
{
    Release();
}

void IoWorkerHold::Release()
{
    // Setting the promise twice would throw std::future_error, and the destructor always calls
    // Release.
    if (released_)
        return;
    released_ = true;
    release_.set_value();
}

void DrainIoWorker()
{
    auto done = std::make_shared<std::promise<void>>();
    // ASSERT_TRUE returns from the function when the post fails, so it never waits on a promise
    // that no task will set.
    ASSERT_TRUE(
        silk::NoteThread::PostTask(silk::NoteThread::IO, FROM_HERE, [done] { done->set_value(); }));
    done->get_future().wait();
}

} // namespace pennaro::test
