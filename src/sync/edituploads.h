#pragma once

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QtGlobal>

#include "course/resupdate.h"
#include "net/netreplysink.h"

namespace silk {

class SyncApplier;

// The res_update side of the sync client: sends the model's changes and
// takes the server's answers, so that no edit is lost on the way. Every
// change stays marked (pennaro::unacked, kept across restarts) until the
// server answered the record's last send on the current connection; a
// disconnect forgets what was outstanding and keeps the marks, and the next
// sync run sends every marked record again. The server answers in the order
// of the sends, so the answers to a record are counted, not matched.
// Main thread only.
class EditUploads
{
public:
    // Sends the record on the signed-in connection and counts it outstanding.
    void Send(const pennaro::ResUpdate &record);
    // Sends every marked record (deleted ones included; a record deleted
    // before the server ever had it loses its mark instead); returns how
    // many.
    int SendMarked();
    // res_update_reply. False (logged, nothing changed) when no res_update
    // of that record is outstanding. Otherwise the record's row takes the
    // server's id and time, by id, listed or not (a res_id not above 0 is
    // refused), and once no send of it is outstanding its mark goes.
    bool OnReply(const net::ResourceAck &ack, SyncApplier &applier);
    // sync_post_reply of a record the run posted with that modify_time: a
    // mark no newer than it, with nothing outstanding, is answered by it.
    void OnPosted(const QByteArray &kind, qint64 id, qint64 posted_modify_time);
    // res_update sends not answered yet.
    int Outstanding() const { return total_; }
    // The connection is gone: nothing is outstanding any more.
    void End();

private:
    using Key = QPair<QByteArray, qint32>;

    QHash<Key, int> outstanding_;
    int total_ = 0;
};

} // namespace silk
