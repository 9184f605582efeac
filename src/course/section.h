#pragma once

#include <QByteArray>
#include <QString>

#include "pagetext.h"
#include "resource.h"

namespace pennaro {

// A page: its markdown as plain text, with a short preview. In the database
// and on the wire the content is the Base64 text of its UTF-8 bytes, limited
// to kMaxEncodedContent characters (786,432 UTF-8 bytes). Main thread only;
// never freed while the process runs.
class Section : public Resource
{
public:
    static constexpr int kMaxEncodedContent = 0x100000;

    Section(qint64 id, int chapter_id, const QString &name, const QString &content);

    qint64 GetId() const { return id; }
    // Changing the section id does not move the page between lists.
    int GetChapterId() const { return chapter_id; }
    void SetChapterId(int value) { chapter_id = value; }
    const QString &GetName() const { return name; }
    void SetName(const QString &value) { name = value; }
    const QString &GetContent() const { return content; }
    // Sets the content and its preview.
    void SetContent(const QString &value);
    // The same, keeping the stored form that came with the text for the
    // next write of the page (which lets it go).
    void SetContent(const PageText &value);
    // The first 100 UTF-16 code units of the content.
    const QString &GetDesc() const { return desc; }
    int GetSortId() const { return sort_id; }
    void SetSortId(int value) { sort_id = value; }
    int GetLevel() const { return level; }
    void SetLevel(int value) { level = value; }
    // 0 live, 1 deleted.
    int GetStatus() const { return status; }
    void SetStatus(int value) { status = value; }

    // The stored form of the content: Base64 of its UTF-8 bytes.
    QByteArray EncodedContent() const;

    // Writes the page's row on this thread; with `touch` modify_time becomes
    // now first. False (and a warning) when the content is too large to
    // store, the previous row staying as it was, or the write failed.
    bool Save(bool touch);
    // Sets modify_time to now and queues the write of a copy of the page on
    // the IO worker; later edits do not affect the queued write, and a
    // newer save of the page made before it runs makes it a no-op. False
    // (and a warning) when the content is too large, in which case nothing
    // is queued; a write that fails on the worker is logged there.
    bool SaveWithThread();
    void Sync() override;

private:
    // The stored form for the content and only until the next write: the
    // page would hold its text twice otherwise.
    QByteArray TakeEncodedContent();

    QString content;
    // The content's stored form until the next write; null when not known.
    QByteArray encoded_content;
    QString desc;
    QString name;
    qint64 id = 0;
    int level = 0;
    int chapter_id = 0;
    int sort_id = 0;
    int status = 0;
};

} // namespace pennaro
