#pragma once

#include <QString>

#include <memory>

namespace leveldb {
class DB;
}

// The global settings store "note.setting" in the application data
// directory: machine-local state that does not sync. Keys and values cross it
// as UTF-8. Closed until open(); a closed store reads as empty and ignores
// writes. Main thread only.
class SettingStore
{
public:
    SettingStore();
    ~SettingStore();
    SettingStore(const SettingStore &) = delete;
    SettingStore &operator=(const SettingStore &) = delete;

    // Opens the store once; later calls do nothing. A store that cannot be
    // opened ends the program ("leveldb open failed:" and the path).
    void open();
    bool isOpen() const;

    // Empty when missing.
    QString get(const QString &key) const;
    void put(const QString &key, const QString &value);
    void del(const QString &key);

private:
    std::unique_ptr<leveldb::DB> db_;
};
