/*
 * Writes a QTextDocument as HTML through the MHtmlText writer held in `html`. That HTML can be a
 * string, UTF-8 bytes, UTF-8 pieces handed to a callback as they fill, or elements handed to an
 * element reader. Each public entry point first resets `html` to its encoding, then calls
 * emitDocument(). emitDocument() writes the head and body and walks the root frame: emitFrame()
 * and emitRootItems() send frames to emitTextFrame() or emitTable(), and blocks to emitBlock(),
 * which writes list markup, the block's tag and then each fragment through emitFragment().
 * `defaultCharFormat` is the shared baseline every style is written against. Table cells and list
 * items narrow it and restore it afterwards, and the style caches are chosen by its value, so a
 * cached attribute is only replayed under the defaults it was written for.
 */
#include "mtexthtmlexporter.h"

#include "mtextformatproperty.h"

#include "documentrootitems.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The size of a piece of HTML handed on as it is written: small enough that
// it is read again while it is still in the processor's cache.
constexpr int kPieceBytes = 32 * 1024;

// QString::number's general format: at most six significant digits, so 0.25 gives "0.25" and
// 1234567 gives an exponent form.
QString Number(qreal value)
{
    return QString::number(value);
}

// Number(value) appended: whole numbers, as most lengths are, without the
// general conversion (which writes 1e+06 and up with an exponent).
void AppendNumber(MHtmlText *out, qreal value)
{
    // Only whole numbers below a million take the fast path: 12.0 does, while 12.5 and 2e6 go
    // through Number(). Negative zero is also sent to Number() so that its sign is written as
    // Number() writes it.
    const bool small = std::abs(value) < 1e6 && value == std::trunc(value);
    if (!small || (value == 0 && std::signbit(value))) {
        *out += Number(value);
        return;
    }
    // At most six digits and a minus sign, so sixteen bytes always suffice.
    char digits[16];
    char *at = digits + sizeof(digits);
    // Cannot overflow: the value was checked to be below 1e6.
    long whole = static_cast<long>(std::abs(value));
    // Digits are written backwards from the end of the buffer: -305 gives '5', '0', '3', then '-',
    // leaving "-305" from `at` on.
    do {
        *--at = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    if (value < 0)
        *--at = '-';
    *out += QLatin1String(at, static_cast<int>(digits + sizeof(digits) - at));
}

// Opaque colors give #rrggbb and fully transparent ones "transparent". Any other alpha gives
// rgba() with the alpha to six decimals, less its trailing zeros: alpha 51 makes alphaF 0.2,
// written "0.200000" and cut to "0.2".
QString ColorValue(const QColor &color)
{
    if (color.alpha() == 255)
        return color.name();
    if (color.alpha() == 0)
        return QStringLiteral("transparent");
    static const QRegularExpression trailingZeros(QStringLiteral("\\.?0*$"));
    QString alpha = QString::number(color.alphaF(), 'f', 6);
    alpha.remove(trailingZeros);
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(alpha);
}

// Every property of `to` whose value differs from the one in `from`.
QTextFormat FormatDifference(const QTextFormat &from, const QTextFormat &to)
{
    // Starts from a copy of `to` and clears each property whose value `from` also holds. A
    // property only `from` has is not reflected: from bold at 12pt and to bold at 14pt leaves only
    // the 14pt size.
    QTextFormat diff = to;
    const QMap<int, QVariant> properties = to.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.value() == from.property(it.key()))
            diff.clearProperty(it.key());
    }
    return diff;
}

// toHtmlEscaped() escapes double quotes but not single ones, so a family holding a single quote is
// quoted with &quot; entities instead: "Serif One" becomes 'Serif One'.
QString QuotedFamily(const QString &family)
{
    const QString quote
        = family.contains(QLatin1Char('\'')) ? QStringLiteral("&quot;") : QStringLiteral("'");
    return quote + family.toHtmlEscaped() + quote;
}

// Must name the same styles ListOpeningTag() opens with "ol", so that emitListClosing() closes a
// list with the tag it was opened with.
bool IsOrderedStyle(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        return true;
    default:
        return false;
    }
}

// A list's tag and the type it writes, if any.
std::pair<QLatin1String, QLatin1String> ListOpeningTag(QTextListFormat::Style style)
{
    // Decimal is an "ol" with no type attribute. Disc and any other unordered or unknown style
    // fall to a plain "ul".
    const QLatin1String ul("ul");
    const QLatin1String ol("ol");
    switch (style) {
    case QTextListFormat::ListCircle:
        return { ul, QLatin1String("circle") };
    case QTextListFormat::ListSquare:
        return { ul, QLatin1String("square") };
    case QTextListFormat::ListDecimal:
        return { ol, QLatin1String() };
    case QTextListFormat::ListLowerAlpha:
        return { ol, QLatin1String("a") };
    case QTextListFormat::ListUpperAlpha:
        return { ol, QLatin1String("A") };
    case QTextListFormat::ListLowerRoman:
        return { ol, QLatin1String("i") };
    case QTextListFormat::ListUpperRoman:
        return { ol, QLatin1String("I") };
    default:
        return { ul, QLatin1String() };
    }
}

// The affix is appended into a style value without escaping, so both quote characters become CSS
// escapes before it is wrapped in single quotes: a"b becomes 'a\22b'.
QString ListAffix(QString affix)
{
    affix.replace(QLatin1Char('"'), QLatin1String("\\22"));
    affix.replace(QLatin1Char('\''), QLatin1String("\\27"));
    return QLatin1Char('\'') + affix + QLatin1Char('\'');
}

// AlignNormal and any other value give an empty name. Callers only ask for the five listed ones.
QLatin1String VerticalAlignmentName(QTextCharFormat::VerticalAlignment alignment)
{
    switch (alignment) {
    case QTextCharFormat::AlignSuperScript:
        return QLatin1String("super");
    case QTextCharFormat::AlignSubScript:
        return QLatin1String("sub");
    case QTextCharFormat::AlignMiddle:
        return QLatin1String("middle");
    case QTextCharFormat::AlignTop:
        return QLatin1String("top");
    case QTextCharFormat::AlignBottom:
        return QLatin1String("bottom");
    default:
        return QLatin1String("");
    }
}

// The leading space joins the entry onto the style written before it. Non-floating positions add
// nothing.
QLatin1String FloatStyle(QTextFrameFormat::Position position)
{
    switch (position) {
    case QTextFrameFormat::FloatLeft:
        return QLatin1String(" float: left;");
    case QTextFrameFormat::FloatRight:
        return QLatin1String(" float: right;");
    default:
        return QLatin1String("");
    }
}

// Indexes the names by the enum's value. A value outside the array writes an empty name instead of
// reading past it.
QLatin1String BorderStyleName(QTextFrameFormat::BorderStyle style)
{
    static const char *const names[] = { "none", "dotted", "dashed", "solid", "double", "dot-dash",
        "dot-dot-dash", "groove", "ridge", "inset", "outset" };
    const int index = static_cast<int>(style);
    if (index < 0 || index >= static_cast<int>(sizeof(names) / sizeof(names[0])))
        return QLatin1String("");
    return QLatin1String(names[index]);
}

// True for a block with no fragments, one that holds no character but its end.
bool IsEmptyBlock(const QTextBlock &block)
{
    return block.begin().atEnd();
}

// Inserting a table leaves an empty block in front of it, which is no
// paragraph of the user's; text typed there is, and must be saved. An empty
// list item stays: skipping it would leave its list unclosed. `next` is the
// frame after the block (null when a block follows).
bool LeftBeforeTable(const QTextBlock &block, QTextFrame *next)
{
    // All three must hold: the next item is a table, the block has no fragments, and it belongs to
    // no list.
    return qobject_cast<QTextTable *>(next) && IsEmptyBlock(block) && !block.textList();
}

