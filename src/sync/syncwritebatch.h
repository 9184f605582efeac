#pragma once

#include <QTimer>

#include "store/sqlconnection.h"

// Groups the rows a sync run downloads into one SQLite transaction on the
// user's connection, so that thousands of records do not cost one commit
// each. The batch commits when it holds kMaxRows rows, kMaxAgeMs after it
// began (other writers share the connection: their rows wait no longer than
// that), and whenever its owner says (before the run's watermark moves, when
// the run ends). Nothing is ever rolled back: every row written is kept.
// Main thread only.
class SyncWriteBatch
{
public:
    static constexpr int kMaxRows = 500;
    static constexpr int kMaxAgeMs = 1000;

    SyncWriteBatch();
    ~SyncWriteBatch();
    SyncWriteBatch(const SyncWriteBatch &) = delete;
    SyncWriteBatch &operator=(const SyncWriteBatch &) = delete;

    // Call before writing a row: begins a transaction unless one is open.
    // Without a user database nothing happens.
    void BeforeRow();
    // Call after writing it: commits once the batch is full.
    void AfterRow();
    // Commits the open transaction, if any. False when the commit failed:
    // the rows then stay in the open transaction, tried again soon, and
    // nothing that relies on them being stored may move yet.
    bool Commit();
    bool IsOpen() const { return open_; }

private:
    // The connection the transaction was begun on: a commit goes there even
    // when the signed-in user's connection changed since.
    SqlConnection db_;
    bool open_ = false;
    int rows_ = 0;
    QTimer age_;
};
