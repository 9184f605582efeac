// Everyday typing through the whole program's main window: the program's own
// start sequence and screens on an X server of the test's own, a guest
// session in a temporary home, and for each row of the table a new page,
// real key presses (xdotool) into its editor, Ctrl+S, and the markdown the
// database then holds. A row passes when that markdown means what the row
// says the keys mean (markdownmeaning.h) and the editor shows every block
// the caret has left rendered as the row says (shownshape.h).
//
// Rows that fail today are listed in typing-known-failures.txt with what
// goes wrong. A listed row that passes fails the test (take it off the
// list); an unlisted row that fails fails it too. One program start serves
// the rows of one group; PENNARO_TYPING_ROWS (a regular expression over the
// row names) runs only the rows it matches, for example
//   PENNARO_TYPING_ROWS=lists/bullet ctest -R TypingScripts
// Every row's outcome is printed as a "[row]" line.
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <cstdio>

#include <vector>

#include "driverrun.h"
#include "knownfailures.h"
#include "loopbackhttpserver.h"
#include "markdownmeaning.h"
#include "storedpage.h"
#include "testhome.h"
#include "typingscript.h"

namespace {

using pennaro::test::DriverRun;
using pennaro::test::PrivateDisplay;

// "@WEB@" in a row stands for the address of a web server of the test's
// own, which serves a picture, "/logo.png" (the editor shows pictures from
// web addresses, never from files).
struct TypingRow
{
    // "<group>/<what is typed>", stable: the known-failures list names it.
    const char *name;
    const char *script;
    // The markdown the keys mean; where the editor may rightly choose
    // between forms of different meaning, each acceptable one.
    std::vector<const char *> markdown;
    // What is shown afterwards (shownshape.h); alternatives split by "|".
    const char *shape;
    // Put on the clipboard before the script runs, when set.
    const char *clipboard = nullptr;
};

// Return continues a list and Return on its empty item ends it, so list
// items after the first are typed without their marker; Tab nests an item and
// Shift+Tab lifts it. After "```lang" and Return the caret is in a code
// frame whose aids indent a new line like the line before (BackSpace takes
// that back). After a table's delimiter row the caret is in the row below,
// Tab moves to the next cell and Down leaves the table.
const std::vector<TypingRow> &Rows()
{
    static const std::vector<TypingRow> rows {
        { "headings/heading-then-paragraph", "# Title⏎Some text⏎", { "# Title\n\nSome text\n" }, "h1 p caret" },
        { "headings/heading-levels-two-and-three", "## Two⏎### Three⏎", { "## Two\n\n### Three\n" },
            "h2 h3 caret" },
        { "headings/heading-by-alt-2", "Title{alt+2}{End}⏎", { "## Title\n" }, "h2 caret" },
        { "headings/heading-hashes-deleted-is-paragraph", "# Title{Home}{Delete*2}{End}⏎", { "Title\n" },
            "p caret" },
        { "inline/emphasis-bold-italic-strike", "Some **bold**, *italic* and ~~gone~~ text⏎",
            { "Some **bold**, *italic* and ~~gone~~ text\n" }, "p caret" },
        { "inline/code-span", "Call `f(x)` now⏎", { "Call `f(x)` now\n" }, "p caret" },
        { "inline/link", "See [site](https://example.com) here⏎", { "See [site](https://example.com) here\n" },
            "p caret" },
        { "inline/picture", "![logo](@WEB@/logo.png)⏎", { "![logo](@WEB@/logo.png)\n" },
            "p+img caret" },
        { "blocks/quote-over-two-lines", "> first line⏎> second line⏎⏎after⏎",
            { "> first line\n> second line\n\nafter\n", "> first line\n>\n> second line\n\nafter\n" },
            "q:p p caret|q:p q:p p caret" },
        { "blocks/rule-under-empty-line", "above⏎⏎---⏎below⏎", { "above\n\n---\n\nbelow\n" },
            "p rule p caret" },
        { "blocks/rule-first-on-page", "---⏎below⏎", { "---\n\nbelow\n" }, "rule p caret" },
        { "headings/chinese-typed", "# 标题⏎中文段落⏎", { "# 标题\n\n中文段落\n" }, "h1 p caret" },
        { "headings/enter-at-edited-heading-end", "# Title⏎**bold** text{Up}{End}s⏎",
            { "# Titles\n\n**bold** text\n" }, "h1 caret p" },

        { "lists/bullet-three-items", "- apples⏎pears⏎plums⏎⏎after⏎",
            { "- apples\n- pears\n- plums\n\nafter\n" }, "ul1 ul1 ul1 p caret" },
        { "lists/ordered-three-items", "1. one⏎two⏎three⏎⏎after⏎", { "1. one\n2. two\n3. three\n\nafter\n" },
            "ol1 ol1 ol1 p caret" },
        { "lists/nested-by-tab", "- fruit⏎⇥apple⏎pear⏎{shift+Tab}veg⏎⏎after⏎",
            { "- fruit\n  - apple\n  - pear\n- veg\n\nafter\n" }, "ul1 ul2 ul2 ul1 p caret" },
        { "lists/task-list", "- [ ] milk⏎[x] eggs⏎⏎after⏎", { "- [ ] milk\n- [x] eggs\n\nafter\n" },
            "ul1 ul1 p caret" },
        { "lists/return-on-empty-item-ends-list", "- one⏎⏎after⏎", { "- one\n\nafter\n" }, "ul1 p caret" },
        { "lists/items-walked-back-stay-one-list", "- apples⏎pears⏎plums{Up*2}{Down*2}{End}⏎⏎after⏎",
            { "- apples\n- pears\n- plums\n\nafter\n" }, "ul1 ul1 ul1 p caret" },

        { "code/fence-cpp-with-indented-line", "```cpp⏎int x = 1;⏎if (x)⏎    x = 2;⏎⌫```⏎after⏎",
            { "```cpp\nint x = 1;\nif (x)\n    x = 2;\n```\n\nafter\n" }, "code:cpp p caret" },
        { "code/fence-left-by-down-arrow", "```⏎⇥tabbed{Down}after⏎",
            { "```\n    tabbed\n```\n\nafter\n", "```\n\ttabbed\n```\n\nafter\n" }, "code p caret" },
        { "code/pasted-fence-keeps-tabs", "{ctrl+v}", { "```\n\tone\n\t\ttwo\n```\n" }, "code caret",
            "```\n\tone\n\t\ttwo\n```\n" },

        { "tables/typed-row-by-row", "| a | b |⏎|---|---|⏎1⇥2{Down}after⏎",
            { "| a | b |\n|---|---|\n| 1 | 2 |\n\nafter\n" }, "table2x2 p caret" },

        { "formulas/inline", "Pythagoras $a^2+b^2=c^2$ holds⏎", { "Pythagoras $a^2+b^2=c^2$ holds\n" },
            "p+math caret" },
        // A display formula is saved on one line; cmark-gfm reads both forms
        // as paragraphs that differ by their line breaks.
        { "formulas/display-over-three-lines", "$$⏎a^2+b^2=c^2⏎$$⏎after⏎",
            { "$$\na^2+b^2=c^2\n$$\n\nafter\n", "$$a^2+b^2=c^2$$\n\nafter\n" }, "math p caret" },
        { "formulas/untypesettable-kept-visible", "Bad $\\frac{braceleft}$ here⏎", { "Bad $\\frac{$ here\n" },
            "p caret|p+math caret" },

        { "edits/enter-in-middle-of-paragraph", "alphabeta{Left*4}⏎", { "alpha\n\nbeta\n" }, "p caret" },
        { "edits/enter-at-paragraph-start", "text{Home}⏎", { "text\n" }, "caret" },
        { "edits/backspace-joins-paragraphs", "one⏎two{Home}⌫", { "onetwo\n" }, "caret" },
        { "edits/backspace-at-paragraph-start-joins-heading", "# Head⏎text{Home}⌫", { "# Headtext\n" }, "caret" },
        { "edits/backspace-in-middle", "abcdef{Left*3}⌫", { "abdef\n" }, "caret" },
        { "edits/delete-at-paragraph-end-joins", "one⏎two{Up}{End}{Delete}", { "onetwo\n" }, "caret" },
        { "edits/undo-then-redo-after-typing", "one two{ctrl+z}{ctrl+shift+z}", { "one two\n" }, "caret" },
        { "edits/undo-everything-then-type", "abc def⏎ghi{ctrl+z*10}x", { "x\n" }, "caret" },

        { "selections/delete-selection-in-paragraph", "alpha beta gamma{Left*6}{shift+Left*5}{Delete}",
            { "alpha gamma\n" }, "caret" },
        { "selections/delete-selection-at-paragraph-end", "first para⏎second para{Up}{End}{Left*5}{shift+End}{Delete}",
            { "first\n\nsecond para\n" }, "caret p" },
        { "selections/backspace-selection-at-paragraph-end", "first para⏎second para{Up}{End}{Left*5}{shift+End}⌫",
            { "first\n\nsecond para\n" }, "caret p" },
        { "selections/bold-selection-ending-in-space", "alpha beta gamma{Left*5}{shift+Left*5}{ctrl+b}",
            { "alpha **beta** gamma\n" }, "caret" },
        // Never a split address: left alone, or the whole link taken.
        { "selections/bold-in-link-address", "[site](https://example.com){Left*5}{ctrl+b}",
            { "[site](https://example.com)\n", "**[site](https://example.com)**\n" }, "caret" },
        { "selections/bold-at-caret-then-type", "plain {ctrl+b}strong{Right*2} after⏎",
            { "plain **strong** after\n" }, "p caret" },
        { "selections/italic-on-selected-word", "alpha beta{ctrl+shift+Left}{ctrl+i}{End}⏎",
            { "alpha *beta*\n" }, "p caret" },
        { "selections/undo-of-bold-shortcut", "alpha beta{ctrl+shift+Left}{ctrl+b}{ctrl+z}",
            { "alpha beta\n" }, "caret" },

        { "paste/heading-paragraph-list-into-empty-page", "{ctrl+v}",
            { "# Title\n\nA paragraph.\n\n- one\n- two\n" }, "h1 p ul1 caret",
            "# Title\n\nA paragraph.\n\n- one\n- two\n" },
        { "paste/chinese-text", "{ctrl+v}⏎", { "粘贴的中文文字\n" }, "p caret", "粘贴的中文文字" },
    };
    return rows;
}

QString Group(const TypingRow &row)
{
    return QString::fromUtf8(row.name).section('/', 0, 0);
}

QString Home()
{
    return pennaro::test::TestHomePath();
}

// "http://127.0.0.1:<port>" of the test's web server.
QString &WebRoot()
{
    static QString root;
    return root;
}

QString WithWeb(const char *text)
{
    return QString::fromUtf8(text).replace(QStringLiteral("@WEB@"), WebRoot());
}

// One line, for reports: line feeds and tabs written \n and \t.
QString OneLine(QString text)
{
    return text.replace('\\', QStringLiteral("\\\\")).replace('\n', QStringLiteral("\\n")).replace('\t', "\\t");
}

struct Outcome
{
    bool passed = false;
    QString stored;
    QString shape;
    QString why;
};

// Runs the row's script into a new page of the open section, saves it with
// Ctrl+S and judges what was stored and shown.
class RowRunner
{
public:
    explicit RowRunner(DriverRun &run)
        : run_(run)
    {
    }

