#pragma once

#include <functional>

#include <QByteArray>
#include <QStringList>

#include "net/netreplysink.h"

namespace pennaro::test {

// A sync client stand-in that writes each call it receives as one line, e.g.
// "server_info 42" or "connect". Installs itself as the reply sink while it
// lives. Main thread only.
class RecordingSink : public net::NetReplySink
{
public:
    RecordingSink();
    ~RecordingSink();

    const QStringList &events() const { return events_; }
    // Runs the event loop until `count` lines equal to `event` were recorded
    // or the timeout expires.
    bool WaitFor(const QString &event, int count = 1, int timeoutMs = 10000);
    void clear() { events_.clear(); }

    void OnConnect() override;
    void OnDisconnect() override;
    void OnLoginReply(const net::LoginData &login) override;
    void OnHeartBeatReply(qint64 server_time) override;
    void OnServerInfoReply(int user_count) override;
    void OnUserExtReply(const net::UserExtData &ext) override;
    void OnMessagesReply(const QVector<net::MessageData> &messages, bool complete) override;
    void OnSendMessageReply() override;
    void OnSyncGetReply(const QVector<net::SyncGetItemData> &items, bool complete) override;
    void OnSyncGetResReply(const net::SyncResourceData &resource) override;
    void OnSyncPostReply(const net::ResourceAck &ack) override;
    void OnResUpdateReply(const net::ResourceAck &ack) override;
    void OnAllocFreeId(const QByteArray &kind, qint64 first_id, qint64 count) override;
    void OnSyncPutReply(const net::SyncPutData &put) override;
    void OnCourseUpdateNotice(const net::CourseNotice &notice) override;
    void OnChapterUpdateNotice(const net::ChapterNotice &notice) override;
    void OnSectionUpdateNotice(const net::SectionNotice &notice) override;
    void OnNewDeviceLoginNotice(const QString &key, const QString &text) override;
    void OnAddSectionDiffReply(const net::SectionDiffAck &ack) override;
    void OnGetSectionDiffsReply(qint64 page_id, const QStringList &entries) override;

private:
    void Record(const QString &event) { events_.append(event); }

    QStringList events_;
};

// Runs the event loop until the predicate holds or the timeout expires.
bool WaitUntil(const std::function<bool()> &done, int timeoutMs = 10000);

} // namespace pennaro::test
