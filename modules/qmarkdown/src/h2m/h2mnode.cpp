#include "h2mnode.h"

#include "h2mstate.h"

#include "dom/mhtmldom.h"
#include "render/debugobjectregistry.h"

#include <QColor>

#include <algorithm>

namespace {

const QString kQuoteColor = QStringLiteral("#fafafb");
const QString kCodeColor = QStringLiteral("#fafafa");

QString Utf8(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes);
}

bool HasTag(const silk::MHtmlNode *node, const char *tag)
{
    return node && node->isElement() && node->tag() == tag;
}

int HeadingLevel(const QByteArray &tag)
{
    if (tag.size() == 2 && tag.at(0) == 'h' && tag.at(1) >= '1' && tag.at(1) <= '6')
        return tag.at(1) - '0';
    return 0;
}

bool InsideHead(const silk::MHtmlNode *node)
{
    for (; node; node = node->parent()) {
        if (HasTag(node, "head"))
            return true;
    }
    return false;
}

int ListIndent(const silk::MHtmlNode *list)
{
    return styleValue(Utf8(list->attribute("style")), QStringLiteral("-qt-list-indent")).toInt();
}

// The nesting level of the list a block is written inside (its HTML parent
// is a list: it stands between two items of that list), or 0.
int EnclosingListLevel(const silk::MHtmlNode *node)
{
    const silk::MHtmlNode *parent = node ? node->parent() : nullptr;
    if (!parent || (parent->tag() != "ol" && parent->tag() != "ul"))
        return 0;
    return std::max(1, ListIndent(parent));
}

H2MInlineMode CellMode(const H2MState &state)
{
    return state.tableRowCount == 0 ? H2MInlineMode::HeaderCell : H2MInlineMode::Cell;
}

} // namespace

void H2MState::closeLooseContent()
{
    if (!inlineContent.isEmpty()) {
        inlineContent.flush(&writer, H2MInlineMode::Paragraph);
        writer.append(QStringLiteral("\n\n"));
    }
    if (pendingBreaks > 0) {
        writer.append(QStringLiteral("<br/>").repeated(pendingBreaks) + QStringLiteral("\n\n"));
        pendingBreaks = 0;
    }
}

QString styleValue(const QString &style, const QString &key)
{
    for (const QString &part : style.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList pair = part.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        if (pair.size() >= 2 && pair.at(0).trimmed() == key)
            return pair.at(1).trimmed();
    }
    return QString();
}

// --- Base ------------------------------------------------------------------

H2MNode::H2MNode(H2MNode *parent, const silk::MHtmlNode *htmlNode)
    : parent_(parent)
    , htmlNode_(htmlNode)
{
    if (parent_)
        parent_->children_.push_back(this);
}

H2MNode::~H2MNode()
{
    if (parent_) {
        auto &siblings = parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    DebugObjectRegistry::unregisterDebugObject(this);
}

void H2MNode::begin(H2MState &)
{
}

void H2MNode::text(H2MState &)
{
}

void H2MNode::end(H2MState &)
{
}

void H2MNode::append(H2MState &state, const QString &text)
{
    state.writer.append(text);
}

void H2MNode::appendText(H2MState &state, const QString &text)
{
    state.writer.appendText(text);
}

const QByteArray &H2MNode::tag() const
{
    static const QByteArray none;
    return htmlNode_ ? htmlNode_->tag() : none;
}

QString H2MNode::attribute(const char *name) const
{
    return htmlNode_ ? Utf8(htmlNode_->attribute(name)) : QString();
}

namespace {

// --- Text and spans ----------------------------------------------------------

class H2MTextNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void text(H2MState &state) override
    {
        QString text = Utf8(htmlNode()->text());
        if (text.isEmpty() || InsideHead(htmlNode()))
            return;
        if (state.inCode) {
            if (!text.trimmed().isEmpty() || !text.contains(QLatin1Char('\n')))
                state.codeLine += text;
            return;
        }
        // Line feeds between tags only lay the HTML out.
        if (text.trimmed().isEmpty() && text.contains(QLatin1Char('\n')))
            return;
        if (!keepsSpaces())
            text = text.trimmed();
        state.inlineContent.addText(text, state.currentStyle());
    }

private:
    bool keepsSpaces() const
    {
        const silk::MHtmlNode *parent = htmlNode()->parent();
        if (!parent)
            return false;
        const QByteArray &tag = parent->tag();
        return tag == "p" || tag == "span" || tag == "a" || tag == "li" || HeadingLevel(tag) > 0;
    }
};

class H2MSpanNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        const QString style = attribute("style");
        H2MStyle next = state.currentStyle();
        next.code |= style.contains(QLatin1String("color:#1e6bb9"))
            && !style.contains(QLatin1String("background-color:#1e6bb9"));
        next.italic |= style.contains(QLatin1String("font-style:italic"));
        next.escape |= style.contains(QLatin1String("background-color:#fafbfc"));
        next.bold |= style.contains(QLatin1String("font-weight:600"));
        next.strike |= style.contains(QLatin1String("line-through;"));
        state.styles.push_back(next);
    }

    void end(H2MState &state) override { state.styles.pop_back(); }
};