// A frame or table cell whose items, from `it`, are one empty block.
bool HoldsOneEmptyBlock(QTextFrame::iterator it)
{
    // False when there are no items or when the first one is a frame. The copy `next` moves on, so
    // `it` still points at the block that is tested.
    if (it.atEnd() || it.currentFrame())
        return false;
    QTextFrame::iterator next = it;
    ++next;
    return next.atEnd() && IsEmptyBlock(it.currentBlock());
}

// Tests for either of the two code points; isFrameStructure() compares the character before a
// block against them.
bool IsFrameMarker(QChar c)
{
    return c == QChar(0xfdd0) || c == QChar(0xfdd1);
}

// A block's fragments with their texts, fetched once: the block's direction
// is told from the texts, which are then written.
using BlockFragments = QVarLengthArray<std::pair<QTextFragment, QString>, 8>;

// The direction QTextBlock::textDirection() gives the block, told from the
// fragments already fetched instead of finding them in the document again:
// the one set in the format or the document's, or else that of the first
// character with a strong direction (left to right when there is none).
bool IsRightToLeft(const QTextDocument *document, const QTextBlockFormat &format,
    const BlockFragments &fragments)
{
    // A direction set on the block wins, then the document's default text option; only when both
    // are Auto are the characters scanned.
    Qt::LayoutDirection direction = format.layoutDirection();
    if (direction == Qt::LayoutDirectionAuto)
        direction = document->defaultTextOption().textDirection();
    if (direction != Qt::LayoutDirectionAuto)
        return direction == Qt::RightToLeft;
    // Digits and neutrals have no strong direction and are passed over: in "123 " followed by
    // Hebrew letters, the first Hebrew letter is DirR and gives true.
    for (const auto &fragment : fragments) {
        const QString &text = fragment.second;
        for (int i = 0; i < text.size(); ++i) {
            uint code = text.at(i).unicode();
            // A surrogate pair is joined into one code point, so that letters outside the BMP are
            // classified correctly. A lone surrogate is classified as it stands.
            if (QChar::isHighSurrogate(code) && i + 1 < text.size()
                && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
                code = QChar::surrogateToUcs4(static_cast<ushort>(code), text.at(i + 1).unicode());
                ++i;
            }
            switch (QChar::direction(code)) {
            case QChar::DirL:
                return false;
            case QChar::DirR:
            case QChar::DirAL:
                return true;
            default:
                break;
            }
        }
    }
    return false;
}

// U+FFFC stands for a picture or a formula only in their formats; in any
// other it is a character the page itself holds.
bool HoldsObjects(const QTextCharFormat &format, const QString &text)
{
    return (format.isImageFormat() || format.hasProperty(silk::MathImageProperty))
        && text.contains(QChar::ObjectReplacementCharacter);
}

} // namespace

// `doc` must outlive the exporter: every emit method reads it.
MTextHtmlExporter::MTextHtmlExporter(const QTextDocument *document)
    : doc(document)
{
    // The font sets every font property, and later styles are written only where a fragment
    // differs from these defaults.
    defaultCharFormat.setFont(doc->defaultFont());
    // Decorations must always be written where they are on, never assumed.
    defaultCharFormat.clearProperty(QTextFormat::FontUnderline);
    defaultCharFormat.clearProperty(QTextFormat::FontOverline);
    defaultCharFormat.clearProperty(QTextFormat::FontStrikeOut);
    defaultCharFormat.clearProperty(QTextFormat::TextUnderlineStyle);
}

// The UTF-16 text is reserved at the document's character count, the least its HTML can take.
QString MTextHtmlExporter::toHtml(QByteArray encoding, int mode)
{
    html = MHtmlText(MHtmlText::Encoding::Utf16);
    html.reserve(doc->characterCount());
    emitDocument(encoding, mode);
    return html.toString();
}

QByteArray MTextHtmlExporter::toUtf8Html(QByteArray encoding, int mode)
{
    html = MHtmlText(MHtmlText::Encoding::Utf8);
    // Pages are mostly ASCII, and their HTML about seven times their text:
    // room for that up front spares copying the bytes over as they grow.
    html.reserve(8 * doc->characterCount());
    emitDocument(encoding, mode);
    return html.takeUtf8();
}

// Pieces of at least kPieceBytes are handed to `takePiece` at block boundaries, and
// handOnPiece(true) hands on what is left. Once `takePiece` returns false, it is not called again
// but the writing still runs to its end, and false is returned.
bool MTextHtmlExporter::writeUtf8Html(
    QByteArray encoding, int mode, const PieceTaker &takePiece)
{
    html = MHtmlText(MHtmlText::Encoding::Utf8);
    // Room for about one piece plus the block that takes it past the limit; clearKeepingRoom()
    // keeps this room from piece to piece.
    html.reserve(2 * kPieceBytes);
    pieceTaker = &takePiece;
    piecesTaken = true;
    emitDocument(encoding, mode);
    handOnPiece(true);
    // The writer is reset so it no longer holds the last piece's bytes.
    pieceTaker = nullptr;
    html = MHtmlText(MHtmlText::Encoding::Utf8);
    return piecesTaken;
}

// Elements are always written for the whole document. The result is false when anything declined
// the hand-over on the way.
bool MTextHtmlExporter::writeElements(
    QByteArray encoding, silk::MHtmlElementReader *reader, int *htmlBytes)
{
    html = MHtmlText(reader);
    emitDocument(encoding, EntireDocument);
    const bool written = html.finishElements();
    *htmlBytes = html.elementBytes();
    // The writer is reset so that it no longer holds `reader`.
    html = MHtmlText(MHtmlText::Encoding::Utf8);
    return written;
}

// emitDocument() sees `rootItemCheck` and writes the root's items from index `from`, asking `goOn`
// before each one. The check is cleared afterwards, so later exports write whole documents.
bool MTextHtmlExporter::writeElementsFrom(QByteArray encoding, silk::MHtmlElementReader *reader,
    int from, const RootItemCheck &goOn, int *htmlBytes)
{
    rootItemCheck = &goOn;
    rootItemsFrom = from;
    const bool written = writeElements(std::move(encoding), reader, htmlBytes);
    rootItemCheck = nullptr;
    return written;
}

// Does nothing unless a piece taker is set. Before the last call it also waits until kPieceBytes
// are written: with 33000 bytes at a block's start, all of them are handed on and the writer is
// cleared.
void MTextHtmlExporter::handOnPiece(bool last)
{
    if (!pieceTaker || (!last && html.length() < kPieceBytes))
        return;
    const QByteArray &written = html.utf8();
    // The && skips the taker once it has returned false.
    piecesTaken = piecesTaken && (*pieceTaker)(written.constData(), written.size());
    html.clearKeepingRoom();
}

// The head is written in order: html, head, an empty meta, the Content-Type meta when an encoding
// is given, then the title.
void MTextHtmlExporter::emitDocument(const QByteArray &encoding, int mode)
{
    for (const QLatin1String tag : { QLatin1String("html"), QLatin1String("head") }) {
        html.startTag(tag);
        html.endStartTag(QLatin1String(">"));
    }
    html.startTag(QLatin1String("meta"));
    html.endStartTag(QLatin1String(">"));
    // Read by emitBlock() to write the StartFragment and EndFragment comments.
    fragmentMarkers = (mode == Fragment);

    if (!encoding.isEmpty()) {
        html.startTag(QLatin1String("meta"));
        html.beginAttribute(QLatin1String("http-equiv"));
        html += QLatin1String("Content-Type");
        html.endAttribute();
        html.beginAttribute(QLatin1String("content"));
        // The encoding's bytes are read as Latin-1.
        html += QLatin1String("text/html; charset=") + QString::fromLatin1(encoding);
        html.endAttribute();
        html.endStartTag(QLatin1String(" />"));
    }
    const QString title = doc->metaInformation(QTextDocument::DocumentTitle);
    if (!title.isEmpty()) {
        // HTML reads a title's text apart: only written as HTML.
        if (html.writesElements())
            html.decline();
        html.startTag(QLatin1String("title"));
        html.endStartTag(QLatin1String(">"));
        html += title;
        html.endTag(QLatin1String("title"));
    }
    html.endTag(QLatin1String("head"));
    html.startTag(QLatin1String("body"));

    // A whole document puts its default font and root background on the body. A fragment clears
    // the defaults instead, so each span writes its full style against an empty format.
    if (mode == EntireDocument) {
        emitBodyStyle();
        emitBackgroundAttribute(doc->rootFrame()->frameFormat());
    } else {
        defaultCharFormat = QTextCharFormat();
    }
    html.endStartTag(QLatin1String(">"));

    // The root's background is already on the body, so it is left out of the comparison. A root
    // with nothing but the document margin writes its items bare; any other is wrapped in a table
    // by emitTextFrame().
    QTextFrameFormat rootFormat = doc->rootFrame()->frameFormat();
    rootFormat.clearProperty(QTextFormat::BackgroundBrush);
    QTextFrameFormat plainRootFormat;
    plainRootFormat.setMargin(doc->documentMargin());
    // A start from a root item only works with a bare root, since wrapping it in a table would
    // need the items before `rootItemsFrom`. Otherwise the hand-over is declined.
    if (rootItemCheck && rootFormat == plainRootFormat)
        emitRootItems();
    else if (rootItemCheck)
        html.decline();
    else if (rootFormat == plainRootFormat)
        emitFrame(doc->rootFrame()->begin());
    else
        emitTextFrame(doc->rootFrame());

    html.endTag(QLatin1String("body"));
    html.endTag(QLatin1String("html"));
}

