// Edits made in a real editor window by key and mouse events, checked by
// what the page's save path writes: the wrap shortcuts around a selection,
// Delete and Backspace over a selection, a markdown paste into an empty
// page, Return after an edited heading, the double click's word and a
// formula that does not typeset.
#include "browsermainloop.h"
#include "export/documentmarkdown.h"
#include "export/documentmarkdowncache.h"
#include "markdowneditorhelpers.h"
#include "meventcontext.h"
#include "renderhelpers.h"
#include "roundtrip.h"
#include "roundtriphost.h"
#include "textformat/mtextformatproperty.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest/QTest>

#include <gtest/gtest.h>

// Readable failures: texts print as text.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

void PrintTo(const QStringList &lines, std::ostream *os)
{
    *os << lines.join(QLatin1Char('|')).toStdString();
}

using editortest::RecordingTextEdit;
using pennaro::roundtrip::saveMarkdown;

namespace {

class EditorWindowEdits : public editortest::MarkdownEditorTest
{
protected:
    void SetUp() override { BrowserMainLoop::GetInstance()->CreateThreads(); }
    void TearDown() override { BrowserMainLoop::GetInstance()->ShutdownThreads(); }

    // A window whose editor, set up for the mouse as the main page's is,
    // holds the page with everything of it loaded.
    RecordingTextEdit *openPage(const QString &markdown)
    {
        RecordingTextEdit *edit = open("selectByMouse: true");
        if (!edit)
            return nullptr;
        edit->setProperty("text_id", 1);
        edit->setCacheDelegate(new pennaro::roundtrip::RoundTripPictureCache);
        editortest::renderPage(edit, markdown);
        EXPECT_TRUE(pennaro::test::WaitUntil([edit] { return edit->getLoadingObject() == 0; }));
        edit->forceActiveFocus();
        return edit;
    }

    // The window point of a document position (the left half of the
    // character after it).
    QPoint windowPoint(RecordingTextEdit *edit, int position) const
    {
        const QRectF r = edit->positionToRectangle(position);
        return edit->mapToScene(QPointF(r.x() + 1, r.center().y())).toPoint();
    }

    void click(RecordingTextEdit *edit, int position)
    {
        QTest::mouseClick(window_->window(), Qt::LeftButton, Qt::NoModifier, windowPoint(edit, position));
    }

    // ASCII text, a key each.
    void type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(window_->window(), *c);
    }

    // Clicks into the page's first block, which shows its source, and puts
    // the caret `offset` characters into that source by the arrow keys.
    void caretInFirstBlock(RecordingTextEdit *edit, int offset)
    {
        click(edit, 0);
        press(Qt::Key_Home);
        press(Qt::Key_Right, Qt::NoModifier, offset);
    }

    static QString saved(RecordingTextEdit *edit) { return saveMarkdown(edit->document()).trimmed(); }

    static QStringList blocks(RecordingTextEdit *edit)
    {
        QStringList out;
        for (QTextBlock b = edit->document()->begin(); b.isValid(); b = b.next())
            out << b.text();
        return out;
    }
};

// The markers go around the text, the blanks stay outside; a construct the
// selection or the caret is in is taken whole. One shortcut is one undo step.
TEST_F(EditorWindowEdits, WrapShortcutsMarkTheTextAndNeverSplitAConstruct)
{
    const struct
    {
        const char *page;
        int caret;
        int selected;
        Qt::Key key;
        const char *saved;
    } cases[] = {
        { "alpha beta gamma", 6, 5, Qt::Key_B, "alpha **beta** gamma" },
        { "alpha beta gamma", 5, 5, Qt::Key_I, "alpha *beta* gamma" },
        { "alpha beta gamma", 5, 6, Qt::Key_R, "alpha ~~beta~~ gamma" },
        { "alpha beta gamma", 6, 0, Qt::Key_B, "alpha ****beta gamma" },
        { "see https://example.com now", 15, 0, Qt::Key_B, "see **https://example.com** now" },
        { "see https://example.com now", 0, 12, Qt::Key_I, "*see https://example.com* now" },
        { "[site](https://example.com) x", 14, 0, Qt::Key_B, "**[site](https://example.com)** x" },
        { "[site](https://example.com) x", 1, 2, Qt::Key_B, "[**si**te](https://example.com) x" },
        { "run `make all` now", 8, 0, Qt::Key_B, "run **`make all`** now" },
        { "run `make all` now", 0, 7, Qt::Key_R, "~~run `make all`~~ now" },
        { "area $a^2$ here", 7, 0, Qt::Key_B, "area **$a^2$** here" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.saved);
        RecordingTextEdit *edit = openPage(c.page);
        ASSERT_TRUE(edit);
        caretInFirstBlock(edit, c.caret);
        press(Qt::Key_Right, Qt::ShiftModifier, c.selected);
        press(c.key, Qt::ControlModifier);
        EXPECT_EQ(saved(edit), c.saved);
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(saved(edit), c.page) << "one undo step";
    }
}

