#pragma once

#include "net/netmessages.h"

namespace pennaro {
class Chapter;
class Course;
class Section;
} // namespace pennaro

// What the sync client copies between the model's records and the records
// of the wire, and the checks a record from the server passes before it
// reaches the model. Main thread (the model's records are read).
namespace silk::syncrecords {

// The upload records of sync_post. A page loaded by
// CourseManager::LoadFirstUnsyncedSection holds its content in the stored
// Base64 form, which goes out as it is.
net::CourseRecord ToRecord(const pennaro::Course &course);
net::ChapterRecord ToRecord(const pennaro::Chapter &chapter);
net::SectionRecord ToUploadRecord(const pennaro::Section &stored_page);

// Whether a record from the server names ids the model can hold: its id and
// its parent's id above 0, except the hidden notebook's -1.
bool HasValidIds(const net::CourseRecord &course);
bool HasValidIds(const net::ChapterRecord &chapter);
bool HasValidIds(const net::SectionRecord &page);

} // namespace silk::syncrecords
