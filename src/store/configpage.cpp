/*
 * Finds or creates settings pages in the chapter "configs" of the hidden notebook of the store
 * context's model, writes text into them, and builds the shortcut page hook from these two steps.
 * Each call of either hook function goes through FindOrAddConfigPage again, so no page pointer is
 * kept between calls. The reader gives an empty optional, and the writer gives false, when no page
 * can be found or made.
 */
#include "configpage.h"

#include "course/chapter.h"
#include "course/course.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "storecontext.h"

namespace pennaro {

namespace {

const QString kConfigsChapter = QStringLiteral("configs");
const QString kShortcutPage = QStringLiteral("shortcut");

} // namespace

Section *FindOrAddConfigPage(const QString &name)
{
    CourseManager *manager = ContextModel();
    Course *hidden = manager ? manager->FindHiddenCourse() : nullptr;
    if (!hidden)
        return nullptr;
    Chapter *configs = hidden->FindChapterByName(kConfigsChapter);
    if (!configs)
        configs = hidden->AddChapter(kConfigsChapter);
    if (!configs)
        return nullptr;
    Section *page = configs->FindSectionByName(name);
    // An existing page of that name is returned rather than a second one being added.
    return page ? page : configs->AddSection(name);
}

bool WriteConfigPage(Section *page, const QString &text)
{
    page->SetContent(text);
    const bool saved = page->Save(true);
    // Sync runs whatever Save reported, and only the result of Save decides the return value.
    page->Sync();
    return saved;
}

ShortcutPageHook ShortcutPageHookOverModel()
{
    return {
        []() -> std::optional<QString> {
            const Section *page = FindOrAddConfigPage(kShortcutPage);
            // With no page the reader gives nullopt, which the caller can tell apart from a page
            // whose content is empty.
            return page ? std::optional<QString>(page->GetContent()) : std::nullopt;
        },
        [](const QString &text) {
            Section *page = FindOrAddConfigPage(kShortcutPage);
            return page && WriteConfigPage(page, text);
        },
    };
}

} // namespace pennaro
