/*
 * Tracks res_update sends with a per-record count in a hash plus a running total. Send counts up,
 * OnReply counts down, and End clears both when the connection goes. A record's unacked mark is
 * cleared in only three cases: by OnReply on the last outstanding answer, by OnPosted when a post
 * covered it, or by SendMarked for a deleted record the server never had.
 */
#include "edituploads.h"

#include <QDebug>

#include "net/netmessages.h"
#include "syncapplier.h"

namespace silk {

void EditUploads::Send(const pennaro::ResUpdate &record)
{
    net::SendResUpdate(record);
    // Two sends of one record make its count 2, so only the answer to the second can clear the
    // mark.
    ++outstanding_[Key(record.kind, qint32(record.id))];
    ++total_;
}

int EditUploads::SendMarked()
{
    int sent = 0;
    for (const pennaro::ResUpdate &record : pennaro::unacked::All()) {
        // Deleted before the server ever had it: there is nothing to tell.
        if (record.status > 0 && record.res_id == 0) {
            pennaro::unacked::Clear(record.kind, record.id);
            continue;
        }
        Send(record);
        ++sent;
    }
    if (sent > 0)
        qDebug() << "[MainNet] changes not acknowledged yet sent again:" << sent;
    return sent;
}

bool EditUploads::OnReply(const net::ResourceAck &ack, SyncApplier &applier)
{
    const auto found = outstanding_.find(Key(ack.kind, ack.id));
    if (found == outstanding_.end()) {
        qWarning() << "[ResUpdateReply] reply to no outstanding update ignored:" << ack.kind
                   << ack.id;
        return false;
    }
    --total_;
    const bool last = --*found == 0;
    if (last)
        outstanding_.erase(found);
    // A refused id still uses up one outstanding count but leaves the mark, so the record is sent
    // again on the next run.
    if (ack.res_id <= 0) {
        qWarning() << "[ResUpdateReply] server id refused:" << ack.res_id << ack.kind << ack.id;
        return true;
    }
    applier.ApplyPostAck(ack.kind, ack.id, ack.res_id, ack.sync_time);
    if (last)
        pennaro::unacked::Clear(ack.kind, ack.id);
    return true;
}

void EditUploads::OnPosted(const QByteArray &kind, qint64 id, qint64 posted_modify_time)
{
    // A pending send will answer for the record itself, so the mark is left for OnReply.
    if (outstanding_.contains(Key(kind, qint32(id))))
        return;
    const std::optional<pennaro::ResUpdate> mark = pennaro::unacked::Find(kind, id);
    if (mark && mark->modify_time <= posted_modify_time)
        pennaro::unacked::Clear(kind, id);
}

void EditUploads::End()
{
    outstanding_.clear();
    total_ = 0;
}

} // namespace silk
