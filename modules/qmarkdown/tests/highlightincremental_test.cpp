// How much the highlighter does: per keystroke (counted in highlighted
// blocks), per whole-document pass (counted in layout notifications), and on
// lines made to be slow (they finish, with the rules' formats).
#include <gtest/gtest.h>

#include "emphasis.h"
#include "spanwalk.h"
#include "highlighttesting.h"
#include "pathologicalinputs.h"
#include "roundtrip.h"
#include "roundtriphost.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QTextCursor>
#include <QtGui/private/qtextdocumentlayout_p.h>

#include <cstring>
#include <random>

namespace {

using pennaro::test::CountingHighlighter;
using pennaro::test::FormatAt;
using pennaro::test::PinScale;

// The document's own layout, counting how often the document tells it of a
// change.
class CountingLayout : public QTextDocumentLayout
{
public:
    explicit CountingLayout(QTextDocument *document)
        : QTextDocumentLayout(document)
    {
    }
    // Tests reset this to 0 right before the step they measure.
    int changes = 0;

protected:
    // Called for each change the document reports. It counts the call, then hands on, so layout
    // still happens as usual.
    void documentChanged(int from, int oldLength, int length) override
    {
        ++changes;
        QTextDocumentLayout::documentChanged(from, oldLength, length);
    }
};

// Builds 40 sections, each with a heading, a paragraph and a cpp fence holding a blank line. The
// %1 makes each fence's first line distinct, e.g. "int a = 3;" in section 3, so BlockWithText can
// find one fence among many.
QString Page()
{
    QString markdown;
    for (int i = 0; i < 40; ++i) {
        markdown += QStringLiteral("## Part %1\n\nSome text here.\n\n").arg(i);
        markdown += QStringLiteral("```cpp\nint a = %1;\nint b = a;\n\nint c;\n```\n\n").arg(i);
    }
    return markdown;
}

QTextBlock BlockWithText(QTextDocument *document, const QString &text)
{
    // Linear scan for the first block whose whole text matches; an invalid block when none does.
    for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
        if (b.text() == text)
            return b;
    }
    return QTextBlock();
}

} // namespace

TEST(HighlightIncremental, AKeystrokeHighlightsOneBlock)
{
    PinScale();
    pennaro::roundtrip::RoundTripHost host;
    pennaro::roundtrip::loadMarkdown(Page(), &host);
    QTextDocument *document = host.document();
    document->documentLayout();
    CountingHighlighter highlighter(document);
    // A full pass first, so the counts below measure only the edit.
    highlighter.rehighlight();
    // One line of prose and one inside a code fence, so both kinds of block are measured.
    for (const char *line : { "Some text here.", "int b = a;" }) {
        const QTextBlock block = BlockWithText(document, QString::fromLatin1(line));
        ASSERT_TRUE(block.isValid()) << line;
        QTextCursor cursor(block);
        // Three characters in, so the edit falls inside the line and not at a block boundary.
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
        // Reset after each step so only that step's rehighlight is counted: one block, not the
        // rest of the page.
        highlighter.highlighted = 0;
        cursor.insertText("x");
        EXPECT_EQ(highlighter.highlighted, 1) << line;
        highlighter.highlighted = 0;
        cursor.deletePreviousChar();
        EXPECT_EQ(highlighter.highlighted, 1) << line;
    }
}

TEST(HighlightIncremental, ABlockCommentReachesTheRestOfItsFrameAndNoFurther)
{
    PinScale();
    pennaro::roundtrip::RoundTripHost host;
    pennaro::roundtrip::loadMarkdown("Intro\n\n```cpp\nint a;\nint b;\nint c;\n```\n\nAfter\n\nMore\n", &host);
    QTextDocument *document = host.document();
    document->documentLayout();
    CountingHighlighter highlighter(document);
    highlighter.rehighlight();
    ASSERT_TRUE(BlockWithText(document, "int a;").isValid());
    QTextCursor cursor(BlockWithText(document, "int a;"));
    highlighter.highlighted = 0;
    // Opening a block comment changes this block's end state, and the highlighter goes on to the
    // next blocks until a state stops changing.
    cursor.insertText("/*");
    // The three lines of the frame at least, and at most one block past the frame before the state
    // settles.
    EXPECT_GE(highlighter.highlighted, 3);
    EXPECT_LE(highlighter.highlighted, 4) << "the frame's three lines and at most one after";
    // The comment state reaches the frame's last code line, while After, outside the frame, keeps
    // -1, the state of a block never given one.
    EXPECT_EQ(BlockWithText(document, "int c;").userState(), 201);
    EXPECT_EQ(BlockWithText(document, "After").userState(), -1);
}

