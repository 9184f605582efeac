/*
 * Ties one QML editor item to the page it edits. A 100 ms dirty check sets the item's "modified"
 * property, an idle timer saves, and save() stores the markdown into the page that the owner's
 * page_id callback names. Each editor registers in a shared list, so the editors of one page can
 * store one another's unsaved edits first and reload after a store. An editor keeps a baseline
 * (its markdown right after a load or save) and the stored text that baseline stands for. With
 * these it tells real edits from normalisation and merges three-way onto a page stored meanwhile.
 * Text that cannot be stored becomes a backup snapshot.
 */
#include "pageeditor.h"

#include "backup.h"
#include "course/coursemanager.h"
#include "course/section.h"
#include "editor/basetextedit.h"
#include "notecontext.h"
#include "option.h"
#include "qmlmarkdown.h"
#include "store/diff/diffhelper.h"
#include "store/diffwatcher.h"
#include "store/storecontext.h"

#include <QDateTime>
#include <QDebug>

#include <algorithm>
#include <vector>

namespace {

constexpr int kDirtyCheckMs = 100;

// Every editor alive, in the order they were made: the editors of one page
// find each other here.
std::vector<PageEditor *> &LiveEditors()
{
    static std::vector<PageEditor *> editors;
    return editors;
}

// Null without a course model or for id 0, the "no page" value.
pennaro::Section *FindPage(qint64 section_id)
{
    pennaro::CourseManager *model = pennaro::ContextModel();
    return model && section_id != 0 ? model->FindSection(section_id) : nullptr;
}

// What the database and the server take: a page whose Base64 text stays
// within the limit.
constexpr int kMaxStoredBytes = pennaro::Section::kMaxEncodedContent / 4 * 3;

} // namespace

PageEditor::PageEditor(QObject *item, bool chinese_highlight, Option *option,
    const NoteContextServices &services, std::function<qint64()> page_id)
    : option_(option)
    , services_(services)
    , page_id_(std::move(page_id))
    , markdown_(new silk::QmlMarkdown(item, chinese_highlight))
    , item_(item)
{
    // Single shot and restarted on each change, so the check runs 100 ms after the last one.
    dirty_timer_.setSingleShot(true);
    dirty_timer_.setInterval(kDirtyCheckMs);
    connect(&dirty_timer_, &QTimer::timeout, this, &PageEditor::runDirtyCheck);
    auto_save_timer_.setSingleShot(true);
    connect(&auto_save_timer_, &QTimer::timeout, this, [this] { save(); });
    if (BaseTextEdit *edit = markdown_->editor()) {
        // A delegate the editor already has is kept.
        if (!edit->cacheDelegate()) {
            TextCache *texts = services_.textCache ? services_.textCache() : nullptr;
            edit->setCacheDelegate(new TextCacheDelegate(texts, option_, services_.upload,
                { services_.createStandaloneWindow, services_.findQmlObject }));
        }
        // The editor turning writable marks the end of a load; turning read-only needs nothing.
        connect(edit, &QuickTextEdit::readOnlyChanged, this, [this, edit](bool read_only) {
            if (read_only)
                return;
            takeBaseline();
            // Checks what the load left: a restored text is an edit.
            dirty_timer_.start();
            // After the loader has put the caret at the start.
            QMetaObject::invokeMethod(this, [this, edit, text_id = markdown_->textId()] {
                if (pending_caret_ < 0 || markdown_->textId() != text_id)
                    return;
                // Clamped because the reloaded text may be shorter: caret 500 in a 320-character
                // text goes to 320.
                edit->setCursorPosition(std::min(pending_caret_, edit->length()));
                pending_caret_ = -1;
            }, Qt::QueuedConnection);
        });
    }
    // Lets QML show the limit beside the "notStoredBytes" notice.
    item->setProperty("storeLimitBytes", kMaxStoredBytes);
    connect(item, SIGNAL(textChanged()), this, SLOT(onDocumentDirty()));
    connect(item, SIGNAL(activeFocusChanged(bool)), this, SLOT(onActiveFocusChanged(bool)));
    LiveEditors().push_back(this);
}