    Outcome Run(const TypingRow &row)
    {
        Outcome outcome;
        const QString page = run_.Add("add_section_bar", "section_row");
        if (page.isEmpty() || !run_.Open(page) || !run_.Click("edit_markdown")) {
            outcome.why = "no new page to type into";
            return outcome;
        }
        if (row.clipboard
            && run_.Ask("clipboard " + QString::fromLatin1(WithWeb(row.clipboard).toUtf8().toBase64())) != "set") {
            outcome.why = "the clipboard was not set";
            return outcome;
        }
        for (const pennaro::test::TypingStep &step : pennaro::test::ParseTypingScript(WithWeb(row.script)))
            Send(step);
        outcome.shape = SettledShape();
        run_.Key("ctrl+s");
        outcome.stored = Saved(page);
        Judge(row, &outcome);
        return outcome;
    }

private:
    void Send(const pennaro::test::TypingStep &step)
    {
        if (step.key) {
            run_.Key(step.text, step.times);
            return;
        }
        // A character outside the keyboard's map is typed on a key xdotool
        // maps for it and maps back afterwards: one at a time, slowly
        // enough for the program to read the map before it changes again.
        QString plain;
        for (const QChar c : step.text) {
            if (c.unicode() < 0x80) {
                plain += c;
                continue;
            }
            if (!plain.isEmpty())
                run_.Type(plain, 20);
            plain.clear();
            SettledShape();
            run_.Type(c, 500);
        }
        if (!plain.isEmpty())
            run_.Type(plain, 20);
    }

