/*
 * Turns a QTextDocument into plain text that tests compare with expected strings. dumpDocument
 * walks the frame tree from the root frame with silk::walkTextFrame, and the Dump visitor adds one
 * line per block and per frame through the outline's line() at the depth it is given.
 * describeCharFormat names the properties a character format sets, in a fixed order, and
 * dumpFragments pairs each fragment's text with that description. List numbering lives in each
 * Dump instance, so numbers start again from 1 on every call.
 */
#include "documentdump.h"

#include "mtextformatproperty.h"
#include "render/mtextdocumentwalk.h"

#include <QBrush>
#include <QHash>
#include <QStringList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

namespace pennaro::test {

namespace {

QString ColorName(const QBrush &brush)
{
    // A set brush with no style gives an empty name, so the part reads "fg=" or "bg=" alone.
    return brush.style() == Qt::NoBrush ? QString() : brush.color().name();
}

struct Dump : silk::MTextDocumentOutline
{
    QHash<const QTextList *, int> lists;

    void visitBlock(const QTextBlock &block, int depth) override
    {
        QString text = block.text();
        // Escaping these characters keeps each block on one dump line and makes embedded objects
        // visible.
        text.replace(QChar::ObjectReplacementCharacter, QStringLiteral("\\ufffc"));
        text.replace(QChar::LineSeparator, QStringLiteral("\\n"));
        QStringList parts { QStringLiteral("\"%1\"").arg(text) };
        if (const QTextList *list = block.textList()) {
            // Lists are numbered by first appearance: the third distinct list seen gets 3, and
            // later blocks of that list reuse the number.
            if (!lists.contains(list))
                lists.insert(list, lists.size() + 1);
            parts << QStringLiteral("list=%1 style=%2 indent=%3")
                         .arg(lists.value(list))
                         .arg(list->format().style())
                         .arg(list->format().indent());
        }
        const QTextBlockFormat format = block.blockFormat();
        if (format.headingLevel() > 0)
            parts << QStringLiteral("heading=%1").arg(format.headingLevel());
        if (format.indent() > 0)
            parts << QStringLiteral("blockindent=%1").arg(format.indent());
        line(depth, parts.join(' '));
    }

    bool visitFrame(QTextFrame *frame, int depth) override
    {
        const QTextFrameFormat format = frame->frameFormat();
        const QString type = format.property(silk::FrameTypeProperty).toString();
        // trimmed() drops the trailing space when a typed frame has no language.
        if (type.isEmpty())
            line(depth, QStringLiteral("frame height=%1").arg(format.height().rawValue()));
        else
            line(depth,
                QStringLiteral("frame %1 %2")
                    .arg(type, format.property(silk::FrameLanguageProperty).toString())
                    .trimmed());
        return true;
    }
};

} // namespace

QString dumpDocument(const QTextDocument *document)
{
    Dump dump;
    silk::walkTextFrame(document->rootFrame(), &dump);
    return dump.lines().join('\n');
}

QString describeCharFormat(const QTextCharFormat &format)
{
    QStringList parts;
    if (format.fontItalic())
        parts << "italic";
    // A weight explicitly set to Normal or lighter prints nothing.
    if (format.hasProperty(QTextFormat::FontWeight) && format.fontWeight() > QFont::Normal)
        parts << "bold";
    if (format.fontStrikeOut())
        parts << "strike";
    if (format.underlineStyle() != QTextCharFormat::NoUnderline) {
        parts << (format.hasProperty(QTextFormat::TextUnderlineColor)
                ? "underline=" + format.underlineColor().name()
                : QString("underline"));
    }
    // Presence decides, not value: a brush set to anything, even no brush, is listed.
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        parts << "fg=" + ColorName(format.foreground());
    if (format.hasProperty(QTextFormat::BackgroundBrush))
        parts << "bg=" + ColorName(format.background());
    if (format.isAnchor())
        parts << "anchor=" + format.anchorHref();
    if (format.boolProperty(silk::LinkParityProperty))
        parts << "odd";
    if (format.hasProperty(QTextFormat::FontFamily))
        parts << "family=" + format.fontFamily();
    if (format.hasProperty(QTextFormat::FontPixelSize))
        parts << "px=" + QString::number(format.doubleProperty(QTextFormat::FontPixelSize));
    if (format.boolProperty(silk::SoftBreakProperty))
        parts << "soft";
    if (format.boolProperty(silk::RawHtmlProperty))
        parts << "raw";
    return parts.join(' ');
}

QStringList dumpFragments(const QTextDocument *document)
{
    QStringList fragments;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        // Block boundaries add no entries; only the fragments inside each block do.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QString format = describeCharFormat(it.fragment().charFormat());
            fragments << it.fragment().text() + (format.isEmpty() ? QString() : ": " + format);
        }
    }
    return fragments;
}

} // namespace pennaro::test
