#pragma once

#include "leveldbstore.h"

#include <QHash>
#include <QString>

// The editor's small text store: the key-value store "text.cache" of the
// application data directory with a memory copy of what was read or written
// in front of it. The store admits one open handle per process, so the
// application keeps one TextCache and every editor's delegate shares it.
// Main thread.
class TextCache
{
public:
    // Opens (or creates) the store at the path.
    explicit TextCache(const QString &path);

    // The value, from memory or else from the store; "" when missing. A
    // stored empty value counts as missing and is not cached.
    QString get(const QString &key);
    // Caches the value in memory and writes it to the store.
    void set(const QString &key, const QString &value);

private:
    LeveldbStore store_;
    QHash<QString, QString> memory_;
};