// A selection dragged with the mouse over a rendered paragraph does not
// switch blocks; the shortcut wraps the same text in the paragraph's source.
TEST_F(EditorWindowEdits, WrapShortcutOnADraggedSelectionMarksItsSource)
{
    const struct
    {
        const char *page;
        int from;
        int to;
        const char *saved;
    } cases[] = {
        { "alpha beta gamma", 6, 11, "alpha **beta** gamma" },
        { "*alpha* beta `gamma`", 6, 12, "*alpha* **beta `gamma`**" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.saved);
        RecordingTextEdit *edit = openPage(c.page);
        ASSERT_TRUE(edit);
        QTest::mousePress(window_->window(), Qt::LeftButton, Qt::NoModifier, windowPoint(edit, c.from));
        QTest::mouseMove(window_->window(), windowPoint(edit, c.to));
        QTest::mouseRelease(window_->window(), Qt::LeftButton, Qt::NoModifier, windowPoint(edit, c.to));
        ASSERT_FALSE(MEventContext::isSourceBlock(edit->document()->firstBlock()));
        ASSERT_EQ(edit->selectionEnd() - edit->selectionStart(), c.to - c.from);
        press(Qt::Key_B, Qt::ControlModifier);
        EXPECT_EQ(saved(edit), c.saved);
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(saved(edit), c.page) << "one undo step";
    }
}

// Delete and Backspace remove the selected text only, also when it ends at
// the end of a paragraph: the next paragraph stays apart.
TEST_F(EditorWindowEdits, DeletingASelectionAtAParagraphEndKeepsTheNextParagraph)
{
    for (const Qt::Key key : { Qt::Key_Delete, Qt::Key_Backspace }) {
        SCOPED_TRACE(key);
        RecordingTextEdit *edit = openPage("one two\n\nthree\n");
        ASSERT_TRUE(edit);
        caretInFirstBlock(edit, 4);
        press(Qt::Key_End, Qt::ShiftModifier);
        press(key);
        EXPECT_EQ(blocks(edit), (QStringList { "one ", "three" }));
        EXPECT_EQ(edit->cursorPosition(), 4);
    }
}

