// What R2 and R3 compare: the structure of a loaded document and the code
// blocks of a document and of a markdown text; and the content of a loaded
// document, what a reader takes from it.
#include "roundtrip.h"

#include "mtextformatproperty.h"
#include "dom/mhtmldom.h"
#include "render/mnode.h"
#include "render/mtextdocumentwalk.h"

#include <QHash>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <vector>

namespace pennaro::roundtrip {

namespace {

const QColor kInlineCodeColor(0x1e, 0x6b, 0xb9);

QString Quoted(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QChar::LineSeparator, QLatin1String("\\n"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool IsCodeFrame(const QTextFrame *frame)
{
    return frame->frameFormat().property(silk::FrameTypeProperty).toString()
        == QLatin1String("blockcode");
}

// The flags of a text run. Escapes are how the save path spells a literal
// character, not a property of the text, so their background is ignored; so
// is bold inside a heading, which headings always are. White space shows no
// weight, slant, stroke or link, and the save path writes the spaces at the
// edges of a span outside its markers, so white space carries only the code
// flag (spaces inside code are code).
QString RunFlags(const QTextCharFormat &format, bool heading, QChar c)
{
    QStringList flags;
    const bool visible = !c.isSpace();
    if (visible && !heading && format.hasProperty(QTextFormat::FontWeight)
        && format.fontWeight() > QFont::Normal)
        flags << QStringLiteral("b");
    if (visible && format.fontItalic())
        flags << QStringLiteral("i");
    if (visible && format.fontStrikeOut())
        flags << QStringLiteral("s");
    if (format.hasProperty(QTextFormat::ForegroundBrush)
        && format.foreground().color() == kInlineCodeColor)
        flags << QStringLiteral("code");
    if (visible && format.isAnchor())
        flags << QStringLiteral("link=") + format.anchorHref();
    // A soft break is the page's wrapping, a hard one a break every reader
    // shows.
    if (c == QChar::LineSeparator && format.boolProperty(silk::SoftBreakProperty))
        flags << QStringLiteral("soft");
    // Raw HTML is saved as it stands, other text with escapes.
    if (format.boolProperty(silk::RawHtmlProperty))
        flags << QStringLiteral("raw");
    return flags.join(QLatin1Char(','));
}

// White space around a formula's source, or at the start of its lines,
// means nothing to the typesetter: the save path trims the source and
// indents a line that would read as block syntax.
QString FormulaSource(const QTextCharFormat &format)
{
    static const QRegularExpression lineIndent(QStringLiteral("\n[ \t]+"));
    return format.toolTip().trimmed().replace(lineIndent, QStringLiteral("\n"));
}

QString ObjectRun(const QTextCharFormat &format)
{
    if (format.isAnchor()) {
        QTextCharFormat inside = format;
        inside.setAnchor(false);
        return ObjectRun(inside) + QStringLiteral("{link=%1}").arg(format.anchorHref());
    }
    if (format.property(silk::MathImageProperty).toBool()) {
        return QStringLiteral("[%1 %2 %3]")
            .arg(format.isImageFormat() ? QStringLiteral("math") : QStringLiteral("math-failed"),
                format.property(silk::MathTypeProperty).toString(), Quoted(FormulaSource(format)));
    }
    if (format.isImageFormat()) {
        return QStringLiteral("[img src=%1 alt=%2]")
            .arg(Quoted(format.toImageFormat().name()), Quoted(format.toolTip()));
    }
    return QStringLiteral("[object]");
}

struct Run
{
    QString text; // empty for an object
    QString flags;
    QString object;

    QString describe() const
    {
        if (!object.isEmpty())
            return object;
        return Quoted(text) + (flags.isEmpty() ? QString() : QLatin1Char('{') + flags + '}');
    }
};

// Markdown cannot begin or end a block with white space (it is indentation
// or a hard break there), so plain white space at the block's edges is not
// part of its structure.
void TrimBlockEdges(std::vector<Run> *runs)
{
    while (!runs->empty() && runs->front().object.isEmpty()
        && !runs->front().flags.contains(QLatin1String("code"))) {
        QString &text = runs->front().text;
        int start = 0;
        while (start < text.size() && text.at(start).isSpace())
            ++start;
        text.remove(0, start);
        if (!text.isEmpty())
            break;
        runs->erase(runs->begin());
    }
    while (!runs->empty() && runs->back().object.isEmpty()
        && !runs->back().flags.contains(QLatin1String("code"))) {
        QString &text = runs->back().text;
        int end = text.size();
        while (end > 0 && text.at(end - 1).isSpace())
            --end;
        text.truncate(end);
        if (!text.isEmpty())
            break;
        runs->pop_back();
    }
}

// The runs of a block: neighbouring fragments with the same flags joined,
// since the split into fragments follows formats the check ignores.
QString BlockRuns(const QTextBlock &block, bool heading)
{
    std::vector<Run> runs;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        for (const QChar c : fragment.text()) {
            if (c == QChar::ObjectReplacementCharacter) {
                runs.push_back({ QString(), QString(), ObjectRun(format) });
                continue;
            }
            const QString flags = RunFlags(format, heading, c);
            if (runs.empty() || !runs.back().object.isEmpty() || runs.back().flags != flags)
                runs.push_back({ QString(), flags, QString() });
            runs.back().text += c;
        }
    }
    TrimBlockEdges(&runs);
    QStringList described;
    for (const Run &run : runs)
        described << run.describe();
    return described.join(QLatin1Char(' '));
}

struct StructureWriter : silk::MTextDocumentOutline
{
    QHash<const QTextList *, int> lists;

    void visitBlock(const QTextBlock &block, int depth) override
    {
        const QTextBlockFormat format = block.blockFormat();
        QString kind = QStringLiteral("p");
        const int level = format.headingLevel();
        const QString runs = BlockRuns(block, level > 0);
        // Markdown has no empty heading: "## " alone is no block at all.
        if (level > 0 && !runs.isEmpty())
            kind = QStringLiteral("h%1").arg(level);
        if (const QTextList *list = block.textList()) {
            if (!lists.contains(list))
                lists.insert(list, lists.size() + 1);
            kind = QStringLiteral("li %1 %2 indent=%3 #%4")
                       .arg(lists.value(list))
                       .arg(list->format().style() == QTextListFormat::ListDecimal
                               ? QStringLiteral("ol")
                               : QStringLiteral("ul"))
                       .arg(list->format().indent())
                       .arg(list->itemNumber(block));
            if (level > 0 && !runs.isEmpty())
                kind += QStringLiteral(" h%1").arg(level);
        }
        if (format.indent() > 0)
            kind += QStringLiteral(" in=%1").arg(format.indent());
        line(depth, runs.isEmpty() ? kind : kind + QLatin1Char(' ') + runs);
    }

    // A code frame is one line: its language and its exact text.
    bool visitFrame(QTextFrame *frame, int depth) override
    {
        const QTextFrameFormat format = frame->frameFormat();
        const QString type = format.property(silk::FrameTypeProperty).toString();
        if (IsCodeFrame(frame)) {
            line(depth,
                QStringLiteral("code %1 %2")
                    .arg(format.property(silk::FrameLanguageProperty).toString(),
                        Quoted(frameText(frame))));
            return false;
        }
        if (type.isEmpty() && format.height().rawValue() == 1)
            line(depth, QStringLiteral("rule"));
        else
            line(depth, type.isEmpty() ? QStringLiteral("frame") : type);
        return true;
    }

    static QString frameText(QTextFrame *frame)
    {
        QStringList blockTexts;
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (it.currentBlock().isValid())
                blockTexts << it.currentBlock().text();
        }
        return blockTexts.join(QLatin1Char('\n')).replace(QChar::LineSeparator, '\n');
    }
};

// A reader takes from a page its words, where its links lead and what they
// say, its pictures, formulas and the languages of its code, not how they
// are laid out: blocks and their kinds, white space, emphasis and line
// breaks are left out, so two pages that read alike describe alike however
// the save spells them.
struct ContentWriter : silk::MTextDocumentVisitor
{
    QString text;
    QStringList parts;
    bool inLink = false;
    QString linkHref;
    QString linkText;

