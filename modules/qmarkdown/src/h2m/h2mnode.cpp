#include "h2mnode.h"

#include "h2mnode_p.h"
#include "h2mreadback.h"
#include "h2mspanwriter.h"
#include "h2mstate.h"

#include "render/debugobjectregistry.h"

#include <algorithm>

void H2MState::closeLooseContent()
{
    closeLooseText();
    closePendingBreaks();
}

void H2MState::closeLooseText()
{
    if (!inlineContent.isEmpty()) {
        inlineContent.flush(&writer, paragraphMode());
        writer.append(QStringLiteral("\n\n"));
    }
}

void H2MState::closePendingBreaks()
{
    if (pendingBreaks > 0) {
        writer.append(QStringLiteral("<br/>").repeated(pendingBreaks) + QStringLiteral("\n\n"));
        pendingBreaks = 0;
    }
}

void H2MState::writeLeadingBreaks()
{
    if (pendingBreaks == 0)
        return;
    writer.append(QStringLiteral("<br/>").repeated(pendingBreaks));
    pendingBreaks = 0;
}

H2MState::SpanMarks H2MState::spanMarks(const QByteArray &style)
{
    // The spans of a style share its bytes: a span like the one before is
    // told by their address, without hashing them. The copy kept holds
    // those bytes, so the address cannot stand for other ones.
    if (style.constData() == lastSpanStyle.constData() && style.size() == lastSpanStyle.size())
        return lastSpanMarks;
    lastSpanStyle = style;
    lastSpanMarks = spanMarksOf(style);
    return lastSpanMarks;
}

H2MState::SpanMarks H2MState::spanMarksOf(const QByteArray &style)
{
    auto known = spanMarksByStyle.constFind(style);
    if (known != spanMarksByStyle.constEnd())
        return *known;
    // The marks are ASCII: found in the UTF-8 bytes as in the text.
    SpanMarks marks;
    marks.code = style.contains("color:#1e6bb9") && !style.contains("background-color:#1e6bb9");
    marks.italic = style.contains("font-style:italic");
    marks.escape = style.contains("background-color:#fafbfc");
    marks.bold = style.contains("font-weight:600");
    marks.strike = style.contains("line-through;");
    marks.raw = style.contains("-md-raw-html:1;");
    spanMarksByStyle.insert(style, marks);
    return marks;
}

// The value is everything after the first colon: a code language such as
// "python:app.py" keeps its own.
QString styleValue(const QString &style, const QString &key)
{
    // Asked at every block: read in place, with no list of parts made.
    for (int from = 0; from < style.size();) {
        int end = style.indexOf(QLatin1Char(';'), from);
        if (end < 0)
            end = style.size();
        const QStringRef part = style.midRef(from, end - from);
        from = end + 1;
        const int colon = part.indexOf(QLatin1Char(':'));
        if (colon < 0 || part.left(colon).trimmed() != key)
            continue;
        const QStringRef value = part.mid(colon + 1).trimmed();
        if (!value.isEmpty())
            return value.toString();
    }
    return QString();
}

// --- Base ------------------------------------------------------------------

namespace {

// The memory of deleted nodes, by size, for the nodes made next. A walk
// holds only the nodes around the one it is at, so a few blocks of each
// size serve a whole page, which would otherwise ask the heap for a block
// per HTML node. Nodes are made and deleted on the thread of their walk.
class NodeMemory
{
public:
    NodeMemory() = default;
    NodeMemory(const NodeMemory &) = delete;
    NodeMemory &operator=(const NodeMemory &) = delete;
    ~NodeMemory()
    {
        for (std::vector<void *> &blocks : kept_) {
            for (void *block : blocks)
                ::operator delete(block);
        }
    }

    void *take(std::size_t size)
    {
        const std::size_t sizeClass = SizeClass(size);
        if (sizeClass >= kClasses)
            return ::operator new(size);
        std::vector<void *> &blocks = kept_[sizeClass];
        if (blocks.empty())
            return ::operator new(sizeClass * kGranule);
        void *block = blocks.back();
        blocks.pop_back();
        return block;
    }

    void give(void *block, std::size_t size)
    {
        const std::size_t sizeClass = SizeClass(size);
        if (sizeClass < kClasses && kept_[sizeClass].size() < kMostKept) {
            kept_[sizeClass].push_back(block);
            return;
        }
        ::operator delete(block);
    }

private:
    static constexpr std::size_t kGranule = 16;
    static constexpr std::size_t kClasses = 32;
    static constexpr std::size_t kMostKept = 64;
    static std::size_t SizeClass(std::size_t size) { return (size + kGranule - 1) / kGranule; }

