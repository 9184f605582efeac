/*
 * Describes what the editor shows as a line of space-separated words, for tests to compare.
 * ShownShape hands the document's root frame to silk::walkTextFrame, which calls ShapeVisitor back
 * for blocks, frames, tables and cells with their nesting depth. The visitor appends one word per
 * item to words_ and joins them at the end. Block words come from BlockWord, which combines quote
 * level, list, heading, picture, formula and source facts. After a code frame, rule, other frame
 * or table is written as one word, closedDepth_ keeps its depth, so everything nested deeper is
 * skipped.
 */
#include "shownshape.h"

#include "mblockdata.h"
#include "mtextformatproperty.h"
#include "render/mtextdocumentwalk.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace pennaro::test {

namespace {

QString FrameType(const QTextFrame *frame)
{
    return frame->frameFormat().property(silk::FrameTypeProperty).toString();
}

int QuoteLevel(const QTextBlock &block)
{
    // Walks from the block's innermost frame out to the root and counts the frames typed "quote",
    // so a block two quotes deep gives 2 and the prefix "q:q:".
    int level = 0;
    for (QTextFrame *frame = QTextCursor(block).currentFrame(); frame; frame = frame->parentFrame())
        level += FrameType(frame) == QLatin1String("quote") ? 1 : 0;
    return level;
}

bool ShownAsSource(const QTextBlock &block)
{
    const auto *data = dynamic_cast<const MBlockData *>(block.userData());
    // The format property marks a block as source even when it has no MBlockData; MBlockData in
    // the Source state marks it too.
    return block.blockFormat().boolProperty(silk::SourceBlockProperty)
        || (data && data->state == MBlockData::Source);
}

// "+img" and "+math" for the pictures and formulas in the block; "math"
// alone for a block that holds nothing but a display formula.
QString Pictures(const QTextBlock &block, bool *displayFormula)
{
    bool picture = false, formula = false;
    *displayFormula = false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (!format.isImageFormat())
            continue;
        // When a block holds several formulas, the last one decides displayFormula.
        if (format.boolProperty(silk::MathImageProperty)) {
            formula = true;
            *displayFormula = block.text().trimmed().size() == 1
                && format.stringProperty(silk::MathTypeProperty) == QLatin1String("block");
        } else {
            picture = true;
        }
    }
    // A block with both a picture and an inline formula gives "+img+math".
    return QString(picture ? "+img" : "") + (formula ? "+math" : "");
}

QString BlockWord(const QTextBlock &block)
{
    bool displayFormula = false;
    const QString pictures = Pictures(block, &displayFormula);
    QString word;
    // A display-formula block is just "math", with no list, heading or picture suffix.
    if (displayFormula)
        word = "math";
    else if (const QTextList *list = block.textList())
        word = QStringLiteral("%1%2")
                   .arg(list->format().style() <= QTextListFormat::ListDecimal ? "ol" : "ul")
                   .arg(list->format().indent());
    else if (block.blockFormat().headingLevel() > 0)
        word = QStringLiteral("h%1").arg(block.blockFormat().headingLevel());
    else
        word = "p";
    if (!displayFormula)
        word += pictures;
    if (ShownAsSource(block))
        word += "(src)";
    // The quote prefix goes before everything, so a source paragraph in one quote reads
    // "q:p(src)".
    return QString("q:").repeated(QuoteLevel(block)) + word;
}

class ShapeVisitor : public silk::MTextDocumentVisitor
{
public:
    explicit ShapeVisitor(int caret)
        : caret_(caret)
    {
    }

    void visitBlock(const QTextBlock &block, int depth) override
    {
        if (inside(depth))
            return;
        // The caret's block is "caret" even when it is empty; other empty blocks add no word.
        if (block.contains(caret_))
            words_ << "caret";
        else if (!block.text().isEmpty())
            words_ << BlockWord(block);
    }

    bool visitFrame(QTextFrame *frame, int depth) override
    {
        if (inside(depth))
            return false;
        const QString type = FrameType(frame);
        // A quote adds no word of its own and is not closed; its blocks carry the "q:" prefix
        // instead.
        if (type == QLatin1String("quote"))
            return true;
        // The language the fence named; a frame without one has a default.
        const QString language
            = frame->frameFormat().property(silk::CodeInfoProperty).toString().section(' ', 0, 0).toLower();
        if (type == QLatin1String("blockcode"))
            words_ << (language.isEmpty() ? QString("code") : "code:" + language);
        else if (frame->frameFormat().height().rawValue() == 1)
            words_ << "rule";
        else
            words_ << "frame";
        // Blocks inside this frame come at a greater depth and are skipped by inside().
        closed(frame, depth);
        return false;
    }

    void visitTable(QTextTable *table, int depth) override
    {
        if (inside(depth))
            return;
        words_ << QStringLiteral("table%1x%2").arg(table->rows()).arg(table->columns());
        closed(table, depth);
    }

    void visitCell(const QTextTableCell &, int, int, int) override { }

    QString shape() const { return words_.join(' '); }

private:
    // Within a table or code frame already described as one word.
    bool inside(int depth)
    {
        // With a table closed at depth 1, its cells' blocks at depth 2 return true; the next item
        // at depth 1 or less clears closedDepth_ and is described.
        if (closedDepth_ >= 0 && depth > closedDepth_)
            return true;
        closedDepth_ = -1;
        return false;
    }
    void closed(const QTextFrame *frame, int depth)
    {
        closedDepth_ = depth;
        // A caret anywhere from the frame's first to last position adds "caret" right after its
        // word, as in "code caret".
        if (caret_ >= frame->firstPosition() && caret_ <= frame->lastPosition())
            words_ << "caret";
    }

    const int caret_;
    int closedDepth_ = -1;
    QStringList words_;
};

} // namespace

QString ShownShape(const QTextDocument *document, int caret)
{
    ShapeVisitor visitor(caret);
    silk::walkTextFrame(document->rootFrame(), &visitor);
    return visitor.shape();
}

} // namespace pennaro::test
