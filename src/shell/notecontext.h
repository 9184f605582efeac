#pragma once

#include "textcachedelegate.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class Backup;
class Option;
class TextCache;
namespace pennaro {
class Chapter;
class Course;
class DiffWatcher;
class Section;
} // namespace pennaro
namespace silk {
class QmlMarkdown;
}

// What the page controller needs of the application manager, which fills
// it when it makes the controller. Each may be empty or answer null; the
// controller then does without.
struct NoteContextServices
{
    // The page history watcher, told of every open, save and close.
    std::function<pennaro::DiffWatcher *()> diffWatcher;
    // The signed-in user's snapshot ring; null while signed out.
    std::function<Backup *()> backup;
    // The editors' shared text store.
    std::function<TextCache *()> textCache;
    // A QML object of the current engine by object name.
    std::function<QObject *(const QString &name)> findQmlObject;
    // Remembers the open notebook, section and page (0: none).
    std::function<void(qint64 course_id, qint64 chapter_id, qint64 section_id)> saveOpenState;
    // Opens a top-level window from QML.
    std::function<void(const QUrl &url)> createStandaloneWindow;
    // Where the editor's pasted pictures go.
    PictureUploadAccess upload;
};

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
// saved, the other version kept as the newest snapshot).
//
// Main thread only.
class NoteContext : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString section_name READ sectionName WRITE setSectionName NOTIFY sectionNameChanged)
public:
    NoteContext(Option *option, NoteContextServices services, QObject *parent = nullptr);
    ~NoteContext() override;

    Option *option() const { return option_; }
    // The main page editor's document wrapper; null while none is bound.
    silk::QmlMarkdown *editor() const { return editor_; }
    // The page history watcher and the snapshot ring of the services; null
    // when there is none.
    pennaro::DiffWatcher *diffWatcher() const;
    Backup *backup() const;

    QString sectionName() const { return section_name_; }
    void setSectionName(const QString &name);

    // Binds the editor item "edit_markdown" below "markdown_root_object" of
    // the main window's view; no page is open afterwards.
    void bindMainWindow(QObject *main_window_view);
    // The main window's page choice: saves the open page (or keeps its
    // unsaved text as a snapshot), closes it and loads the chosen one.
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
    // bound), with no page open, so nothing typed afterwards goes to a page
    // no save can reach.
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
    enum class SaveResult { NothingOpen, Unchanged, Saved, NotSaved };

    SaveResult saveOpenPage();
    // Saves the open page before the editor shows another; with `may_save`
    // false only keeps unsaved text as the page's newest snapshot.
    void keepOpenPage(bool may_save);
    bool keepAsSnapshot(qint64 section_id, const QString &text, const char *why);
    void sendCloseNotice();
    // A new page with the default name in the section (none: nothing).
    pennaro::Section *addPageTo(pennaro::Chapter *chapter);
    // Loads the page (or nothing, for null) into the editor.
    void showPage(pennaro::Section *page, int course_id, int chapter_id);
    // A new wrapper over the item, with its delegate and change signal.
    void attachEditor(QObject *item, bool chinese_highlight);
    void releaseEditor();
    void setModified(bool modified);
    // Loads text into the editor and takes the baseline once it is in.
    void loadEditor(const QString &text, qint64 section_id);
    void takeBaseline();
    // The editor's markdown holds nothing that is not stored in the page.
    bool isUnchanged(const QString &markdown, const pennaro::Section *page) const;
    void restartAutoSave();
    void runDirtyCheck();
    void saveOpenState();

    Option *option_;
    NoteContextServices services_;
    silk::QmlMarkdown *editor_ = nullptr;
    QPointer<QObject> editor_item_;
    QPointer<QObject> main_window_view_;
    QTimer dirty_timer_;
    QTimer auto_save_timer_;
    QString section_name_;
    qint64 course_id_ = 0;
    qint64 chapter_id_ = 0;
    qint64 section_id_ = 0;
    // The open page as the editor gave it back right after loading it, or
    // as last saved from it: the editor holding anything else holds unsaved
    // edits. A page's markdown may come back from the editor normalised
    // (trailing blank lines, escapes); that is no edit. Pending until the
    // current load has ended.
    QString baseline_;
    bool baseline_pending_ = true;
    // The editor's text id of the load the baseline is taken from: a text
    // another caller loads into the editor meanwhile is no baseline.
    qint64 baseline_text_id_ = 0;
};
