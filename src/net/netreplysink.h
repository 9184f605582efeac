#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include "netmessages.h"

namespace net {

// What a connection and the reply handlers hand to the sync client, already
// decoded and checked for type. Main thread only; the sync client installs
// itself with SetReplySink and applies each reply to the model.

struct LoginData
{
    qint64 user_id = 0;
    QString nickname;
    qint64 create_time = 0;
};

struct UserExtData
{
    QString real_name;
    int sex = 0;
    QString sig;
    QString head_image;
    QString phone;
    int age = 0;
    QString extra; // read, used by nothing
};

struct MessageData
{
    int id = 0;
    QString msg;
    int sender_id = 0;
    QString sender_name;
    qint64 send_time = 0;
};

struct SyncGetItemData
{
    int type = 0; // ResourceType
    qint64 res_id = 0;
    qint64 sync_time = 0;
};

// sync_get_res_reply: the record that matches `type` is filled; for a type
// other than 1 to 3 none is. `readable` is false when type and res_id were
// read but the record was not (already logged): the answer still counts as
// one, so the request it answers is released.
struct SyncResourceData
{
    int type = 0;
    qint64 res_id = 0;
    bool readable = true;
    CourseRecord course;
    ChapterRecord chapter;
    SectionRecord section;
};

// sync_post_reply and res_update_reply. `kind` is "course", "chapter" or
// "section"; `parent_id` is the course id of a chapter, the chapter id of a
// section and 0 for a course.
struct ResourceAck
{
    QByteArray kind;
    int id = 0;
    int parent_id = 0;
    qint64 res_id = 0;
    qint64 sync_time = 0;
};

// sync_put_reply; a type other than 1 to 3 carries nothing else.
struct SyncPutData
{
    int type = 0;
    int id = 0;
    int chapter_id = 0;
    qint64 sync_time = 0;
};

// Update notices of another device's change.
struct CourseNotice
{
    QString origin;
    qint64 res_id = 0;
    CourseRecord course;
};

struct ChapterNotice
{
    QString origin;
    qint64 res_id = 0;
    ChapterRecord chapter;
};

struct SectionNotice
{
    QString origin;
    qint64 res_id = 0;
    SectionRecord section;
};

struct SectionDiffAck
{
    qint64 page_id = 0;
    bool accepted = false;
    qint64 time = 0;
    QString previous_md5;
    QString md5;
};

class NetReplySink
{
public:
    // The connection is up and reading / an attempt failed or it dropped.
    virtual void OnConnect() = 0;
    virtual void OnDisconnect() = 0;

    virtual void OnLoginReply(const LoginData &login) = 0;
    // `server_time`: the reply's time in ms since the epoch.
    virtual void OnHeartBeatReply(qint64 server_time) = 0;
    virtual void OnServerInfoReply(int user_count) = 0;
    virtual void OnUserExtReply(const UserExtData &ext) = 0;
    // The list read so far; `complete` is false when a later element could
    // not be read (the ones before it still count).
    virtual void OnMessagesReply(const QVector<MessageData> &messages, bool complete) = 0;
    virtual void OnSendMessageReply() = 0;

    // Unsorted, in the order received; `complete` as for OnMessagesReply.
    virtual void OnSyncGetReply(const QVector<SyncGetItemData> &items, bool complete) = 0;
    virtual void OnSyncGetResReply(const SyncResourceData &resource) = 0;
    virtual void OnSyncPostReply(const ResourceAck &ack) = 0;
    virtual void OnResUpdateReply(const ResourceAck &ack) = 0;
    // `kind` is the atom as received: "course", "chapter" or "section".
    virtual void OnAllocFreeId(const QByteArray &kind, qint64 first_id, qint64 count) = 0;
    virtual void OnSyncPutReply(const SyncPutData &put) = 0;

    virtual void OnCourseUpdateNotice(const CourseNotice &notice) = 0;
    virtual void OnChapterUpdateNotice(const ChapterNotice &notice) = 0;
    virtual void OnSectionUpdateNotice(const SectionNotice &notice) = 0;
    virtual void OnNewDeviceLoginNotice(const QString &key, const QString &text) = 0;
    virtual void OnAddSectionDiffReply(const SectionDiffAck &ack) = 0;
    // Oldest entry first: the reverse of the order received (the server
    // sends its newest entry first).
    virtual void OnGetSectionDiffsReply(qint64 page_id, const QStringList &entries) = 0;

protected:
    ~NetReplySink() = default;
};

// The sink that received frames and connection events go to, or null; frames
// that arrive while there is none are dropped. Main thread.
void SetReplySink(NetReplySink *sink);
NetReplySink *GetReplySink();

} // namespace net
