// R5: md0 and md1 read by an independent reader, the cmark-gfm program with
// its table, strikethrough and autolink extensions, have the same blocks.
//
// A block is described by its kind and what a reader of the page sees of
// it: heading levels, list kind, start and item count, table column
// alignment, code text byte for byte with the first word of its info string,
// and the words of every leaf block. Words are the text shown: inline markup
// gone and white space collapsed, so an escaped character equals the
// character and emphasis may be written with other markers.
//
// The page dialect's own constructs, which R2 compares by our parser's tree,
// are read here as their normal spelling (each has a test):
//   - an empty block of the page is a "<br/>": an HTML block of breaks
//     alone, a break inside a paragraph (the empty blocks before it) and a
//     heading or paragraph with no words are no blocks of their own;
//   - a formula may be written "\\(x\\)" or "$x$", "\\[x\\]" or "$$x$$",
//     and "$$ x $$" as "$$x$$".
//
// The program runs as a process (its XML output is read back) rather than
// being linked: its library exports the same symbols as cmark's, which the
// benchmarks link beside ours.
#include "roundtrip.h"

#include <QProcess>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace pennaro::roundtrip {

namespace {

const int kTimeoutMs = 30000;

QString Quoted(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    text.replace(QLatin1Char('\t'), QLatin1String("\\t"));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Walks cmark-gfm's XML, one element at a time, writing block lines.
class BlockWriter
{
public:
    explicit BlockWriter(QXmlStreamReader *xml)
        : xml_(*xml)
    {
    }

    // Reads the document element's children.
    QStringList run()
    {
        if (xml_.readNextStartElement() && xml_.name() == QLatin1String("document"))
            blocks(0);
        return lines_;
    }

private:
    void line(int depth, const QString &text)
    {
        lines_ << QString(2 * depth, QLatin1Char(' ')) + text;
    }

    // The block children of the current element.
    void blocks(int depth)
    {
        while (xml_.readNextStartElement())
            block(depth);
    }

    void block(int depth)
    {
        const QStringRef name = xml_.name();
        const QXmlStreamAttributes attributes = xml_.attributes();
        if (name == QLatin1String("block_quote") || name == QLatin1String("item")) {
            line(depth,
                name == QLatin1String("item") ? QStringLiteral("item") : QStringLiteral("quote"));
            blocks(depth + 1);
        } else if (name == QLatin1String("list")) {
            list(depth, attributes);
        } else if (name == QLatin1String("code_block")) {
            const QString info = attributes.value(QLatin1String("info")).toString().trimmed();
            line(depth,
                QStringLiteral("code %1 %2")
                    .arg(info.section(QLatin1Char(' '), 0, 0).toLower(),
                        Quoted(xml_.readElementText())));
        } else if (name == QLatin1String("html_block")) {
            const QString html = xml_.readElementText().simplified();
            if (!IsBreaks(html))
                line(depth, QStringLiteral("html ") + Quoted(html));
        } else if (name == QLatin1String("paragraph")) {
            leaf(depth, QStringLiteral("p "));
        } else if (name == QLatin1String("heading")) {
            leaf(depth, QStringLiteral("h%1 ").arg(attributes.value(QLatin1String("level"))));
        } else if (name == QLatin1String("thematic_break")) {
            line(depth, QStringLiteral("rule"));
            xml_.skipCurrentElement();
        } else if (name == QLatin1String("table")) {
            table(depth);
        } else {
            line(depth, name.toString());
            xml_.skipCurrentElement();
        }
    }

    void list(int depth, const QXmlStreamAttributes &attributes)
    {
        const int at = lines_.size();
        line(depth, QString());
        int items = 0;
        while (xml_.readNextStartElement()) {
            items += xml_.name() == QLatin1String("item");
            block(depth + 1);
        }
        const QString head = attributes.value(QLatin1String("type")) == QLatin1String("ordered")
            ? QStringLiteral("ol start=%1 items=%2")
                  .arg(attributes.value(QLatin1String("start")))
                  .arg(items)
            : QStringLiteral("ul items=%1").arg(items);
        lines_[at] += head;
    }

    // A table's line gives the alignment of each column, read from the
    // header row's cells.
    void table(int depth)
    {
        const int at = lines_.size();
        line(depth, QStringLiteral("table align="));
        QString align;
        bool header = true;
        while (xml_.readNextStartElement()) {
            line(depth + 1, QStringLiteral("row"));
            while (xml_.readNextStartElement()) {
                if (header)
                    align += AlignmentLetter(xml_.attributes().value(QLatin1String("align")));
                line(depth + 2, QStringLiteral("cell ") + words());
            }
            header = false;
        }
        lines_[at] += align;
    }

    // A paragraph or heading: its words, or nothing when it has none.
    void leaf(int depth, const QString &kind)
    {
        const QString text = words();
        if (text != QLatin1String("\"\""))
            line(depth, kind + text);
    }

    static bool IsBreaks(const QString &html)
    {
        static const QRegularExpression breaks(QStringLiteral("^(?:<br\\s*/?>\\s*)+$"));
        return breaks.match(html).hasMatch();
    }

    // The formula delimiters "\\(" "\\)" and "\\[" "\\]" spelled as
    // dollars, and a display formula without the blanks inside its
    // delimiters, which the save trims.
    static QString DollarFormulas(QString text)
    {
        static const QRegularExpression span(QStringLiteral("\\\\\\((.*?)\\\\\\)"));
        static const QRegularExpression display(QStringLiteral("\\\\\\[(.*?)\\\\\\]"));
        static const QRegularExpression dollars(QStringLiteral("\\$\\$\\s*(.*?)\\s*\\$\\$"));
        text.replace(span, QStringLiteral("$\\1$"));
        text.replace(display, QStringLiteral("$$\\1$$"));
        return text.replace(dollars, QStringLiteral("$$\\1$$"));
    }

    static QChar AlignmentLetter(const QStringRef &align)
    {
        return align.isEmpty() ? QLatin1Char('-') : align.at(0);
    }

    // The words of the current element's inline content; reads to its end.
    QString words()
    {
        QString text;
        inlines(&text);
        return Quoted(DollarFormulas(text).simplified());
    }

    void inlines(QString *text)
    {
        while (xml_.readNextStartElement()) {
            const QStringRef name = xml_.name();
            if (name == QLatin1String("html_inline")) {
                const QString html = xml_.readElementText();
                *text += IsBreaks(html) ? QStringLiteral(" ") : html;
            } else if (name == QLatin1String("text") || name == QLatin1String("code")) {
                *text += xml_.readElementText();
            } else if (name == QLatin1String("softbreak") || name == QLatin1String("linebreak")) {
                *text += QLatin1Char(' ');
                xml_.skipCurrentElement();
            } else {
                inlines(text);
            }
        }
    }

    QXmlStreamReader &xml_;
    QStringList lines_;
};

// cmark-gfm writes the control characters that XML cannot hold as they
// are; they are read as U+FFFD, as an HTML reader shows them.
QByteArray WithoutControls(QByteArray xml)
{
    static const QByteArray replacement = QByteArrayLiteral("\xEF\xBF\xBD");
    for (int i = xml.size() - 1; i >= 0; --i) {
        const auto c = static_cast<unsigned char>(xml.at(i));
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            xml.replace(i, 1, replacement);
    }
    return xml;
}

} // namespace

QStringList describeCommonMarkBlocks(const QString &markdown, QString *error)
{
    QProcess cmark;
    cmark.start(QStringLiteral("cmark-gfm"),
        { QStringLiteral("--to"), QStringLiteral("xml"), QStringLiteral("-e"),
            QStringLiteral("table"), QStringLiteral("-e"), QStringLiteral("strikethrough"),
            QStringLiteral("-e"), QStringLiteral("autolink") });
    cmark.write(markdown.toUtf8());
    cmark.closeWriteChannel();
    if (!cmark.waitForFinished(kTimeoutMs) || cmark.exitStatus() != QProcess::NormalExit
        || cmark.exitCode() != 0) {
        cmark.kill();
        if (error)
            *error = QStringLiteral("cmark-gfm did not run: ") + cmark.errorString();
        return {};
    }
    QXmlStreamReader xml(WithoutControls(cmark.readAllStandardOutput()));
    const QStringList lines = BlockWriter(&xml).run();
    if (xml.hasError() && error)
        *error = QStringLiteral("cmark-gfm wrote unreadable XML: ") + xml.errorString();
    return lines;
}

QString checkCommonMarkStructure(const QString &md0, const QString &md1)
{
    QString error;
    const QStringList before = describeCommonMarkBlocks(md0, &error);
    const QStringList after = describeCommonMarkBlocks(md1, &error);
    if (!error.isEmpty())
        return error;
    const int common = std::min(before.size(), after.size());
    int index = 0;
    while (index < common && before.at(index) == after.at(index))
        ++index;
    if (index == before.size() && index == after.size())
        return QString();
    return QStringLiteral("block %1: ").arg(index + 1)
        + describeLineDifference(
            QStringLiteral("md0"), before.value(index), QStringLiteral("md1"), after.value(index));
}

} // namespace pennaro::roundtrip
