#include "mrenderermathlocalnode.h"

#include "mrenderertree.h"
#include "mtextedithost.h"
#include "mtextformatproperty.h"
#include "theme/mtheme.h"
#include "utils/mmath_renderer/mmathrenderer.h"

#include <QDebug>
#include <QFontInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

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

void WriteFormula(const FormulaJob &job, const QImage &image)
{
    silk::MTextEditHost *editor = job.editor.get();
    if (!editor)
        return;
    if (image.isNull()) {
        // The placeholder stays and keeps the source for the save path.
        editor->decreaseLoadingObject();
        return;
    }
    QTextDocument *document = editor->document();
    const auto result = silk::MMathRenderer::insertFormulaImage(editor->object(), document,
        job.base, job.offset, PlaceholderBlock(document, job), static_cast<int>(job.textId),
        job.serial, job.kind, job.latex, image);
    if (result == silk::MMathRenderer::Insertion::TextChanged)
        return;
    editor->decreaseLoadingObject();
    if (result == silk::MMathRenderer::Insertion::Written)
        editor->refresh();
}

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
    const int size = QFontInfo(editor->font()).pixelSize();
    silk::MMathRenderer::queueTask(
        job.latex, size, MTheme::scale(), job.kind, [job](const QImage &image) {
            WriteFormula(job, image);
            EndTask(job);
        });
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
    }
    return base;
}