TEST(HighlightIncremental, AWholePassTellsTheLayoutOnce)
{
    PinScale();
    pennaro::roundtrip::RoundTripHost host;
    pennaro::roundtrip::loadMarkdown(Page(), &host);
    QTextDocument *document = host.document();
    // The counting layout replaces the default one before the width is set, so every change after
    // this reaches it.
    auto *layout = new CountingLayout(document);
    document->setDocumentLayout(layout);
    document->setTextWidth(800);
    // Asking for the size lays the whole page out before the counts start.
    layout->documentSize();

    // Qt's delayed first pass is replaced by ours.
    CountingHighlighter highlighter(document);
    // Building the highlighter highlights nothing at once: its first pass waits for the event
    // loop.
    EXPECT_EQ(highlighter.highlighted, 0);
    layout->changes = 0;
    // The queued first pass runs here: every block is highlighted and the layout is told once, not
    // once per block.
    QCoreApplication::processEvents();
    EXPECT_EQ(highlighter.highlighted, document->blockCount());
    EXPECT_EQ(layout->changes, 1);
    // A fence line from the fourth section carries formats, so the pass applied them.
    EXPECT_FALSE(BlockWithText(document, "int a = 3;").layout()->formats().isEmpty());

    layout->changes = 0;
    highlighter.rehighlight();
    // A repeat pass that changes no format sends the layout no change.
    EXPECT_EQ(layout->changes, 0) << "nothing changed";

    highlighter.setChineseHighlight(false);
    // This comment edit happens before the counters are reset; only the insertion at the top of
    // the page, in the heading, is measured.
    QTextCursor(BlockWithText(document, "int c;")).insertText("/*");
    layout->changes = 0;
    highlighter.highlighted = 0;
    QTextCursor(document).insertText("x");
    EXPECT_EQ(highlighter.highlighted, 1) << "edits are highlighted after the first pass";
}

TEST(HighlightIncremental, ALongPageIsLaidOutAgainInSteps)
{
    PinScale();
    QString markdown;
    // A page of 2000 one-line fences with text between them, long enough to be laid out again in
    // steps.
    for (int i = 0; i < 2000; ++i)
        markdown += QStringLiteral("```cpp\nint a = %1; // a line of code\n```\n\ntext\n\n").arg(i);
    pennaro::roundtrip::RoundTripHost host;
    pennaro::roundtrip::loadMarkdown(markdown, &host);
    QTextDocument *document = host.document();
    auto *layout = new CountingLayout(document);
    document->setDocumentLayout(layout);
    document->setTextWidth(800);
    layout->documentSize();
    MarkdownHighlighter highlighter(document, 0, nullptr);
    layout->changes = 0;
    highlighter.rehighlight();
    // Still one change notification for the whole pass on this long page.
    EXPECT_EQ(layout->changes, 1);
    const QTextBlock last = BlockWithText(document, "int a = 1999; // a line of code");
    ASSERT_TRUE(last.isValid());
    // The last fence, at the far end of the page, received its formats.
    EXPECT_FALSE(last.layout()->formats().isEmpty());
    // The layout reaches the end of the page (here at once, as asked).
    EXPECT_GT(layout->documentSize().height(), 0);
    // The last block has lines, so layout got past it.
    EXPECT_GT(last.layout()->lineCount(), 0);
}

TEST(HighlightIncremental, APendingFirstPassHoldsNoEditBack)
{
    PinScale();
    QTextDocument document;
    document.setPlainText("a\nb");
    document.documentLayout();
    // No processEvents runs here, so the highlighter's first pass is still queued when the edit
    // arrives.
    CountingHighlighter highlighter(&document);
    // Typing "# " turns the first line into a heading. The edit is highlighted at once and not
    // held back for the queued pass.
    QTextCursor(&document).insertText("# ");
    EXPECT_GE(highlighter.highlighted, 1);
    // The block's user state carries the block type the highlighter found.
    EXPECT_EQ(document.firstBlock().userState(), silk::Heading1);
}