// Whatever the writer holds as a string, with leading and trailing white space removed.
QString MTextHtmlExporter::trimmedHtml() const
{
    return html.toString().trimmed();
}

// The family is always written and the size only when set, a point size before a pixel size. The
// weight is written times eight, so a weight of 50 gives 400.
void MTextHtmlExporter::emitBodyStyle()
{
    html.beginAttribute(QLatin1String("style"));
    emitFontFamily(defaultCharFormat);
    if (defaultCharFormat.hasProperty(QTextFormat::FontPointSize)) {
        html += QLatin1String(" font-size:") + Number(defaultCharFormat.fontPointSize())
            + QLatin1String("pt;");
    } else if (defaultCharFormat.hasProperty(QTextFormat::FontPixelSize)) {
        html += QLatin1String(" font-size:")
            + QString::number(defaultCharFormat.intProperty(QTextFormat::FontPixelSize))
            + QLatin1String("px;");
    }
    html += QLatin1String(" font-weight:") + QString::number(defaultCharFormat.fontWeight() * 8)
        + QLatin1Char(';');
    html += QLatin1String(" font-style:")
        + QLatin1String(defaultCharFormat.fontItalic() ? "italic" : "normal") + QLatin1Char(';');
    html.endAttribute();
}

// ---------------------------------------------------------------------------
// Frames and tables

void MTextHtmlExporter::emitFrame(QTextFrame::iterator it)
{
    // A frame or cell holding one empty block has no content of its own.
    if (it.parentFrame() != doc->rootFrame() && HoldsOneEmptyBlock(it))
        return;
    // Each step of the iterator looks the document up: one step per item,
    // the next item known before the current one is written.
    for (QTextFrame::iterator next = it; !it.atEnd(); it = next) {
        // The root frame was exempt from the check above, so an empty page still writes its one
        // paragraph.
        ++next;
        if (QTextFrame *frame = it.currentFrame()) {
            if (auto *table = qobject_cast<QTextTable *>(frame))
                emitTable(table);
            else
                emitTextFrame(frame);
            continue;
        }
        // Invalid blocks are passed over and write nothing.
        if (!it.currentBlock().isValid())
            continue;
        // A block at the end has no frame after it, so `next` is tested before asking for its
        // frame.
        if (!next.atEnd() && LeftBeforeTable(it.currentBlock(), next.currentFrame()))
            continue;
        emitBlock(it.currentBlock());
    }
}

void MTextHtmlExporter::emitRootItems()
{
    const DocumentRootItems items(doc);
    // An index with no item there declines the hand-over, and the loop below then writes nothing.
    DocumentRootItems::Item item = items.at(rootItemsFrom);
    if (!item.isValid())
        html.decline();
    // The items as emitFrame() writes them.
    for (DocumentRootItems::Item next; item.isValid(); item = next) {
        next = items.after(item);
        // Skipped before `rootItemCheck` is asked, so the key of such a block is never checked.
        if (item.block.isValid() && LeftBeforeTable(item.block, next.frame))
            continue;
        // A false answer stops writing here; emitDocument() still ends the body and the html
        // element.
        if (!(*rootItemCheck)(item.key))
            return;
        if (auto *table = qobject_cast<QTextTable *>(item.frame))
            emitTable(table);
        else if (item.frame)
            emitTextFrame(item.frame);
        else
            emitBlock(item.block);
    }
}

// A frame is written as a one-cell table (table, tr, td with no border), its content going through
// emitFrame().
void MTextHtmlExporter::emitTextFrame(const QTextFrame *frame)
{
    // Only the root frame has no parent frame.
    const FrameType type = frame->parentFrame() ? FrameType::Text : FrameType::Root;
    const QTextFrameFormat format = frame->frameFormat();
    html += QLatin1Char('\n');
    html.startTag(QLatin1String("table"));
    if (format.hasProperty(QTextFormat::FrameBorder))
        emitNumberAttribute("border", format.border());
    emitFrameStyle(format, type);
    emitTextLength("width", format.width());
    emitTextLength("height", format.height());
    // The root's background was written on the body.
    if (type != FrameType::Root)
        emitBackgroundAttribute(format);
    if (format.hasProperty(silk::CodeInfoProperty))
        emitAttribute("info", format.stringProperty(silk::CodeInfoProperty));
    if (format.boolProperty(silk::FrontMatterProperty))
        emitAttribute("frontmatter", QLatin1String("true"));
    if (format.boolProperty(silk::HtmlBlockProperty))
        emitAttribute("htmlblock", QLatin1String("true"));
    if (format.boolProperty(silk::CodeBlankLineProperty))
        emitAttribute("blankline", QLatin1String("true"));
    emitListLevel(format);
    html.endStartTag(QLatin1String(">"));
    html += QLatin1Char('\n');
    html.startTag(QLatin1String("tr"));
    html.endStartTag(QLatin1String(">"));
    html += QLatin1Char('\n');
    html.startTag(QLatin1String("td"));
    emitAttribute("style", QLatin1String("border: none;"));
    html.endStartTag(QLatin1String(">"));
    emitFrame(frame->begin());
    for (const QLatin1String tag : { QLatin1String("td"), QLatin1String("tr"), QLatin1String("table") })
        html.endTag(tag);
}

// Text frames and the root always write their table type. A table writes a style only for a float,
// a page break, a changed border or set margins, and otherwise endAttributeUnlessEmpty() takes the
// empty attribute back.
void MTextHtmlExporter::emitFrameStyle(const QTextFrameFormat &format, FrameType type)
{
    html.beginAttribute(QLatin1String("style"));

    if (type == FrameType::Text) {
        html += QLatin1String("-qt-table-type: frame;");
        if (format.hasProperty(silk::FrameTypeProperty)
            && format.stringProperty(silk::FrameTypeProperty) == QLatin1String("blockcode")) {
            // Escaped: a fence's info may hold quotes and entities.
            html += QLatin1String("language: ");
            emitEscaped(format.stringProperty(silk::FrameLanguageProperty), false, false);
            html += QLatin1Char(';');
        }
    } else if (type == FrameType::Root) {
        html += QLatin1String("-qt-table-type: root;");
    }
    html += FloatStyle(format.position());
    emitPageBreakPolicy(format.pageBreakPolicy());

    // Border color and style are compared with a fresh format's, so only changed ones are written.
    const QTextFrameFormat fresh;
    if (format.borderBrush() != fresh.borderBrush()) {
        html += QLatin1String(" border-color:") + ColorValue(format.borderBrush().color())
            + QLatin1Char(';');
    }
    if (format.borderStyle() != fresh.borderStyle()) {
        html += QLatin1String(" border-style:") + BorderStyleName(format.borderStyle())
            + QLatin1Char(';');
    }
    // If any one margin is set, all four are written.
    if (format.hasProperty(QTextFormat::FrameMargin)
        || format.hasProperty(QTextFormat::FrameLeftMargin)
        || format.hasProperty(QTextFormat::FrameRightMargin)
        || format.hasProperty(QTextFormat::FrameTopMargin)
        || format.hasProperty(QTextFormat::FrameBottomMargin)) {
        emitMargins(
            format.topMargin(), format.bottomMargin(), format.leftMargin(), format.rightMargin());
    }

    html.endAttributeUnlessEmpty();
}

