#pragma once

// The notebook model as the `note` library hands it to scripts: copies in
// plain records, made on the UI thread, which owns the model and changes it
// in place. Records cross to the extension thread; model pointers never do.
//
// UI thread only. The model is the signed-in user's (the store context's);
// while signed out every lookup finds nothing. A missing notebook, section
// or page gives no value.

#include "scriptvalues.h"

#include <optional>
#include <vector>

namespace silk::notemodel {

// The live notebooks with ids above 0 (the hidden one never), by id.
std::vector<NotebookRecord> Courses();
std::optional<NotebookRecord> Course(qint64 courseId);
// The notebook's sections, highest sort id first; `course_id` is the id
// asked for.
std::optional<std::vector<SectionRecord>> Chapters(qint64 courseId);
std::optional<SectionRecord> Chapter(qint64 courseId, qint64 chapterId);
// The section's pages, highest sort id first; `course_id` and `chapter_id`
// are the ids asked for.
std::optional<std::vector<PageRecord>> Sections(qint64 courseId, qint64 chapterId);
std::optional<PageRecord> Section(qint64 courseId, qint64 chapterId, qint64 sectionId);
// The page found anywhere; `chapter_id` is its own section, `course_id`
// that section's notebook, or 0 when the section is not listed.
std::optional<PageRecord> Section(qint64 sectionId);

} // namespace silk::notemodel
