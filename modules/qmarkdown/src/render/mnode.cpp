/*
 * Turns a page's markdown, or XHTML already rendered, into MNode trees. Markdown is rendered to
 * the editor's XHTML, trimmed, and parsed into an HTML tree; MakeNode then turns each HTML node
 * into an MNode typed by its element, with the attributes the renderer needs as dynamic
 * properties. WholeTree builds a whole tree recursively through CopyChildren, while an MNodePage
 * made from HTML keeps the HTML tree and makes nodes only when asked: one bare top-level node, one
 * whole subtree, or one node at a time, freed right after use. freeNodeTree frees children before
 * their parent.
 */
#include "mnode.h"

#include "debugobjectregistry.h"
#include "dom/mhtmldom.h"
#include "parser/pagexhtml.h"

#include <QHash>
#include <QVariant>

#include <utility>

MNode::MNode()
{
    DebugObjectRegistry::registerDebugObject(this, QStringLiteral("MNode"));
}

MNode::~MNode()
{
    DebugObjectRegistry::unregisterDebugObject(this);
}

// Swapping leaves children_ empty, so a later freeNodeTree of this node no longer reaches the
// taken children, which now have no parent.
std::vector<MNode *> MNode::takeChildren()
{
    std::vector<MNode *> taken;
    taken.swap(children_);
    for (MNode *child : taken)
        child->parent_ = nullptr;
    return taken;
}

// The child's former parent, if any, keeps it in its own list; the caller passes a node that has
// none.
void MNode::appendChild(MNode *child)
{
    child->parent_ = this;
    children_.push_back(child);
}