class H2MLinkNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        H2MStyle next = state.currentStyle();
        if (htmlNode()->hasAttribute("href")) {
            next.link = true;
            next.href = attribute("href");
            next.title = attribute("title");
        }
        state.styles.push_back(next);
    }

    void end(H2MState &state) override { state.styles.pop_back(); }
};

class H2MImageNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void end(H2MState &state) override
    {
        const QString markdown = markdownText();
        if (state.inCode)
            state.codeLine += markdown;
        else
            state.inlineContent.addAtom(markdown, state.currentStyle());
    }

private:
    QString markdownText() const
    {
        const QString type = attribute("type");
        const QString alt = attribute("alt");
        // A formula placeholder that never typeset has no picture but still
        // carries its source: it is written back as the formula.
        const bool formula = type == QLatin1String("math") || htmlNode()->hasAttribute("mathtype");
        if (!formula) {
            QString destination = attribute("src");
            if (destination.contains(QLatin1Char(' ')) || destination.contains(QLatin1Char(')')))
                destination = QLatin1Char('<') + destination + QLatin1Char('>');
            const QString title = attribute("title");
            if (!title.isEmpty())
                destination += QStringLiteral(" \"") + title + QLatin1Char('"');
            return QStringLiteral("![%1](%2)").arg(alt, destination);
        }
        const QString source = alt.trimmed();
        if (source.isEmpty())
            return QString();
        if (attribute("mathtype") == QLatin1String("block")) {
            return alt.contains(QLatin1Char('\n')) ? QStringLiteral("$$\n%1\n$$").arg(source)
                                                   : QStringLiteral("$$%1$$").arg(source);
        }
        return QStringLiteral("$%1$").arg(source);
    }
};

class H2MBreakNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        // The break an empty block is written with is the block itself.
        const silk::MHtmlNode *parent = htmlNode()->parent();
        if (parent
            && Utf8(parent->attribute("style"))
                   .contains(QLatin1String("-qt-paragraph-type:empty;")))
            return;
        if (state.inCode)
            state.codeLine += QLatin1Char('\n');
        else
            state.inlineContent.addBreak();
    }
};

// --- Blocks ----------------------------------------------------------------

// A block between two items of a list belongs to the item before it: it is
// written after a blank line, indented four columns per list level, so that
// the parser reads it back inside that item and the list goes on after it.
class H2MListBlock
{
public:
    void enter(H2MState &state, const silk::MHtmlNode *node)
    {
        const int level = EnclosingListLevel(node);
        if (level == 0)
            return;
        state.closeLooseContent();
        state.writer.ensureBlankLine();
        state.writer.beginIndent(4 * level);
        entered_ = true;
    }

    void leave(H2MState &state)
    {
        if (entered_)
            state.writer.endIndent();
        entered_ = false;
    }

private:
    bool entered_ = false;
};

class H2MParagraphNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        if (state.inCode) {
            state.codeLine.clear();
            return;
        }
        if (state.inCell) {
            // Paragraphs of one cell share its line.
            if (!state.inlineContent.isEmpty())
                state.inlineContent.addText(QStringLiteral(" "), H2MStyle());
            return;
        }
        if (!state.inlineContent.isEmpty())
            state.closeLooseContent();
        listBlock_.enter(state, htmlNode());
        // Empty blocks before a paragraph are written as breaks leading it.
        if (state.pendingBreaks > 0) {
            append(state, QStringLiteral("<br/>").repeated(state.pendingBreaks));
            state.pendingBreaks = 0;
        }
    }

    void end(H2MState &state) override
    {
        if (state.inCode) {
            state.codeLines << state.codeLine;
            state.codeLine.clear();
            return;
        }
        if (state.inCell)
            return;
        state.inlineContent.flush(&state.writer, H2MInlineMode::Paragraph);
        append(state, QStringLiteral("\n\n"));
        listBlock_.leave(state);
    }

private:
    H2MListBlock listBlock_;
};