// Border, cell spacing and cell padding are written only when set on the format; the width only
// when it is not variable.
void MTextHtmlExporter::emitTable(const QTextTable *table)
{
    const QTextTableFormat format = table->format();
    html += QLatin1Char('\n');
    html.startTag(QLatin1String("table"));
    if (format.hasProperty(QTextFormat::FrameBorder))
        emitNumberAttribute("border", format.border());
    emitFrameStyle(format, FrameType::Table);
    emitListLevel(format);
    emitAlignment(format.alignment());
    emitTextLength("width", format.width());
    if (format.hasProperty(QTextFormat::TableCellSpacing))
        emitNumberAttribute("cellspacing", format.cellSpacing());
    if (format.hasProperty(QTextFormat::TableCellPadding))
        emitNumberAttribute("cellpadding", format.cellPadding());
    emitBackgroundAttribute(format);
    html.endStartTag(QLatin1String(">"));
    emitTableCells(table);
    html.endTag(QLatin1String("table"));
}

// Writes each cell that starts at its row and column, with its spans, background, vertical
// alignment and paddings. Each column's width goes on the first cell in it that spans one column,
// and the header rows are wrapped in thead.
void MTextHtmlExporter::emitTableCells(const QTextTable *table)
{
    const int rows = table->rows();
    const int columns = table->columns();
    // A missing constraint (or none at all) is a variable width.
    const QVector<QTextLength> widths = table->format().columnWidthConstraints();
    // Holds up to 256 columns without a heap allocation; each flag starts false.
    QVarLengthArray<bool, 256> widthWritten(columns);
    std::fill(widthWritten.begin(), widthWritten.end(), false);

    // Clamped to the row count. With one header row out of three, thead opens before row 0 and
    // closes after it.
    const int headerRows = qMin(table->format().headerRowCount(), rows);
    if (headerRows > 0) {
        html.startTag(QLatin1String("thead"));
        html.endStartTag(QLatin1String(">"));
    }

    for (int row = 0; row < rows; ++row) {
        html += QLatin1Char('\n');
        html.startTag(QLatin1String("tr"));
        html.endStartTag(QLatin1String(">"));
        for (int column = 0; column < columns; ++column) {
            // cellAt() gives a spanning cell at every position it covers: a cell at (0,0) with
            // colspan 2 is also returned at (0,1), where it is skipped.
            const QTextTableCell cell = table->cellAt(row, column);
            // Each of the cell's questions is a search of the table's cells
            // in the document: asked once.
            if (cell.row() != row || cell.column() != column)
                continue;
            const int columnSpan = cell.columnSpan();
            const int rowSpan = cell.rowSpan();
            const QTextFrame::iterator contents = cell.begin();
            html += QLatin1Char('\n');
            html.startTag(QLatin1String("td"));
            if (!widthWritten[column] && columnSpan == 1) {
                // value() gives a default QTextLength, a variable one, for a column the
                // constraints do not reach, and emitTextLength() writes nothing for it.
                emitTextLength("width", widths.value(column));
                widthWritten[column] = true;
            }
            if (columnSpan > 1)
                emitAttribute("colspan", QString::number(columnSpan));
            if (rowSpan > 1)
                emitAttribute("rowspan", QString::number(rowSpan));

            const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            emitBackgroundAttribute(cellFormat);

            // The cell's vertical alignment is merged into the defaults for its content, so spans
            // that share it do not repeat it. The saved defaults are restored once the cell ends.
            const QTextCharFormat savedDefault = defaultCharFormat;
            QString style;
            const QTextCharFormat::VerticalAlignment alignment = cellFormat.verticalAlignment();
            if (alignment == QTextCharFormat::AlignMiddle || alignment == QTextCharFormat::AlignTop
                || alignment == QTextCharFormat::AlignBottom) {
                style += QLatin1String(" vertical-align:") + VerticalAlignmentName(alignment)
                    + QLatin1Char(';');
                QTextCharFormat aligned;
                aligned.setVerticalAlignment(alignment);
                defaultCharFormat.merge(aligned);
            }
            // Each padding is written only when the cell sets it.
            const std::pair<int, const char *> paddings[] = {
                { QTextFormat::TableCellLeftPadding, " padding-left:" },
                { QTextFormat::TableCellRightPadding, " padding-right:" },
                { QTextFormat::TableCellTopPadding, " padding-top:" },
                { QTextFormat::TableCellBottomPadding, " padding-bottom:" },
            };
            for (const auto &padding : paddings) {
                if (cellFormat.hasProperty(padding.first)) {
                    style += QLatin1String(padding.second)
                        + Number(cellFormat.doubleProperty(padding.first)) + QLatin1Char(';');
                }
            }
            if (!style.isEmpty()) {
                html.beginAttribute(QLatin1String("style"));
                html += style;
                html.endAttribute();
            }
            // An empty cell writes no paragraph: the alignment of its
            // column, which its block holds, stands on the cell instead.
            if (HoldsOneEmptyBlock(contents))
                emitBlockAlignment(contents.currentBlock().blockFormat());
            html.endStartTag(QLatin1String(">"));
            emitFrame(contents);
            html.endTag(QLatin1String("td"));
            // Restored before the next cell, whose alignment may differ.
            defaultCharFormat = savedDefault;
        }
        html.endTag(QLatin1String("tr"));
        if (headerRows > 0 && row == headerRows - 1)
            html.endTag(QLatin1String("thead"));
    }
}

// ---------------------------------------------------------------------------
// Blocks