    void visitBlock(const QTextBlock &block, int) override
    {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isAnchor() || format.anchorHref() != linkHref)
                endLink();
            if (format.isAnchor() && !inLink) {
                inLink = true;
                linkHref = format.anchorHref();
            }
            addText(fragment.text(), format);
        }
        // A link ends with its block: two links of one address in two
        // blocks are two links.
        endLink();
        text += QLatin1Char(' ');
    }

    // Code is text the page shows; its language is how the page shows it.
    bool visitFrame(QTextFrame *frame, int) override
    {
        if (IsCodeFrame(frame)) {
            parts << QStringLiteral("code ")
                    + frame->frameFormat().property(silk::FrameLanguageProperty).toString();
        }
        return true;
    }

    void visitTable(QTextTable *, int) override { }
    void visitCell(const QTextTableCell &, int, int, int) override { }

    void addText(const QString &fragmentText, const QTextCharFormat &format)
    {
        for (const QChar c : fragmentText) {
            if (c == QChar::ObjectReplacementCharacter) {
                parts << ObjectRun(format);
                text += QLatin1Char(' ');
                continue;
            }
            text += c;
            if (inLink)
                linkText += c;
        }
    }

    void endLink()
    {
        if (inLink)
            parts << QStringLiteral("link %1 %2").arg(Quoted(linkHref), Quoted(linkText.simplified()));
        inLink = false;
        linkHref.clear();
        linkText.clear();
    }

    QStringList lines() const { return QStringList(QStringLiteral("text ") + Quoted(text.simplified())) + parts; }
};

void CollectCode(const QTextFrame *frame, QStringList *out)
{
    for (QTextFrame *child : frame->childFrames()) {
        if (IsCodeFrame(child))
            *out << StructureWriter::frameText(child);
        else
            CollectCode(child, out);
    }
}

void CollectCode(const MNode *node, QStringList *out)
{
    for (const MNode *child : node->children()) {
        if (child->type() == MNodeCode && node->type() == MNodePre) {
            QByteArray text;
            for (const MNode *part : child->children())
                text += part->text();
            if (text.endsWith('\n'))
                text.chop(1);
            *out << silk::utf8Text(text);
        } else {
            CollectCode(child, out);
        }
    }
}

} // namespace

QStringList describeStructure(const QTextDocument *document)
{
    StructureWriter writer;
    silk::walkTextFrame(document->rootFrame(), &writer);
    return writer.lines();
}

QStringList describeContent(const QTextDocument *document)
{
    ContentWriter writer;
    silk::walkTextFrame(document->rootFrame(), &writer);
    return writer.lines();
}

QStringList codeBlocksOfDocument(const QTextDocument *document)
{
    QStringList blocks;
    CollectCode(document->rootFrame(), &blocks);
    return blocks;
}

QStringList codeBlocksOfMarkdown(const QString &markdown)
{
    const QByteArray utf8 = markdown.toUtf8();
    MNode *root = markdownToNodeTree(utf8.constData(), static_cast<size_t>(utf8.size()));
    QStringList blocks;
    CollectCode(root, &blocks);
    freeNodeTree(root);
    return blocks;
}

} // namespace pennaro::roundtrip