namespace {

// Tags absent from the table, such as "div" or a comment's "#comment", give MNodeNone; h2 to h5
// take the values 6 to 9 between MNodeHeader1 and MNodeHeader6, and "ol" and "ul" share MNodeList,
// told apart by the "sort" property.
int ElementType(const silk::MHtmlNode &element)
{
    static const QHash<QByteArray, int> types = {
        { "pre", MNodePre },
        { "blockquote", MNodeBlockQuote },
        { "h1", MNodeHeader1 },
        { "h2", MNodeHeader1 + 1 },
        { "h3", MNodeHeader1 + 2 },
        { "h4", MNodeHeader1 + 3 },
        { "h5", MNodeHeader1 + 4 },
        { "h6", MNodeHeader6 },
        { "hr", MNodeHRule },
        { "ol", MNodeList },
        { "ul", MNodeList },
        { "li", MNodeListItem },
        { "p", MNodeParagraph },
        { "table", MNodeTable },
        { "thead", MNodeTableHeader },
        { "th", MNodeTableHeaderCell },
        { "tbody", MNodeTableBody },
        { "tr", MNodeTableRow },
        { "td", MNodeTableCell },
        { "code", MNodeCode },
        { "strong", MNodeDoubleEmphasis },
        { "em", MNodeEmphasis },
        { "u", MNodeUnderline },
        { "q", MNodeQuote },
        { "img", MNodeImage },
        { "image", MNodeImage },
        { "samp", MNodeEscape },
        { "a", MNodeLink },
        { "del", MNodeStrikeThrough },
        { "time", MNodeMathLocal },
        { "kbd", MNodeRawHtml },
    };
    // Only a self-closed <br/> is the markdown's hard break; a <br> came
    // from raw HTML in the page and stays plain flow.
    if (element.tag() == "br")
        return element.selfClosed() ? MNodeLineBreak : MNodeNone;
    return types.value(element.tag(), MNodeNone);
}

void SetAttributes(MNode *node, const silk::MHtmlNode &element)
{
    switch (node->type()) {
    case MNodeList:
        // "sort" is true only for "ol".
        node->setProperty("sort", element.tag() == "ol");
        // toLongLong() gives 0 for a start that is not a number.
        if (element.hasAttribute("start"))
            node->setProperty("start", element.attribute("start").toLongLong());
        break;
    case MNodePre:
        if (element.attribute("class") == "front-matter")
            node->setProperty("frontMatter", true);
        else if (element.attribute("class") == "html")
            node->setProperty("htmlBlock", true);
        break;
    case MNodeCode: {
        const QByteArray language = element.attribute("class");
        if (!language.isEmpty())
            node->setProperty("language", silk::utf8Text(language));
        // The info string as written: the language alone, more, or nothing.
        QByteArray info = element.attribute("data-info");
        // With class "language-cpp" and no data-info, info becomes "cpp": mid(9) drops the nine
        // characters of "language-".
        if (info.isEmpty() && language.startsWith("language-"))
            info = language.mid(9);
        node->setProperty("info", silk::utf8Text(info));
        break;
    }
    case MNodeTableHeaderCell:
    case MNodeTableCell: {
        // The column's alignment from the delimiter row: "left", "center"
        // or "right"; none for a column that has none.
        const QByteArray style = element.attribute("style");
        // For style "text-align: center", align is "center"; a style that starts otherwise sets no
        // align.
        const QByteArray prefix = "text-align: ";
        if (style.startsWith(prefix))
            node->setProperty("align", silk::utf8Text(style.mid(prefix.size())));
        break;
    }
    case MNodeImage:
        node->setProperty("src", silk::utf8Text(element.attribute("src")));
        node->setProperty("alt", silk::utf8Text(element.attribute("alt")));
        if (element.hasAttribute("title"))
            node->setProperty("title", silk::utf8Text(element.attribute("title")));
        break;
    case MNodeLink:
        if (element.hasAttribute("href"))
            node->setProperty("href", silk::utf8Text(element.attribute("href")));
        if (element.hasAttribute("title"))
            node->setProperty("title", silk::utf8Text(element.attribute("title")));
        node->setProperty("spaced", element.attribute("class") == "spaced");
        break;
    case MNodeLineBreak:
        node->setProperty("hard", element.attribute("class") == "hard");
        break;
    case MNodeMathLocal:
        node->setProperty("type", silk::utf8Text(element.attribute("type")));
        // The formula source is the element's inner text, with its references decoded.
        node->setProperty("latex", silk::utf8Text(element.innerText()));
        break;
    default:
        break;
    }
}

// The node of `source` alone, without its children.
MNode *MakeNode(const silk::MHtmlNode &source)
{
    auto *node = new MNode();
    // A node that is neither text nor element keeps MNodeNone but still gets its text and tag.
    if (source.kind() == silk::MHtmlNode::Text)
        node->setType(MNodeText);
    else if (source.isElement())
        node->setType(ElementType(source));
    SetAttributes(node, source);
    if (!source.text().isEmpty())
        node->setText(source.text());
    node->setTag(source.tag());
    return node;
}

void CopyChildren(const silk::MHtmlNode &source, MNode *into)
{
    for (const auto &child : source.children()) {
        MNode *node = MakeNode(*child);
        into->appendChild(node);
        CopyChildren(*child, node);
    }
}

using NodeUse = std::function<void(const MNode &node, int depth)>;

// The node is freed before those below it are made: one MNode at a time.
void ForEachBelow(const silk::MHtmlNode &source, int depth, const NodeUse &use)
{
    for (const auto &child : source.children()) {
        // The temporary unique_ptr lives until the end of the full expression, so the node is
        // deleted once use returns, before any node below it is made.
        use(*std::unique_ptr<MNode>(MakeNode(*child)), depth);
        ForEachBelow(*child, depth + 1, use);
    }
}

void ForEachBelow(const MNode &node, int depth, const NodeUse &use)
{
    for (const MNode *child : node.children()) {
        use(*child, depth);
        ForEachBelow(*child, depth + 1, use);
    }
}

} // namespace

