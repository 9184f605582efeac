// Line numbers of code blocks in a real markdown editor, and the debugging
// block labels.
#include "codelinepainter.h"
#include "markdowneditorhelpers.h"
#include "mtextformatproperty.h"
#include "render/mrenderertree.h"
#include "textlinepainter.h"
#include "theme/mtheme_p.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <private/qquickflickable_p.h>

#include <gtest/gtest.h>

using editortest::PaintedLabel;
using editortest::RecordingTextEdit;

namespace {

const QColor kNumberColor("#909a9d");

class CodeLines : public editortest::MarkdownEditorTest
{
protected:
    // Opens the editor through the fixture, renders the markdown and waits for a repaint, so that
    // lastLabels() reflects the rendered page. It returns nullptr when open() fails, which is why
    // every test asserts on the result before using it.
    RecordingTextEdit *render(const QString &markdown)
    {
        RecordingTextEdit *edit = open();
        if (!edit)
            return nullptr;
        editortest::renderPage(edit, markdown);
        EXPECT_TRUE(edit->repaintAndWait());
        return edit;
    }

    // Collects the label texts in painted order, so a whole run of labels can be compared with one
    // QStringList.
    static QStringList texts(const QVector<PaintedLabel> &labels)
    {
        QStringList out;
        for (const PaintedLabel &label : labels)
            out << label.text;
        return out;
    }

    // Gives the layout top of the block holding `position`; the tests expect a label to sit at
    // exactly this y.
    static qreal blockTop(BaseTextEdit *edit, int position)
    {
        QTextDocument *document = edit->document();
        return document->documentLayout()->blockBoundingRect(document->findBlock(position)).top();
    }
};

// Numbering restarts for each code block: two lines of block one get "1", "2", "3" and block two
// starts again at "1". The painter's lines() holds one entry per label, in the same order, and
// each entry's position falls in the block of its code line.
TEST_F(CodeLines, EachCodeBlockCountsItsLinesLevelWithTheirBlocks)
{
    RecordingTextEdit *edit = render("```\na\nb\nc\n```\n\npara\n\n```\nd\ne\n```\n");
    ASSERT_TRUE(edit);
    const QVector<PaintedLabel> labels = edit->lastLabels();
    EXPECT_EQ(texts(labels), (QStringList { "1", "2", "3", "1", "2" }));
    const auto &lines = edit->codeLinePainter()->lines();
    // The two sizes must agree before both are indexed by the same i below.
    ASSERT_EQ(lines.size(), size_t(labels.size()));
    const char *const expectedText[] = { "a", "b", "c", "d", "e" };
    for (int i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(edit->document()->findBlock(lines[i].position).text(), expectedText[i]);
        EXPECT_DOUBLE_EQ(labels[i].rect.y(), blockTop(edit, lines[i].position));
        EXPECT_EQ(labels[i].color, kNumberColor);
    }
    EXPECT_LT(labels[0].rect.y(), labels[1].rect.y());
}

// A code frame nested in a quote, or in a table cell, gets no line numbers.
TEST_F(CodeLines, CodeInsideAQuoteOrATableGetsNoNumbers)
{
    RecordingTextEdit *edit = render("> ```\n> quoted\n> ```\n\ntext\n");
    ASSERT_TRUE(edit);
    ASSERT_TRUE(edit->document()->toPlainText().contains("quoted"));
    EXPECT_TRUE(edit->lastLabels().isEmpty());

    // Builds a one-cell table at the document's end, whose cell holds a frame carrying the
    // "blockcode" frame type.
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    QTextTable *table = cursor.insertTable(1, 1);
    QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
    QTextFrameFormat code;
    code.setProperty(silk::FrameTypeProperty, QStringLiteral("blockcode"));
    cell.insertFrame(code);
    cell.insertText("in a cell");
    ASSERT_TRUE(edit->repaintAndWait());
    EXPECT_TRUE(edit->lastLabels().isEmpty());
}

TEST_F(CodeLines, AWrappedLineKeepsOneNumber)
{
    // 60 repetitions of "word " make a 300-character line, which wraps in the editor; it still
    // gets only label "1", so the next line is "2".
    const QString longLine = QString("word ").repeated(60);
    RecordingTextEdit *edit = render("```\n" + longLine + "\nshort\n```\n");
    ASSERT_TRUE(edit);
    EXPECT_EQ(texts(edit->lastLabels()), (QStringList { "1", "2" }));
}

// The 150-character paragraph above the code wraps further once the width drops to 200. This
// pushes the code down, and after a single repaint each label must already sit at its block's new
// top.
TEST_F(CodeLines, NumbersFollowTheirLinesRightAfterAWidthChange)
{
    RecordingTextEdit *edit
        = render(QString("text ").repeated(30) + "\n\n```\nfirst\nsecond\n```\n");
    ASSERT_TRUE(edit);
    const qreal before = edit->lastLabels().value(0).rect.y();
    edit->setWidth(200); // the paragraph above wraps into more lines
    ASSERT_TRUE(edit->repaintAndWait());
    const QVector<PaintedLabel> labels = edit->lastLabels();
    ASSERT_EQ(labels.size(), 2);
    const auto &lines = edit->codeLinePainter()->lines();
    EXPECT_GT(labels[0].rect.y(), before);
    EXPECT_DOUBLE_EQ(labels[0].rect.y(), blockTop(edit, lines[0].position));
    EXPECT_DOUBLE_EQ(labels[1].rect.y(), blockTop(edit, lines[1].position));
}

// All 400 code lines are known to lines(), but fewer than 60 labels are painted, starting at "1"
// when the view is at the top.
TEST_F(CodeLines, OnlyTheLinesInViewGetLabels)
{
    QString code;
    for (int i = 1; i <= 400; ++i)
        code += QString("line %1\n").arg(i);
    RecordingTextEdit *edit = render("```\n" + code + "```\n");
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->codeLinePainter()->lines().size(), 400u);
    const QVector<PaintedLabel> top = edit->lastLabels();
    ASSERT_FALSE(top.isEmpty());
    EXPECT_LT(top.size(), 60);
    EXPECT_EQ(top.first().text, "1");

