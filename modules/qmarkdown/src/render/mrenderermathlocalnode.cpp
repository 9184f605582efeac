#include "mrenderermathlocalnode.h"

#include "mrenderertree.h"
#include "mtextedithost.h"
#include "mtextformatproperty.h"
#include "notethread.h"
#include "theme/mtheme.h"
#include "utils/mmath_renderer/mmathrenderer.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <map>
#include <vector>

namespace {

// Everything a formula's completion needs, copied so that it never touches
// the node. `tree` is set only when tasks are deferred: then the tree lives
// until the last completion has ended.
struct FormulaJob
{
    silk::MTextEditHostGuard editor;
    silk::MRendererTree *tree = nullptr;
    QString kind;
    QString latex;
    QTextCharFormat base;
    QTextBlock block;
    int blockNumber = 0;
    int offset = 0;
    qint64 textId = 0;
    qint64 serial = 0;
    int size = 0; // text size in pixels, set when the typesetting is queued
};

void EndTask(const FormulaJob &job)
{
    if (job.tree)
        job.tree->endQueueTask();
}

// The placeholder's block in the editor's document. A page load renders into
// a scratch copy whose content then replaces the editor's, so a block taken
// there is found again by its number.
QTextBlock PlaceholderBlock(QTextDocument *document, const FormulaJob &job)
{
    if (job.block.document() == document)
        return job.block;
    return document->findBlockByNumber(job.blockNumber);
}

// Formula pictures come back one task each. Each written on its own into a
// laid-out page, the text layout re-places every block below it, so a page
// with thousands of formulas kept the UI busy for minutes after opening. The
// pictures that come back before the batch's turn on the UI queue are written
// in one edit per document; the editors' counters and refreshes follow, per
// formula, once the edits are closed.
class FormulaPictureBatch
{
public:
    static void add(const FormulaJob &job, const QImage &image)
    {
        std::vector<Entry> &queue = pending();
        queue.push_back({ job, image, Outcome::None });
        if (queue.size() == 1)
            postFlush();
    }

private:
    // A worker faster than the UI would otherwise hand it thousands of
    // pictures to write before the next paint. Each turn that writes some
    // also waits for a frame, so a turn writes for a while, not a few.
    static constexpr qint64 kWriteBudgetMs = 40;

    enum class Outcome { None, Lower, LowerAndRefresh };

    struct Entry
    {
        FormulaJob job;
        QImage image;
        Outcome outcome;
    };

    // UI thread only.
    static std::vector<Entry> &pending()
    {
        static std::vector<Entry> queue;
        return queue;
    }

    static void postFlush()
    {
        if (!silk::NoteThread::PostTask(silk::NoteThread::UI, FROM_HERE, &FormulaPictureBatch::flush))
            flush();
    }

    // The oldest pictures, as many as the turn's budget writes; the rest
    // wait for a flush posted behind whatever else the UI thread has to do.
    static void flush()
    {
        std::vector<Entry> entries;
        entries.swap(pending());
        std::map<QTextDocument *, QTextCursor> edits;
        QElapsedTimer turn;
        turn.start();
        size_t written = 0;
        for (; written < entries.size() && turn.elapsed() < kWriteBudgetMs; ++written)
            entries[written].outcome = write(entries[written], &edits);
        if (written < entries.size()) {
            std::vector<Entry> &queue = pending();
            queue.insert(queue.begin(), std::make_move_iterator(entries.begin() + written),
                std::make_move_iterator(entries.end()));
            entries.erase(entries.begin() + written, entries.end());
            postFlush();
        }
        for (auto &edit : edits)
            edit.second.endEditBlock();
        for (const Entry &entry : entries) {
            if (silk::MTextEditHost *editor = entry.job.editor.get()) {
                if (entry.outcome != Outcome::None)
                    editor->decreaseLoadingObject();
                if (entry.outcome == Outcome::LowerAndRefresh)
                    editor->refresh();
            }
            EndTask(entry.job);
        }
    }