    std::vector<void *> kept_[kClasses];
};

NodeMemory &ThreadNodeMemory()
{
    static thread_local NodeMemory memory;
    return memory;
}

} // namespace

void *H2MNode::operator new(std::size_t size)
{
    return ThreadNodeMemory().take(size);
}

void H2MNode::operator delete(void *memory, std::size_t size)
{
    ThreadNodeMemory().give(memory, size);
}

H2MNode::H2MNode(H2MNode *parent, const silk::MHtmlNode *htmlNode)
    : parent_(parent)
    , htmlNode_(htmlNode)
{
}

H2MNode::~H2MNode()
{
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
    return htmlNode_ ? h2m::utf8(htmlNode_->attribute(name)) : QString();
}
namespace {

// --- Text and spans ----------------------------------------------------------

// White space only (as trimmed() takes off), told without a trimmed copy:
// asked of every text of a page.
bool IsBlank(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// Line feeds and blanks in ASCII between tags: told on the bytes, before
// any text is made of them (other white space is told on the text).
bool IsLayoutBytes(const QByteArray &bytes)
{
    bool lineFeed = false;
    for (const char c : bytes) {
        if (c == '\n')
            lineFeed = true;
        else if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v')
            return false;
    }
    return lineFeed;
}

class H2MTextNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void text(H2MState &state) override
    {
        const QByteArray &bytes = htmlNode()->text();
        if (state.headDepth > 0 || bytes.isEmpty() || IsLayoutBytes(bytes))
            return;
        QString text = h2m::utf8(bytes);
        // Line feeds between tags only lay the HTML out.
        const bool layout = IsBlank(text) && text.contains(QLatin1Char('\n'));
        if (state.inCode) {
            if (!layout)
                state.codeLine += text;
            return;
        }
        if (layout)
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
        return h2m::isTag(tag, "p") || h2m::isTag(tag, "span") || h2m::isTag(tag, "a")
            || h2m::isTag(tag, "li") || h2m::headingLevel(tag) > 0;
    }
};

class H2MSpanNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        const H2MState::SpanMarks marks = state.spanMarks(htmlNode()->attribute("style"));
        H2MStyle next = state.currentStyle();
        next.code |= marks.code;
        next.italic |= marks.italic;
        next.escape |= marks.escape;
        next.bold |= marks.bold;
        next.strike |= marks.strike;
        next.raw |= marks.raw;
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
            next.linkOdd = attribute("parity") == QLatin1String("odd");
            next.linkSpaced = attribute("class") == QLatin1String("spaced");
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
        const QString markdown
            = markdownText(state.inCell, !state.inCode && state.inlineContent.leavesTagOpen(),
                state.inCell ? 0 : state.writer.quoteDepthAlone(),
                state.inCode || state.inlineContent.atLineStart());
        // Only the description opens a tag: the address and title are
        // read as the picture's.
        const bool leavesTagOpen = markdown.startsWith(QLatin1String("!["))
            && markdownLeavesTagOpen(attribute("alt")) && markdownLeavesTagOpen(markdown);
        if (state.inCode)
            state.codeLine += markdown;
        else
            state.inlineContent.addAtom(markdown, state.currentStyle(), leavesTagOpen);
    }