void MTextHtmlExporter::emitBlock(const QTextBlock &block)
{
    // Finding a block's fragments walks the document's fragment tree: done
    // once per block, for the emptiness checks and the fragments alike.
    const QTextBlock::iterator first = block.begin();
    // Only an empty block can be a frame's structure, so the character lookup is skipped for every
    // other block.
    const bool empty = first.atEnd();
    if (empty && isFrameStructure(block))
        return;

    // Between two blocks the HTML ends with a tag: a piece may end there.
    handOnPiece(false);
    html += QLatin1Char('\n');
    // A list item may merge its character format into the defaults. The saved copy is restored on
    // both ways out of this method.
    const QTextCharFormat savedDefault = defaultCharFormat;
    const QTextList *list = block.textList();
    // -1 marks a block outside any list.
    const int item = list ? listItemNumber(list, block) : -1;
    if (list)
        emitListOpening(block, list, item);

    const QTextBlockFormat format = block.blockFormat();
    // A block carrying a rule writes only the hr, none of its text, and then returns.
    if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        // In a list the rule is written inside the item's start tag, which
        // is no element of HTML's (startTag() declines it as elements).
        html.startTag(QLatin1String("hr"));
        const QTextLength width
            = format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
        // A variable width writes " />"; any other writes its width, then "/>".
        if (width.type() == QTextLength::VariableLength) {
            html.endStartTag(QLatin1String(" />"));
        } else {
            emitTextLength("width", width);
            html.endStartTag(QLatin1String("/>"));
        }
        defaultCharFormat = savedDefault;
        return;
    }

    // A heading level 1 to 6 picks h1 to h6, so a level of 2 gives "h2". Non-breakable lines give
    // "pre" before any heading, and any other block gives "p".
    const bool pre = format.nonBreakableLines();
    const int level = format.headingLevel();
    const bool heading = level >= 1 && level <= 6;
    static const char *const headingTags[] = { "h1", "h2", "h3", "h4", "h5", "h6" };
    const QLatin1String blockTag(pre ? "pre" : heading ? headingTags[level - 1] : "p");
    // In a list, emitListOpening() left the li start tag open. A pre ends it and starts its own
    // tag. Any other block puts its attributes on the li and its text straight inside it.
    if (pre) {
        if (list)
            html.endStartTag(QLatin1String(">"));
        html.startTag(blockTag);
    } else if (!list) {
        html.startTag(blockTag);
    }
    BlockFragments fragments;
    for (QTextBlock::iterator it = first; !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        fragments.append({ fragment, fragment.text() });
    }
    // What the attributes depend on besides the defaults (a user state is
    // rare, and written afresh).
    const bool rightToLeft = IsRightToLeft(doc, format, fragments);
    // The cache key leaves the user state out, so a block that has one writes its attributes
    // afresh.
    if (block.userState() != -1) {
        emitBlockAttributes(block, empty, rightToLeft);
    } else {
        // Bits 32 and up hold the block format index, bits 2 to 31 an empty block's character
        // format index plus one, bit 1 emptiness and bit 0 direction. An empty, left-to-right
        // block with formats 5 and 3 gives (5 << 32) | (4 << 2) | 2.
        const quint64 key = (static_cast<quint64>(block.blockFormatIndex()) << 32)
            | (static_cast<quint64>(empty ? block.charFormatIndex() + 1 : 0) << 2)
            | (empty ? 2u : 0u) | (rightToLeft ? 1u : 0u);
        emitCached(&blockStyles, key, [&] {
            emitBlockAttributes(block, empty, rightToLeft);
            return true;
        });
    }
    html.endStartTag(QLatin1String(">"));
    // An empty block writes one br as its content.
    if (empty)
        emitBreak(false);

    // Written only when the document's first block has text: an empty first block gets no
    // StartFragment comment.
    if (fragmentMarkers && !empty && block == doc->begin())
        emitComment(QLatin1String("StartFragment"));
    for (const auto &fragment : fragments)
        emitFragment(fragment.first, fragment.second);
    // The last block is the one whose end reaches the document's character count.
    if (fragmentMarkers && block.position() + block.length() == doc->characterCount())
        emitComment(QLatin1String("EndFragment"));

    // A pre closes itself even in a list; a list block that is not pre closes the li.
    html.endTag(pre || !list ? blockTag : QLatin1String("li"));

    // Closes the list after its last item.
    if (list)
        emitListClosing(list, item);
    defaultCharFormat = savedDefault;
}

// Tries the item after the last one met in `list`, which the map starts at 0. Items 0, 1, 2 met in
// order each hit at once; a block met out of order falls back to itemNumber(), and the next guess
// becomes its successor.
int MTextHtmlExporter::listItemNumber(const QTextList *list, const QTextBlock &block)
{
    // A list's items come in order: the one after the item met last is
    // tried first (QTextList::itemNumber() searches the whole list).
    int &next = nextListItems[list];
    const int number
        = next < list->count() && list->item(next) == block ? next : list->itemNumber(block);
    next = number + 1;
    return number;
}

void MTextHtmlExporter::emitListOpening(const QTextBlock &block, const QTextList *list, int item)
{
    // The first item opens the list: its tag, its type, a start number when set, and a style that
    // zeroes all four margins.
    if (item == 0) {
        const QTextListFormat format = list->format();
        const auto [tag, type] = ListOpeningTag(format.style());
        html.startTag(tag);
        if (!type.isNull())
            emitAttribute("type", type);
        if (format.hasProperty(silk::ListStartProperty))
            emitAttribute(
                "start", QString::number(format.property(silk::ListStartProperty).toLongLong()));
        html.beginAttribute(QLatin1String("style"));
        html += QLatin1String("margin-top: 0px; margin-bottom: 0px; margin-left: 0px; "
                              "margin-right: 0px;");
        if (format.hasProperty(QTextFormat::ListIndent)) {
            html += QLatin1String(" -qt-list-indent: ") + QString::number(format.indent())
                + QLatin1Char(';');
        }
        if (format.hasProperty(QTextFormat::ListNumberPrefix)) {
            html += QLatin1String(" -qt-list-number-prefix: ") + ListAffix(format.numberPrefix())
                + QLatin1Char(';');
        }
        // A "." suffix is not written, as it is what a list without a suffix property gives.
        if (format.hasProperty(QTextFormat::ListNumberSuffix)
            && format.numberSuffix() != QLatin1String(".")) {
            html += QLatin1String(" -qt-list-number-suffix: ") + ListAffix(format.numberSuffix())
                + QLatin1Char(';');
        }
        html.endAttribute();
        html.endStartTag(QLatin1String(">"));
    }

    // The li start tag is left open: emitBlock() adds the block's attributes and ends it.
    html.startTag(QLatin1String("li"));
    // A heading that is a list item's text ("- # Title").
    const int heading = block.blockFormat().headingLevel();
    if (heading >= 1 && heading <= 6)
        emitAttribute("heading", QString::number(heading));
    // The items of a page share a few character formats.
    const bool styled = emitCached(
        &itemStyles, static_cast<quint64>(block.charFormatIndex()), [&] {
            const QTextCharFormat own
                = FormatDifference(defaultCharFormat, block.charFormat()).toCharFormat();
            if (own.properties().isEmpty())
                return false;
            html.beginAttribute(QLatin1String("style"));
            emitCharFormatStyle(own);
            html.endAttribute();
            return true;
        });
    // Merged only when a style was written, so the item's fragments then write only what differs
    // from the item.
    if (styled)
        defaultCharFormat.merge(block.charFormat());
}

void MTextHtmlExporter::emitListClosing(const QTextList *list, int item)
{
    // Only the last item, at count() - 1, closes the list.
    if (item != list->count() - 1)
        return;
    html.endTag(IsOrderedStyle(list->format().style()) ? QLatin1String("ol") : QLatin1String("ul"));
}

MTextHtmlExporter::StyleCache *MTextHtmlExporter::currentCache(std::vector<StyleCache> *caches)
{
    // One cache per distinct defaults, found by comparing them. With eight caches already, the
    // oldest is dropped before a new one is added at the back.
    constexpr size_t kMostDefaults = 8;
    auto cache = std::find_if(caches->begin(), caches->end(),
        [this](const StyleCache &known) { return known.defaults == defaultCharFormat; });
    // The pointer is valid until currentCache() next adds to or drops from the same vector; a
    // lookup with the same defaults, as in emitFragment(), finds the cache and leaves it
    // unchanged.
    if (cache != caches->end())
        return &*cache;
    if (caches->size() == kMostDefaults)
        caches->erase(caches->begin());
    caches->push_back({ defaultCharFormat, {}, {} });
    return &caches->back();
}

// The first time a key is met, `write` writes and the piece written from `from` on is stored with
// its result. Later the stored piece is appended and its result returned, with no writing.
template <typename Emit>
bool MTextHtmlExporter::emitCached(std::vector<StyleCache> *caches, quint64 key, Emit write)
{
    StyleCache *const cache = currentCache(caches);
    const auto found = cache->written.constFind(key);
    if (found != cache->written.cend()) {
        html += found->second;
        return found->first;
    }
    // handOnPiece() runs only at a block's start, outside any cached write, so the text from
    // `from` on is still in the writer when the piece is taken.
    const int from = html.length();
    const bool result = write();
    cache->written.insert(key, { result, html.piece(from) });
    return result;
}