class H2MLineBreakNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void end(H2MState &state) override
    {
        if (state.inCode) {
            state.codeLines << QString();
            return;
        }
        // An empty block inside a cell has no line of its own. Elsewhere
        // (quotes included) it becomes a break before the next paragraph, so
        // that reading the markdown back gives the empty block again.
        if (state.inTable) {
            if (!state.inCell)
                append(state, QStringLiteral("\n"));
            return;
        }
        // Between two items of a list an empty block is the one loading
        // leaves behind a block of the item; the list cannot hold it.
        if (EnclosingListLevel(htmlNode()) > 0)
            return;
        ++state.pendingBreaks;
    }
};

class H2MHeaderNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        state.closeLooseContent();
        const int level = HeadingLevel(tag());
        state.headingLevel = level;
        appendText(state, QString(level, QLatin1Char('#')) + QLatin1Char(' '));
    }

    void end(H2MState &state) override
    {
        if (state.headingLevel == 0)
            return;
        state.writer.skipContent(state.inlineContent.removeHeadingMarker(state.headingLevel));
        state.inlineContent.flush(&state.writer, H2MInlineMode::Heading);
        state.headingLevel = 0;
        append(state, QStringLiteral("\n\n"));
    }
};

class H2MListNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        state.closeLooseContent();
        state.listNumbers.push_back(0);
    }

    void end(H2MState &state) override
    {
        state.listNumbers.pop_back();
        // A list written inside another one (a nested list before the outer
        // list's next item) goes on without a blank line.
        const silk::MHtmlNode *parent = htmlNode()->parent();
        const bool nested = parent && (parent->tag() == "ul" || parent->tag() == "ol");
        if (!nested && !nextElementIsList())
            append(state, QStringLiteral("\n"));
    }

private:
    // True when the next element continues this list's nesting: a list at
    // another level. Two lists at the first level are two lists.
    bool nextElementIsList() const
    {
        const silk::MHtmlNode *parent = htmlNode()->parent();
        if (!parent)
            return false;
        const auto &siblings = parent->children();
        auto it = std::find_if(siblings.begin(), siblings.end(),
            [this](const auto &sibling) { return sibling.get() == htmlNode(); });
        for (++it; it != siblings.end(); ++it) {
            if ((*it)->isElement()) {
                const bool list = (*it)->tag() == "ol" || (*it)->tag() == "ul";
                return list && (ListIndent(htmlNode()) > 1 || ListIndent(it->get()) > 1);
            }
            if ((*it)->kind() == silk::MHtmlNode::Text && !(*it)->text().trimmed().isEmpty())
                return false;
        }
        return false;
    }
};

class H2MListItemNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        state.closeLooseContent();
        const silk::MHtmlNode *list = htmlNode()->parent();
        // Our parser opens a nested list for an item indented past the
        // parent's by up to four columns and strips four per level.
        const int indent = list ? ListIndent(list) : 0;
        if (indent > 1)
            appendText(state, QString(4 * (indent - 1), QLatin1Char(' ')));
        if (state.listNumbers.empty())
            state.listNumbers.push_back(0);
        const int number = ++state.listNumbers.back();
        if (state.flags == 2) {
            const bool ordered = list && list->tag() == "ol";
            appendText(state, ordered ? QStringLiteral("%1. ").arg(number) : QStringLiteral("- "));
        }
    }

    void end(H2MState &state) override
    {
        state.inlineContent.flush(&state.writer, H2MInlineMode::ListItem);
        append(state, QStringLiteral("\n"));
    }
};

class H2MBlockCodeNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        state.closeLooseContent();
        listBlock_.enter(state, htmlNode());
        state.inCode = true;
        state.codeLines.clear();
        state.codeLine.clear();
    }

    void end(H2MState &state) override
    {
        state.inCode = false;
        const QString code = state.codeLines.join(QLatin1Char('\n'));
        // A fence longer than any backtick run inside keeps the code whole.
        int longest = 0;
        int run = 0;
        for (QChar c : code) {
            run = c == QLatin1Char('`') ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        const QString fence(std::max(3, longest + 1), QLatin1Char('`'));
        const QString language = styleValue(attribute("style"), QStringLiteral("language"));
        appendText(state, fence + QLatin1Char(' ') + language + QLatin1Char('\n'));
        for (const QString &line : qAsConst(state.codeLines))
            append(state, line + QLatin1Char('\n'));
        appendText(state, fence + QStringLiteral("\n\n"));
        state.codeLines.clear();
        listBlock_.leave(state);
    }

private:
    H2MListBlock listBlock_;
};

class H2MBlockQuoteNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        state.closeLooseContent();
        listBlock_.enter(state, htmlNode());
        state.writer.beginQuote();
        state.inQuote = true;
    }

    void end(H2MState &state) override
    {
        // Empty blocks at the end of a quote are the ones loading a quote
        // leaves behind its last frame; written out, they would grow by one
        // on every save.
        state.writer.skipContent(state.pendingBreaks);
        state.pendingBreaks = 0;
        state.closeLooseContent();
        state.writer.endQuote();
        state.inQuote = state.writer.quoteDepth() > 0;
        listBlock_.leave(state);
    }

