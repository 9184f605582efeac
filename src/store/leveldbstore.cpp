/*
 * Wraps one leveldb handle. open replaces any previous handle; on failure it leaves the handle
 * null and requests program exit. Every read and write first checks the handle, so a closed store
 * reads as empty and refuses writes. leveldb errors are logged and turned into empty values or
 * false.
 */
#include "leveldbstore.h"

#include <QDebug>

#include <leveldb/db.h>
#include <leveldb/write_batch.h>

#include <memory>

#include "decimaltext.h"
#include "processhooks.h"

LeveldbStore::LeveldbStore()
{
    // Set before any open, so a database missing at the path is created instead of failing to
    // open.
    options_.create_if_missing = true;
}

LeveldbStore::LeveldbStore(const char *path)
    : LeveldbStore()
{
    open(path);
}

LeveldbStore::~LeveldbStore()
{
    delete db_;
}

bool LeveldbStore::open(const char *path)
{
    // Closes any database already open, so a second open releases the first handle before taking
    // the new one.
    delete db_;
    db_ = nullptr;
    const leveldb::Status status = leveldb::DB::Open(options_, path, &db_);
    if (status.ok())
        return true;
    // Reset so that isOpen and every operation treat the store as closed after a failed open.
    db_ = nullptr;
    qWarning().noquote() << "[LeveldbStore] open failed:"
                         << QString::fromStdString(status.ToString());
    pennaro::RequestAbnormalExit(
        QStringLiteral("leveldb open failed:") + QString::fromLocal8Bit(path));
    return false;
}

std::string LeveldbStore::get(const char *key) const
{
    std::string value;
    if (!db_)
        return value;
    const leveldb::Status status = db_->Get(leveldb::ReadOptions(), key, &value);
    // NotFound is the ordinary missing-key case and is not logged; for any other error the value
    // is cleared so the caller sees an empty string, not partial data.
    if (!status.ok() && !status.IsNotFound()) {
        qWarning().noquote() << "[LeveldbStore] leveldb get error:"
                             << QString::fromStdString(status.ToString());
        value.clear();
    }
    return value;
}

int LeveldbStore::getInt(const QString &key) const
{
    return pennaro::AtoiText(get(key.toUtf8().constData()));
}

std::optional<qint64> LeveldbStore::getInt64(const char *key) const
{
    return pennaro::ParseInt64(get(key));
}

bool LeveldbStore::put(const char *key, const char *value)
{
    if (!db_)
        return false;
    const leveldb::Status status = db_->Put(leveldb::WriteOptions(), key, value);
    if (!status.ok())
        qWarning().noquote() << "[LeveldbStore] leveldb error put!" << key
                             << QString::fromStdString(status.ToString());
    return status.ok();
}

bool LeveldbStore::putInt(const char *key, qint64 value)
{
    // Written as decimal text, the form that getInt and getInt64 parse back.
    return put(key, std::to_string(value).c_str());
}

bool LeveldbStore::putBatch(const std::vector<std::pair<std::string, std::string>> &entries)
{
    if (!db_)
        return false;
    // All puts go into one WriteBatch applied by a single Write, so either every pair is stored or
    // none is.
    leveldb::WriteBatch batch;
    for (const auto &[key, value] : entries)
        batch.Put(key, value);
    const leveldb::Status status = db_->Write(leveldb::WriteOptions(), &batch);
    if (!status.ok())
        qWarning().noquote() << "[LeveldbStore] leveldb error put!" << entries.size() << "keys"
                             << QString::fromStdString(status.ToString());
    return status.ok();
}

bool LeveldbStore::del(const char *key)
{
    if (!db_)
        return false;
    const leveldb::Status status = db_->Delete(leveldb::WriteOptions(), key);
    if (!status.ok())
        qWarning().noquote() << "[LeveldbStore] leveldb error del!" << key
                             << QString::fromStdString(status.ToString());
    return status.ok();
}

void LeveldbStore::keysWithPrefix(const char *prefix, std::vector<std::string> &out) const
{
    if (!db_)
        return;
    const leveldb::Slice wanted(prefix);
    std::unique_ptr<leveldb::Iterator> it(db_->NewIterator(leveldb::ReadOptions()));
    // Seek lands on the first key not below the prefix; because keys sharing a prefix are
    // contiguous in bytewise order, the loop stops at the first key that lacks it.
    for (it->Seek(wanted); it->Valid() && it->key().starts_with(wanted); it->Next())
        out.push_back(it->key().ToString());
    // A scan error is only logged; keys gathered before it stay in out.
    if (!it->status().ok())
        qWarning().noquote() << "[LeveldbStore] leveldb scan error:"
                             << QString::fromStdString(it->status().ToString());
}