// Lines pasted into an empty page, or into a paragraph shown as source, are
// shown and saved as the markdown they spell together with that source.
TEST_F(EditorWindowEdits, MarkdownPastedIntoThePageSavesAsPasted)
{
    const struct
    {
        const char *page;
        int caret;
        const char *clipboard;
        const char *saved;
        const char *heading;
    } cases[] = {
        { "", 0, "# Title\n\nA paragraph.\n\n- one\n- two", "# Title\n\nA paragraph.\n\n- one\n- two",
            "Title" },
        { "**bold** and after", 12, "\n\n## Two\n\nthree", "**bold** and\n\n## Two\n\nthree after", "Two" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.saved);
        RecordingTextEdit *edit = openPage(c.page);
        ASSERT_TRUE(edit);
        caretInFirstBlock(edit, c.caret);
        QGuiApplication::clipboard()->setText(c.clipboard);
        press(Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(saved(edit), c.saved);
        const int heading = blocks(edit).indexOf(c.heading);
        ASSERT_GE(heading, 0) << "shown without its marker";
        EXPECT_GT(edit->document()->findBlockByNumber(heading).blockFormat().headingLevel(), 0);
    }
}

// Return at the end of a heading just typed into opens an empty paragraph
// and leaves the paragraph after it as it was.
TEST_F(EditorWindowEdits, ReturnAfterAnEditedHeadingKeepsTheNextParagraph)
{
    RecordingTextEdit *edit = openPage("# Title\n\nsome *emphasis* here\n");
    ASSERT_TRUE(edit);
    caretInFirstBlock(edit, 0);
    press(Qt::Key_End);
    type(" two");
    press(Qt::Key_Return);
    const QTextBlock opened = edit->document()->findBlock(edit->cursorPosition());
    EXPECT_TRUE(opened.text().isEmpty());
    EXPECT_EQ(opened.blockFormat().headingLevel(), 0) << "a paragraph to type in";
    const QString page = saved(edit);
    EXPECT_TRUE(page.startsWith("# Title two\n")) << page.toStdString();
    EXPECT_TRUE(page.endsWith("some *emphasis* here")) << page.toStdString();
}

// Without the word segmenter, which only an extension loads, the double
// click selects the word by the document's own boundaries.
TEST_F(EditorWindowEdits, DoubleClickSelectsAWordWithoutTheSegmenter)
{
    RecordingTextEdit *edit = openPage("hello brave world\n");
    ASSERT_TRUE(edit);
    click(edit, 0);
    const QPoint at = windowPoint(edit, 8);
    QTest::mouseDClick(window_->window(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(edit->selectedText(), "brave");
    EXPECT_EQ(saved(edit), "hello brave world");
}

// A formula that does not typeset stays visible (its source drawn as the
// error picture, as wide as the source) and is saved as it was written.
TEST_F(EditorWindowEdits, AFormulaThatDoesNotTypesetStaysVisibleAndSavesUnchanged)
{
    const QString page = QStringLiteral("before $\\frac{1}{$ after");
    RecordingTextEdit *edit = openPage(page);
    ASSERT_TRUE(edit);
    const QTextBlock block = edit->document()->firstBlock();
    QTextImageFormat formula;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().boolProperty(silk::MathImageProperty))
            formula = it.fragment().charFormat().toImageFormat();
    }
    ASSERT_TRUE(formula.isValid()) << "the formula is a picture";
    const QImage image = edit->document()->resource(QTextDocument::ImageResource, formula.name()).value<QImage>();
    EXPECT_FALSE(image.isNull());
    EXPECT_GT(formula.width(), 20);
    EXPECT_EQ(formula.toolTip(), "\\frac{1}{");
    EXPECT_EQ(saved(edit), page);
}

// The markdown the page keeps in parts, which the dirty check and the save
// read, is after every edit typed anywhere in it the one a whole conversion
// gives: letters, Return, Backspace over a block's start, a line typed as
// markdown, and undo.
TEST_F(EditorWindowEdits, MarkdownKeptInPartsIsTheWholeConversionAfterEveryEdit)
{
    const QString section = QStringLiteral(
        "# Title\n\nFirst paragraph with *emphasis* and `code`.\n\n- one\n- two\n  - nested\n\n"
        "Between the lists.\n\n1. first\n2. second\n\n```js\nlet a = 1;\n```\n\n"
        "> quoted text\n> more\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\nLast paragraph.\n\n");
    RecordingTextEdit *edit = openPage(section + section + section);
    ASSERT_TRUE(edit);
    QTextDocument *document = edit->document();
    DocumentMarkdownCache *cache = DocumentMarkdownCache::of(document);
    ASSERT_EQ(cache->markdown(), documentToMarkdown(document));
    EXPECT_GT(cache->partCount(), 6);
    const auto expectWhole = [&](const char *after) {
        EXPECT_EQ(cache->markdown(), documentToMarkdown(document))
            << after << " at " << edit->cursorPosition();
    };
    click(edit, 0);
    press(Qt::Key_Home, Qt::ControlModifier);
    const int lines = blocks(edit).size();
    for (int line = 0; line < lines; line += 2) {
        SCOPED_TRACE(line);
        type("x");
        expectWhole("a letter");
        press(Qt::Key_Return);
        expectWhole("Return");
        type("- y");
        expectWhole("a list item typed");
        press(Qt::Key_Home);
        press(Qt::Key_Backspace);
        expectWhole("Backspace at the start");
        press(Qt::Key_Z, Qt::ControlModifier, 2);
        expectWhole("undo");
        press(Qt::Key_Down, Qt::NoModifier, 2);
    }
    for (int step = 0; step < 40 && document->isUndoAvailable(); ++step) {
        press(Qt::Key_Z, Qt::ControlModifier);
        expectWhole("undo");
    }
}

} // namespace
