#include "mnode.h"

#include "debugobjectregistry.h"
#include "dom/mhtmldom.h"
#include "parser/pagexhtml.h"

#include <QHash>
#include <QVariant>

MNode::MNode()
{
    DebugObjectRegistry::registerDebugObject(this, QStringLiteral("MNode"));
}

MNode::~MNode()
{
    DebugObjectRegistry::unregisterDebugObject(this);
}

std::vector<MNode *> MNode::takeChildren()
{
    std::vector<MNode *> taken;
    taken.swap(children_);
    for (MNode *child : taken)
        child->parent_ = nullptr;
    return taken;
}

void MNode::appendChild(MNode *child)
{
    child->parent_ = this;
    children_.push_back(child);
}

namespace {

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
        node->setProperty("sort", element.tag() == "ol");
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
            node->setProperty("language", QString::fromUtf8(language));
        // The info string as written: the language alone, more, or nothing.
        QByteArray info = element.attribute("data-info");
        if (info.isEmpty() && language.startsWith("language-"))
            info = language.mid(9);
        node->setProperty("info", QString::fromUtf8(info));
        break;
    }
    case MNodeTableHeaderCell:
    case MNodeTableCell: {
        // The column's alignment from the delimiter row: "left", "center"
        // or "right"; none for a column that has none.
        const QByteArray style = element.attribute("style");
        const QByteArray prefix = "text-align: ";
        if (style.startsWith(prefix))
            node->setProperty("align", QString::fromUtf8(style.mid(prefix.size())));
        break;
    }
    case MNodeImage:
        node->setProperty("src", QString::fromUtf8(element.attribute("src")));
        node->setProperty("alt", QString::fromUtf8(element.attribute("alt")));
        if (element.hasAttribute("title"))
            node->setProperty("title", QString::fromUtf8(element.attribute("title")));
        break;
    case MNodeLink:
        if (element.hasAttribute("href"))
            node->setProperty("href", QString::fromUtf8(element.attribute("href")));
        if (element.hasAttribute("title"))
            node->setProperty("title", QString::fromUtf8(element.attribute("title")));
        break;
    case MNodeLineBreak:
        node->setProperty("hard", element.attribute("class") == "hard");
        break;
    case MNodeMathLocal:
        node->setProperty("type", QString::fromUtf8(element.attribute("type")));
        node->setProperty("latex", QString::fromUtf8(element.innerText()));
        break;
    default:
        break;
    }
}

void CopyNode(const silk::MHtmlNode &source, MNode *parent)
{
    auto *node = new MNode();
    parent->appendChild(node);
    if (source.kind() == silk::MHtmlNode::Text)
        node->setType(MNodeText);
    else if (source.isElement())
        node->setType(ElementType(source));
    SetAttributes(node, source);
    if (!source.text().isEmpty())
        node->setText(source.text());
    node->setTag(source.tag());
    for (const auto &child : source.children())
        CopyNode(*child, node);
}

} // namespace

MNode *markdownToNodeTree(const char *utf8, size_t length)
{
    const std::string xhtml = renderEditorPageXhtml(utf8, length, silk::isCharacterReferenceText);
    return xhtmlToNodeTree(QByteArray::fromStdString(xhtml));
}

MNode *xhtmlToNodeTree(const QByteArray &xhtml)
{
    auto *root = new MNode();
    const QByteArray trimmed = QString::fromUtf8(xhtml).trimmed().toUtf8();
    const auto fragment = silk::parseHtmlFragment(trimmed);
    for (const auto &child : fragment->children())
        CopyNode(*child, root);
    return root;
}

void freeNodeTree(MNode *root)
{
    if (!root)
        return;
    for (MNode *child : root->children())
        freeNodeTree(child);
    delete root;
}
