#include "syncwritebatch.h"

#include <QDebug>

#include "store/sqlquery.h"
#include "store/storecontext.h"

SyncWriteBatch::SyncWriteBatch()
{
    age_.setSingleShot(true);
    QObject::connect(&age_, &QTimer::timeout, [this] { Commit(); });
}

SyncWriteBatch::~SyncWriteBatch()
{
    Commit();
}

void SyncWriteBatch::BeforeRow()
{
    if (open_)
        return;
    const SqlConnection db = pennaro::ContextDatabase();
    if (!db.isOpen())
        return;
    SqlQuery begin(db);
    // Without it every row is committed on its own, which still loses nothing.
    if (!begin.exec(QStringLiteral("begin"))) {
        qWarning() << "[SyncWriteBatch] no transaction; rows are written one by one";
        return;
    }
    db_ = db;
    open_ = true;
    rows_ = 0;
    age_.start(kMaxAgeMs);
}

void SyncWriteBatch::AfterRow()
{
    if (open_ && ++rows_ >= kMaxRows)
        Commit();
}

bool SyncWriteBatch::Commit()
{
    if (!open_)
        return true;
    SqlQuery commit(db_);
    if (!commit.exec(QStringLiteral("commit"))) {
        // The rows stay in the open transaction; the next try comes soon.
        qWarning() << "[SyncWriteBatch] commit failed, tried again later:"
                   << commit.lastError().text();
        age_.start(kMaxAgeMs);
        return false;
    }
    open_ = false;
    db_ = SqlConnection();
    age_.stop();
    return true;
}
