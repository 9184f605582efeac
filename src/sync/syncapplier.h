#pragma once

#include <functional>

#include <QByteArray>
#include <QtGlobal>

#include "modelindex.h"
#include "net/netreplysink.h"

namespace silk {

// Writes what the sync server sends into the signed-in user's model and
// database: downloaded records, other devices' changes (notices), the ids of
// uploaded ones and the times of sync_put_reply. Records are saved without
// touching modify_time and are not sent back. Main thread only; does nothing
// while no user is signed in (no model).
//
// A server version of a record with a change the server has not
// acknowledged (pennaro::unacked) does not overwrite that change, which is on
// its way to the server: a page whose text differs keeps the server's text as
// its newest snapshot, with a warning that carries no content. A local
// delete yields instead: the server's version applies and the record stays.
class SyncApplier
{
public:
    // A downloaded record. Returns whether it is now in the database as the
    // server sent it; false (logged) when it was rejected (ids out of range,
    // res_id not above 0, page content that is not strict Base64 of UTF-8,
    // a type other than 1 to 3), when no user is signed in or the row could
    // not be written. A record arriving deleted is unlisted; one whose
    // parent changed moves to the new parent's list (unlisted when that is
    // missing), never listed twice.
    bool ApplyDownload(const net::SyncResourceData &resource);

    // Another device's change, applied as a download but with the notice's
    // modify_time and `now` as sync_time. A page whose section is not listed
    // is dropped.
    bool ApplyNotice(const net::CourseNotice &notice, qint64 now);
    bool ApplyNotice(const net::ChapterNotice &notice, qint64 now);
    bool ApplyNotice(const net::SectionNotice &notice, qint64 now);

    // The server accepted an upload: its res_id and sync_time go into the
    // record found by id (listed or not), which is saved with modify_time
    // now.
    void ApplyPostAck(const QByteArray &kind, qint64 id, qint64 res_id, qint64 sync_time);

    // sync_put_reply: modify_time and sync_time of the listed record become
    // the reply's time. Nothing for another type or a record not listed.
    void ApplyPut(const net::SyncPutData &put);

    // Called with a listed page updated in place by a download, after its
    // save (the page controller reloads the open page).
    void SetPageSyncedHandler(std::function<void(pennaro::Section *)> handler);
    // Called with a listed page's id before a server version of it is
    // applied (the page controller saves the open page's unsaved text, which
    // the server version then does not overwrite).
    void SetBeforePageHandler(std::function<void(qint64 page_id)> handler);

private:
    bool ApplyCourse(qint64 res_id, const net::CourseRecord &record);
    bool ApplyChapter(qint64 res_id, const net::ChapterRecord &record);
    bool ApplyPage(qint64 res_id, const net::SectionRecord &record);

    // True when the record's unacknowledged local change wins over the
    // server's version (`server_text`: a page's text from the server).
    bool KeepsLocalChange(const char *kind, qint64 id, const QString *server_text = nullptr);

    ModelIndex index_;
    std::function<void(pennaro::Section *)> page_synced_;
    std::function<void(qint64)> before_page_;
};

} // namespace silk