PageEditor::~PageEditor()
{
    auto &editors = LiveEditors();
    // Leaves the list first, so other editors' loops never reach a dying editor.
    editors.erase(std::remove(editors.begin(), editors.end(), this), editors.end());
    if (item_)
        disconnect(item_, nullptr, this, nullptr);
    delete markdown_;
}

// ---- Loading ---------------------------------------------------------------

void PageEditor::load(const QString &text, qint64 section_id)
{
    // The page text is the merge source at once; the baseline waits for the editor's own rendering
    // of it.
    baseline_pending_ = true;
    baseline_source_ = text;
    pending_caret_ = -1;
    // A new load clears any too-large notice and the modified mark.
    showNotStored(0);
    setModified(false);
    markdown_->setPlainText(text, section_id);
    // Recorded so that takeBaseline ignores a text another caller loads meanwhile.
    baseline_text_id_ = markdown_->textId();
    // An empty page (or one rendered here) is in at once; others once the
    // editor turns writable.
    if (!loading())
        takeBaseline();
}

void PageEditor::open(pennaro::Section *page)
{
    // Other editors store first, so the text loaded here already holds their edits. Those whose
    // store merged reload it too.
    storeUnsavedEdits(page, this);
    reloadOthers(page);
    load(page->GetContent(), page->GetId());
}

void PageEditor::empty()
{
    // Stopped first, so neither timer checks or saves the emptied editor.
    dirty_timer_.stop();
    auto_save_timer_.stop();
    load(QString(), 0);
}

void PageEditor::loadAsEdit(const QString &text, qint64 section_id)
{
    // The baseline is left alone. The dirty check then sees this text as an edit, and the idle
    // save stores it.
    markdown_->setPlainText(text, section_id);
    onDocumentDirty();
}

void PageEditor::takeBaseline()
{
    QString markdown;
    // Nothing changes when no baseline is pending, when another load replaced the text, or when
    // the markdown cannot be read yet. The next readOnlyChanged tries again.
    if (!baseline_pending_ || markdown_->textId() != baseline_text_id_
        || markdown_->toPlainText(&markdown) != 0)
        return;
    baseline_ = markdown;
    baseline_pending_ = false;
}

bool PageEditor::differsFromBaseline(const QString &markdown) const
{
    return baseline_pending_ || markdown != baseline_;
}

bool PageEditor::isUnchanged(const QString &markdown, const pennaro::Section *page) const
{
    // Equal to the stored text, or to the baseline, the normalised form the editor gave back for
    // it.
    return markdown == page->GetContent() || (!baseline_pending_ && markdown == baseline_);
}

pennaro::Section *PageEditor::openPage() const
{
    pennaro::Section *page = FindPage(page_id_ ? page_id_() : 0);
    // An editor emptied for a new page no longer holds the open one.
    return page && markdown_->sectionId() == page->GetId() ? page : nullptr;
}

bool PageEditor::unsavedText(const pennaro::Section *page, QString *markdown)
{
    // Only the editor holding `page` answers; its text counts only when it is neither the stored
    // text nor the baseline.
    return openPage() == page && markdown_->toPlainText(markdown) == 0
        && !isUnchanged(*markdown, page);
}

// ---- Saving ----------------------------------------------------------------

PageEditor::SaveResult PageEditor::save()
{
    // Uses the page the owner has open, not the one the editor shows; they differ after empty().
    pennaro::Section *page = FindPage(page_id_ ? page_id_() : 0);
    if (!page)
        return SaveResult::NothingOpen;
    QString markdown;
    const int result = markdown_->toPlainText(&markdown);
    if (result != 0) {
        qInfo() << "[NoteContext] save content result:" << result;
        return SaveResult::NotSaved;
    }
    // An unchanged text returns before the section check, so it is never logged as an error.
    if (isUnchanged(markdown, page))
        return SaveResult::Unchanged;
    if (markdown_->sectionId() != page->GetId()) {
        qWarning().noquote() << "save content error:" << page->GetId() << page->GetName()
                             << " text_id:" << markdown_->textId();
        return SaveResult::NotSaved;
    }
    // The others store first, so the merge in store() takes their edits in rather than overwriting
    // them.
    storeUnsavedEdits(page, this);
    bool merged = false;
    const SaveResult stored = store(page, markdown, &merged);
    if (stored != SaveResult::Saved)
        return stored;
    // Shows what the other editors stored as well.
    if (merged)
        reloadKeepingCaret(page);
    reloadOthers(page);
    return stored;
}

