#pragma once

#include <QtGlobal>

namespace pennaro {

// What every notebook, section and page carries for storage and sync: its
// times (milliseconds since the Unix epoch) and the server's id for it.
// Records belong to the notebook model and are used on the main thread only;
// other threads get copies of their fields.
class Resource
{
public:
    Resource() = default;
    virtual ~Resource() = default;

    qint64 GetCreateTime() const { return create_time; }
    void SetCreateTime(qint64 ms) { create_time = ms; }
    // Server time of the last synchronisation; 0 = never.
    qint64 GetSyncTime() const { return sync_time; }
    void SetSyncTime(qint64 ms) { sync_time = ms; }
    qint64 GetModifyTime() const { return modify_time; }
    void SetModifyTime(qint64 ms) { modify_time = ms; }
    // 0 until the server first accepted the record.
    qint64 GetResId() const { return res_id; }
    // Stores the id in every case; replacing a non-zero id with another one
    // is logged as a warning, since the server should never renumber.
    void SetResId(qint64 id);

    // Tells the sync server the record's current state (res_update). Returns
    // at once; nothing is sent for a guest.
    virtual void Sync() = 0;

protected:
    qint64 create_time = 0;
    qint64 sync_time = 0;
    qint64 modify_time = 0;
    qint64 res_id = 0;
};

} // namespace pennaro
