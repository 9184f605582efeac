/*
 * Implements the store helpers the record classes share: each Db call copies the store context's
 * connection, Write tags failures with the caller's source, ReadBookkeeping copies the four
 * bookkeeping columns by name, and RepairTimes fills zero times.
 */
#include "modelstore_p.h"

#include <QDateTime>
#include <QDebug>

#include "course/resource.h"
#include "store/sqlquery.h"
#include "store/storecontext.h"

namespace pennaro::modelstore {

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

SqlConnection Db()
{
    return ContextDatabase();
}

bool Write(const char *source, const QString &sql, const QVariantList &values)
{
    SqlQuery query(Db());
    if (query.exec(sql, values))
        return true;
    qWarning().noquote() << QStringLiteral("[%1] save failed:").arg(QLatin1String(source))
                         << query.lastError().text();
    return false;
}

void ReadBookkeeping(const SqlQuery &query, Resource *record)
{
    record->SetCreateTime(query.value("create_time").toLongLong());
    record->SetModifyTime(query.value("modify_time").toLongLong());
    record->SetResId(query.value("res_id").toLongLong());
    record->SetSyncTime(query.value("sync_time").toLongLong());
}

bool RepairTimes(Resource *record)
{
    bool repaired = false;
    // Each missing time takes its own NowMs call, so when both were 0 they may differ by a
    // millisecond.
    if (record->GetCreateTime() == 0) {
        record->SetCreateTime(NowMs());
        repaired = true;
    }
    if (record->GetModifyTime() == 0) {
        record->SetModifyTime(NowMs());
        repaired = true;
    }
    return repaired;
}

qint64 TakeId(const QString &list_key)
{
    return ContextGenerateId(list_key);
}

} // namespace pennaro::modelstore
