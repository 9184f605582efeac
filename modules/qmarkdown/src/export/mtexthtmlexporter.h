#pragma once

// Writes an editor QTextDocument as HTML: the first half of the save path,
// whose second half (htmlToMarkdown) reads exactly this dialect. The dialect
// is Qt's rich-text HTML (the same walk and the same -qt-* CSS) with these
// differences:
// - a short head ("<html><head><meta>", the charset meta, the title) with no
//   DOCTYPE and no style sheet; line breaks and empty blocks are "<br/>",
//   and a soft break (a line separator with SoftBreakProperty) is
//   `<br type="soft"/>`;
// - a text frame of kind "blockcode" writes its language into its style:
//   `style="-qt-table-type: frame;language: js;"`, and the info string it
//   was loaded with (CodeInfoProperty) as `info="js title=a.js"`; the
//   front-matter block also has `frontmatter="true"`, an HTML block
//   `htmlblock="true"`, code of one blank line (CodeBlankLineProperty)
//   `blankline="true"`;
// - raw HTML inside a block (RawHtmlProperty) is a span styled
//   `-md-raw-html:1;`;
// - an ordered list that starts at another number than 1
//   (ListStartProperty) writes it as `start="3"`, and a list item that is a
//   heading its level as `heading="1"`;
// - every object character is an <img> with `type` "image" or "math" and the
//   tool tip as `alt`; a formula also writes `mathtype` ("block" or "span"):
//   `<img src="file://img_mathjax_7" type="math" alt="x^2" mathtype="span"
//   width="14" height="9" style="vertical-align: middle;" />`. A formula
//   that never typeset is still an object character carrying its source,
//   and is written the same way without `src`, size and style:
//   `<img type="math" alt="x^2" mathtype="span" />`. Text that shares the
//   object's fragment (typed right after it) stays text;
// - a block shown as its markdown source (SourceBlockProperty) has
//   `source="true"` on its <p>, <h1>..<h6> or <li>;
// - links and pictures write their title properties as `title` (the
//   markdown titles the render tree keeps);
// - an empty block directly followed by a table is not written (unless it is
//   a list item), but an empty first line of a code block or of a table cell
//   is;
// - texture brushes, cell borders and border-collapse are never written.
//
// A plain class made on the stack over a document that must outlive it; it
// never changes the document. Main thread only (it reads the document
// without a lock). Use either toHtml(), or one emitBlock()/emitTable()
// followed by trimmedHtml().

#include "mhtmltext.h"

#include <QHash>
#include <QString>
#include <QTextCharFormat>

#include <functional>
#include <utility>
#include <vector>
#include <QTextFrame>

class QTextBlock;
class QTextDocument;
class QTextFragment;
class QTextImageFormat;
class QTextList;
class QTextLength;
class QTextTable;

class MTextHtmlExporter
{
public:
    // The modes of toHtml().
    enum { EntireDocument = 0, Fragment = 1 };

    explicit MTextHtmlExporter(const QTextDocument *document);

    // The whole document (mode 0) or a fragment (mode 1: fragment markers
    // around the text, no document font). An empty encoding writes no
    // charset meta. The result also stays in the exporter.
    QString toHtml(QByteArray encoding, int mode);
    // toHtml() as UTF-8, written as such: the same bytes as
    // toHtml(...).toUtf8(), without the string. The exporter keeps nothing.
    QByteArray toUtf8Html(QByteArray encoding, int mode);
    // toUtf8Html() handed to `takePiece` in pieces as it is written, each
    // but the last ending right after a tag, so that the page's HTML is
    // never held whole. False when `takePiece` returned false for a piece
    // (the rest is then written but not handed on).
    using PieceTaker = std::function<bool(const char *utf8, int size)>;
    bool writeUtf8Html(QByteArray encoding, int mode, const PieceTaker &takePiece);

    // The whole document (mode 0) handed to `reader` as the elements and
    // texts toUtf8Html() would write, with no HTML text (see MHtmlText):
    // false where that cannot be done, and the caller then reads the HTML.
    // `htmlBytes` is about the size of that HTML.
    bool writeElements(QByteArray encoding, silk::MHtmlElementReader *reader, int *htmlBytes);
    // writeElements() of the root frame's items from the one that begins at
    // `from` (see DocumentRootItems) on: `goOn` is asked before each item
    // that is written, with its key, and ends the walk with false (the body
    // and the document still end). False where the document cannot be
    // written so (no item begins at `from`, a root frame with a format of
    // its own), or as elements.
    using RootItemCheck = std::function<bool(int key)>;
    bool writeElementsFrom(QByteArray encoding, silk::MHtmlElementReader *reader, int from,
        const RootItemCheck &goOn, int *htmlBytes);

