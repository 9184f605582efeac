/*
 * Decodes the elements of each server message into plain structs and passes them to the
 * NetReplySink. TermReader chains cursor reads so that a handler reads its whole layout and checks
 * the result once. ReadElements gathers list elements, and ReadResourceAck reads the layout that
 * two acks share. AllReplyHandlers owns one handler of each kind and pairs it with its message
 * name. Some handlers hand on a partial list with complete set to false. The others either deliver
 * the full result or return after the failure has been logged.
 */
#include "netreplies.h"

#include <algorithm>

#include <QDebug>

#include "netreplysink.h"

namespace net {

namespace {

// Chains the reads of one message: after the first failure every later read
// is skipped, and ok() logs that failure once with the message name.
class TermReader
{
public:
    // The reader does not own the cursor. The message text is kept as a pointer and is only used
    // in the warning, so it must outlive the reader; string literals do.
    TermReader(NetDecodeCursor *cursor, const char *message)
        : cursor_(cursor)
        , message_(message)
    {
    }

    // Because of the short circuit, the cursor is not touched once an earlier read has failed, and
    // ok_ then stays false.
    TermReader &Int32(int *value) { return Step(ok_ && cursor_->ReadInt32(value)); }
    TermReader &Int64(qint64 *value) { return Step(ok_ && cursor_->ReadInt64(value)); }
    // Ids arrive as 32-bit integers, matching Low32 on the send side. The target is always
    // written, so a skipped read leaves 0 in it.
    TermReader &Id(qint64 *value)
    {
        int id = 0;
        Int32(&id);
        *value = id;
        return *this;
    }
    TermReader &String(QString *value) { return Step(ok_ && cursor_->ReadString(value)); }
    TermReader &Bytes(QByteArray *value) { return Step(ok_ && cursor_->ReadBytes(value)); }
    TermReader &Atom(QByteArray *value) { return Step(ok_ && cursor_->ReadAtom(value)); }
    // The arity is thrown away. The fields that follow are read by position and are not checked
    // against the tuple's size.
    TermReader &Tuple()
    {
        int arity = 0;
        return Step(ok_ && cursor_->ReadTupleHeader(&arity));
    }
    TermReader &List(int *count) { return Step(ok_ && cursor_->ReadListHeader(count)); }
    // These consume elements the client does not use, so that the reads after them stay on the
    // right element.
    TermReader &UnusedInt32()
    {
        int unused = 0;
        return Int32(&unused);
    }
    TermReader &UnusedInt64()
    {
        qint64 unused = 0;
        return Int64(&unused);
    }

    // Logs at most once per reader, whichever read failed first, using the cursor's last error.
    bool ok()
    {
        if (!ok_ && !logged_) {
            logged_ = true;
            qWarning() << NetDecodeCursor::ErrorText(cursor_->error()) << message_;
        }
        return ok_;
    }

private:
    TermReader &Step(bool success)
    {
        ok_ = success;
        return *this;
    }