// --- Lines made to be slow -----------------------------------------------

namespace {

// Appends whole copies of unit until the string has at least n characters, so it may overrun n by
// up to the unit's length minus one: Repeat("_a ", 10) gives 12 characters.
QString Repeat(const QString &unit, int n)
{
    QString s;
    while (s.size() < n)
        s += unit;
    return s;
}

} // namespace

TEST(HighlightPathological, MarkdownLinesFinishWithTheRulesFormats)
{
    PinScale();
    const int n = 20000;
    {
        // 20000 characters of comment openers followed by one closer. The comment spans the whole
        // line, so its middle is red.
        QTextDocument document(Repeat("<!--", n) + "-->");
        MarkdownHighlighter h(&document, 0, nullptr);
        h.rehighlight();
        EXPECT_EQ(FormatAt(document.firstBlock(), n / 2).foreground().color(), QColor(Qt::red));
    }
    {
        // Openers that never close: the line ends up with no formats at all.
        QTextDocument document(Repeat("<!--x", n));
        MarkdownHighlighter h(&document, 0, nullptr);
        h.rehighlight();
        EXPECT_TRUE(document.firstBlock().layout()->formats().isEmpty());
    }
    {
        // Each star walks down over every underscore before it.
        const QString underscores = Repeat("_a ", n / 2);
        // underscores is 10002 characters long, the first whole unit past 10000. At
        // underscores.size() the "a*" units start, so +2 is the "a" after the first star, which
        // lies between two stars and is italic.
        QTextDocument document(underscores + Repeat("a*", n / 2));
        MarkdownHighlighter h(&document, 0, nullptr);
        h.rehighlight();
        // No star pairs with an underscore, so the underscore half stays plain.
        EXPECT_FALSE(FormatAt(document.firstBlock(), underscores.size() / 2).fontItalic());
        EXPECT_TRUE(FormatAt(document.firstBlock(), underscores.size() + 2).fontItalic());
    }
    {
        // 10000 opening stars, the underscores, then 10000 closing stars. Position n / 2 + 1 is
        // the first "a" of the underscores, inside the stars' emphasis, where the weight is bold.
        QTextDocument document(Repeat("*", n / 2) + Repeat("_a ", n / 2) + "a" + Repeat("*", n / 2));
        MarkdownHighlighter h(&document, 0, nullptr);
        h.rehighlight();
        EXPECT_TRUE(FormatAt(document.firstBlock(), n / 2 + 1).fontWeight() == 75);
    }
    // The shared pathological inputs only have to finish and leave some blocks; no format is
    // checked.
    for (const auto &input : pennaro::markdown::PathologicalInputs()) {
        SCOPED_TRACE(input.name);
        QTextDocument document(QString::fromStdString(input.make(n)));
        MarkdownHighlighter h(&document, 0, nullptr);
        h.rehighlight();
        EXPECT_GT(document.blockCount(), 0);
    }
}

