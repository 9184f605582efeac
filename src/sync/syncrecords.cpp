/*
 * Copies the model's notebooks, sections and pages field by field into wire records for sync_post,
 * and checks the ids of records from the server before they reach the model. The copies only read
 * the model objects, and the checks look at nothing but the wire record's ids.
 */
#include "syncrecords.h"

#include "course/chapter.h"
#include "course/course.h"
#include "course/section.h"

namespace silk::syncrecords {

net::CourseRecord ToRecord(const pennaro::Course &course)
{
    net::CourseRecord record;
    record.id = course.GetId();
    record.name = course.GetName();
    record.create_time = course.GetCreateTime();
    record.modify_time = course.GetModifyTime();
    record.sync_time = course.GetSyncTime();
    record.status = course.GetStatus();
    return record;
}

net::ChapterRecord ToRecord(const pennaro::Chapter &chapter)
{
    net::ChapterRecord record;
    record.id = chapter.GetId();
    record.course_id = chapter.GetCourseId();
    record.name = chapter.GetName();
    record.sort_id = chapter.GetSortId();
    record.create_time = chapter.GetCreateTime();
    record.modify_time = chapter.GetModifyTime();
    record.sync_time = chapter.GetSyncTime();
    record.status = chapter.GetStatus();
    return record;
}

net::SectionRecord ToUploadRecord(const pennaro::Section &stored_page)
{
    net::SectionRecord record;
    record.id = stored_page.GetId();
    record.chapter_id = stored_page.GetChapterId();
    record.name = stored_page.GetName();
    // The stored content is already Base64 text, which is plain ASCII, so toLatin1 gives its bytes
    // unchanged and nothing is encoded again here.
    record.content_base64 = stored_page.GetContent().toLatin1();
    record.sort_id = stored_page.GetSortId();
    record.create_time = stored_page.GetCreateTime();
    record.modify_time = stored_page.GetModifyTime();
    record.sync_time = stored_page.GetSyncTime();
    record.status = stored_page.GetStatus();
    return record;
}

bool HasValidIds(const net::CourseRecord &course)
{
    // An id of -1 passes so that the hidden notebook is accepted; 0 and every other negative id
    // fail.
    return course.id > 0 || course.id == -1;
}

bool HasValidIds(const net::ChapterRecord &chapter)
{
    // A section may belong to the hidden notebook (course_id -1), but its own id must be above 0.
    return chapter.id > 0 && (chapter.course_id > 0 || chapter.course_id == -1);
}

bool HasValidIds(const net::SectionRecord &page)
{
    // Pages have no -1 exception on either id: a chapter_id of -1 is rejected like 0.
    return page.id > 0 && page.chapter_id > 0;
}

} // namespace silk::syncrecords