    NetDecodeCursor *cursor_;
    const char *message_;
    bool ok_ = true;
    bool logged_ = false;
};

// Reads `count` elements with `read_one`, stopping at the first failure.
// Returns whether all were read.
template <typename T, typename ReadOne>
bool ReadElements(int count, QVector<T> *out, ReadOne read_one)
{
    // Elements read before a failure stay in out. A count of 0 reads nothing and returns true.
    for (int i = 0; i < count; ++i) {
        T element;
        if (!read_one(&element))
            return false;
        out->append(element);
    }
    return true;
}

// sync_post_reply and res_update_reply share their layout. False, after the
// warning `unknown_kind_text`, for a kind the client does not know.
bool ReadResourceAck(
    NetDecodeCursor *cursor, const char *message, const char *unknown_kind_text, ResourceAck *ack)
{
    // The layout is kind, id, parent id for chapters and sections only, res_id, then sync_time.
    // For example, {chapter, 7, 3, R, T} gives id 7 and parent_id 3. For a course, parent_id keeps
    // its 0.
    TermReader reader(cursor, message);
    if (!reader.Atom(&ack->kind).ok())
        return false;
    if (ack->kind != "course" && ack->kind != "chapter" && ack->kind != "section") {
        qWarning() << unknown_kind_text << ack->kind;
        return false;
    }
    // A failure here is not checked at once. It skips the later reads and shows up in the final
    // ok().
    reader.Int32(&ack->id);
    if (ack->kind != "course")
        reader.Int32(&ack->parent_id);
    return reader.Int64(&ack->res_id).Int64(&ack->sync_time).ok();
}

} // namespace

// The handlers are function-local statics, built on the first call and alive until exit, so the
// raw pointers in the list never dangle. Each key must equal the message's leading atom. Note that
// "alloc_free_id" has no _reply suffix.
const std::vector<std::pair<const char *, NetCmdBase *>> &AllReplyHandlers()
{
    static ServerInfoReply server_info;
    static GetMessagesReply get_messages;
    static SendMessageReply send_message;
    static LoginReply login;
    static SyncPostReply sync_post;
    static SyncGetReply sync_get;
    static SyncPutReply sync_put;
    static SyncGetResReply sync_get_res;
    static GetUserExtReply get_user_ext;
    static HeartBeatReply heart_beat;
    static ResUpdateReply res_update;
    static AddSectionDiffReply add_section_diff;
    static GetSectionDiffs get_section_diffs;
    static AllocFreeIdReply alloc_free_id;
    static NewDeviceLoginNotice new_device_login;
    static DeviceLogoutNotice device_logout;
    static SectionUpdateNotice section_update;
    static ChapterUpdateNotice chapter_update;
    static CourseUpdateNotice course_update;
    static GlobalUpdateNotice global_update;
    static const std::vector<std::pair<const char *, NetCmdBase *>> handlers = {
        { "server_info_reply", &server_info },
        { "get_messages_reply", &get_messages },
        { "send_message_reply", &send_message },
        { "login_reply", &login },
        { "sync_post_reply", &sync_post },
        { "sync_get_reply", &sync_get },
        { "sync_put_reply", &sync_put },
        { "sync_get_res_reply", &sync_get_res },
        { "get_user_ext_reply", &get_user_ext },
        { "heart_beat_reply", &heart_beat },
        { "res_update_reply", &res_update },
        { "add_section_diff_reply", &add_section_diff },
        { "get_section_diffs_reply", &get_section_diffs },
        { "alloc_free_id", &alloc_free_id },
        { "new_device_login_notice", &new_device_login },
        { "device_logout_notice", &device_logout },
        { "section_update_notice", &section_update },
        { "chapter_update_notice", &chapter_update },
        { "course_update_notice", &course_update },
        { "global_update_notice", &global_update },
    };
    return handlers;
}

void ServerInfoReply::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    int user_count = 0;
    if (TermReader(cursor, "server_info_reply").Int32(&user_count).ok())
        context->OnServerInfoReply(user_count);
}

void GetMessagesReply::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    TermReader reader(cursor, "get_messages_reply");
    int count = 0;
    // NIL gives a count of 0, so the sink still gets an empty list with complete set to true.
    if (!reader.List(&count).ok())
        return;
    QVector<MessageData> messages;
    // Each element is the tuple {id, msg, sender_id, sender_name, send_time}.
    const bool complete = ReadElements(count, &messages, [&reader](MessageData *m) {
        return reader.Tuple()
            .Int32(&m->id)
            .String(&m->msg)
            .Int32(&m->sender_id)
            .String(&m->sender_name)
            .Int64(&m->send_time)
            .ok();
    });
    // The sink is called even after a failed element, with whatever messages came before it.
    context->OnMessagesReply(messages, complete);
}

void SendMessageReply::OnMessage(NetReplySink *context, NetDecodeCursor *)
{
    context->OnSendMessageReply();
}

void LoginReply::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    LoginData login;
    // The layout is user_id, nickname, create_time, then one 64-bit element that is read and
    // dropped. Any failure returns without telling the sink.
    if (!TermReader(cursor, "login_reply")
             .Int64(&login.user_id)
             .String(&login.nickname)
             .Int64(&login.create_time)
             .UnusedInt64()
             .ok())
        return;
    qDebug() << "login reply:" << login.user_id << login.nickname;
    context->OnLoginReply(login);
}

void SyncPostReply::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    ResourceAck ack;
    if (ReadResourceAck(cursor, "sync_post_reply", "unknow type:", &ack))
        context->OnSyncPostReply(ack);
}

void ResUpdateReply::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    ResourceAck ack;
    if (ReadResourceAck(cursor, "res_update_reply", "resource update error: unknow type:", &ack))
        context->OnResUpdateReply(ack);
}

