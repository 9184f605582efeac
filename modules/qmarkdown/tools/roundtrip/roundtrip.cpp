/*
 * Runs a page's round trip and the first three checks on it. runRoundTrip loads md0 into one host
 * and saves md1, then loads md1 into a fresh host and saves md2. It then runs the five checkers
 * and keeps the first one that reports a difference. The checkers find where two texts part with
 * FirstDifference, and Shown and Excerpt print a short window around that point. loadMarkdown
 * renders first and only then completes the formulas that the render left as placeholders.
 */
#include "roundtrip.h"

#include "roundtriphost.h"

#include "export/documentmarkdown.h"
#include "export/mtexthtmlexporter.h"
#include "render/mrenderertree.h"

#include <QDir>
#include <QFile>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace pennaro::roundtrip {

namespace {

// A quoted window of up to `length` characters, starting half a length before `around`, with line
// feeds and tabs written out so the report stays on one line; around=100 shows characters 70 to
// 129.
QString Shown(QString text, int around, int length = 60)
{
    const int from = std::max(0, around - length / 2);
    text = text.mid(from, length);
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Gives the index of the first unequal character, or the shorter length when one text begins the
// other: "abc" and "abcd" give 3, and equal texts give their length.
int FirstDifference(const QString &a, const QString &b)
{
    const int common = std::min(a.size(), b.size());
    for (int i = 0; i < common; ++i) {
        if (a.at(i) != b.at(i))
            return i;
    }
    return common;
}

// A line of a structure list, shortened around `at` when long.
QString Excerpt(const QString &line, int at)
{
    const int kShown = 120;
    if (line.size() <= kShown)
        return line;
    // The window starts a third of its width before `at` but never past the last full window: a
    // 200-character line with at=150 gives min(110, 80) = 80, so characters 80 to 199, with "..."
    // in front only.
    const int from = std::max(0, std::min(at - kShown / 3, line.size() - kShown));
    return (from > 0 ? QStringLiteral("...") : QString()) + line.mid(from, kShown)
        + (from + kShown < line.size() ? QStringLiteral("...") : QString());
}

} // namespace

QString describeLineDifference(const QString &beforeName, const QString &before,
    const QString &afterName, const QString &after)
{
    // The difference is found in the trimmed lines, so indentation alone does not move it. The
    // null test uses the untrimmed argument, which is null only when a list has no line there.
    const QString a = before.trimmed();
    const QString b = after.trimmed();
    const int at = FirstDifference(a, b);
    return QStringLiteral("%1 %2, %3 %4")
        .arg(beforeName, before.isNull() ? QStringLiteral("(nothing)") : Excerpt(a, at), afterName,
            after.isNull() ? QStringLiteral("(nothing)") : Excerpt(b, at));
}

void loadMarkdown(const QString &markdown, RoundTripHost *host)
{
    renderMarkdown(markdown, host);
    StubFormulaRenderer::completeFormulas(host->document());
}

void renderMarkdown(const QString &markdown, RoundTripHost *host,
    std::function<void(const QTextCursor &)> topLevelRendered)
{
    QTextDocument *document = host->document();
    // A page load records no undo, as the editor's does: opening a page is
    // no edit to take back, and a long page's history would add a third to
    // the memory of its document.
    const bool undo = document->isUndoRedoEnabled();
    // Restored at the end, so a host whose document records undo keeps doing so after the load.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    MRendererTreeOptions options;
    options.deletePrevious = true;
    // The stand-in typesets the formulas; there is no formula worker.
    options.typesetFormulas = false;
    options.topLevelRendered = std::move(topLevelRendered);
    // The tree that insertMarkdown returns is destroyed at once; only what it wrote into the
    // document is kept.
    insertMarkdown(host->currentTextId(), host, &cursor, markdown, options)->destroy();
    document->setUndoRedoEnabled(undo);
}

QString exportedHtml(const QTextDocument *document)
{
    return MTextHtmlExporter(document).toHtml("utf-8", 0);
}

QString saveMarkdown(const QTextDocument *document)
{
    return documentToMarkdown(document);
}

QStringList markdownPagesIn(const QString &dir)
{
    QStringList pages;
    const QDir folder(dir);
    for (const QString &name : folder.entryList({ QStringLiteral("*.md") }, QDir::Files, QDir::Name))
        pages << folder.filePath(name);
    return pages;
}

QString readPage(const QString &path)
{
    QFile file(path);
    // An unreadable file and an empty one both give an empty text.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString checkFixedPoint(const QString &md1, const QString &md2)
{
    if (md1 == md2)
        return QString();
    const int at = FirstDifference(md1, md2);
    const int line = md1.leftRef(at).count(QLatin1Char('\n')) + 1;
    return QStringLiteral("md2 differs from md1 at line %1: md1 %2, md2 %3")
        .arg(line)
        .arg(Shown(md1, at), Shown(md2, at));
}

QString checkStructure(const QStringList &before, const QStringList &after)
{
    const int common = std::min(before.size(), after.size());
    int index = 0;
    while (index < common && before.at(index) == after.at(index))
        ++index;
    // Lists of equal length with no differing item are equal. When one list is only shorter,
    // value(index) gives a null line, which describeLineDifference shows as "(nothing)".
    if (index == before.size() && index == after.size())
        return QString();
    return QStringLiteral("item %1: ").arg(index + 1)
        + describeLineDifference(QStringLiteral("load(md0)"), before.value(index),
            QStringLiteral("load(md1)"), after.value(index));
}

QString checkCode(const QList<QPair<QString, QStringList>> &stages)
{
    if (stages.isEmpty())
        return QString();
    // Every stage is compared with the first one, md0's parse. A different number of blocks is
    // reported before any difference in their text.
    const auto &[firstName, expected] = stages.first();
    for (const auto &[name, blocks] : stages) {
        if (blocks.size() != expected.size()) {
            return QStringLiteral("%1 has %2 code blocks, %3 has %4")
                .arg(firstName)
                .arg(expected.size())
                .arg(name)
                .arg(blocks.size());
        }
        for (int i = 0; i < blocks.size(); ++i) {
            if (blocks.at(i) == expected.at(i))
                continue;
            const int at = FirstDifference(expected.at(i), blocks.at(i));
            return QStringLiteral("code block %1 differs in %2: %3 %4, %2 %5")
                .arg(i + 1)
                .arg(name, firstName, Shown(expected.at(i), at), Shown(blocks.at(i), at));
        }
    }
    return QString();
}

RoundTripResult runRoundTrip(const QString &md0, const SaveFunction &save)
{
    RoundTripResult result;
    RoundTripHost first;
    loadMarkdown(md0, &first);
    result.md1 = save(first.document());
    // A second host, so the load of md1 starts from an empty document and not from the first
    // load's.
    RoundTripHost second;
    loadMarkdown(result.md1, &second);
    result.md2 = save(second.document());

    // All five checks run, even when an earlier one already differs; R5 starts cmark-gfm twice
    // each time.
    const QString differences[] = {
        checkFixedPoint(result.md1, result.md2),
        checkStructure(describeStructure(first.document()), describeStructure(second.document())),
        checkCode({ { QStringLiteral("md0"), codeBlocksOfMarkdown(md0) },
            { QStringLiteral("load(md0)"), codeBlocksOfDocument(first.document()) },
            { QStringLiteral("load(md1)"), codeBlocksOfDocument(second.document()) },
            { QStringLiteral("md1"), codeBlocksOfMarkdown(result.md1) } }),
        checkNoLoss(md0, result.md1),
        checkCommonMarkStructure(md0, result.md1),
    };
    // Rule n is at index n - 1, so R1 is checked first and only the first non-empty difference is
    // kept.
    for (int rule = 1; rule <= 5; ++rule) {
        if (!differences[rule - 1].isEmpty()) {
            result.failedRule = rule;
            result.difference = differences[rule - 1];
            break;
        }
    }
    return result;
}

} // namespace pennaro::roundtrip