namespace {

bool IsAsciiSpace(char c)
{
    // Space and the bytes 9 to 13: tab, line feed, vertical tab, form feed and carriage return.
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Strict UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
// Such bytes come back from a QString unchanged.
bool IsStrictUtf8(const uchar *at, const uchar *end)
{
    while (at < end) {
        const uchar lead = *at;
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // Leads 0x80 to 0xC1 are continuation bytes or overlong two-byte forms; end - at <= extra
        // means the sequence runs past the end.
        const int extra = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : lead >= 0xc2 ? 1 : -1;
        if (extra < 0 || lead > 0xf4 || end - at <= extra)
            return false;
        for (int i = 1; i <= extra; ++i) {
            if ((at[i] & 0xc0) != 0x80)
                return false;
        }
        // Rejects, for example, E0 80 80 (overlong), ED A0 80 (the surrogate U+D800) and F4 90 80
        // 80 (past U+10FFFF).
        if ((lead == 0xe0 && at[1] < 0xa0) || (lead == 0xed && at[1] >= 0xa0)
            || (lead == 0xf0 && at[1] < 0x90) || (lead == 0xf4 && at[1] >= 0x90))
            return false;
        at += extra + 1;
    }
    return true;
}

// QString::fromUtf8(xhtml).trimmed().toUtf8() without the two copies of the
// whole text where both ends are ASCII (as the renderer's XHTML is).
QByteArray TrimmedUtf8(const QByteArray &xhtml)
{
    int from = 0;
    int to = xhtml.size();
    while (from < to && IsAsciiSpace(xhtml.at(from)))
        ++from;
    while (to > from && IsAsciiSpace(xhtml.at(to - 1)))
        --to;
    // Non-ASCII ends might be Unicode spaces that trimmed() would strip, and invalid UTF-8 would
    // be replaced in a QString; either case takes the slow path so the result matches the QString
    // round trip.
    const bool asciiEnds = from == to
        || (static_cast<uchar>(xhtml.at(from)) < 0x80 && static_cast<uchar>(xhtml.at(to - 1)) < 0x80);
    const auto *bytes = reinterpret_cast<const uchar *>(xhtml.constData());
    if (!asciiEnds || !IsStrictUtf8(bytes + from, bytes + to))
        return QString::fromUtf8(xhtml).trimmed().toUtf8();
    // The result shares xhtml's bytes and is valid only while xhtml lives; ParseXhtml parses it
    // within that lifetime.
    return QByteArray::fromRawData(xhtml.constData() + from, to - from);
}

silk::MHtmlTree ParseXhtml(const QByteArray &xhtml)
{
    return silk::parseHtmlFragment(TrimmedUtf8(xhtml));
}

// The HTML tree of a page's markdown. The XHTML is read in place (it is
// several times the page) and freed before the caller makes any node: the
// tree keeps copies of its texts.
silk::MHtmlTree ParseMarkdown(const char *utf8, size_t length)
{
    // Entities that silk's character-reference check refuses stay literal text.
    const std::string xhtml = renderEditorPageXhtml(utf8, length, silk::isCharacterReferenceText);
    // fromRawData reads the string without a copy; the string lives until the return, once the
    // tree has copied its texts.
    return ParseXhtml(QByteArray::fromRawData(xhtml.data(), static_cast<int>(xhtml.size())));
}

MNode *WholeTree(const silk::MHtmlTree &html)
{
    // The root keeps type MNodeNone (0); only its children come from the fragment.
    auto *root = new MNode();
    CopyChildren(*html, root);
    return root;
}

} // namespace

MNode *markdownToNodeTree(const char *utf8, size_t length)
{
    return WholeTree(ParseMarkdown(utf8, length));
}

std::unique_ptr<MNodePage> markdownToNodePage(const char *utf8, size_t length)
{
    return std::make_unique<MNodePage>(ParseMarkdown(utf8, length));
}

MNode *xhtmlToNodeTree(const QByteArray &xhtml)
{
    return WholeTree(ParseXhtml(xhtml));
}

MNodePage::MNodePage(MNode *root)
{
    // A null root gives an empty page; deleting null does nothing.
    if (root)
        top_ = root->takeChildren();
    delete root;
}

MNodePage::MNodePage(silk::MHtmlTree html)
    : html_(std::make_unique<silk::MHtmlTree>(std::move(html)))
{
}

MNodePage::~MNodePage()
{
    for (MNode *node : top_)
        freeNodeTree(node);
}

size_t MNodePage::size() const
{
    // Top-level count: the HTML tree's children when made from HTML, else the nodes kept, taken
    // ones included.
    return html_ ? (*html_)->children().size() : top_.size();
}

const MNode &MNodePage::node(size_t i)
{
    if (!html_)
        return *top_[i];
    // Replacing shown_ deletes the node handed out before, so its reference goes stale.
    shown_.reset(MakeNode(*(*html_)->children()[i]));
    return *shown_;
}

MNode *MNodePage::take(size_t i)
{
    shown_.reset();
    // The slot is left null, so the destructor's freeNodeTree skips it.
    if (!html_)
        return std::exchange(top_[i], nullptr);
    const silk::MHtmlNode &source = *(*html_)->children()[i];
    MNode *node = MakeNode(source);
    CopyChildren(source, node);
    return node;
}

void MNodePage::forEachBelow(size_t i, const NodeUse &use)
{
    shown_.reset();
    if (html_) {
        ForEachBelow(*(*html_)->children()[i], 1, use);
        return;
    }
    // The subtree is freed once walked; its null slot keeps the destructor from freeing it again.
    MNode *node = std::exchange(top_[i], nullptr);
    ForEachBelow(*node, 1, use);
    freeNodeTree(node);
}

void freeNodeTree(MNode *root)
{
    if (!root)
        return;
    // The children are freed first, since deleting an MNode does not delete its children.
    for (MNode *child : root->children())
        freeNodeTree(child);
    delete root;
}