// Writes the block's source flag, alignment and direction, and a style that is always present:
// margins, indent, text indent, user state, line height, page breaks and character style.
void MTextHtmlExporter::emitBlockAttributes(const QTextBlock &block, bool empty, bool rightToLeft)
{
    const QTextBlockFormat format = block.blockFormat();
    if (format.boolProperty(silk::SourceBlockProperty))
        emitAttribute("source", QLatin1String("true"));
    emitBlockAlignment(format);
    if (rightToLeft)
        html.literalAttribute(QLatin1String("dir"), QLatin1String("rtl"), '\'');

    html.beginAttribute(QLatin1String("style"));
    if (empty)
        html += QLatin1String("-qt-paragraph-type:empty;");
    emitMargins(
        format.topMargin(), format.bottomMargin(), format.leftMargin(), format.rightMargin());
    html += QLatin1String(" -qt-block-indent:") + QString::number(format.indent())
        + QLatin1Char(';');
    html += QLatin1String(" text-indent:");
    AppendNumber(&html, format.textIndent());
    html += QLatin1String("px;");
    if (block.userState() != -1) {
        html += QLatin1String(" -qt-user-state:") + QString::number(block.userState())
            + QLatin1Char(';');
    }
    // A proportional height of 150 writes " line-height:150%;"; a fixed 20 writes "
    // line-height:20; -qt-line-height-type: fixed;".
    if (format.lineHeightType() != QTextBlockFormat::SingleHeight) {
        html += QLatin1String(" line-height:") + Number(format.lineHeight());
        switch (format.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            html += QLatin1String("%;");
            break;
        case QTextBlockFormat::FixedHeight:
            html += QLatin1String("; -qt-line-height-type: fixed;");
            break;
        case QTextBlockFormat::MinimumHeight:
            html += QLatin1String("px;");
            break;
        case QTextBlockFormat::LineDistanceHeight:
            html += QLatin1String("; -qt-line-height-type: line-distance;");
            break;
        default:
            html += QLatin1Char(';');
            break;
        }
    }
    emitPageBreakPolicy(format.pageBreakPolicy());

    // Only an empty block writes its character format, as its difference from the defaults, since
    // it has no span that could carry it.
    QTextCharFormat charFormat;
    if (empty)
        charFormat = FormatDifference(defaultCharFormat, block.charFormat()).toCharFormat();
    // The block's own background decides: it is put in as the character background when it has a
    // brush, and emitCharFormatStyle() writes it only when it is solid and differs from the
    // defaults.
    charFormat.clearProperty(QTextFormat::BackgroundBrush);
    if (format.hasProperty(QTextFormat::BackgroundBrush)
        && format.background().style() != Qt::NoBrush) {
        charFormat.setProperty(
            QTextFormat::BackgroundBrush, format.property(QTextFormat::BackgroundBrush));
    }
    if (!charFormat.properties().isEmpty())
        emitCharFormatStyle(charFormat);
    html.endAttribute();
}

// The empty block right inside a frame's start or right after its end is
// the frame's structure, not a paragraph; but an empty first line of a code
// block is code, and an empty first line of a table cell is the user's (a
// cell holding nothing else is skipped whole before this is asked). An empty
// first list item of a cell is still dropped, as it always was; one inside a
// quote, or opening the page before a frame, is the user's: an item left
// empty (before code or a rule), or the marker of an item whose first block
// is that frame.
bool MTextHtmlExporter::isFrameStructure(const QTextBlock &block) const
{
    // A block at position 0 is tested against the character at 0 itself.
    const int before = block.position() > 0 ? block.position() - 1 : 0;
    const QChar marker = doc->characterAt(before);
    if (!IsFrameMarker(marker))
        return false;
    // After the second marker, a block is always structure; after the first, the frame starting at
    // the block decides.
    if (marker == QChar(0xfdd1))
        return true;
    const QTextFrame *frame = doc->frameAt(block.position());
    const bool table = qobject_cast<const QTextTable *>(frame) != nullptr;
    const QString type
        = frame ? frame->frameFormat().stringProperty(silk::FrameTypeProperty) : QString();
    // An empty list item is dropped at the page's start only if that is past position 0, and
    // anywhere else when it is inside a table or any frame but a quote.
    if (block.textList())
        return block.position() > 0 && (table || type != QLatin1String("quote"));
    // Outside lists, an empty block is dropped unless it opens a table cell or a code block.
    return !table && type != QLatin1String("blockcode");
}

// ---------------------------------------------------------------------------
// Fragments

void MTextHtmlExporter::emitFragment(const QTextFragment &fragment, const QString &text)
{
    const QTextCharFormat format = fragment.charFormat();
    bool anchorOpen = false;
    if (format.isAnchor()) {
        // Only the first anchor name is written, as an empty a element before the link.
        const QStringList names = format.anchorNames();
        if (!names.isEmpty()) {
            html.startTag(QLatin1String("a"));
            emitAttribute("name", names.first());
            html.endStartTag(QLatin1String(">"));
            html.endTag(QLatin1String("a"));
        }
        // A link loaded with an empty address ("[x]()") is still a link.
        const QString href = format.anchorHref();
        if (!href.isEmpty() || format.hasProperty(QTextFormat::AnchorHref)) {
            html.startTag(QLatin1String("a"));
            emitAttribute("href", href);
            if (format.hasProperty(silk::LinkTitleProperty))
                emitAttribute("title", format.stringProperty(silk::LinkTitleProperty));
            if (format.boolProperty(silk::LinkParityProperty))
                emitAttribute("parity", QLatin1String("odd"));
            if (format.boolProperty(silk::LinkSpacedProperty))
                emitAttribute("class", QLatin1String("spaced"));
            html.endStartTag(QLatin1String(">"));
            anchorOpen = true;
        }
    }

    // An image's U+FFFC writes img elements with no span around them. A formula whose format is
    // not an image format still gets its span.
    const bool hasObject = HoldsObjects(format, text);
    const bool spanOpen = !hasObject || !format.isImageFormat();
    bool styled = false;
    if (spanOpen) {
        // The style attribute is cached whole, so that the spans of a
        // style share one value when handed on as elements.
        html.startTag(QLatin1String("span"));
        // Every link has a format of its own, met once: a link's style is
        // found by the style alone.
        styled = format.isAnchor()
            ? emitSpanStyle(currentCache(&spanStyles), format)
            : emitCached(&spanStyles, static_cast<quint64>(fragment.charFormatIndex()),
                [&] { return emitSpanStyle(currentCache(&spanStyles), format); });
        if (styled) {
            html.endStartTag(QLatin1String(">"));
        } else {
            // Nothing differed from the defaults, so the span start tag is taken back whole.
            html.cancelStartTag();
        }
    }

    const bool softBreaks = format.boolProperty(silk::SoftBreakProperty);
    if (!hasObject) {
        emitText(text, softBreaks);
    } else {
        // Text typed right after a formula that never typeset takes the
        // formula's format and so shares its fragment; it stays text.
        const QTextImageFormat imageFormat = format.toImageFormat();
        // Text between objects is written as text: "ab", U+FFFC, "c" writes "ab", an img, then
        // "c". Two U+FFFC in a row write empty texts between their two img elements.
        int runStart = 0;
        for (int i = 0; i <= text.size(); ++i) {
            if (i < text.size() && text.at(i) != QChar::ObjectReplacementCharacter)
                continue;
            emitText(text.mid(runStart, i - runStart), softBreaks);
            if (i < text.size())
                emitImage(imageFormat);
            runStart = i + 1;
        }
    }

    if (styled)
        html.endTag(QLatin1String("span"));
    if (anchorOpen)
        html.endTag(QLatin1String("a"));
}

// HTML escapes, line feeds and line separators as breaks, in one pass
// straight into the output.
void MTextHtmlExporter::emitText(const QString &text, bool softBreaks)
{
    emitEscaped(text, true, softBreaks);
}

