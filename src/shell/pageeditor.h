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

// One editor item and the page it edits, with the page controller's save
// path: the item is marked "modified" 100 ms after the last change, the page
// is saved once the user has been idle ("storage.noActionAutoSaveInterval")
// and whenever its owner asks. The main window's editor and every standalone
// page window have one.
//
// Editors of the same page stay coherent, so that nothing typed in either is
// lost: before one stores its edits, every other editor of the page that
// holds unsaved edits stores them first and they are kept as the page's
// newest snapshot (the later save wins the page); afterwards every other
// editor of the page loads it again, the caret kept where it can be.
//
// Main thread only.
class PageEditor : public QObject
{
    Q_OBJECT
public:
    enum class SaveResult { NothingOpen, Unchanged, Saved, NotSaved };

    // `page_id` answers the page the owner has open, the one a save stores
    // (0: none); the editor may meanwhile be emptied for a page still to
    // come, and then nothing is saved.
    PageEditor(QObject *item, bool chinese_highlight, Option *option,
        const NoteContextServices &services, std::function<qint64()> page_id);
    ~PageEditor() override;

    silk::QmlMarkdown *markdown() const { return markdown_; }
    QObject *item() const { return item_; }

    // Loads text into the editor; its baseline is taken once it is in.
    void load(const QString &text, qint64 section_id);
    // Empties the editor for no page; nothing is checked or saved after.
    void empty();
    // Loads text as an edit of the page: it is not the baseline, so the next
    // save stores it.
    void loadAsEdit(const QString &text, qint64 section_id);
    // Stores the editor's markdown in the open page when it holds edits.
    SaveResult save();
    // Before the editor shows another page: saves (or, with `may_save`
    // false or a failed save, keeps unsaved text as the newest snapshot).
    void keepOpenPage(bool may_save);
    // The editor holds edits not stored: its markdown differs from the
    // text it loaded or last saved (true while that is still unknown).
    bool differsFromBaseline(const QString &markdown) const;
    bool keepAsSnapshot(qint64 section_id, const QString &text, const char *why) const;

    // Postpones the idle save.
    void pushUpdate();

public slots:
    // Every change of the item's text: restarts the dirty check and the
    // idle save.
    void onDocumentDirty();

signals:
    // The dirty check found edits (the page's markdown as the editor has it).
    void edited(const QString &markdown);

private:
    // The open page when the editor holds it; null otherwise.
    pennaro::Section *openPage() const;
    // The editor's text when it holds edits of `page` not stored in it.
    bool unsavedText(const pennaro::Section *page, QString *markdown);
    bool isUnchanged(const QString &markdown, const pennaro::Section *page) const;
    SaveResult store(pennaro::Section *page, const QString &markdown);
    // Other editors of `page`: store what they hold first, reload after.
    void storeOthersFirst(pennaro::Section *page);
    void reloadOthers(const pennaro::Section *page);
    void reloadKeepingCaret(const pennaro::Section *page);
    void takeBaseline();
    void restartAutoSave();
    void runDirtyCheck();
    void setModified(bool modified);

    Option *option_;
    const NoteContextServices services_;
    std::function<qint64()> page_id_;
    silk::QmlMarkdown *markdown_;
    QPointer<QObject> item_;
    QTimer dirty_timer_;
    QTimer auto_save_timer_;
    // The page as the editor gave it back right after loading it, or as
    // last saved from it: the editor holding anything else holds unsaved
    // edits. A page's markdown may come back from the editor normalised
    // (trailing blank lines, escapes); that is no edit. Pending until the
    // current load has ended.
    QString baseline_;
    bool baseline_pending_ = true;
    // The editor's text id of the load the baseline is taken from: a text
    // another caller loads into the editor meanwhile is no baseline.
    qint64 baseline_text_id_ = 0;
    // Where the caret goes once a reload has ended (-1: nowhere).
    int pending_caret_ = -1;
};