    auto *flick = window_->find<QQuickFlickable>("flick");
    ASSERT_TRUE(flick);
    const qreal y = blockTop(edit, edit->codeLinePainter()->lines()[199].position);
    flick->setContentY(y);
    ASSERT_TRUE(edit->repaintAndWait());
    const QVector<PaintedLabel> scrolled = edit->lastLabels();
    ASSERT_FALSE(scrolled.isEmpty());
    EXPECT_LT(scrolled.size(), 60);
    EXPECT_TRUE(texts(scrolled).contains("200"));
    EXPECT_FALSE(texts(scrolled).contains("1"));
}

// The fill painter, once added, labels every block in red. "one" and "two" become two blocks, and
// the second starts at position 4: the 3 characters of "one" plus one block separator, hence
// "1(4)". The label's y is the block top truncated to an int.
TEST_F(CodeLines, DebugLabelsAreDrawnOnlyOnceAttached)
{
    RecordingTextEdit *edit = render("one\n\ntwo\n");
    ASSERT_TRUE(edit);
    EXPECT_TRUE(edit->lastLabels().isEmpty());
    edit->addPainter(edit->fillTextLinePainter());
    ASSERT_TRUE(edit->repaintAndWait());
    const QVector<PaintedLabel> labels = edit->lastLabels();
    EXPECT_EQ(texts(labels), (QStringList { "0(0)", "1(4)" }));
    for (const PaintedLabel &label : labels)
        EXPECT_EQ(label.color, QColor(Qt::red));
    EXPECT_DOUBLE_EQ(labels.value(1).rect.y(), int(blockTop(edit, 4)));
}

} // namespace
