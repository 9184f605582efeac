#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

class LeveldbStore;
class SnapInfo;

// Owns the signed-in user's key-value store "data/<user id>.leveldb" in the
// application data directory (the "data" directory must exist) and lists the
// page snapshots kept in a ring of 100 slots in that store. Nothing here
// writes the ring. One per sign-in; main thread only.
//
// Ring layout: "backup:section:index:<user id>:<page id>" holds the slot the
// next snapshot would take; "backup:section:<low 32 bits of the user id>:
// <page id>:<slot>" holds {"text": Base64 of the UTF-8 markdown, "time":
// seconds since the Unix epoch}.
class Backup
{
public:
    // Opens the store; one that cannot be opened ends the program (see
    // LeveldbStore::open) and leaves an empty, closed store.
    explicit Backup(qint64 user_id);
    virtual ~Backup();
    Backup(const Backup &) = delete;
    Backup &operator=(const Backup &) = delete;

    LeveldbStore *store() const { return store_.get(); }
    qint64 userId() const { return user_id_; }

    // The page's ring position; 0 when missing.
    int currentIndex(int section_id) const;
    // The text of one slot; empty when missing.
    QString entry(int section_id, int slot) const;

    // The page's snapshots, newest first, ending at the first empty slot. A
    // slot that is not a snapshot is logged and skipped. The caller owns the
    // objects; each is marked JavaScript-owned, so once handed to QML the
    // garbage collector frees it.
    QList<SnapInfo *> getSnapshots(int section_id) const;

    // Stores the text as the page's newest snapshot, taken at `time`
    // (seconds since the Unix epoch): into the slot at the ring position,
    // which then moves one on, wrapping after 100 (the oldest snapshot is
    // overwritten). Slot and position are written together. False (logged by
    // the store) when the store is closed or the write failed.
    bool addSnapshot(int section_id, const QString &text, qint64 time);

private:
    QByteArray indexKey(int section_id) const;
    QByteArray slotKey(int section_id, int slot) const;
    SnapInfo *parseSnapshot(const QString &entry, int section_id, int slot) const;
    // The ring position as a slot: a position read from the store is
    // peer-reachable data and may be any int.
    int positionSlot(int section_id) const;

    std::unique_ptr<LeveldbStore> store_;
    const int ring_size_ = 100;
    const qint64 user_id_;
};
