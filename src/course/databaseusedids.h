#pragma once

#include "store/usedidchecker.h"

namespace pennaro {

// Answers which ids the signed-in user's tables already use, so that the id
// pools never hand one out again. Reads the database of the store context at
// every call; stateless otherwise. Main thread only.
class DatabaseUsedIds : public UsedIdChecker
{
public:
    // False when the kind is none of "course", "chapter" and "section", or
    // the database cannot be read (no user signed in).
    bool UsedIds(const QString &kind, qint64 first, qint64 last, QSet<qint64> *ids) override;
};

} // namespace pennaro