    // What the editor shows once it has handled every key: the same
    // document revision in three answers in a row, nothing loading. The
    // driver's last answer when it never settled.
    QString SettledShape()
    {
        QString last;
        int same = 0;
        const bool settled = QTest::qWaitFor(
            [&] {
                const QString answer = run_.Ask("shape");
                same = answer == last && answer.section(' ', 1, 1) == "0" ? same + 1 : 0;
                last = answer;
                if (same < 2)
                    QTest::qWait(200);
                return same >= 2;
            },
            30000);
        return settled ? last.section(' ', 2) : "unsettled: " + last;
    }

    // The page's markdown in the database once the save has written what
    // the editor holds.
    QString Saved(const QString &page)
    {
        QString stored;
        (void)QTest::qWaitFor(
            [&] {
                const QString open = run_.Ask("page");
                const QString editor = QString::fromUtf8(QByteArray::fromBase64(open.section(' ', 1, 1).toLatin1()));
                stored = pennaro::test::StoredPageContent(Home() + "/data/shelldriver/data/db_0.sqlite",
                    page.toLongLong());
                if (!stored.isEmpty() && stored == editor)
                    return true;
                QTest::qWait(200);
                return false;
            },
            30000);
        return stored;
    }

    static void Judge(const TypingRow &row, Outcome *outcome)
    {
        QString error;
        const QString meaning = pennaro::test::MarkdownMeaning(outcome->stored, &error);
        if (meaning.isNull()) {
            outcome->why = error;
            return;
        }
        bool meant = false;
        QString expected;
        for (const char *markdown : row.markdown) {
            expected = pennaro::test::MarkdownMeaning(WithWeb(markdown), &error);
            meant = meant || expected == meaning;
        }
        const QStringList shapes = QString::fromUtf8(row.shape).split('|');
        const bool shown = shapes.contains(outcome->shape);
        outcome->passed = meant && shown;
        if (!meant)
            outcome->why += "means " + meaning + " instead of " + expected + "; ";
        if (!shown)
            outcome->why += "shows \"" + outcome->shape + "\" instead of \"" + shapes.join("\" or \"") + "\"";
    }

