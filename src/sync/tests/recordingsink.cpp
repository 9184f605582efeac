/*
 * Turns every reply callback into one line of text so tests can compare what reached the sync
 * client as a plain list. Building a RecordingSink installs it as the reply sink, and destroying
 * it sets the reply sink to null. Each callback appends one line through Record: scalar fields are
 * joined by single spaces, and list replies join one group per item with " | ". WaitFor and
 * WaitUntil poll that list while pumping the Qt event loop, so replies delivered through queued
 * events can arrive while a test waits.
 */
#include "recordingsink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace pennaro::test {

namespace {

// Joins with one space between parts, so an empty field still leaves its two separators behind,
// which keeps later fields in a fixed position.
QString Join(const QStringList &parts)
{
    return parts.join(' ');
}

QString N(qint64 value)
{
    return QString::number(value);
}

} // namespace

// Checks the condition before looking at the clock, so a condition that already holds returns true
// even with a zero timeout. Each round runs pending events for up to 10 ms and then sleeps 1 ms.
// It returns false only once the elapsed time is strictly greater than timeoutMs.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Registration happens here, so replies go to this sink from construction onward with no separate
// setup call.
RecordingSink::RecordingSink()
{
    net::SetReplySink(this);
}

// Sets the reply sink to null rather than restoring an earlier one, so after this no sink is
// installed.
RecordingSink::~RecordingSink()
{
    net::SetReplySink(nullptr);
}

// Counts whole-line matches of event, so the text must equal a recorded line exactly. The wait
// ends once at least count of them exist, which means earlier identical events also count.
bool RecordingSink::WaitFor(const QString &event, int count, int timeoutMs)
{
    return WaitUntil([&] { return events_.count(event) >= count; }, timeoutMs);
}

void RecordingSink::OnConnect()
{
    Record("connect");
}

void RecordingSink::OnDisconnect()
{
    Record("disconnect");
}

void RecordingSink::OnLoginReply(const net::LoginData &l)
{
    Record(Join({ "login", N(l.user_id), l.nickname, N(l.create_time) }));
}

void RecordingSink::OnHeartBeatReply(qint64 server_time)
{
    Record("heart_beat " + N(server_time));
}

void RecordingSink::OnServerInfoReply(int user_count)
{
    Record("server_info " + N(user_count));
}

void RecordingSink::OnUserExtReply(const net::UserExtData &e)
{
    Record(Join(
        { "user_ext", e.real_name, N(e.sex), e.sig, e.head_image, e.phone, N(e.age), e.extra }));
}

// A two-element list with complete false records as "messages | partial | 1 a 2 b 3 | ...": one
// group per message after the status word.
void RecordingSink::OnMessagesReply(const QVector<net::MessageData> &messages, bool complete)
{
    QStringList parts { "messages", complete ? "complete" : "partial" };
    for (const auto &m : messages)
        parts << Join({ N(m.id), m.msg, N(m.sender_id), m.sender_name, N(m.send_time) });
    Record(parts.join(" | "));
}

void RecordingSink::OnSendMessageReply()
{
    Record("send_message");
}

void RecordingSink::OnSyncGetReply(const QVector<net::SyncGetItemData> &items, bool complete)
{
    QStringList parts { "sync_get", complete ? "complete" : "partial" };
    for (const auto &i : items)
        parts << Join({ N(i.type), N(i.res_id), N(i.sync_time) });
    Record(parts.join(" | "));
}

// A record marked unreadable keeps only its type and id. Otherwise type picks which record's
// fields follow, and a type matching none of the three constants also records just type and
// res_id.
void RecordingSink::OnSyncGetResReply(const net::SyncResourceData &r)
{
    QStringList parts { "sync_get_res", N(r.type), N(r.res_id) };
    if (!r.readable)
        parts << "unreadable";
    else if (r.type == net::kCourseType)
        parts << N(r.course.id) << r.course.name << N(r.course.create_time) << N(r.course.sync_time)
              << N(r.course.status);
    else if (r.type == net::kChapterType)
        parts << N(r.chapter.id) << N(r.chapter.course_id) << r.chapter.name << N(r.chapter.sort_id)
              << N(r.chapter.create_time) << N(r.chapter.sync_time) << N(r.chapter.status);
    else if (r.type == net::kSectionType)
        parts << N(r.section.id) << N(r.section.chapter_id) << r.section.name
              << QString::fromUtf8(r.section.content_base64) << N(r.section.sort_id)
              << N(r.section.create_time) << N(r.section.sync_time) << N(r.section.status);
    // Fields of every branch are joined by spaces into one line, unlike the list replies, which
    // use " | ".
    Record(Join(parts));
}

void RecordingSink::OnSyncPostReply(const net::ResourceAck &a)
{
    Record(Join({ "sync_post", QString::fromUtf8(a.kind), N(a.id), N(a.parent_id), N(a.res_id),
        N(a.sync_time) }));
}

void RecordingSink::OnResUpdateReply(const net::ResourceAck &a)
{
    Record(Join({ "res_update", QString::fromUtf8(a.kind), N(a.id), N(a.parent_id), N(a.res_id),
        N(a.sync_time) }));
}

void RecordingSink::OnAllocFreeId(const QByteArray &kind, qint64 first_id, qint64 count)
{
    Record(Join({ "alloc_free_id", QString::fromUtf8(kind), N(first_id), N(count) }));
}

void RecordingSink::OnSyncPutReply(const net::SyncPutData &p)
{
    Record(Join({ "sync_put", N(p.type), N(p.id), N(p.chapter_id), N(p.sync_time) }));
}

void RecordingSink::OnCourseUpdateNotice(const net::CourseNotice &n)
{
    const auto &c = n.course;
    Record(Join({ "course_update", n.origin, N(c.id), c.name, N(n.res_id), N(c.create_time),
        N(c.modify_time), N(c.status) }));
}

void RecordingSink::OnChapterUpdateNotice(const net::ChapterNotice &n)
{
    const auto &c = n.chapter;
    Record(Join({ "chapter_update", n.origin, N(c.id), N(c.course_id), c.name, N(c.sort_id),
        N(n.res_id), N(c.create_time), N(c.modify_time), N(c.status) }));
}

void RecordingSink::OnSectionUpdateNotice(const net::SectionNotice &n)
{
    const auto &s = n.section;
    Record(Join({ "section_update", n.origin, N(s.id), N(s.chapter_id), s.name,
        QString::fromUtf8(s.content_base64), N(s.sort_id), N(n.res_id), N(s.create_time),
        N(s.modify_time), N(s.status) }));
}

void RecordingSink::OnNewDeviceLoginNotice(const QString &key, const QString &text)
{
    Record(Join({ "device_login", key, text }));
}

void RecordingSink::OnAddSectionDiffReply(const net::SectionDiffAck &a)
{
    Record(Join({ "add_section_diff", N(a.page_id), a.accepted ? "accepted" : "refused", N(a.time),
        a.previous_md5, a.md5 }));
}

// The entries are appended as further space-separated fields after the page id, with no group
// separator between them.
void RecordingSink::OnGetSectionDiffsReply(qint64 page_id, const QStringList &entries)
{
    Record(Join(QStringList { "section_diffs", N(page_id) } + entries));
}

} // namespace pennaro::test
