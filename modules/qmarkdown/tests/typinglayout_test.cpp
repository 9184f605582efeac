// Typing on a long page through the editor window, then reaching a block far
// below by the mouse: the blocks below an edit are where the document's own
// full layout would put them, whether the edit kept its paragraph's height,
// added a line or took one away.
#include "markdowneditorhelpers.h"

#include <QAbstractTextDocumentLayout>
#include <private/qquickflickable_p.h>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using editortest::RecordingTextEdit;

namespace {

const int kParagraphs = 400;
const int kEdited = 2;
const int kTarget = 380;
const int kLong = 4;

// Short paragraphs, one line each, with a code block and a quote now and
// then: far taller than the window.
QString longPage()
{
    QString page;
    for (int i = 0; i < kParagraphs; ++i) {
        page += QStringLiteral("Paragraph %1 here.").arg(i);
        if (i == kLong)
            page += QStringLiteral(" A longer one, which the window wraps onto a second line of its own.");
        page += QStringLiteral("\n\n");
        if (i % 50 == 25)
            page += QStringLiteral("```\ncode %1\nmore code\n```\n\n> quoted %1\n\n").arg(i);
    }
    return page;
}

class TypingLayout : public editortest::MarkdownEditorTest
{
protected:
    void SetUp() override
    {
        edit_ = open("selectByMouse: true");
        ASSERT_TRUE(edit_);
        editortest::renderPage(edit_, longPage());
        flick_ = window_->find<QQuickFlickable>(QStringLiteral("flick"));
        ASSERT_TRUE(flick_);
        edit_->forceActiveFocus();
        target_ = paragraph(kTarget);
        ASSERT_TRUE(target_.isValid());
        // Item coordinates are document coordinates moved by the paddings.
        offset_ = edit_->positionToRectangle(target_.position()).top() - top(target_);
    }

    QTextDocument *document() const { return edit_->document(); }

    QTextBlock paragraph(int number) const
    {
        const QString text = QStringLiteral("Paragraph %1 here.").arg(number);
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
            if (b.text().startsWith(text))
                return b;
        }
        return QTextBlock();
    }

    qreal top(const QTextBlock &block) const
    {
        return document()->documentLayout()->blockBoundingRect(block).top();
    }

    // Scrolls the window to the document height y and clicks there, 20
    // pixels into the text.
    void clickAt(qreal documentY)
    {
        const qreal itemY = documentY + offset_;
        flick_->setContentY(qMax<qreal>(0, itemY - 100));
        QCoreApplication::processEvents();
        const QPoint point = edit_->mapToScene(QPointF(20, itemY)).toPoint();
        QTest::mouseClick(window_->window(), Qt::LeftButton, Qt::NoModifier, point);
    }

    // Clicks at the end of the block, where its text stands.
    void clickEnd(const QTextBlock &block)
    {
        const int end = block.position() + block.length() - 1;
        flick_->setContentY(qMax<qreal>(0, top(block) + offset_ - 100));
        QCoreApplication::processEvents();
        const QRectF caret = edit_->positionToRectangle(end);
        QTest::mouseClick(window_->window(), Qt::LeftButton, Qt::NoModifier,
            edit_->mapToScene(QPointF(caret.x() + 30, caret.center().y())).toPoint());
    }

    void type(const QString &text)
    {
        for (const QChar c : text)
            QTest::keyClick(window_->window(), c.toLatin1());
    }

    void backspace(int times)
    {
        for (int i = 0; i < times; ++i)
            QTest::keyClick(window_->window(), Qt::Key_Backspace);
    }

    qreal height() const { return document()->documentLayout()->documentSize().height(); }

    // Every block's top and the page's height, as placed now.
    std::vector<qreal> tops() const
    {
        std::vector<qreal> out;
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            out.push_back(top(b));
        out.push_back(height());
        return out;
    }

    // The same after the document's layout placed the whole page anew.
    std::vector<qreal> topsLaidOutAfresh() const
    {
        document()->markContentsDirty(0, document()->characterCount());
        return tops();
    }

    RecordingTextEdit *edit_ = nullptr;
    QQuickFlickable *flick_ = nullptr;
    QTextBlock target_;
    qreal offset_ = 0;
};