private:
    // A formula's lines after its first go on the paragraph's lines of their
    // own: none may read as block syntax. Blanks at a line's start mean
    // nothing to the typesetter. `dollarLinesAsTyped`: the lines that hold
    // a "$" stay as they are (see markdownText()).
    static QString WithContinuationIndents(const QString &source, bool dollarLinesAsTyped = false)
    {
        if (!source.contains(QLatin1Char('\n')))
            return source;
        QStringList lines = source.split(QLatin1Char('\n'));
        for (int i = 1; i < lines.size(); ++i) {
            if (!dollarLinesAsTyped || !lines[i].contains(QLatin1Char('$')))
                lines[i].prepend(continuationIndent(lines[i]));
        }
        return lines.join(QLatin1Char('\n'));
    }

    // `tagOpen`: a picture before this one in its block leaves a tag open.
    // `quoteDepth`: the quotes the block stands in, where nothing else
    // prefixes its lines.
    // `opensLine`: nothing of the block stands before it on its line.
    QString markdownText(bool inCell, bool tagOpen, int quoteDepth, bool opensLine) const
    {
        const QString type = attribute("type");
        const QString alt = attribute("alt");
        // A formula placeholder that never typeset has no picture but still
        // carries its source: it is written back as the formula.
        const bool formula = type == QLatin1String("math") || htmlNode()->hasAttribute("mathtype");
        if (!formula) {
            const QString destination
                = markdownPictureDestination(
                    attribute("src"), attribute("title"), alt, inCell, tagOpen);
            return QStringLiteral("![%1](%2)").arg(alt, destination);
        }
        // A formula keeps the blanks at its edges: "$CC and $CXX" is a
        // formula whose closing "$" the next word follows, and without its
        // blank the text around it changed for every other reader. A line
        // end at an edge is layout. A display formula over lines stands on
        // lines of its own where it opened a line or had a line end at an
        // edge; one after text on its line ("x $$a" over "b$$ y") stays in
        // the lines of its paragraph, as the page had it. An empty formula
        // keeps a space between its delimiters: "$$" alone would open a
        // display formula.
        const bool display = attribute("mathtype") == QLatin1String("block");
        const QString kept = WithoutEdgeLines(alt);
        const bool ownLines = display && kept.contains(QLatin1Char('\n'))
            && (opensLine || kept.size() < alt.size());
        const QString source = kept.isEmpty() ? QStringLiteral(" ") : ownLines ? kept.trimmed() : kept;
        const QString lines = WithContinuationIndents(source);
        const QString dollars = display ? QStringLiteral("$$") : QStringLiteral("$");
        const QString inner = ownLines
            ? QStringLiteral("\n%1%2\n").arg(continuationIndent(source), lines)
            : lines;
        const QString delimited = display
            ? Delimited(inner, dollars, QStringLiteral("\\\\["), QStringLiteral("\\\\]"))
            : Delimited(inner, dollars, QStringLiteral("\\\\("), QStringLiteral("\\\\)"));
        if (!delimited.isEmpty())
            return delimited;
        // A source that holds both a "$" and a closing backslash delimiter
        // the reader would end it at came from a page whose "$" stood on a
        // definition line inside the formula: the page keeps an unused
        // definition as typed, and its "$" ends nothing there. Such lines
        // written as they stand, and the closing dollars on a line of their
        // own, read back as the formula; where they do not, nothing does.
        // The lines as the page had them go first, where they read back so
        // (a block shown as its source saves them so too).
        const QString asOnPage = dollars + (display ? QLatin1Char('\n') + source : source)
            + QLatin1Char('\n') + dollars;
        if (quoteDepth == 0 && readsAsOneFormula(asOnPage, source, display))
            return asOnPage;
        const QString asTyped = dollars
            + WithContinuationIndents(display ? QLatin1Char('\n') + source : source, true)
            + QLatin1Char('\n') + dollars;
        // In a quote such a line is no definition: the page's stood after
        // the quote's line, at the margin, as a lazy line of the quote's
        // paragraph. So it is written again.
        if (quoteDepth > 0) {
            const QString lazy = LazyDollarLines(asTyped);
            if (readsAsOneFormula(Quoted(lazy, quoteDepth), source, display, quoteDepth))
                return lazy;
        }
        return readsAsOneFormula(asTyped, source, display) ? asTyped : NotHeldWhole(inner, dollars);
    }

    // `source` less the white space at either edge that holds a line end.
    static QString WithoutEdgeLines(const QString &source)
    {
        int start = 0;
        while (start < source.size() && source.at(start).isSpace())
            ++start;
        if (!QStringView(source).left(start).contains(QLatin1Char('\n')))
            start = 0;
        int end = source.size();
        while (end > start && source.at(end - 1).isSpace())
            --end;
        if (!QStringView(source).mid(end).contains(QLatin1Char('\n')))
            end = source.size();
        return source.mid(start, end - start);
    }

    // `markdown` with its lines after the first that hold a "$" lazy ones
    // (see H2MWriter::lazyLineMark()).
    static QString LazyDollarLines(const QString &markdown)
    {
        QStringList lines = markdown.split(QLatin1Char('\n'));
        for (int i = 1; i < lines.size(); ++i) {
            if (lines[i].contains(QLatin1Char('$')) && lines[i] != QLatin1String("$")
                && lines[i] != QLatin1String("$$"))
                lines[i].prepend(H2MWriter::lazyLineMark());
        }
        return lines.join(QLatin1Char('\n'));
    }

    // `markdown` as written in `depth` quotes: the quote markers before
    // every line but the lazy ones.
    static QString Quoted(const QString &markdown, int depth)
    {
        const QString prefix = QStringLiteral("> ").repeated(depth);
        QStringList lines = markdown.split(QLatin1Char('\n'));
        for (QString &line : lines) {
            if (line.startsWith(H2MWriter::lazyLineMark()))
                line.remove(0, 1);
            else
                line.prepend(prefix);
        }
        return lines.join(QLatin1Char('\n'));
    }

    // A formula ends at the first closing delimiter that no backslash
    // escapes. Dollars, with a blank before the closing ones where the
    // source ends in a backslash or a dollar (the typesetter ignores it);
    // the backslash delimiters where a dollar inside would end the formula
    // early (a source read between them may hold one). Empty where neither
    // holds the source whole.
    static QString Delimited(
        const QString &inner, const QString &dollars, const QString &open, const QString &close)
    {
        if (EndsOnlyAtLast(inner + dollars, dollars))
            return dollars + inner + dollars;
        const QString blank = inner + QLatin1Char(' ');
        if (EndsOnlyAtLast(blank + dollars, dollars))
            return dollars + blank + dollars;
        if (EndsOnlyAtLast(inner + close, close))
            return open + inner + close;
        return QString();
    }

    // Dollars with a blank before the closing ones, for a source that no
    // delimiters hold whole.
    static QString NotHeldWhole(const QString &inner, const QString &dollars)
    {
        return dollars + inner + QLatin1Char(' ') + dollars;
    }

    // True when the first unescaped `delimiter` in `text` is the one that
    // ends it.
    static bool EndsOnlyAtLast(const QString &text, const QString &delimiter)
    {
        int backslashes = 0;
        for (int i = 0; i < text.size(); ++i) {
            if (backslashes % 2 == 0 && text.midRef(i).startsWith(delimiter))
                return i == text.size() - delimiter.size();
            backslashes = text.at(i) == QLatin1Char('\\') ? backslashes + 1 : 0;
        }
        return false;
    }
};