void SyncGetReply::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    TermReader reader(cursor, "sync_get_reply");
    int count = 0;
    if (!reader.List(&count).ok())
        return;
    qDebug() << "[Net]sync_get reply:" << count;
    QVector<SyncGetItemData> items;
    const bool complete = ReadElements(count, &items, [&reader](SyncGetItemData *item) {
        // One unreadable item stops the loop. The items before it are still delivered, with
        // complete set to false.
        if (!reader.Tuple().Int32(&item->type).Int64(&item->res_id).Int64(&item->sync_time).ok())
            return false;
        qDebug() << "[SyncGetReply] server new data res_id:" << item->res_id << "sync_time"
                 << item->sync_time;
        return true;
    });
    context->OnSyncGetReply(items, complete);
}

void SyncPutReply::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    // Only the type is fixed; the elements after it depend on it. A course has id, one skipped
    // int64, then sync_time. A chapter skips an int32 and an int64. A section reads chapter_id
    // where a chapter skips.
    TermReader reader(cursor, "sync_put_reply");
    SyncPutData put;
    if (!reader.Int32(&put.type).ok())
        return;
    switch (put.type) {
    case kCourseType:
        reader.Int32(&put.id).UnusedInt64();
        break;
    case kChapterType:
        reader.Int32(&put.id).UnusedInt32().UnusedInt64();
        break;
    case kSectionType:
        reader.Int32(&put.id).Int32(&put.chapter_id).UnusedInt64();
        break;
    // An unknown type reaches the sink at once, with only type set and nothing else read.
    default:
        context->OnSyncPutReply(put);
        return;
    }
    // A failure anywhere in the case above also lands here, and then the sink is not called.
    if (reader.Int64(&put.sync_time).ok())
        context->OnSyncPutReply(put);
}

void SyncGetResReply::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    TermReader reader(cursor, "sync_get_res_reply");
    SyncResourceData data;
    // If type or res_id cannot be read, the sink is not called at all. Only after both are read
    // does a failed record still count as an answer.
    if (!reader.Int32(&data.type).Int64(&data.res_id).ok())
        return;
    qDebug() << "[SyncGetResReply] new data res_id:" << data.res_id;
    // If the tuple header fails, the record reads below are skipped and readable becomes false.
    reader.Tuple();
    CourseRecord &course = data.course;
    ChapterRecord &chapter = data.chapter;
    SectionRecord &section = data.section;
    switch (data.type) {
    case kCourseType:
        // The fourth element is skipped, so modify_time stays 0 in courses, chapters and pages
        // from this reply.
        reader.Id(&course.id)
            .String(&course.name)
            .Int64(&course.create_time)
            .UnusedInt64()
            .Int64(&course.sync_time)
            .Int32(&course.status);
        break;
    case kChapterType:
        reader.Id(&chapter.id)
            .Id(&chapter.course_id)
            .String(&chapter.name)
            .Int32(&chapter.sort_id)
            .Int64(&chapter.create_time)
            .UnusedInt64()
            .Int64(&chapter.sync_time)
            .Int32(&chapter.status);
        break;
    case kSectionType:
        reader.Id(&section.id)
            .Id(&section.chapter_id)
            .String(&section.name)
            .Bytes(&section.content_base64)
            .Int32(&section.sort_id)
            .Int64(&section.create_time)
            .UnusedInt64()
            .Int64(&section.sync_time)
            .Int32(&section.status);
        break;
    // For an unknown type only the tuple header has been read, so readable depends on that header
    // alone.
    default:
        break;
    }
    data.readable = reader.ok();
    context->OnSyncGetResReply(data);
}

void GetUserExtReply::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    UserExtData ext;
    // The reply puts sex before sig. SendUpdateUserExt sends sig first.
    if (TermReader(cursor, "get_user_ext_reply")
            .String(&ext.real_name)
            .Int32(&ext.sex)
            .String(&ext.sig)
            .String(&ext.head_image)
            .String(&ext.phone)
            .Int32(&ext.age)
            .String(&ext.extra)
            .ok())
        context->OnUserExtReply(ext);
}

void HeartBeatReply::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    qint64 server_time = 0;
    // The first int64 is dropped; the second is the server time.
    if (TermReader(cursor, "heart_beat_reply").UnusedInt64().Int64(&server_time).ok())
        context->OnHeartBeatReply(server_time);
}

