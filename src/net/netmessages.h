#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Every message the client sends to the sync server, one function each; all
// go through SendErlangData, so each may be called on any thread, copies its
// arguments, and sends nothing in guest mode. Element types and order are the
// wire format the server expects; see README.md for the table.

namespace pennaro {
struct ResUpdate;
}

namespace net {

// Resource kinds as the server numbers them (sync_get_res, sync_get_reply).
enum ResourceType { kCourseType = 1, kChapterType = 2, kSectionType = 3 };

// Longest Base64 page content that res_update carries; a longer page is not
// announced at all (the save path already logged its size).
constexpr int kMaxUpdateContent = 0x100000;

// The fields of a notebook, section or page that the sync messages carry.
// sync_post sends sync_time, res_update sends status instead.
struct CourseRecord
{
    qint64 id = 0;
    QString name;
    qint64 create_time = 0;
    qint64 modify_time = 0;
    qint64 sync_time = 0;
    int status = 0;
};

struct ChapterRecord
{
    qint64 id = 0;
    qint64 course_id = 0;
    QString name;
    int sort_id = 0;
    qint64 create_time = 0;
    qint64 modify_time = 0;
    qint64 sync_time = 0;
    int status = 0;
};

struct SectionRecord
{
    qint64 id = 0;
    qint64 chapter_id = 0;
    QString name;
    // The page's UTF-8 markdown in Base64, as the database stores it.
    QByteArray content_base64;
    int sort_id = 0;
    qint64 create_time = 0;
    qint64 modify_time = 0;
    qint64 sync_time = 0;
    int status = 0;
};

// Ids and parent ids travel as 32-bit integers: a larger id is sent as its
// low 32 bits, sign-extended, which is what the server has always received.

void SendHeartBeat(qint64 now_ms);
void SendServerInfo();
void SendLogin(
    const QString &token, int is_register, const QString &phone, const QString &nickname);
void SendGetUserExt();
void SendGetMessages();
void SendUserMessage(int receiver_id, const QString &message);
// kind: "course", "chapter" or "section", sent as an atom.
void SendAllocFreeId(const QString &kind, int count);
void SendAddSectionDiff(
    qint64 page_id, const QString &last_md5, const QString &md5, const QString &diff_base64);
void SendGetSectionDiffs(qint64 page_id);
void SendSyncGet(qint64 last_sync_time);
void SendSyncGetRes(int type, qint64 res_id);
// Note the order: the signature comes before the sex.
void SendUpdateUserExt(const QString &real_name, const QString &sig, int sex,
    const QString &head_image, const QString &phone, int age);
void SendUpdateUserNickname(const QString &nickname);
void SendTestError();

// A resource the server does not know yet (res_id 0).
void SendSyncPost(const CourseRecord &course);
void SendSyncPost(const ChapterRecord &chapter);
void SendSyncPost(const SectionRecord &page);

// A resource that was saved locally. A page whose Base64 content is longer
// than kMaxUpdateContent sends nothing.
void SendResUpdate(const CourseRecord &course);
void SendResUpdate(const ChapterRecord &chapter);
void SendResUpdate(const SectionRecord &page);
// The model's record as the one of the three above that its kind names
// ("course", "chapter", anything else a page); the application installs this
// as the model's sender (pennaro::SetResUpdateSender).
void SendResUpdate(const pennaro::ResUpdate &record);

} // namespace net