class H2MBreakNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        // The break an empty block is written with is the block itself. An
        // empty item's style may not say so: a style of its character format
        // with nothing in it can stand before the block's own.
        const silk::MHtmlNode *parent = htmlNode()->parent();
        if (parent
            && ((h2m::isTag(parent->tag(), "li") && h2m::holdsNoContent(parent))
                || h2m::holds(parent->attribute("style"), "-qt-paragraph-type:empty;")))
            return;
        if (state.inCode)
            state.codeLine += QLatin1Char('\n');
        else if (attribute("type") == QLatin1String("soft"))
            state.inlineContent.addSoftBreak(state.currentStyle());
        else
            state.inlineContent.addBreak(state.currentStyle());
    }
};

H2MNode *CreateInlineNode(const silk::MHtmlNode *node, H2MNode *parent)
{
    const QByteArray &tag = node->tag();
    if (h2m::isTag(tag, "a"))
        return new H2MLinkNode(parent, node);
    if (h2m::isTag(tag, "img"))
        return new H2MImageNode(parent, node);
    if (h2m::isTag(tag, "span"))
        return new H2MSpanNode(parent, node);
    if (h2m::isTag(tag, "br"))
        return new H2MBreakNode(parent, node);
    return nullptr;
}

// Literals: a name is written for every node of a page, and a literal
// costs no allocation.
QString ClassName(const silk::MHtmlNode *node)
{
    return node && node->kind() == silk::MHtmlNode::Text ? QStringLiteral("H2MTextNode")
                                                         : QStringLiteral("H2MNode");
}

} // namespace

H2MNode *createH2MNode(const silk::MHtmlNode *htmlNode, H2MState &, H2MNode *parent)
{
    H2MNode *made = nullptr;
    if (htmlNode && htmlNode->kind() == silk::MHtmlNode::Text)
        made = new H2MTextNode(parent, htmlNode);
    else if (htmlNode && htmlNode->isElement())
        made = CreateInlineNode(htmlNode, parent);
    if (!made && htmlNode && htmlNode->isElement())
        made = h2m::createBlockNode(htmlNode, parent);
    if (!made)
        made = new H2MNode(parent, htmlNode);
    DebugObjectRegistry::registerDebugObject(made, ClassName(htmlNode));
    return made;
}
