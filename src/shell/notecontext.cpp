#include "notecontext.h"

#include <QDebug>

#include "appmanager/appmanager.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "store/diffwatcher.h"

NoteContext::NoteContext(Option *option, QObject *parent)
    : QObject(parent)
    , option_(option)
{
}

void NoteContext::setOpenSection(qint64 section_id, EditorText text)
{
    section_id_ = section_id;
    editor_text_ = std::move(text);
}

void NoteContext::saveSectionContent()
{
    pennaro::AppManager *app = pennaro::AppManager::GetInstance();
    pennaro::CourseManager *model = app->GetCourseManager();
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
    app->GetDiffWatcher()->onSectionContentSaved(page->GetId(), markdown);
    page->SaveWithThread();
    page->Sync();
}
