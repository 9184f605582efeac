/*
 * Keeps a chapter's in-memory list of Section pointers and mirrors each change to the database and
 * to the sync channel. Creating or deleting a section saves its row and calls Sync before the list
 * changes. Every list change calls modelstore::ListChanged. LoadSections fills the list from the
 * section table and repairs rows before listing them.
 */
#include "chapter.h"

#include <algorithm>

#include "course/modelstore_p.h"
#include "course/resupdate.h"
#include "course/section.h"
#include "store/sqlquery.h"

namespace pennaro {

namespace {

// The nine placeholders bind, in column order, to the values Save passes.
const QString kSaveChapter = QStringLiteral(
    "replace into chapter(id, course_id, name, sort_id, create_time, modify_time, sync_time, "
    "res_id, status) values(?, ?, ?, ?, ?, ?, ?, ?, ?)");
const QString kLoadSections = QStringLiteral("select * from section where chapter_id=?");

Section *ReadSection(const SqlQuery &query)
{
    // content holds the page text base64-encoded in a text column.
    const QByteArray encoded = query.value("content").toString().toUtf8();
    // Decoded with its size: the byte array overload ends at the first NUL,
    // and the next save would store the page cut there.
    const QByteArray bytes = QByteArray::fromBase64(encoded);
    auto *section = new Section(query.value("id").toLongLong(), query.value("chapter_id").toInt(),
        query.value("name").toString(), QString::fromUtf8(bytes.constData(), bytes.size()));
    section->SetSortId(query.value("sort_id").toInt());
    modelstore::ReadBookkeeping(query, section);
    section->SetStatus(query.value("status").toInt());
    return section;
}

} // namespace

Chapter::Chapter(int id, qint64 course_id, const QString &name)
    : id(id)
    , course_id(course_id)
    , name(name)
{
}

Chapter::Chapter(const QString &name)
    : name(name)
{
}

Section *Chapter::AddSectionToList(Section *section)
{
    // Only statuses above 0 count as deleted, so negative statuses are listed too. The section is
    // returned whether or not it was listed.
    if (section->GetStatus() <= 0) {
        sections.push_back(section);
        modelstore::ListChanged();
    }
    return section;
}

void Chapter::RemoveSectionFromList(qint64 section_id)
{
    // remove_if moves every entry with this id to the tail, so duplicates go together. The Section
    // objects themselves are not freed.
    const auto end = std::remove_if(sections.begin(), sections.end(),
        [section_id](Section *s) { return s->GetId() == section_id; });
    if (end == sections.end())
        return;
    sections.erase(end, sections.end());
    modelstore::ListChanged();
}

Section *Chapter::AddSection(const QString &section_name)
{
    if (section_name.isEmpty())
        return nullptr;
    const qint64 new_id = modelstore::TakeId(QStringLiteral("section_free_id_list"));
    // TakeId gives 0 when the pool of free ids is empty.
    if (new_id == 0)
        return nullptr;
    // Content starts empty, and this chapter's id becomes the section's parent.
    auto *section = new Section(new_id, id, section_name, QString());
    section->SetSortId(modelstore::NextSortId(sections));
    const qint64 now = modelstore::NowMs();
    section->SetCreateTime(now);
    section->SetModifyTime(now);
    section->Save(true);
    section->Sync();
    sections.push_back(section);
    modelstore::ListChanged();
    return section;
}

// Unlike Course::FindChapter, the list is searched as it stands, without sorting; the first match
// wins.
Section *Chapter::FindSection(qint64 section_id) const
{
    for (Section *section : sections) {
        if (section->GetId() == section_id)
            return section;
    }
    return nullptr;
}

Section *Chapter::FindSectionByName(const QString &section_name) const
{
    for (Section *section : sections) {
        if (section->GetName() == section_name)
            return section;
    }
    return nullptr;
}

std::vector<Section *> Chapter::GetSections(bool ascending)
{
    // Sorts the member list in place, so ListedSections shows this order afterwards.
    modelstore::SortBySortId(sections, ascending);
    return sections;
}

void Chapter::DeleteSection(qint64 section_id)
{
    Section *section = FindSection(section_id);
    if (!section)
        return;
    // Status 1 is saved and synced before the entry leaves the list; the Section object is not
    // freed.
    section->SetStatus(1);
    section->Save(true);
    section->Sync();
    RemoveSectionFromList(section_id);
}

bool Chapter::Save(bool touch)
{
    if (touch)
        modify_time = modelstore::NowMs();
    return modelstore::Write("Chapter", kSaveChapter,
        { id, course_id, name, sort_id, create_time, modify_time, sync_time, res_id, status });
}

void Chapter::LoadSections()
{
    // Rows are read before anything is written back, so that no repair
    // writes into the table while its select is being stepped.
    std::vector<Section *> loaded;
    {
        SqlQuery query(modelstore::Db());
        query.exec(kLoadSections, { id });
        while (query.next())
            loaded.push_back(ReadSection(query));
    }
    // Deleted rows are read and repaired too, but AddSectionToList leaves them out of the list.
    for (Section *section : loaded) {
        bool repaired = modelstore::RepairTimes(section);
        // Example: id 42 with sort_id 0 gets -42, which places it after every positive sort id in
        // a highest-first order.
        if (section->GetSortId() == 0) {
            // sort_id is 32-bit: an id beyond that range keeps its low bits.
            section->SetSortId(static_cast<int>(-section->GetId()));
            repaired = true;
        }
        if (repaired) {
            section->Save(true);
            section->Sync();
        }
        // Appends to the list as it stands; nothing is cleared first.
        AddSectionToList(section);
    }
}

void Chapter::Sync()
{
    ResUpdate record;
    record.kind = "chapter";
    record.res_id = res_id;
    record.id = id;
    // parent_id carries the owning course; level and sync_time are not sent.
    record.parent_id = course_id;
    record.name = name;
    record.sort_id = sort_id;
    record.create_time = create_time;
    record.modify_time = modify_time;
    record.status = status;
    SendResUpdate(std::move(record));
}

} // namespace pennaro
