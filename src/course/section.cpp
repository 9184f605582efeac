/*
 * Keeps a page's content in the model and writes its row to the section table, either at once on
 * the calling thread or as a copy queued for the IO worker, and passes its fields to SendResUpdate
 * for sync. Both saves first take the stored Base64 form, which drops the cached copy, and refuse
 * content longer than kMaxEncodedContent. They then copy every field into a PageRow, so the write
 * never reads the model. Writes of a page go through PageWriteOrder: a direct save writes under
 * it, while a threaded save reserves a ticket on the main thread and presents it on the worker.
 */
#include "section.h"

#include <QDebug>

#include "course/modelstore_p.h"
#include "course/pagewriteorder.h"
#include "course/resupdate.h"
#include "note/notethread.h"
#include "store/sqlquery.h"

namespace pennaro {

namespace {

// Replacing by the primary key id means a later save of the page overwrites its whole row; the ten
// placeholders follow PageRow's field order, which WriteRow binds.
const QString kSaveSection = QStringLiteral(
    "replace into section(id, chapter_id, name, content, sort_id, create_time, modify_time, "
    "sync_time, res_id, status) values(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");

// Measures the Base64 length, not the text: an encoding of exactly 1,048,576 bytes passes, and one
// byte more is refused with a warning before anything is written.
bool FitsStorage(const QByteArray &encoded)
{
    if (encoded.size() <= Section::kMaxEncodedContent)
        return true;
    qWarning() << "big section data limited! size:" << encoded.size();
    return false;
}

// A page's row as the save statement writes it. It shares no data with the
// model, so it can be handed to the IO thread as it is.
struct PageRow
{
    qint64 id = 0;
    int chapter_id = 0;
    QByteArray name; // UTF-8
    QByteArray content; // Base64
    int sort_id = 0;
    qint64 create_time = 0;
    qint64 modify_time = 0;
    qint64 sync_time = 0;
    qint64 res_id = 0;
    int status = 0;
};

// `encoded` is taken by value so that the caller's moved encoding becomes the row's content
// without another copy; the name is converted to UTF-8 here.
PageRow RowOf(const Section &page, QByteArray encoded)
{
    return { page.GetId(), page.GetChapterId(), page.GetName().toUtf8(), std::move(encoded),
        page.GetSortId(), page.GetCreateTime(), page.GetModifyTime(), page.GetSyncTime(),
        page.GetResId(), page.GetStatus() };
}

bool WriteRow(const SqlConnection &db, const PageRow &row)
{
    SqlQuery query(db);
    return query.execPrepared(kSaveSection,
        { row.id, row.chapter_id, row.name, row.content, row.sort_id, row.create_time,
            row.modify_time, row.sync_time, row.res_id, row.status });
}

} // namespace

Section::Section(qint64 id, int chapter_id, const QString &name, const QString &content)
    : name(name)
    , id(id)
    , chapter_id(chapter_id)
{
    SetContent(content);
}

// Any cached encoded form is dropped because it would describe the old text.
void Section::SetContent(const QString &value)
{
    content = value;
    encoded_content = QByteArray();
    desc = value.mid(0, 100);
}

// Order matters: the QString overload clears encoded_content, so the Base64 that came with the
// PageText must be set only afterwards.
void Section::SetContent(const PageText &value)
{
    SetContent(value.text());
    encoded_content = value.base64();
}

QByteArray Section::EncodedContent() const
{
    // A null cache means computing the encoding from the text, e.g. content "hi" gives UTF-8 bytes
    // 68 69 and Base64 "aGk=".
    return encoded_content.isNull() ? content.toUtf8().toBase64() : encoded_content;
}

QByteArray Section::TakeEncodedContent()
{
    // After this, each call computes the encoding from the text again, so a write releases the
    // page's second copy of its content.
    QByteArray stored = EncodedContent();
    encoded_content = QByteArray();
    return stored;
}

bool Section::Save(bool touch)
{
    if (touch)
        modify_time = modelstore::NowMs();
    // Taken before the size check, so the cached encoding is released even when the save is
    // refused.
    QByteArray encoded = TakeEncodedContent();
    if (!FitsStorage(encoded))
        return false;
    const PageRow row = RowOf(*this, std::move(encoded));
    const SqlConnection db = modelstore::Db();
    // The write runs under PageWriteOrder keyed by the page id, which orders it against queued
    // saves of the same page; its bool becomes the save's result.
    const bool ok = PageWriteOrder::Instance().WriteNow(id, [&] { return WriteRow(db, row); });
    if (!ok)
        qWarning() << "[Section] save failed:" << id;
    return ok;
}

bool Section::SaveWithThread()
{
    // Always touches modify_time, unlike Save(false).
    modify_time = modelstore::NowMs();
    QByteArray encoded = TakeEncodedContent();
    if (!FitsStorage(encoded))
        return false;
    PageRow row = RowOf(*this, std::move(encoded));
    const SqlConnection db = modelstore::Db();
    const qint64 page_id = id;
    // Reserved here on the main thread at save time; on the worker, WriteQueued checks this ticket
    // against the page's later saves and reports Superseded when a newer one came first.
    const quint64 ticket = PageWriteOrder::Instance().Reserve(page_id);
    // The task captures only copies (connection, row, id, ticket) and never this page, so later
    // edits cannot change what is written.
    const bool posted = silk::NoteThread::PostTask(
        silk::NoteThread::IO, FROM_HERE, [db, row = std::move(row), page_id, ticket] {
            const auto outcome = PageWriteOrder::Instance().WriteQueued(
                page_id, ticket, [&] { return WriteRow(db, row); });
            if (outcome == PageWriteOrder::Outcome::Failed)
                qWarning() << "[Section] SaveWithThread db exec error.";
            else if (outcome == PageWriteOrder::Outcome::Superseded)
                qDebug() << "[Section] SaveWithThread skipped, a newer save of the page came first:"
                         << page_id;
        });
    // The return value tells only whether the task was queued; the write's own outcome is logged
    // on the worker.
    if (!posted)
        qWarning() << "[Section] SaveWithThread could not queue the write:" << page_id;
    return posted;
}

// The record is built from the current fields, and the content uses the cached encoding when one
// is held, otherwise it is computed from the text.
void Section::Sync()
{
    ResUpdate record;
    record.kind = "section";
    record.res_id = res_id;
    record.id = id;
    record.parent_id = chapter_id;
    record.name = name;
    record.content = EncodedContent();
    record.sort_id = sort_id;
    record.create_time = create_time;
    record.modify_time = modify_time;
    record.status = status;
    SendResUpdate(std::move(record));
}

} // namespace pennaro