    static Outcome write(const Entry &entry, std::map<QTextDocument *, QTextCursor> *edits)
    {
        const FormulaJob &job = entry.job;
        silk::MTextEditHost *editor = job.editor.get();
        if (!editor)
            return Outcome::None;
        // A formula that did not typeset shows its source as the error
        // picture; the picture carries the source as any formula's does, so
        // the save writes it unchanged.
        const QImage image = entry.image.isNull()
            ? silk::MMathRenderer::errorImage(job.latex, job.size, MTheme::scale())
            : entry.image;
        if (image.isNull())
            return Outcome::Lower;
        QTextDocument *document = editor->document();
        const auto opened = edits->try_emplace(document, document);
        if (opened.second)
            opened.first->second.beginEditBlock();
        switch (silk::MMathRenderer::insertFormulaImage(editor->object(), document, job.base,
            job.offset, PlaceholderBlock(document, job), static_cast<int>(job.textId), job.serial,
            job.kind, job.latex, image)) {
        case silk::MMathRenderer::Insertion::TextChanged:
            return Outcome::None;
        case silk::MMathRenderer::Insertion::PlaceholderGone:
            return Outcome::Lower;
        case silk::MMathRenderer::Insertion::Written:
            break;
        }
        return Outcome::LowerAndRefresh;
    }
};

void RenderFormula(silk::MRendererTree *owner, const FormulaJob &job)
{
    owner->beginQueueTask();
    silk::MTextEditHost *editor = job.editor.get();
    if (!editor) {
        EndTask(job);
        return;
    }
    // A superseded page's task must not raise the counter of the page that
    // replaced it: that page could then never be saved.
    if (job.textId != editor->currentTextId()) {
        qDebug() << "math text id changed " << job.textId << " " << editor->currentTextId();
        EndTask(job);
        return;
    }
    editor->increaseLoadingObject();
    FormulaJob typeset = job;
    typeset.size = QFontInfo(editor->font()).pixelSize();
    silk::MMathRenderer::queueTask(typeset.latex, typeset.size, MTheme::scale(), typeset.kind,
        [typeset](const QImage &image) { FormulaPictureBatch::add(typeset, image); });
}

} // namespace

void MRendererMathLocalNode::render(QTextCursor *cursor)
{
    silk::MMathRenderer::initOnce();

    FormulaJob job;
    job.editor = silk::MTextEditHostGuard(tree()->editor());
    job.tree = tree()->options().deferTasks ? tree() : nullptr;
    job.kind = property("type").toString();
    job.latex = property("latex").toString();
    job.block = cursor->block();
    job.blockNumber = job.block.blockNumber();
    job.offset = cursor->position() - job.block.position();
    job.textId = tree()->textId();
    job.serial = serial();

    const QTextCharFormat flow = cursor->charFormat();
    job.base = formulaBaseFormat(flow);
    cursor->insertText(QString(QChar::ObjectReplacementCharacter),
        silk::MMathRenderer::placeholderFormat(job.base, job.kind, job.latex));
    cursor->setCharFormat(flow);

    if (!tree()->options().typesetFormulas)
        return;
    silk::MRendererTree *owner = tree();
    runOrQueueTask([owner, job] { RenderFormula(owner, job); });
}

QTextCharFormat formulaBaseFormat(const QTextCharFormat &around)
{
    QTextCharFormat base = MTheme::markdownCharFormat();
    if (around.isAnchor()) {
        base.setAnchor(true);
        base.setAnchorHref(around.anchorHref());
        if (around.hasProperty(silk::LinkTitleProperty))
            base.setProperty(silk::LinkTitleProperty, around.property(silk::LinkTitleProperty));
        for (const int flag : { silk::LinkParityProperty, silk::LinkSpacedProperty }) {
            if (around.boolProperty(flag))
                base.setProperty(flag, true);
        }
    }
    return base;
}