TEST(HighlightPathological, CodeLinesFinishWithTheRulesFormats)
{
    const int n = 20000;
    struct Case
    {
        const char *language;
        QString line;
        int probe;
        QRgb foreground; // at probe; 0 for plain code
    };
    // Each case puts a long line into a one-line fence of the given language and probes the line's
    // middle for the rule's colour.
    const std::vector<Case> cases = {
        { "xml", Repeat("<a", n), n / 2 + 1, 0 },
        { "xml", Repeat("<a ", n) + ">", n / 2 + 1, qRgb(249, 38, 114) },
        { "xml", Repeat("=", n), n / 2, 0 },
        { "xml", Repeat("a b=", n), n / 2 + 2, qRgb(1, 138, 15) },
        { "ini", Repeat("[a", n), n / 2, qRgb(84, 174, 191) },
        { "ini", Repeat("a=", n), n / 2, 0 },
        { "yaml", Repeat("a ", n) + ":", n / 2, qRgb(249, 38, 114) },
        { "yaml", Repeat("ab ", n), n / 2, 0 },
        { "css", Repeat("color", n), n / 2, 0 },
        // "color" is a CSS type word; the values are never colours.
        { "css", Repeat("color:", n) + "red", n / 2, qRgb(84, 174, 191) },
        { "css", "color:" + Repeat(" ", n) + "red" + Repeat("color", n), n / 2, 0 },
        { "css", Repeat("color:rgb(", n), n / 2, qRgb(84, 174, 191) },
        { "taggerscript", Repeat("$a", n), n / 2, 0 },
        { "taggerscript", Repeat("%a", n), n / 2, qRgb(84, 174, 191) },
        { "cpp", Repeat("\"\\", n), n / 2, qRgb(174, 129, 255) },
        { "cpp", Repeat("a ", n), n / 2, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.line.left(12).toStdString());
        PinScale();
        pennaro::roundtrip::RoundTripHost host;
        // A fence whose only line is x, so the code block can be found by its text.
        pennaro::roundtrip::loadMarkdown(
            QStringLiteral("```%1\nx\n```\n").arg(QLatin1String(c.language)), &host);
        QTextBlock code = host.document()->begin();
        while (code.isValid() && code.text() != QLatin1String("x"))
            code = code.next();
        ASSERT_TRUE(code.isValid());
        QTextCursor cursor(code);
        // Selects x to the end of its block, so insertText replaces it with the long line.
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(c.line);
        // The highlighter is built after the insertion and runs one full pass over the final text.
        MarkdownHighlighter h(host.document(), 0, nullptr);
        h.rehighlight();
        const QTextCharFormat f = FormatAt(code, c.probe);
        // 0 means plain code: no foreground is set at all, not some default colour.
        if (c.foreground == 0)
            EXPECT_FALSE(f.hasProperty(QTextFormat::ForegroundBrush));
        else
            EXPECT_EQ(f.foreground().color().rgb(), c.foreground);
    }
}

// --- Emphasis: the fast walk against the plain one -----------------------

namespace {

// A line of 1 to maxLength characters drawn from alphabet; repeated letters
// weight the draw.
QString RandomLine(std::mt19937 &random, const char *alphabet, int maxLength)
{
    const size_t letters = std::strlen(alphabet);
    QString text;
    // random() % maxLength is 0 to maxLength - 1, so lengths run from 1 to maxLength.
    const int length = 1 + static_cast<int>(random() % maxLength);
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[random() % letters]);
    return text;
}

// The opener walk as the rules state it, with no memory between walks.
void PlainBalance(std::vector<silk::EmphasisDelimiter> *delimiters)
{
    std::vector<silk::EmphasisDelimiter> &d = *delimiters;
    // Closers are taken left to right, each looking back for its opener.
    for (int i = 0; i < int(d.size()); ++i) {
        if (!d[i].canClose)
            continue;
        // Steps back one record, then skips d[j].jump more. A matched closer's jump spans back to
        // its opener, so the walk never looks inside a matched pair.
        for (int j = i - d[i].jump - 1; j >= 0; j -= d[j].jump + 1) {
            // An opener qualifies when it can open, has the same marker and has no closer yet.
            const bool qualifies = d[j].canOpen && d[j].marker == d[i].marker && d[j].closer == -1;
            // Rule of three: when the opener can also close or the closer can also open, runs
            // whose lengths sum to a multiple of 3 don't pair, e.g. a run of 2 with a run of 1.
            const bool rejected = (d[j].canClose || d[i].canOpen)
                && (d[i].runLength + d[j].runLength) % 3 == 0;
            if (qualifies && !rejected) {
                // The closer records the distance to its opener, so later walks jump over the
                // whole pair, and it can no longer open.
                d[i].jump = i - j;
                d[i].canOpen = false;
                d[j].closer = i;
                d[j].jump = 0;
                break;
            }
        }
    }
}

} // namespace