void AddSectionDiffReply::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    SectionDiffAck ack;
    QByteArray result;
    if (!TermReader(cursor, "add_section_diff_reply")
             .Int64(&ack.page_id)
             .Atom(&result)
             .Int64(&ack.time)
             .String(&ack.previous_md5)
             .String(&ack.md5)
             .ok())
        return;
    // Only the atom true counts as accepted. Any other atom, false included, gives false.
    ack.accepted = result == "true";
    context->OnAddSectionDiffReply(ack);
}

void GetSectionDiffs::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    TermReader reader(cursor, "get_section_diffs_reply");
    qint64 page_id = 0;
    int count = 0;
    if (!reader.Int64(&page_id).List(&count).ok())
        return;
    QVector<QString> entries;
    // Unlike the message and sync lists, one bad entry drops the whole reply, and the sink hears
    // nothing.
    if (!ReadElements(count, &entries, [&reader](QString *s) { return reader.String(s).ok(); }))
        return;
    // The server sends newest first, so reversing gives oldest first. For example, [c, b, a]
    // becomes [a, b, c].
    std::reverse(entries.begin(), entries.end());
    context->OnGetSectionDiffsReply(page_id, QStringList(entries.toList()));
}

void AllocFreeIdReply::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    QByteArray kind;
    qint64 first_id = 0;
    qint64 count = 0;
    // Both first_id and count are read as 64-bit integers.
    if (TermReader(cursor, "alloc_free_id").Atom(&kind).Int64(&first_id).Int64(&count).ok())
        context->OnAllocFreeId(kind, first_id, count);
}

void NewDeviceLoginNotice::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    QString key;
    QString text;
    if (TermReader(cursor, "new_device_login_notice").String(&key).String(&text).ok())
        context->OnNewDeviceLoginNotice(key, text);
}

void DeviceLogoutNotice::OnMessage(NetReplySink *, NetDecodeCursor *)
{
    // Accepted so that the frame is not reported as unknown; carries nothing.
}

void GlobalUpdateNotice::OnMessage(NetReplySink *, NetDecodeCursor *)
{
    // Accepted so that the frame is not reported as unknown; carries nothing.
}

void CourseUpdateNotice::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    CourseNotice n;
    CourseRecord &c = n.course;
    // The layout is origin, id, name, res_id, then the times and status. Here res_id sits between
    // the record's own fields.
    if (!TermReader(cursor, "course_update_notice")
             .String(&n.origin)
             .Id(&c.id)
             .String(&c.name)
             .Int64(&n.res_id)
             .Int64(&c.create_time)
             .Int64(&c.modify_time)
             .Int32(&c.status)
             .ok())
        return;
    qDebug().noquote() << "[CourseUpdateNotice]" << n.res_id << n.origin << c.name;
    context->OnCourseUpdateNotice(n);
}

void ChapterUpdateNotice::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    ChapterNotice n;
    ChapterRecord &c = n.chapter;
    // For a chapter, sort_id comes before res_id. Both ids are 32-bit and widened by Id.
    if (!TermReader(cursor, "chapter_update_notice")
             .String(&n.origin)
             .Id(&c.id)
             .Id(&c.course_id)
             .String(&c.name)
             .Int32(&c.sort_id)
             .Int64(&n.res_id)
             .Int64(&c.create_time)
             .Int64(&c.modify_time)
             .Int32(&c.status)
             .ok())
        return;
    qDebug().noquote() << "[ChapterUpdateNotice]" << n.res_id << n.origin << c.name;
    context->OnChapterUpdateNotice(n);
}

void SectionUpdateNotice::OnMessage(NetReplySink *context, NetDecodeCursor *cursor)
{
    SectionNotice n;
    SectionRecord &s = n.section;
    // The content is read as raw bytes, so the Base64 text is kept as it was sent, without being
    // decoded as UTF-8.
    if (!TermReader(cursor, "section_update_notice")
             .String(&n.origin)
             .Id(&s.id)
             .Id(&s.chapter_id)
             .String(&s.name)
             .Bytes(&s.content_base64)
             .Int32(&s.sort_id)
             .Int64(&n.res_id)
             .Int64(&s.create_time)
             .Int64(&s.modify_time)
             .Int32(&s.status)
             .ok())
        return;
    qDebug().noquote() << "[SectionUpdateNotice]" << n.res_id << n.origin << s.name;
    context->OnSectionUpdateNotice(n);
}

} // namespace net
