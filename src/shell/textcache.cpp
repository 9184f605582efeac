/*
 * Reads look in the memory hash first and fall back to the key-value store, caching only non-empty
 * hits. Writes go to memory and then to the store.
 */
#include "textcache.h"

#include <QFile>

TextCache::TextCache(const QString &path)
    : store_(QFile::encodeName(path).constData())
{
}

QString TextCache::get(const QString &key)
{
    const auto cached = memory_.constFind(key);
    if (cached != memory_.constEnd())
        return cached.value();
    const std::string stored = store_.get(key.toUtf8().constData());
    // An empty result is not cached, so the next call asks the store again.
    if (stored.empty())
        return QString();
    const QString value = QString::fromStdString(stored);
    memory_.insert(key, value);
    return value;
}

void TextCache::set(const QString &key, const QString &value)
{
    memory_.insert(key, value);
    store_.put(key.toUtf8().constData(), value.toUtf8().constData());
}