TEST(Emphasis, TheRememberingWalkMatchesThePlainWalk)
{
    // A fixed seed makes each run draw the same 20000 lines.
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        // Stars and underscores appear twice, so they are drawn twice as often as a, space or dot.
        const QString text = RandomLine(random, "**__a .", 24);
        std::vector<silk::EmphasisDelimiter> fast;
        silk::collectDelimiters(text, 0, &fast);
        // Both walks start from the same collected records, so only the balancing is compared.
        std::vector<silk::EmphasisDelimiter> plain = fast;
        silk::balanceDelimiters(&fast);
        PlainBalance(&plain);
        for (size_t k = 0; k < fast.size(); ++k) {
            ASSERT_EQ(fast[k].closer, plain[k].closer) << text.toStdString() << " record " << k;
            ASSERT_EQ(fast[k].jump, plain[k].jump) << text.toStdString() << " record " << k;
        }
    }
}

// --- Code spans: the remembering walk against the plain one ----------------

namespace {

// The span walk as the rules state it, with no memory between walks.
int PlainSpanWalk(const QString &text, QChar marker, int start, std::vector<silk::SpanWalk::Span> *spans)
{
    const int length = text.size();
    // No room for both a marker and a closing run: start comes back unchanged.
    if (start + 1 >= length)
        return start;
    int result = start;
    int q = start;
    while (q < length) {
        // A backslash before a marker escapes it, and the scan moves on.
        if (text.at(q) != marker || (q > 0 && text.at(q - 1) == QLatin1Char('\\'))) {
            ++q;
            continue;
        }
        int run = 1;
        while (q + run < length && text.at(q + run) == marker)
            ++run;
        // The closer is the next place where the run's exact string appears after it.
        const int close = text.indexOf(QString(run, marker), q + run);
        // No closer: the walk returns past the run, e.g. 2 from start 0 on "``a".
        if (close < 0)
            return result + run;
        // A match followed by another marker belongs to a longer run, so it is not a closer; the
        // scan resumes one past the opening run.
        if (close + run < length && text.at(close + run) == marker) {
            q += run + 1;
            continue;
        }
        spans->push_back({ q, run, close });
        result = close + run;
        // The scan goes on one past the closing run.
        q = result + 1;
    }
    return result;
}

} // namespace

TEST(CodeSpans, TheRememberingWalkMatchesThePlainWalk)
{
    std::mt19937 random(11);
    for (int round = 0; round < 20000; ++round) {
        // Backticks are drawn four times and tildes twice, so runs of several markers are
        // frequent.
        const QString text = RandomLine(random, "````~~\\ a", 32);
        for (const QChar marker : { QChar('`'), QChar('~') }) {
            // Walks started where the inline walk starts them: at each marker
            // from where the previous walk says it goes on.
            silk::SpanWalk fast(text, marker);
            // As the inline walk does, each walk starts at the first marker at or after the
            // previous walk's result plus one.
            int p = 0;
            while (p < text.size()) {
                if (text.at(p) != marker) {
                    ++p;
                    continue;
                }
                std::vector<silk::SpanWalk::Span> fastSpans;
                std::vector<silk::SpanWalk::Span> plainSpans;
                const int next = fast.walk(p, &fastSpans);
                ASSERT_EQ(next, PlainSpanWalk(text, marker, p, &plainSpans)) << text.toStdString() << " from " << p;
                ASSERT_EQ(fastSpans.size(), plainSpans.size()) << text.toStdString() << " from " << p;
                for (size_t k = 0; k < fastSpans.size(); ++k) {
                    EXPECT_EQ(fastSpans[k].open, plainSpans[k].open);
                    EXPECT_EQ(fastSpans[k].run, plainSpans[k].run);
                    EXPECT_EQ(fastSpans[k].close, plainSpans[k].close);
                }
                p = next + 1;
            }
            // What it remembers holds for walks from anywhere.
            for (int from = 0; from < text.size(); ++from) {
                std::vector<silk::SpanWalk::Span> fastSpans;
                std::vector<silk::SpanWalk::Span> plainSpans;
                // Starting at non-marker positions and inside runs must give the plain walk's
                // result too.
                ASSERT_EQ(fast.walk(from, &fastSpans), PlainSpanWalk(text, marker, from, &plainSpans))
                    << text.toStdString() << " from " << from;
                ASSERT_EQ(fastSpans.size(), plainSpans.size()) << text.toStdString() << " from " << from;
            }
        }
    }
}
