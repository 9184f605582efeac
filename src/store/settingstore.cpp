/*
 * Wraps a LevelDB store that is created lazily by open(), converting each key and value to UTF-8.
 * Every accessor checks for the store first, so before open() reads give empty, 0 or nullopt and
 * writes do nothing.
 */
#include "settingstore.h"

#include <QFile>

#include "leveldbstore.h"
#include "pathhelper.h"

SettingStore::SettingStore() = default;
SettingStore::~SettingStore() = default;

void SettingStore::open()
{
    // A second call keeps the existing store instead of replacing the one already in use.
    if (store_)
        return;
    store_ = std::make_unique<LeveldbStore>();
    store_->open(QFile::encodeName(PathHelper::GetWritePath(QStringLiteral("note.setting"))));
}

bool SettingStore::isOpen() const
{
    return store_ && store_->isOpen();
}

QString SettingStore::get(const QString &key) const
{
    if (!store_)
        return QString();
    // The stored bytes are decoded as UTF-8, matching how put encodes them.
    return QString::fromStdString(store_->get(key.toUtf8().constData()));
}

int SettingStore::getInt(const QString &key) const
{
    return store_ ? store_->getInt(key) : 0;
}

std::optional<qint64> SettingStore::getInt64(const QString &key) const
{
    if (!store_)
        return std::nullopt;
    return store_->getInt64(key.toUtf8().constData());
}

void SettingStore::put(const QString &key, const QString &value)
{
    if (store_)
        store_->put(key.toUtf8().constData(), value.toUtf8().constData());
}

void SettingStore::putInt(const QString &key, qint64 value)
{
    if (store_)
        store_->putInt(key.toUtf8().constData(), value);
}

void SettingStore::del(const QString &key)
{
    if (store_)
        store_->del(key.toUtf8().constData());
}
