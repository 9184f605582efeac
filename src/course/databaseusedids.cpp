#include "databaseusedids.h"

#include "course/modelstore_p.h"
#include "store/sqlquery.h"

namespace pennaro {

namespace {

// The table name is one of three constants, never outside input.
const QString kUsedIds = QStringLiteral("select id from %1 where id between ? and ?");

} // namespace

bool DatabaseUsedIds::UsedIds(const QString &kind, qint64 first, qint64 last, QSet<qint64> *ids)
{
    const char *table = nullptr;
    for (const char *name : { "course", "chapter", "section" }) {
        if (kind == QLatin1String(name))
            table = name;
    }
    const SqlConnection db = modelstore::Db();
    if (!table || !db.isOpen())
        return false;
    SqlQuery query(db);
    if (!query.exec(kUsedIds.arg(QLatin1String(table)), { first, last }))
        return false;
    while (query.next())
        ids->insert(query.value("id").toLongLong());
    // next() stops quietly on an error: then the answer is incomplete.
    return !query.lastError().isValid();
}

} // namespace pennaro
