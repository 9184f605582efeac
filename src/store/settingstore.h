#pragma once

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class LeveldbStore;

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
    // opened ends the program (see LeveldbStore::open).
    void open();
    bool isOpen() const;

    // Empty when missing.
    QString get(const QString &key) const;
    // atoi of the value; 0 when missing.
    int getInt(const QString &key) const;
    // For 64-bit values ("user_id", "user_create_time"): empty when missing
    // or when the value is not exactly a decimal signed 64-bit integer.
    std::optional<qint64> getInt64(const QString &key) const;

    void put(const QString &key, const QString &value);
    void putInt(const QString &key, qint64 value);
    void del(const QString &key);

private:
    std::unique_ptr<LeveldbStore> store_;
};