    DriverRun &run_;
};

// A picture the picture row can show.
QByteArray Logo()
{
    QImage logo(48, 32, QImage::Format_RGB32);
    logo.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    return png;
}

class TypingScripts : public ::testing::TestWithParam<const char *>
{
};

TEST_P(TypingScripts, StoreAndShowWhatTheKeysMean)
{
    const QRegularExpression only(qEnvironmentVariable("PENNARO_TYPING_ROWS"));
    ASSERT_TRUE(only.isValid()) << "PENNARO_TYPING_ROWS: " << only.errorString().toStdString();
    std::vector<const TypingRow *> rows;
    for (const TypingRow &row : Rows()) {
        if (Group(row) == GetParam() && only.match(QString::fromUtf8(row.name)).hasMatch())
            rows.push_back(&row);
    }
    if (rows.empty())
        GTEST_SKIP() << "no row of this group matches PENNARO_TYPING_ROWS";
    QMap<QString, QString> known;
    QString error;
    ASSERT_TRUE(pennaro::test::ReadKnownFailures(QStringLiteral(PENNARO_TYPING_KNOWN_FAILURES), &known, &error))
        << error.toStdString();
    pennaro::test::LoopbackHttpServer web;
    pennaro::test::LoopbackHttpServer::Response logo;
    logo.body = Logo();
    ASSERT_FALSE(logo.body.isEmpty());
    web.respond("/logo.png", logo);
    WebRoot() = web.url(QString());

    PrivateDisplay display;
    ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
    const QString shots = QStringLiteral(PENNARO_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(shots));
    DriverRun run(display, shots + "/typing-" + GetParam() + ".png");
    ASSERT_TRUE(run.SignInAsGuest());
    ASSERT_EQ(run.Ask("autosave off"), "off");
    ASSERT_TRUE(run.OpenNotebookList());
    const QString notebook = run.Add("add_course_bar", "course_item");
    ASSERT_FALSE(notebook.isEmpty());
    ASSERT_TRUE(run.Click("course_item" + notebook));
    const QString section = run.Add("add_chapter_bar", "chapter_item");
    ASSERT_FALSE(section.isEmpty());
    ASSERT_TRUE(run.Click("chapter_item" + section));

    RowRunner runner(run);
    for (const TypingRow *row : rows) {
        const QString name = QString::fromUtf8(row->name);
        const Outcome outcome = runner.Run(*row);
        const bool listed = known.contains(name);
        std::printf("[row] %s %s stored \"%s\" shows \"%s\"%s\n",
            outcome.passed ? "PASS" : listed ? "KNOWN" : "FAIL", row->name,
            OneLine(outcome.stored).toUtf8().constData(), outcome.shape.toUtf8().constData(),
            outcome.passed ? "" : (" -- " + outcome.why).toUtf8().constData());
        std::fflush(stdout);
        EXPECT_FALSE(outcome.passed && listed)
            << row->name << " passes now: take it off typing-known-failures.txt";
        EXPECT_TRUE(outcome.passed || listed)
            << row->name << " stored \"" << OneLine(outcome.stored).toStdString() << "\": "
            << outcome.why.toStdString();
    }
    EXPECT_EQ(run.Ask("screenshot"), "saved");
}

INSTANTIATE_TEST_SUITE_P(Typing, TypingScripts,
    ::testing::Values("headings", "inline", "blocks", "lists", "code", "tables", "formulas", "edits", "selections", "paste"),
    [](const ::testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
