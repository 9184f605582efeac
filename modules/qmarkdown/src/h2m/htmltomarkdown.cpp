#include "htmltomarkdown.h"

#include "h2mnode.h"
#include "h2mnode_p.h"
#include "h2mstate.h"

#include "dom/mhtmldom.h"

#include <algorithm>
#include <utility>

namespace {

void Walk(const silk::MHtmlNode *node, H2MNode *parent, H2MState &state)
{
    H2MNode *converter = createH2MNode(node, state, parent);
    // Told once per element rather than by every text looking up its
    // ancestors.
    const bool head = node->isElement() && h2m::isTag(node->tag(), "head");
    state.headDepth += head ? 1 : 0;
    converter->begin(state);
    converter->text(state);
    for (const silk::MHtmlNode *child : node->children())
        Walk(child, converter, state);
    converter->end(state);
    state.headDepth -= head ? 1 : 0;
    delete converter;
}

// Markdown takes about a quarter of the bytes of its HTML.
int ExpectedMarkdownLength(int htmlBytes)
{
    return htmlBytes / 4;
}

void WalkTree(const silk::MHtmlTree &document, H2MState &state)
{
    H2MNode root(nullptr, nullptr);
    for (const silk::MHtmlNode *node : document->children())
        Walk(node, &root, state);
}

QString FinishConversion(H2MState &state)
{
    // A document always holds a block: one empty block alone is an empty page.
    if (state.writer.text().isEmpty() && state.inlineContent.isEmpty() && state.pendingBreaks == 1)
        state.pendingBreaks = 0;
    state.closeLooseContent();
    return state.writer.text();
}

QString ConvertTree(const silk::MHtmlTree &document, int expectedLength, int *mark, int flags)
{
    H2MState state(mark, flags);
    state.writer.reserve(expectedLength);
    WalkTree(document, state);
    return FinishConversion(state);
}

// Room for the markdown of a document of `textLength` characters: a page of
// frames or tables writes ten times its text as HTML and not twice as
// markdown.
int ExpectedDocumentLength(int textLength)
{
    return textLength / 2 * 3;
}

QString Convert(QByteArray utf8, int *mark, int flags)
{
    const silk::MHtmlTree document = silk::parseHtmlDocument(utf8);
    const int expectedLength = ExpectedMarkdownLength(utf8.size());
    utf8 = QByteArray(); // the tree holds all that is read from here on
    return ConvertTree(document, expectedLength, mark, flags);
}

// A load skips a byte order mark opening the page: a U+FEFF of the page's
// own there is written as its reference.
QString PageText(QString markdown)
{
    if (markdown.startsWith(QChar(0xFEFF)))
        markdown.replace(0, 1, QStringLiteral("&#65279;"));
    return markdown;
}

} // namespace

QString htmlToMarkdown(QString html, int *mark, int flags)
{
    QByteArray utf8 = html.toUtf8();
    utf8.squeeze(); // room for three bytes a character was set aside
    return Convert(std::move(utf8), mark, flags);
}

QString htmlFragmentToMarkdown(QString html)
{
    int mark = 0;
    return htmlToMarkdown(std::move(html), &mark, 2);
}

QString documentHtmlToMarkdown(const QString &html)
{
    int mark = 0;
    return PageText(htmlToMarkdown(html, &mark, 2));
}

QString documentUtf8HtmlToMarkdown(const QByteArray &utf8)
{
    int mark = 0;
    return PageText(Convert(utf8, &mark, 2));
}

QString documentTreeToMarkdown(const silk::MHtmlTree &document, int htmlBytes, int textLength)
{
    int mark = 0;
    // Its HTML alone would set aside room for far more.
    const int expectedLength
        = std::min(ExpectedMarkdownLength(htmlBytes), ExpectedDocumentLength(textLength));
    return PageText(ConvertTree(document, expectedLength, &mark, 2));
}

DocumentPartsToMarkdown::DocumentPartsToMarkdown(int textLength)
    : state_(std::make_unique<H2MState>(&mark_, 2))
{
    state_->writer.reserve(ExpectedDocumentLength(textLength));
}

DocumentPartsToMarkdown::~DocumentPartsToMarkdown() = default;

bool DocumentPartsToMarkdown::splitsBetween(
    const silk::MHtmlNode &before, const QByteArray &nextTag)
{
    // A paragraph or heading with text at the margin ends every look
    // backward and forward among the blocks: walks back over lists, frames,
    // empty and indented blocks stop there, and so do walks ahead over
    // frames and nested lists; what the blocks ask of their neighbours
    // reads the same of it as of no block at all. Only a list item asks
    // whether it is the first of its parent.
    const QByteArray &tag = before.tag();
    return (h2m::isTag(tag, "p") || h2m::headingLevel(tag) > 0) && !h2m::isTag(nextTag, "li")
        && !h2m::holds(before.attribute("style"), "-qt-paragraph-type:empty")
        && h2m::blockIndent(&before) == 0;
}

void DocumentPartsToMarkdown::add(const silk::MHtmlTree &part)
{
    WalkTree(part, *state_);
    // What was remembered of the blocks is of no use past the split, and
    // the part's memory goes to the next one.
    state_->listMarkers.clear();
    state_->listContext = H2MListContext();
}

QString DocumentPartsToMarkdown::finish(const silk::MHtmlTree &last)
{
    return markdownOfPage(finishParts(last));
}

QString DocumentPartsToMarkdown::finishParts(const silk::MHtmlTree &last)
{
    WalkTree(last, *state_);
    return FinishConversion(*state_);
}

const QString &DocumentPartsToMarkdown::written() const
{
    return state_->writer.text();
}

QString DocumentPartsToMarkdown::markdownOfPage(QString written)
{
    return PageText(std::move(written));
}

bool outsideHtmlToMarkdown(const QString &html, QString *markdown)
{
    QByteArray utf8 = html.toUtf8();
    if (!silk::acceptOutsideInput(utf8.size(), "HTML to markdown"))
        return false;
    int mark = 0;
    *markdown = Convert(std::move(utf8), &mark, 2);
    return true;
}
