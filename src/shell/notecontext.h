#pragma once

#include "pageeditor.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>

namespace pennaro {
class Chapter;
class Course;
class DiffWatcher;
class Section;
} // namespace pennaro
namespace silk {
class QmlMarkdown;
}

// The page controller (QML context property "NoteContext"): knows which
// notebook, section and page the main window shows, owns the document
// wrapper of the main editor item, decides when the open page is saved and
// tells the rest of the program that a page opened, closed or changed. Made
// by the application manager with the settings object, again after a logout.
//
// An edit is never lost: every road that replaces the editor's page saves it
// first; where no save may run (a page switch with "storage.switchNoteAutoSave"
// off) the unsaved text becomes the page's newest snapshot; a version of the
// open page from another device never replaces unsaved edits (the edit is
// saved, the other version kept as the newest snapshot). A page open in
// another editor as well (a standalone page window) stays coherent with it
// (see PageEditor).
//
// Main thread only.
class NoteContext : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString section_name READ sectionName WRITE setSectionName NOTIFY sectionNameChanged)
    // A page is open: the main editor takes typing only then, so that
    // nothing typed goes to no page.
    Q_PROPERTY(bool section_open READ isSectionOpen NOTIFY sectionOpenChanged)
public:
    NoteContext(Option *option, NoteContextServices services, QObject *parent = nullptr);
    ~NoteContext() override;

    Option *option() const { return option_; }
    // The main page editor's document wrapper; null while none is bound.
    silk::QmlMarkdown *editor() const { return editor_ ? editor_->markdown() : nullptr; }
    // The settings and services of the save path, for other editors of pages.
    const NoteContextServices &services() const { return services_; }
    // The page history watcher and the snapshot ring of the services; null
    // when there is none.
    pennaro::DiffWatcher *diffWatcher() const;
    Backup *backup() const;

    QString sectionName() const { return section_name_; }
    void setSectionName(const QString &name);
    bool isSectionOpen() const { return section_id_ != 0; }

    // Binds the editor item "edit_markdown" below "markdown_root_object" of
    // the main window's view; no page is open afterwards.
    void bindMainWindow(QObject *main_window_view);
    // The main window's page choice: saves the open page (or keeps its
    // unsaved text as a snapshot), closes it and loads the chosen one, which
    // is remembered for the next start.
    void changeSection(int course_id, int chapter_id, int section_id);
    // A version of a page stored from another device (the sync client).
    void onSectionSync(pennaro::Section *page);
    // The Lua note library's page choice, through the main window.
    void openSection(int course_id, int chapter_id, int section_id);
    // Renames, saves and sends a page; emits sectionNewName.
    void setSectionName(qint64 section_id, const QString &name);
    // Colours words by part of speech in the bound editor, or stops.
    void applyChineseHighlight(bool on);
    // Loads the open page again from the editor's own markdown.
    void reloadEditor();
    // The page is about to be deleted: when it is the open one, its unsaved
    // text is stored, the close is announced and the editor emptied (still
    // bound), with no page open (section_open false, so the editor takes no
    // typing until the screens open another page).
    void closeDeletedPage(qint64 section_id);
    // Loads `text` into the editor as the open page's new text: the open
    // page's unsaved edits are stored first, and the new text is saved like
    // an edit. False (nothing changed) when no page is open.
    bool restoreOpenPage(const QString &text);

    // New records with their default names; null when nothing was added.
    pennaro::Course *addCourse();
    pennaro::Chapter *addChapter();
    pennaro::Section *addSection();
    // A new page in the open section, or else in the first section of the
    // first notebook, whose id goes to `course_id`.
    pennaro::Section *addQuickSection(int *course_id);

    // The per-user key-value store; both non-empty to write.
    virtual void setValue(const QString &key, const QString &value);
    virtual QString value(const QString &key);

signals:
    void sectionNameChanged(QString section_name);
    void documentTextChanged(QString content);
    void sectionNewName(qlonglong section_id, QString section_name);
    void sectionOpenChanged(bool section_open);

public slots:
    // Every change of the bound editor's text: restarts the dirty check
    // (100 ms) and the idle save.
    void onDocumentDirty();

public:
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void clearText();
    Q_INVOKABLE void onCourseOpen(int course_id);
    Q_INVOKABLE void onCourseClose();
    Q_INVOKABLE void onChapterOpen(int course_id, int chapter_id);
    Q_INVOKABLE void onChapterClose();
    Q_INVOKABLE void onSectionOpen(int course_id, int chapter_id, int section_id);
    Q_INVOKABLE void onSectionClose();
    // Stores the editor's markdown in the open page when it differs from the
    // stored content: the page, the history's note of it, "modified" off,
    // the write queued on the IO worker and the send to the server.
    Q_INVOKABLE void saveSectionContent();
    // Postpones the idle save (the editor page calls it on caret moves).
    Q_INVOKABLE void pushUpdate();
    Q_INVOKABLE void openSectionHistory();
    Q_INVOKABLE void onGlobalMouseMove();
    Q_INVOKABLE int getCurrentCourseId() const { return static_cast<int>(course_id_); }
    Q_INVOKABLE int getCurrentChapterId() const { return static_cast<int>(chapter_id_); }
    Q_INVOKABLE int getCurrentSectionId() const { return static_cast<int>(section_id_); }

private:
    void setOpenSectionId(qint64 section_id);
    void sendCloseNotice();
    // A new page with the default name in the section (none: nothing).
    pennaro::Section *addPageTo(pennaro::Chapter *chapter);
    // Loads the page (or nothing, for null) into the editor.
    void showPage(pennaro::Section *page, int course_id, int chapter_id);
    // A new editor over the item, with its delegate and change signal.
    void attachEditor(QObject *item, bool chinese_highlight);
    void releaseEditor();
    // Saves the open page before the editor shows another; with `may_save`
    // false only keeps unsaved text as the page's newest snapshot.
    void keepOpenPage(bool may_save);
    void saveOpenState();

    Option *option_;
    NoteContextServices services_;
    // The main window's editor and its save path; null while none is bound.
    PageEditor *editor_ = nullptr;
    QPointer<QObject> main_window_view_;
    QString section_name_;
    qint64 course_id_ = 0;
    qint64 chapter_id_ = 0;
    qint64 section_id_ = 0;
};
