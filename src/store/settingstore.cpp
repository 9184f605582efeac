#include "settingstore.h"

#include "appmanager.h"
#include "pathhelper.h"

#include <QDebug>
#include <QFile>

#include <leveldb/db.h>

SettingStore::SettingStore() = default;
SettingStore::~SettingStore() = default;

void SettingStore::open()
{
    if (db_)
        return;
    const QString path = PathHelper::GetWritePath(QStringLiteral("note.setting"));
    leveldb::Options options;
    options.create_if_missing = true;
    leveldb::DB *db = nullptr;
    const leveldb::Status status
        = leveldb::DB::Open(options, QFile::encodeName(path).toStdString(), &db);
    if (!status.ok()) {
        qWarning() << "[SettingStore] open failed:" << QString::fromStdString(status.ToString());
        pennaro::AppManager::GetInstance()->ExitAbnormal("leveldb open failed:" + path);
        return;
    }
    db_.reset(db);
}

bool SettingStore::isOpen() const
{
    return db_ != nullptr;
}

QString SettingStore::get(const QString &key) const
{
    std::string value;
    if (!db_ || !db_->Get(leveldb::ReadOptions(), key.toStdString(), &value).ok())
        return QString();
    return QString::fromStdString(value);
}

void SettingStore::put(const QString &key, const QString &value)
{
    if (db_)
        db_->Put(leveldb::WriteOptions(), key.toStdString(), value.toStdString());
}

void SettingStore::del(const QString &key)
{
    if (db_)
        db_->Delete(leveldb::WriteOptions(), key.toStdString());
}
