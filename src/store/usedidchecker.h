#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>

// Tells which ids stored records already use, so that no pool hands one out
// again (saving a record with a used id would replace the stored row).
// Main thread only.
class UsedIdChecker
{
public:
    virtual ~UsedIdChecker() = default;
    // Adds to `ids` the ids in [first, last] used by a record of the kind:
    // "course" (notebooks), "chapter" (sections) or "section" (pages). False
    // when it cannot tell; no id of the range may be handed out then.
    virtual bool UsedIds(const QString &kind, qint64 first, qint64 last, QSet<qint64> *ids) = 0;
};
