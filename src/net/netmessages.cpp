/*
 * Builds each message for the sync server as a leading atom followed by its arguments, in the
 * element order the server expects, and hands it to SendErlangData. The record overloads pack
 * their fields into one tuple behind a second atom that names the kind, and every id and parent id
 * in those tuples is first cut to 32 bits by Low32. The ResUpdate overload turns the model's
 * record into the matching record struct and calls the typed overload, so the page size limit
 * holds for it too.
 */
#include "netmessages.h"

#include <tuple>

#include "course/resupdate.h"
#include "net/senderlangdata.h"

namespace net {

using eipp::Atom;

namespace {

// Keeps the low 32 bits of the id. For example, 4294967301 (2^32 + 5) becomes 5, and 4294967295
// becomes -1.
qint32 Low32(qint64 id)
{
    return static_cast<qint32>(id);
}

} // namespace

void SendHeartBeat(qint64 now_ms)
{
    SendErlangData(Atom("heart_beat"), now_ms);
}

void SendServerInfo()
{
    SendErlangData(Atom("server_info"));
}

void SendLogin(const QString &token, int is_register, const QString &phone, const QString &nickname)
{
    SendErlangData(Atom("login"), token, is_register, phone, nickname);
}

void SendGetUserExt()
{
    SendErlangData(Atom("get_user_ext"));
}

void SendGetMessages()
{
    SendErlangData(Atom("get_messages"));
}

void SendUserMessage(int receiver_id, const QString &message)
{
    SendErlangData(Atom("send_message"), receiver_id, message);
}

// The kind is not checked here. Whatever text the caller passes goes out as the atom.
void SendAllocFreeId(const QString &kind, int count)
{
    SendErlangData(Atom("alloc_free_id"), Atom(kind.toStdString()), count);
}

void SendAddSectionDiff(
    qint64 page_id, const QString &last_md5, const QString &md5, const QString &diff_base64)
{
    SendErlangData(Atom("add_section_diff"), page_id, last_md5, md5, diff_base64);
}

void SendGetSectionDiffs(qint64 page_id)
{
    SendErlangData(Atom("get_section_diffs"), page_id);
}

void SendSyncGet(qint64 last_sync_time)
{
    SendErlangData(Atom("sync_get"), last_sync_time);
}

void SendSyncGetRes(int type, qint64 res_id)
{
    SendErlangData(Atom("sync_get_res"), type, res_id);
}

void SendUpdateUserExt(const QString &real_name, const QString &sig, int sex,
    const QString &head_image, const QString &phone, int age)
{
    SendErlangData(Atom("update_user_ext"), real_name, sig, sex, head_image, phone, age);
}

void SendUpdateUserNickname(const QString &nickname)
{
    SendErlangData(Atom("update_user_nickname"), nickname);
}

// The message carries one element, an empty string.
void SendTestError()
{
    SendErlangData(Atom("test_error"), QString());
}

// A course has no parent, so its tuple starts with its own id and ends with sync_time.
void SendSyncPost(const CourseRecord &c)
{
    SendErlangData(Atom("sync_post"), Atom("course"),
        std::make_tuple(Low32(c.id), c.name, c.create_time, c.modify_time, c.sync_time));
}

void SendSyncPost(const ChapterRecord &c)
{
    SendErlangData(Atom("sync_post"), Atom("chapter"),
        std::make_tuple(Low32(c.id), Low32(c.course_id), c.name, c.sort_id, c.create_time,
            c.modify_time, c.sync_time));
}

// In sync_post the page content comes last, after sync_time. In res_update it follows the name.
void SendSyncPost(const SectionRecord &s)
{
    SendErlangData(Atom("sync_post"), Atom("section"),
        std::make_tuple(Low32(s.id), Low32(s.chapter_id), s.name, s.sort_id, s.create_time,
            s.modify_time, s.sync_time, s.content_base64));
}

void SendResUpdate(const CourseRecord &c)
{
    SendErlangData(Atom("res_update"), Atom("course"),
        std::make_tuple(Low32(c.id), c.name, c.create_time, c.modify_time, c.status));
}

void SendResUpdate(const ChapterRecord &c)
{
    SendErlangData(Atom("res_update"), Atom("chapter"),
        std::make_tuple(Low32(c.id), Low32(c.course_id), c.name, c.sort_id, c.create_time,
            c.modify_time, c.status));
}

void SendResUpdate(const SectionRecord &s)
{
    // A page whose content is exactly kMaxUpdateContent bytes (1048576) is still sent. One byte
    // more and the call returns without sending anything or logging.
    if (s.content_base64.size() > kMaxUpdateContent)
        return;
    SendErlangData(Atom("res_update"), Atom("section"),
        std::make_tuple(Low32(s.id), Low32(s.chapter_id), s.name, s.content_base64, s.sort_id,
            s.create_time, s.modify_time, s.status));
}

// sync_time is not part of res_update.
void SendResUpdate(const pennaro::ResUpdate &r)
{
    // The braced initialisers follow the structs' field order. The literal 0 lands in sync_time,
    // which res_update does not send. Any kind other than "course" or "chapter" is sent as a
    // section.
    if (r.kind == "course")
        SendResUpdate(CourseRecord { r.id, r.name, r.create_time, r.modify_time, 0, r.status });
    else if (r.kind == "chapter")
        SendResUpdate(ChapterRecord {
            r.id, r.parent_id, r.name, r.sort_id, r.create_time, r.modify_time, 0, r.status });
    else
        SendResUpdate(SectionRecord { r.id, r.parent_id, r.name, r.content, r.sort_id,
            r.create_time, r.modify_time, 0, r.status });
}

} // namespace net