PageEditor::SaveResult PageEditor::store(pennaro::Section *page, const QString &markdown, bool *merged)
{
    // Computes `merged` before the size check, so a refused store still reports whether a merge
    // happened.
    const QString text = mergedOntoPage(page, markdown);
    if (merged)
        *merged = text != markdown;
    if (refuseTooLarge(page, text))
        return SaveResult::NotSaved;
    page->SetContent(text);
    if (services_.diffWatcher) {
        if (pennaro::DiffWatcher *watcher = services_.diffWatcher())
            watcher->onSectionContentSaved(page->GetId(), text);
    }
    setModified(false);
    // The stored text becomes both baseline and merge source: the next merge starts from this
    // save.
    baseline_ = text;
    baseline_pending_ = false;
    baseline_source_ = text;
    page->SaveWithThread();
    page->Sync();
    return SaveResult::Saved;
}

void PageEditor::giveWayToEdits(const pennaro::Section *page)
{
    // With the source equal to the page's text, mergedOntoPage passes the editor's markdown
    // through whole at the next save.
    baseline_source_ = page->GetContent();
}

QString PageEditor::mergedOntoPage(const pennaro::Section *page, const QString &markdown) const
{
    const QString &now = page->GetContent();
    // No merge while the baseline is unknown or the page still holds the text the baseline stands
    // for.
    if (baseline_pending_ || now == baseline_source_)
        return markdown;
    bool clean = false;
    // The patch from the baseline to the editor's markdown is applied to the page's current text.
    const QString merged = pennaro::DiffHelper::applyPatch(
        now, pennaro::DiffHelper::makePatch(baseline_, markdown), &clean);
    if (!clean) {
        // Part of this editor's edit met another's: the page takes what
        // applied, the whole edit stays reachable.
        keepAsSnapshot(page->GetId(), markdown, "did not merge cleanly with the page stored meanwhile");
    }
    return merged;
}

bool PageEditor::refuseTooLarge(const pennaro::Section *page, const QString &text)
{
    // The limit is the encoded limit divided by 4 and multiplied by 3, in integers, since Base64
    // writes 3 bytes as 4 characters. An encoded limit of 1001 gives 750 bytes.
    const int bytes = text.toUtf8().size();
    // The notice holds the byte count only when over the limit; 0 clears it.
    showNotStored(bytes > kMaxStoredBytes ? bytes : 0);
    if (bytes <= kMaxStoredBytes)
        return false;
    // The page keeps its stored text; the editor keeps the text and stays
    // "modified", and tells the user: shortened, the page saves again.
    qWarning().noquote() << QStringLiteral("[NoteContext] page %1 not saved: %2 UTF-8 bytes "
                                           "exceed the limit of %3")
                                .arg(page->GetId())
                                .arg(bytes)
                                .arg(kMaxStoredBytes);
    setModified(true);
    keepUnstored(page->GetId(), text, "it is too large to store");
    return true;
}

void PageEditor::storeUnsavedEdits(pennaro::Section *page, const PageEditor *except)
{
    // A copy: storing never adds or removes editors, but stay safe.
    const std::vector<PageEditor *> editors = LiveEditors();
    for (PageEditor *editor : editors) {
        QString theirs;
        bool merged = false;
        // Skips `except`, editors without unsaved text of `page`, and editors whose store did not
        // succeed.
        if (editor == except || !editor->unsavedText(page, &theirs)
            || editor->store(page, theirs, &merged) != SaveResult::Saved)
            continue;
        // What it stored took in another editor's edits: it shows them too,
        // or its next save would write them over.
        if (merged)
            editor->reloadKeepingCaret(page);
    }
}

bool PageEditor::pageOpenElsewhere() const
{
    const qint64 section_id = markdown_->sectionId();
    const std::vector<PageEditor *> &editors = LiveEditors();
    // An empty editor (section 0) never counts as showing the page.
    return section_id != 0 && std::any_of(editors.begin(), editors.end(), [&](const PageEditor *other) {
        return other != this && other->markdown_->sectionId() == section_id;
    });
}

void PageEditor::onActiveFocusChanged(bool focused)
{
    if (!focused && pageOpenElsewhere())
        save();
}