// Keys that keep the paragraph one line, keys that wrap it onto a second
// line, then Backspace back to one line: each time a click on a paragraph far
// below lands in it, it stands a line lower or higher, and the page's height
// follows.
TEST_F(TypingLayout, BlocksFarBelowAnEditFollowItsHeight)
{
    const QTextBlock edited = paragraph(kEdited);
    ASSERT_TRUE(edited.isValid());
    const qreal targetTop = top(target_);
    const qreal pageHeight = height();

    clickEnd(edited);
    ASSERT_EQ(edit_->cursorPosition(), edited.position() + edited.length() - 1);
    type(QStringLiteral(" short"));
    backspace(3);
    EXPECT_EQ(edited.text(), QStringLiteral("Paragraph %1 here. sh").arg(kEdited));
    ASSERT_EQ(edited.layout()->lineCount(), 1);
    EXPECT_EQ(top(target_), targetTop);
    EXPECT_EQ(height(), pageHeight);
    clickAt(targetTop + 2);
    EXPECT_EQ(document()->findBlock(edit_->cursorPosition()).blockNumber(), target_.blockNumber());

    clickEnd(edited);
    type(QStringLiteral(" and then some more words until the line wraps once"));
    ASSERT_EQ(edited.layout()->lineCount(), 2);
    // A line takes its height and the spacing the paragraph format gives it.
    const qreal line = edited.layout()->lineAt(1).y() - edited.layout()->lineAt(0).y();
    EXPECT_EQ(top(target_), targetTop + line);
    EXPECT_EQ(height(), pageHeight + line);
    clickAt(targetTop + line + 2);
    EXPECT_EQ(document()->findBlock(edit_->cursorPosition()).blockNumber(), target_.blockNumber());
    type(QStringLiteral("Z"));
    EXPECT_TRUE(target_.text().contains(QLatin1Char('Z')));

    clickEnd(edited);
    backspace(40);
    ASSERT_EQ(edited.layout()->lineCount(), 1);
    EXPECT_EQ(top(target_), targetTop);
    EXPECT_EQ(height(), pageHeight);
    clickAt(targetTop + 2);
    EXPECT_EQ(document()->findBlock(edit_->cursorPosition()).blockNumber(), target_.blockNumber());

    const std::vector<qreal> placed = tops();
    EXPECT_EQ(placed, topsLaidOutAfresh());
}

// Keys that take more text out of a two-line paragraph than a short
// paragraph holds, then a click below before anything else changed: the
// click finds its paragraph. The document layout keeps marks of where the
// text stands about every 2000 pixels down the page, and a click searches
// from the mark above it, so the paragraphs near those heights are clicked,
// each after its own shortening.
TEST_F(TypingLayout, ClicksBelowAShortenedParagraphFindTheirBlocks)
{
    const QTextBlock edited = paragraph(kLong);
    ASSERT_TRUE(edited.isValid());
    ASSERT_EQ(edited.layout()->lineCount(), 2);
    const QString removed = edited.text().right(25);
    std::vector<std::pair<int, qreal>> targets;
    for (int number = kLong + 1; number < kParagraphs; ++number) {
        const qreal y = top(paragraph(number));
        const qreal fromMark = y - 2000 * qRound(y / 2000);
        if (y > 1000 && fromMark > -60 && fromMark < 200)
            targets.emplace_back(number, y);
    }
    ASSERT_GT(targets.size(), 10u);
    for (const auto &target : targets) {
        SCOPED_TRACE(target.first);
        clickEnd(edited);
        backspace(removed.size());
        ASSERT_EQ(edited.layout()->lineCount(), 2);
        clickAt(target.second + 2);
        ASSERT_EQ(document()->findBlock(edit_->cursorPosition()).blockNumber(),
            paragraph(target.first).blockNumber());
        EXPECT_EQ(top(paragraph(target.first)), target.second);
        clickEnd(edited);
        type(removed);
    }
    const std::vector<qreal> placed = tops();
    EXPECT_EQ(placed, topsLaidOutAfresh());
}

} // namespace