private:
    H2MListBlock listBlock_;
};

class H2MHRuleNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        state.closeLooseContent();
        listBlock_.enter(state, htmlNode());
        appendText(state, QStringLiteral("---\n\n"));
    }

    void end(H2MState &state) override { listBlock_.leave(state); }

private:
    H2MListBlock listBlock_;
};

class H2MDivNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void end(H2MState &state) override
    {
        state.closeLooseContent();
        append(state, QStringLiteral("\n"));
    }
};

class H2MTableNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        state.closeLooseContent();
        listBlock_.enter(state, htmlNode());
        state.inTable = true;
        state.tableRowCount = 0;
    }

    void end(H2MState &state) override
    {
        append(state, QStringLiteral("\n"));
        state.tableRowCount = 0;
        state.inTable = false;
        listBlock_.leave(state);
    }

private:
    H2MListBlock listBlock_;
};

class H2MTableRowNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        if (state.inTable)
            append(state, QStringLiteral("| "));
    }

    void end(H2MState &state) override
    {
        if (state.inTable) {
            ++state.tableRowCount;
            if (state.tableRowCount == 1) {
                append(state,
                    QStringLiteral("\n|") + QStringLiteral(" --- |").repeated(state.rowCellCount));
            }
            append(state, QStringLiteral("\n"));
        }
        state.rowCellCount = 0;
    }
};

class H2MTableCellNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        if (state.inTable)
            state.inCell = true;
    }

    void end(H2MState &state) override
    {
        if (!state.inTable)
            return;
        state.inlineContent.flush(&state.writer, CellMode(state));
        append(state, QStringLiteral(" | "));
        ++state.rowCellCount;
        state.inCell = false;
    }
};

bool IsFrameOfColor(const silk::MHtmlNode *node, const QString &color)
{
    if (!Utf8(node->attribute("style")).contains(QLatin1String("-qt-table-type: frame")))
        return false;
    const QByteArray background = node->attribute("bgcolor");
    return !background.isNull() && QColor(Utf8(background)) == QColor(color);
}

H2MNode *CreateElementNode(const silk::MHtmlNode *node, H2MNode *parent)
{
    const QByteArray &tag = node->tag();
    if (tag == "a")
        return new H2MLinkNode(parent, node);
    if (tag == "div")
        return new H2MDivNode(parent, node);
    if (HeadingLevel(tag) > 0)
        return new H2MHeaderNode(parent, node);
    if (tag == "img")
        return new H2MImageNode(parent, node);
    if (tag == "li")
        return new H2MListItemNode(parent, node);
    if (tag == "ol" || tag == "ul")
        return new H2MListNode(parent, node);
    if (tag == "p") {
        if (Utf8(node->attribute("style")).contains(QLatin1String("-qt-paragraph-type:empty; ")))
            return new H2MLineBreakNode(parent, node);
        return new H2MParagraphNode(parent, node);
    }
    if (tag == "span")
        return new H2MSpanNode(parent, node);
    if (tag == "table") {
        if (node->attribute("height").contains('1'))
            return new H2MHRuleNode(parent, node);
        if (IsFrameOfColor(node, kQuoteColor))
            return new H2MBlockQuoteNode(parent, node);
        if (IsFrameOfColor(node, kCodeColor))
            return new H2MBlockCodeNode(parent, node);
        return new H2MTableNode(parent, node);
    }
    if (tag == "td")
        return new H2MTableCellNode(parent, node);
    if (tag == "tr")
        return new H2MTableRowNode(parent, node);
    if (tag == "br")
        return new H2MBreakNode(parent, node);
    return nullptr;
}

const char *ClassName(const silk::MHtmlNode *node)
{
    return node && node->kind() == silk::MHtmlNode::Text ? "H2MTextNode" : "H2MNode";
}

} // namespace

H2MNode *createH2MNode(const silk::MHtmlNode *htmlNode, H2MState &, H2MNode *parent)
{
    H2MNode *made = nullptr;
    if (htmlNode && htmlNode->kind() == silk::MHtmlNode::Text)
        made = new H2MTextNode(parent, htmlNode);
    else if (htmlNode && htmlNode->isElement())
        made = CreateElementNode(htmlNode, parent);
    if (!made)
        made = new H2MNode(parent, htmlNode);
    DebugObjectRegistry::registerDebugObject(made, QString::fromLatin1(ClassName(htmlNode)));
    return made;
}