// Appends each run of characters that needs no escape in one call. "a<b" appends "a", then "&lt;",
// then "b" at the end.
void MTextHtmlExporter::emitEscaped(const QString &text, bool breaks, bool softBreaks)
{
    // A text handed on as elements is not escaped; a value is, and read
    // back as HTML reads it.
    const bool escapes = !html.writesElements() || html.inAttribute();
    const QChar *run = text.constData();
    const QChar *const end = run + text.size();
    for (const QChar *at = run; at != end; ++at) {
        // Letters and most other characters come after every one escaped.
        if (at->unicode() > '>' && at->unicode() != QChar::LineSeparator)
            continue;
        const char *replacement = nullptr;
        bool lineBreak = false;
        switch (at->unicode()) {
        case '<':
            replacement = escapes ? "&lt;" : nullptr;
            break;
        case '>':
            replacement = escapes ? "&gt;" : nullptr;
            break;
        case '&':
            replacement = escapes ? "&amp;" : nullptr;
            break;
        case '"':
            replacement = escapes ? "&quot;" : nullptr;
            break;
        case '\n':
        case QChar::LineSeparator:
            // With `breaks` false, a line feed or separator stays in the run as it is.
            lineBreak = breaks;
            break;
        default:
            break;
        }
        if (!replacement && !lineBreak)
            continue;
        html.append(run, static_cast<int>(at - run));
        // Only a line separator in a fragment marked soft writes a soft break.
        if (lineBreak)
            emitBreak(softBreaks && at->unicode() == QChar::LineSeparator);
        else
            html += QLatin1String(replacement);
        run = at + 1;
    }
    html.append(run, static_cast<int>(end - run));
}

void MTextHtmlExporter::emitComment(QLatin1String text)
{
    // Fragments are only written as HTML.
    if (html.writesElements())
        html.decline();
    else
        html += QLatin1String("<!--") + text + QLatin1String("-->");
}

void MTextHtmlExporter::emitBreak(bool soft)
{
    html.startTag(QLatin1String("br"));
    if (soft)
        emitAttribute("type", QLatin1String("soft"));
    html.endStartTag(QLatin1String("/>"));
}

void MTextHtmlExporter::emitImage(const QTextImageFormat &format)
{
    html.startTag(QLatin1String("img"));
    // The source and the width and height are written only when set.
    if (format.hasProperty(QTextFormat::ImageName))
        emitAttribute("src", format.name());
    const bool hasAlt = format.hasProperty(QTextFormat::TextToolTip);
    if (format.hasProperty(silk::MathImageProperty)) {
        emitAttribute("type", QLatin1String("math"));
        if (hasAlt)
            emitAttribute("alt", format.toolTip());
        if (format.hasProperty(silk::MathTypeProperty))
            emitAttribute("mathtype", format.stringProperty(silk::MathTypeProperty));
    } else {
        emitAttribute("type", QLatin1String("image"));
        if (hasAlt)
            emitAttribute("alt", format.toolTip());
        if (format.hasProperty(silk::PictureTitleProperty))
            emitAttribute("title", format.stringProperty(silk::PictureTitleProperty));
    }
    if (format.hasProperty(QTextFormat::ImageWidth))
        emitNumberAttribute("width", format.width());
    if (format.hasProperty(QTextFormat::ImageHeight))
        emitNumberAttribute("height", format.height());
    if (format.verticalAlignment() == QTextCharFormat::AlignMiddle)
        emitAttribute("style", QLatin1String("vertical-align: middle;"));
    else if (format.verticalAlignment() == QTextCharFormat::AlignTop)
        emitAttribute("style", QLatin1String("vertical-align: top;"));
    // The floating frame the format belongs to, if there is one, gives a float style.
    if (auto *frame = qobject_cast<QTextFrame *>(doc->objectForFormat(format))) {
        const QTextFrameFormat::Position position = frame->frameFormat().position();
        if (position == QTextFrameFormat::FloatLeft)
            emitAttribute("style", QLatin1String("float: left;"));
        else if (position == QTextFrameFormat::FloatRight)
            emitAttribute("style", QLatin1String("float: right;"));
    }
    html.endStartTag(QLatin1String(" />"));
}

// ---------------------------------------------------------------------------
// Character styles

bool MTextHtmlExporter::emitCharFormatStyle(const QTextCharFormat &format)
{
    // Compares each property with the defaults and returns whether anything was written.
    // emitDecoration() comes first in the || so that it always runs.
    bool written = emitFontStyle(format);
    written = emitDecoration(format) || written;

    const QBrush foreground = format.foreground();
    // A foreground with no brush writes no color.
    if (foreground != defaultCharFormat.foreground() && foreground.style() != Qt::NoBrush) {
        html += QLatin1String(" color:") + ColorValue(foreground.color()) + QLatin1Char(';');
        written = true;
    }
    const QBrush background = format.background();
    // Only a solid background writes a color.
    if (background != defaultCharFormat.background() && background.style() == Qt::SolidPattern) {
        html += QLatin1String(" background-color:") + ColorValue(background.color())
            + QLatin1Char(';');
        written = true;
    }
    if (format.boolProperty(silk::RawHtmlProperty)
        && !defaultCharFormat.boolProperty(silk::RawHtmlProperty)) {
        html += QLatin1String(" -md-raw-html:1;");
        written = true;
    }
    // A normal alignment writes nothing, even where the defaults hold another.
    const QTextCharFormat::VerticalAlignment alignment = format.verticalAlignment();
    if (alignment != defaultCharFormat.verticalAlignment()
        && alignment != QTextCharFormat::AlignNormal) {
        html += QLatin1String(" vertical-align:") + VerticalAlignmentName(alignment)
            + QLatin1Char(';');
        written = true;
    }
    switch (format.fontCapitalization()) {
    case QFont::MixedCase:
        break;
    case QFont::AllUppercase:
        html += QLatin1String(" text-transform:uppercase;");
        written = true;
        break;
    case QFont::AllLowercase:
        html += QLatin1String(" text-transform:lowercase;");
        written = true;
        break;
    case QFont::SmallCaps:
        html += QLatin1String(" font-variant:small-caps;");
        written = true;
        break;
    default:
        written = true;
        break;
    }
    if (format.fontWordSpacing() != 0) {
        html += QLatin1String(" word-spacing:") + Number(format.fontWordSpacing())
            + QLatin1String("px;");
        written = true;
    }
    return written;
}

// Links with the same style share one cached attribute. The entry used last is tried first, then
// all of them in turn; a new style is stored while there are fewer than 64.
bool MTextHtmlExporter::emitSpanStyle(StyleCache *cache, const QTextCharFormat &format)
{
    // A few formats stand for all a page's links: a linear search.
    constexpr size_t kMostStyles = 64;
    // The link's own properties, its address, names and title, are left out of what is compared.
    QTextCharFormat style = format;
    for (const int property : { int(QTextFormat::IsAnchor), int(QTextFormat::AnchorHref),
             int(QTextFormat::AnchorName), int(silk::LinkTitleProperty) })
        style.clearProperty(property);
    auto &known = cache->bySpanStyle;
    if (cache->lastSpanStyle >= known.size() || !(known[cache->lastSpanStyle].first == style)) {
        const auto found = std::find_if(
            known.begin(), known.end(), [&](const auto &entry) { return entry.first == style; });
        // When not found, this is the list's size. After the push below, that index is the new
        // entry, so the next link with this style hits it at once.
        cache->lastSpanStyle = static_cast<size_t>(found - known.begin());
    }
    if (cache->lastSpanStyle < known.size()) {
        const auto &written = known[cache->lastSpanStyle].second;
        html += written.second;
        return written.first;
    }
    // The stored piece starts before " style=", so a replay writes the whole attribute.
    const int from = html.length();
    html.beginAttribute(QLatin1String("style"));
    const bool result = emitCharFormatStyle(format);
    html.endAttribute();
    if (cache->bySpanStyle.size() < kMostStyles)
        cache->bySpanStyle.push_back({ style, { result, html.piece(from) } });
    return result;
}