void PageEditor::reloadOthers(const pennaro::Section *page)
{
    const std::vector<PageEditor *> editors = LiveEditors();
    for (PageEditor *other : editors) {
        // One that stored the page last shows it already.
        if (other != this && other->markdown_->sectionId() == page->GetId()
            && other->baseline_source_ != page->GetContent())
            other->reloadKeepingCaret(page);
    }
}

void PageEditor::reloadKeepingCaret(const pennaro::Section *page)
{
    BaseTextEdit *edit = markdown_->editor();
    // Read before load() replaces the text; -1 when there is no editor.
    const int caret = edit ? edit->cursorPosition() : -1;
    // Stopped so that the reload's own changes neither save nor mark the page.
    dirty_timer_.stop();
    auto_save_timer_.stop();
    load(page->GetContent(), page->GetId());
    // Set after load(), which resets it to -1.
    pending_caret_ = caret;
}

void PageEditor::keepOpenPage(bool may_save)
{
    pennaro::Section *page = openPage();
    if (!page)
        return;
    // Only a failed save falls through to the snapshot. With `may_save` false, saving is skipped.
    if (may_save && save() != SaveResult::NotSaved)
        return;
    QString markdown;
    if (markdown_->toPlainText(&markdown) != 0 || isUnchanged(markdown, page))
        return;
    keepUnstored(page->GetId(), markdown, may_save ? "it could not be saved" : "saving on switch is off");
}

void PageEditor::keepUnstored(qint64 section_id, const QString &text, const char *why)
{
    // last_kept_ moves only on success, so a failed snapshot is tried again. The same text is
    // never kept twice in a row.
    if (text != last_kept_ && keepAsSnapshot(section_id, text, why))
        last_kept_ = text;
}

bool PageEditor::keepAsSnapshot(qint64 section_id, const QString &text, const char *why) const
{
    Backup *backup = services_.backup ? services_.backup() : nullptr;
    // Without a backup (signed out), the text is only logged as not kept.
    const bool kept = backup
        && backup->addSnapshot(static_cast<int>(section_id), text,
            QDateTime::currentSecsSinceEpoch());
    qInfo().noquote() << QStringLiteral("[NoteContext] page %1 (%2 characters) %3 as its newest "
                                        "snapshot: %4")
                             .arg(section_id)
                             .arg(text.size())
                             .arg(kept ? "kept" : "could not be kept", QLatin1String(why));
    return kept;
}

// ---- Dirty check and idle save ----------------------------------------------

void PageEditor::onDocumentDirty()
{
    restartAutoSave();
    dirty_timer_.start();
}

void PageEditor::pushUpdate()
{
    // Unlike onDocumentDirty, no dirty check runs.
    restartAutoSave();
}

void PageEditor::restartAutoSave()
{
    // No option or a zero interval turns the idle save off; 30 seconds starts a 30000 ms timer.
    const int seconds = option_ ? option_->noActionAutoSaveInterval() : 0;
    auto_save_timer_.stop();
    // The option keeps the interval within the range the settings offer.
    if (seconds > 0)
        auto_save_timer_.start(seconds * 1000);
}

bool PageEditor::loading() const
{
    const BaseTextEdit *edit = markdown_->editor();
    // Without an editor, nothing counts as loading.
    return edit && edit->isReadOnly();
}

void PageEditor::runDirtyCheck()
{
    // A load's own changes; the load takes its baseline when it ends.
    QString markdown;
    // During a load, or while the markdown cannot be read, the mark is left as it is.
    if (loading() || markdown_->toPlainText(&markdown) != 0)
        return;
    const pennaro::Section *page = FindPage(page_id_ ? page_id_() : 0);
    // With no page open, nothing can be unsaved, so the mark is cleared.
    if (!page || isUnchanged(markdown, page)) {
        setModified(false);
        return;
    }
    setModified(true);
    // Emitted on each check that finds edits, not only on the first.
    emit edited(markdown);
}

void PageEditor::showNotStored(int bytes)
{
    // The item may already be destroyed; item_ is then null.
    if (item_)
        item_->setProperty("notStoredBytes", bytes);
}

void PageEditor::setModified(bool modified)
{
    if (item_)
        item_->setProperty("modified", modified);
}
