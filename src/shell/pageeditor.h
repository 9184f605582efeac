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
// Editors of the same page show one text and lose nothing typed in either:
// an editor opening a page has every other editor of it store its unsaved
// edits first; an editor stores its edits onto the page as it is now (a
// three-way merge with the text it loaded, when another editor stored since),
// after every other editor of the page has stored its own; afterwards every
// other editor loads the page again, the caret kept where it can be. An
// editor whose page is open elsewhere too stores its edits as it loses the
// keyboard, so the one typed in next already shows them. An edit that does
// not merge cleanly, and a page too large to store (the editor then shows
// "notStoredBytes"), are kept as the page's newest snapshot.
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
    // Loads the page once every other editor of it has stored its edits.
    void open(pennaro::Section *page);
    // Empties the editor for no page; nothing is checked or saved after.
    void empty();
    // Loads text as an edit of the page: it is not the baseline, so the next
    // save stores it.
    void loadAsEdit(const QString &text, qint64 section_id);
    // Stores the editor's markdown in the open page when it holds edits.
    SaveResult save();
    // The page's text stored from elsewhere since the editor loaded it gives
    // way to the editor's edits at the next save instead of taking them in
    // (the caller keeps that text, a version from another device, aside).
    void giveWayToEdits(const pennaro::Section *page);
    // Before the editor shows another page: saves (or, with `may_save`
    // false or a failed save, keeps unsaved text as the newest snapshot).
    void keepOpenPage(bool may_save);
    // The editor holds edits not stored: its markdown differs from the
    // text it loaded or last saved (true while that is still unknown).
    bool differsFromBaseline(const QString &markdown) const;
    bool keepAsSnapshot(qint64 section_id, const QString &text, const char *why) const;

    // Postpones the idle save.
    void pushUpdate();

    // Every editor of `page` but `except` stores its unsaved edits.
    static void storeUnsavedEdits(pennaro::Section *page, const PageEditor *except);

public slots:
    // Every change of the item's text: restarts the dirty check and the
    // idle save.
    void onDocumentDirty();

private slots:
    void onActiveFocusChanged(bool focused);

signals:
    // The dirty check found edits (the page's markdown as the editor has it).
    void edited(const QString &markdown);

private:
    // The open page when the editor holds it; null otherwise.
    pennaro::Section *openPage() const;
    // The editor's text when it holds edits of `page` not stored in it.
    bool unsavedText(const pennaro::Section *page, QString *markdown);
    bool isUnchanged(const QString &markdown, const pennaro::Section *page) const;
    // Stores the editor's edits onto the page; `merged` tells whether the
    // stored text took in another editor's, so that this one shows it too.
    SaveResult store(pennaro::Section *page, const QString &markdown, bool *merged = nullptr);
    // The editor's edits applied to the page's text as it is now.
    QString mergedOntoPage(const pennaro::Section *page, const QString &markdown) const;
    bool refuseTooLarge(const pennaro::Section *page, const QString &text);
    // Keeps text that could not be stored as the newest snapshot, once.
    void keepUnstored(qint64 section_id, const QString &text, const char *why);
    // Other editors of `page` that do not show its text load it again.
    void reloadOthers(const pennaro::Section *page);
    // Another editor shows this editor's page.
    bool pageOpenElsewhere() const;
    void reloadKeepingCaret(const pennaro::Section *page);
    void takeBaseline();
    // The editor is still taking in a load (read-only until then).
    bool loading() const;
    void restartAutoSave();
    void runDirtyCheck();
    void setModified(bool modified);
    // The editor's notice of a page too large to store (0: none).
    void showNotStored(int bytes);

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
    // The page's stored text that the baseline stands for: the page holding
    // anything else has been stored from elsewhere since.
    QString baseline_source_;
    // The text this editor last kept as a snapshot, so that idle saves of a
    // page too large to store keep it once.
    QString last_kept_;
    // The editor's text id of the load the baseline is taken from: a text
    // another caller loads into the editor meanwhile is no baseline.
    qint64 baseline_text_id_ = 0;
    // Where the caret goes once a reload has ended (-1: nowhere).
    int pending_caret_ = -1;
};