// Family, size, weight and slant.
bool MTextHtmlExporter::emitFontStyle(const QTextCharFormat &format)
{
    bool written = false;
    // A list of families, when set and unlike the defaults', is written whole; otherwise a single
    // family that differs.
    const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    const QString family = format.fontFamily();
    if (!families.isEmpty()
        && families != defaultCharFormat.property(QTextFormat::FontFamilies).toStringList()) {
        emitFontFamily(format);
        written = true;
    } else if (!family.isEmpty() && family != defaultCharFormat.fontFamily()) {
        html += QLatin1String(" font-family:") + QuotedFamily(family) + QLatin1Char(';');
        written = true;
    }

    static const char *const sizeNames[] = { "small", "medium", "large", "x-large", "xx-large" };
    // A point size is written only when it differs; if it does not, a size adjustment or a pixel
    // size is tried instead.
    if (format.hasProperty(QTextFormat::FontPointSize)
        && format.fontPointSize() != defaultCharFormat.fontPointSize()) {
        html
            += QLatin1String(" font-size:") + Number(format.fontPointSize()) + QLatin1String("pt;");
        written = true;
    } else if (format.hasProperty(QTextFormat::FontSizeAdjustment)) {
        // An adjustment from -1 to 3 maps to the names: 1 gives index 2, "large". Any other writes
        // nothing.
        const int index = format.intProperty(QTextFormat::FontSizeAdjustment) + 1;
        if (index >= 0 && index <= 4) {
            html += QLatin1String(" font-size:") + QLatin1String(sizeNames[index])
                + QLatin1Char(';');
            written = true;
        }
    } else if (format.hasProperty(QTextFormat::FontPixelSize)) {
        html += QLatin1String(" font-size:")
            + QString::number(format.intProperty(QTextFormat::FontPixelSize))
            + QLatin1String("px;");
        written = true;
    }

    if (format.hasProperty(QTextFormat::FontWeight)
        && format.fontWeight() != defaultCharFormat.fontWeight()) {
        html += QLatin1String(" font-weight:") + QString::number(format.fontWeight() * 8)
            + QLatin1Char(';');
        written = true;
    }
    if (format.hasProperty(QTextFormat::FontItalic)
        && format.fontItalic() != defaultCharFormat.fontItalic()) {
        html += QLatin1String(" font-style:")
            + QLatin1String(format.fontItalic() ? "italic" : "normal") + QLatin1Char(';');
        written = true;
    }
    return written;
}

bool MTextHtmlExporter::emitDecoration(const QTextCharFormat &format)
{
    // The item is written before knowing whether anything differs, and chopped off again if not;
    // it is ASCII, which chop() requires.
    const QLatin1String item(" text-decoration:");
    html += item;
    bool differs = false;
    bool anyOn = false;
    const auto decoration = [&](bool isSet, bool on, bool defaultOn, const char *name) {
        // A decoration counts only when set on the format and unlike the defaults.
        if (!isSet || on == defaultOn)
            return;
        differs = true;
        if (on) {
            html += QLatin1String(name);
            anyOn = true;
        }
    };
    decoration(format.hasProperty(QTextFormat::FontUnderline)
            || format.hasProperty(QTextFormat::TextUnderlineStyle),
        format.fontUnderline(), defaultCharFormat.fontUnderline(), " underline");
    decoration(format.hasProperty(QTextFormat::FontOverline), format.fontOverline(),
        defaultCharFormat.fontOverline(), " overline");
    decoration(format.hasProperty(QTextFormat::FontStrikeOut), format.fontStrikeOut(),
        defaultCharFormat.fontStrikeOut(), " line-through");
    if (!differs) {
        html.chop(item.size());
        return false;
    }
    // Only decorations turned off against the defaults give "none": a defaulted underline switched
    // off writes " text-decoration:none;".
    if (!anyOn)
        html += QLatin1String("none");
    html += QLatin1Char(';');
    return true;
}

// ---------------------------------------------------------------------------
// Small writers

void MTextHtmlExporter::emitFontFamily(const QTextCharFormat &format)
{
    // A list ['A', 'B C'] writes " font-family:'A','B C';"; with no list, the single family is
    // written.
    const QStringList families = format.property(QTextFormat::FontFamilies).toStringList();
    if (families.isEmpty()) {
        html += QLatin1String(" font-family:") + QuotedFamily(format.fontFamily())
            + QLatin1Char(';');
        return;
    }
    QStringList quoted;
    for (const QString &family : families)
        quoted += QuotedFamily(family);
    html += QLatin1String(" font-family:") + quoted.join(QLatin1Char(',')) + QLatin1Char(';');
}

void MTextHtmlExporter::emitAttribute(const char *name, const QString &value)
{
    // The value is escaped, and read back when the attribute ends in elements mode.
    html.beginAttribute(QLatin1String(name));
    emitEscaped(value, false, false);
    html.endAttribute();
}

void MTextHtmlExporter::emitAttribute(const char *name, QLatin1String value)
{
    // The value must need no escapes: it is written as it is.
    html.literalAttribute(QLatin1String(name), value);
}

void MTextHtmlExporter::emitNumberAttribute(const char *name, qreal value)
{
    // A number needs no escapes.
    html.beginAttribute(QLatin1String(name));
    AppendNumber(&html, value);
    html.endAttribute();
}

// A variable length writes nothing, a fixed one its number, and a percentage adds "%": 50 percent
// gives width="50%".
void MTextHtmlExporter::emitTextLength(const char *name, const QTextLength &length)
{
    if (length.type() == QTextLength::VariableLength)
        return;
    html.beginAttribute(QLatin1String(name));
    AppendNumber(&html, length.rawValue());
    if (length.type() == QTextLength::PercentageLength)
        html += QLatin1Char('%');
    html.endAttribute();
}

void MTextHtmlExporter::emitListLevel(const QTextFrameFormat &format)
{
    // Written only when the frame carries a list level.
    if (format.hasProperty(silk::ListLevelProperty))
        emitAttribute("list-level", QString::number(format.intProperty(silk::ListLevelProperty)));
}

void MTextHtmlExporter::emitBlockAlignment(const QTextBlockFormat &format)
{
    // A left alignment the block was given (a table column's) is written,
    // so that it reads back as given and not as no alignment at all.
    if (format.hasProperty(QTextFormat::BlockAlignment) && format.alignment() == Qt::AlignLeft)
        emitAttribute("align", QLatin1String("left"));
    else
        emitAlignment(format.alignment());
}

// Any left bit writes nothing. Otherwise right wins over center, then justify: Qt::AlignRight |
// Qt::AlignVCenter gives "right".
void MTextHtmlExporter::emitAlignment(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignLeft)
        return;
    if (alignment & Qt::AlignRight)
        emitAttribute("align", QLatin1String("right"));
    else if (alignment & Qt::AlignHCenter)
        emitAttribute("align", QLatin1String("center"));
    else if (alignment & Qt::AlignJustify)
        emitAttribute("align", QLatin1String("justify"));
}

void MTextHtmlExporter::emitBackgroundAttribute(const QTextFormat &format)
{
    // A background image is written instead of any brush.
    if (format.hasProperty(QTextFormat::BackgroundImageUrl)) {
        emitAttribute("background", format.stringProperty(QTextFormat::BackgroundImageUrl));
        return;
    }
    // A texture would need a URL looked up among the document's resources;
    // nothing downstream reads one, so none is written.
    const QBrush brush = format.background();
    // Only a solid brush writes a color.
    if (brush.style() == Qt::SolidPattern)
        emitAttribute("bgcolor", ColorValue(brush.color()));
}

void MTextHtmlExporter::emitMargins(qreal top, qreal bottom, qreal left, qreal right)
{
    // All four are always written in this order: 0, 0, 12, 0 gives " margin-top:0px;
    // margin-bottom:0px; margin-left:12px; margin-right:0px;".
    const std::pair<const char *, qreal> margins[]
        = { { " margin-top:", top }, { " margin-bottom:", bottom }, { " margin-left:", left },
              { " margin-right:", right } };
    for (const auto &[name, value] : margins) {
        html += QLatin1String(name);
        AppendNumber(&html, value);
        html += QLatin1String("px;");
    }
}

void MTextHtmlExporter::emitPageBreakPolicy(QTextFormat::PageBreakFlags policy)
{
    // Either flag or both may be written.
    if (policy & QTextFormat::PageBreak_AlwaysBefore)
        html += QLatin1String(" page-break-before:always;");
    if (policy & QTextFormat::PageBreak_AlwaysAfter)
        html += QLatin1String(" page-break-after:always;");
}
