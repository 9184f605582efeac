#include "notecontext.h"

#include <QDebug>

#include "course/coursemanager.h"
#include "course/section.h"
#include "store/diffwatcher.h"
#include "store/storecontext.h"

NoteContext::NoteContext(Option *option, DiffWatcherSource diff_watcher, QObject *parent)
    : QObject(parent)
    , option_(option)
    , diff_watcher_(std::move(diff_watcher))
{
}

void NoteContext::setOpenSection(qint64 section_id, EditorText text)
{
    section_id_ = section_id;
    editor_text_ = std::move(text);
}

void NoteContext::saveSectionContent()
{
    pennaro::CourseManager *model = pennaro::ContextModel();
    if (!model || !editor_text_)
        return;
    pennaro::Section *page = model->FindSection(section_id_);
    if (!page)
        return;
    QString markdown;
    if (!editor_text_(&markdown)) {
        qInfo() << "[NoteContext] save content result:" << -1;
        return;
    }
    if (markdown == page->GetContent())
        return;
    page->SetContent(markdown);
    if (pennaro::DiffWatcher *watcher = diff_watcher_ ? diff_watcher_() : nullptr)
        watcher->onSectionContentSaved(page->GetId(), markdown);
    page->SaveWithThread();
    page->Sync();
}