    // Appends one block, or one table with everything in its cells.
    void emitBlock(const QTextBlock &block);
    void emitTable(const QTextTable *table);

    // What was written so far, with white space trimmed at both ends.
    QString trimmedHtml() const;

private:
    enum class FrameType { Text, Table, Root };

    void emitDocument(const QByteArray &encoding, int mode);
    // Hands what was written so far on as a piece, once it is long enough.
    void handOnPiece(bool last);

    // The styles written for each format under one set of defaults: a page
    // has a few formats of its own, each met at thousands of blocks.
    struct StyleCache
    {
        QTextCharFormat defaults;
        QHash<quint64, std::pair<bool, MHtmlText::Piece>> written;
        // Span styles by the format less what a style never shows (a
        // link's address and title): every link of a page has a format of
        // its own, and but a few styles among them.
        std::vector<std::pair<QTextCharFormat, std::pair<bool, MHtmlText::Piece>>> bySpanStyle;
        // The one found last, looked at first: links come in runs of a style.
        size_t lastSpanStyle = 0;
    };
    // Writes what `write` writes and returns what it returns, or writes what
    // it wrote before for `key` under the current defaults.
    template <typename Emit>
    bool emitCached(std::vector<StyleCache> *caches, quint64 key, Emit write);
    // The cache of the current defaults, made when there is none.
    StyleCache *currentCache(std::vector<StyleCache> *caches);

    void emitFrame(QTextFrame::iterator it);
    // The root frame's items as writeElementsFrom() asks.
    void emitRootItems();
    void emitTextFrame(const QTextFrame *frame);
    void emitFrameStyle(const QTextFrameFormat &format, FrameType type);
    void emitTableCells(const QTextTable *table);
    // The number of `block` among the items of its list.
    int listItemNumber(const QTextList *list, const QTextBlock &block);
    // `item` is the block's number in `list`.
    void emitListOpening(const QTextBlock &block, const QTextList *list, int item);
    void emitListClosing(const QTextList *list, int item);
    void emitBlockAttributes(const QTextBlock &block, bool empty, bool rightToLeft);
    bool isFrameStructure(const QTextBlock &block) const;
    // `text` is the fragment's text.
    void emitFragment(const QTextFragment &fragment, const QString &text);
    void emitText(const QString &text, bool softBreaks = false);
    // A line break, `soft` or not.
    void emitBreak(bool soft);
    void emitComment(QLatin1String text);
    // `text` with the HTML escapes of < > & and "; with `breaks`, line
    // feeds and line separators as breaks too (as emitText()).
    void emitEscaped(const QString &text, bool breaks, bool softBreaks);
    void emitImage(const QTextImageFormat &format);
    bool emitCharFormatStyle(const QTextCharFormat &format);
    // A style attribute of emitCharFormatStyle() of a fragment's format,
    // under the current defaults (a span's cache entry, see StyleCache).
    bool emitSpanStyle(StyleCache *cache, const QTextCharFormat &format);
    bool emitFontStyle(const QTextCharFormat &format);
    bool emitDecoration(const QTextCharFormat &format);
    void emitBodyStyle();
    void emitFontFamily(const QTextCharFormat &format);
    void emitAttribute(const char *name, const QString &value);
    // A literal value that needs no escapes.
    void emitAttribute(const char *name, QLatin1String value);
    void emitNumberAttribute(const char *name, qreal value);
    void emitTextLength(const char *name, const QTextLength &length);
    void emitAlignment(Qt::Alignment alignment);
    // A block's alignment as "align", a left one given to it included.
    void emitBlockAlignment(const QTextBlockFormat &format);
    // The list level a frame or table was loaded with, as "list-level".
    void emitListLevel(const QTextFrameFormat &format);
    void emitBackgroundAttribute(const QTextFormat &format);
    void emitMargins(qreal top, qreal bottom, qreal left, qreal right);
    void emitPageBreakPolicy(QTextFormat::PageBreakFlags policy);

    MHtmlText html;
    std::vector<StyleCache> spanStyles; // by character format index
    std::vector<StyleCache> blockStyles; // by block format and state, see emitBlockAttributes
    std::vector<StyleCache> itemStyles; // a list item's own style, by its character format
    QHash<const QTextList *, int> nextListItems; // the item after the one written last
    QTextCharFormat defaultCharFormat;
    const QTextDocument *doc;
    bool fragmentMarkers = false;
    const PieceTaker *pieceTaker = nullptr;
    bool piecesTaken = true;
    // writeElementsFrom(): where the root's items begin, and the check.
    const RootItemCheck *rootItemCheck = nullptr;
    int rootItemsFrom = 0;
};
