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
    // The ids in [first, last] used by a record of the kind: "course"
    // (notebooks), "chapter" (sections) or "section" (pages).
    virtual QSet<qint64> UsedIds(const QString &kind, qint64 first, qint64 last) = 0;
};
