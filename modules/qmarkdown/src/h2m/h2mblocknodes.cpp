#include "h2mnode_p.h"
#include "h2mspanwriter.h"
#include "h2mstate.h"

#include <QColor>

#include <algorithm>
#include <climits>

namespace {

const QString kQuoteColor = QStringLiteral("#fafafb");
const QString kCodeColor = QStringLiteral("#fafafa");

// The most columns of blanks any line of `text` opens with.
int LeadingBlankColumns(const QString &text)
{
    int most = 0;
    int column = 0;
    bool leading = true;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            column = 0;
            leading = true;
        } else if (leading && c == QLatin1Char(' ')) {
            most = std::max(most, ++column);
        } else if (leading && c == QLatin1Char('\t')) {
            column += 4 - column % 4;
            most = std::max(most, column);
        } else {
            leading = false;
        }
    }
    return most;
}

// The columns of blanks the first line of `text` that holds more opens with.
int FirstLineBlankColumns(const QString &text)
{
    int column = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n'))
            column = 0;
        else if (c == QLatin1Char(' '))
            ++column;
        else if (c == QLatin1Char('\t'))
            column += 4 - column % 4;
        else
            return column;
    }
    return 0;
}

// Where an item of a nested list (`level` 2 or more) starts: four columns
// per level, and past the content of a first-level item numbered from 100
// on, which four columns fall short of.
int NestedItemIndent(const H2MState &state, int level)
{
    return level == 2 ? std::max(4, state.firstLevelItemColumn) : 4 * (level - 1);
}

H2MInlineMode CellMode(const H2MState &state)
{
    return state.tableRowCount == 0 ? H2MInlineMode::HeaderCell : H2MInlineMode::Cell;
}

// --- Blocks ----------------------------------------------------------------

// A block between two items of a list belongs to the item before it: it is
// written after a blank line, indented four columns per list level, so that
// the parser reads it back inside that item and the list goes on after it.
// The first block of an item that has no text of its own starts on the
// item's marker line, its later lines at the item's content column.
class H2MListBlock
{
public:
    // Empty blocks of an item before its next paragraph or heading lead
    // that block's text as breaks, inside the item. Written as a block of
    // their own they could not stay in it: a "<br/>" at the content column
    // of an item holding text reads as a new item, further in as HTML, and
    // at the margin it ends the list (the item's next block then reads as
    // code). Before a frame nothing can lead: see closeInItem.
    enum class Breaks { Close, Lead };
    explicit H2MListBlock(Breaks breaks = Breaks::Close)
        : breaks_(breaks)
    {
    }

    // A definition is read as one only on a line of its own indented at
    // most three columns: in an item of any level it stands at the
    // first-level item's content column when that is no further in (an
    // item nested deeper has its content four columns in or more, where no
    // definition is read; the line joins the first-level item). A block shown as
    // its source keeps its lines' own blanks (`sourceIndent` columns at
    // most): where they would put a line four past the content column,
    // making it code, the block stands at the content column too. So does a
    // block holding an address or an alt text over lines: the blanks before
    // their later lines past the content column are read as theirs. A
    // first block whose first line opens with blanks of its own (`ownLine`)
    // starts on the line after the empty item's marker, all its lines at
    // the item's content column: on the marker line the blanks would be the
    // item's.
    void enter(H2MState &state, const silk::MHtmlNode *node, bool definition = false,
        int sourceIndent = -1, bool ownLine = false)
    {
        const int level = state.listContext.enclosingListLevel(node);
        if (level == 0) {
            if (breaks_ == Breaks::Close)
                state.closeLooseContent();
            return;
        }
        // Before a definition they wait too: written there, as a block of
        // their own, they would end the list.
        if (breaks_ == Breaks::Lead || definition)
            state.closeLooseText();
        else
            closeInItem(state, level);
        const bool first = h2m::followsEmptyItem(node, level);
        resumedMarker_ = QChar();
        if (first && !definition && !ownLine
            && state.writer.resumeLine(state.emptyItem.end, state.emptyItem.column)) {
            resumedMarker_ = state.emptyItem.marker;
        } else if (first && !definition && ownLine && state.emptyItem.end >= 0
            && state.writer.takeBackTo(state.emptyItem.end + 1)) {
            state.writer.beginIndent(state.emptyItem.column);
        } else {
            // A definition is read only on a line of its own: it follows an
            // empty item's marker line directly. In a quote the reader takes
            // the line after a nested item's marker line for that item's
            // text: a blank quote line goes first there.
            const bool apart = first && definition && state.inQuote
                && state.emptyItem.column > state.firstLevelItemColumn;
            if (first && definition && state.emptyItem.end >= 0 && !apart)
                state.writer.takeBackTo(state.emptyItem.end + 1);
            if (!first || apart)
                state.writer.ensureBlankLine();
            else if (!state.writer.atLineStart())
                state.writer.append(QStringLiteral("\n"));
            // One apart from the marker line ends the nested item, as one
            // after its blocks does.
            const bool keepsBlanks = h2m::holdsAltOverLines(node);
            const bool leads = breaks_ == Breaks::Lead && state.pendingBreaks > 0 && !first
                && state.listContext.followsEmptyBlocksAfterList(node);
            state.writer.beginIndent(leads ? leadColumn(state, level)
                                           : blockColumn(state, level, definition, first && !apart,
                                               keepsBlanks ? INT_MAX : sourceIndent));
        }
        state.emptyItem = H2MState::EmptyItem();
        entered_ = true;
    }

    void leave(H2MState &state)
    {
        if (entered_)
            state.writer.endIndent();
        entered_ = false;
    }

    // Whether a definition entering here stands where one is read, at most
    // three columns in (see blockColumn): in an item whose content stands
    // further in, only one opening an empty item does, as its lazy line.
    static bool readsDefinition(H2MState &state, const silk::MHtmlNode *node)
    {
        const int level = state.listContext.enclosingListLevel(node);
        if (level == 0 || state.firstLevelItemColumn <= 3)
            return true;
        const bool first = h2m::followsEmptyItem(node, level);
        return first && !(state.inQuote && state.emptyItem.column > state.firstLevelItemColumn);
    }

    // The marker of the item whose line the block started on, or none.
    QChar resumedMarker() const { return resumedMarker_; }
    bool entered() const { return entered_; }

private:
    // Inside a quote the levels count from the quote's first list, as its
    // items' do: the quote's prefix stands past the items around it already.
    static int levelInQuote(const H2MState &state, int level)
    {
        const int base = state.quoteListBases.empty() ? 0 : state.quoteListBases.back();
        return base > 0 && level > base ? level - base : level;
    }

    // Empty blocks before a frame of an item (code, a quote, a table) stand
    // at that item's content column: there they read back as they were and
    // the item goes on. At the margin they would end the list, and the
    // frame, indented for the item, would read as code.
    static void closeInItem(H2MState &state, int level)
    {
        state.closeLooseText();
        const int deep = state.nestingEnded ? 1 : levelInQuote(state, level);
        if (state.pendingBreaks == 0 || deep > static_cast<int>(state.itemColumns.size())) {
            state.closePendingBreaks();
            return;
        }
        state.writer.ensureBlankLine();
        state.writer.beginIndent(state.itemColumns[deep - 1]);
        state.closePendingBreaks();
        state.writer.endIndent();
    }

    // Breaks leading a block's text in an item, from empty blocks at the
    // margin right after the list (the load puts them there after an item's
    // heading), stand at the item's content column, where they read back
    // so. Four columns in, the load would drop them.
    static int leadColumn(const H2MState &state, int level)
    {
        const int deep = state.nestingEnded ? 1 : levelInQuote(state, level);
        return deep <= static_cast<int>(state.itemColumns.size()) ? state.itemColumns[deep - 1]
                                                                  : 4 * deep;
    }

    // The column a block of the item at list `level` stands at.
    static int blockColumn(
        H2MState &state, int level, bool definition, bool first, int sourceIndent)
    {
        const int column = state.firstLevelItemColumn;
        const int deep = levelInQuote(state, level);
        // A definition of a nested item after a blank line, standing in the
        // first-level item, ends the nested items: the blocks after it up to
        // the next item stand in the first-level item too (nested deeper
        // they would read as code past the definition). Right after an
        // empty item's marker line it is read as that item's lazy line.
        const int inQuote = state.nestingEnded ? 1 : deep;
        const bool near = (definition && column <= 3)
            || (inQuote == 1 && column > 0 && sourceIndent >= column);
        if (definition && near && inQuote > 1 && !first)
            state.nestingEnded = true;
        // Four columns in fall short of the content of an item numbered
        // from 100 on ("100. "): its blocks would leave it.
        const bool wide = inQuote == 1 && column > 4;
        // Past three columns no definition is read: one opening an empty
        // item whose content stands there ("10. ") stays its lazy line,
        // at the margin.
        const bool lazy = definition && first && column > 3;
        if (lazy)
            return 0;
        if (near || wide)
            return column;
        // The blanks before an address's later lines past a nested item's
        // content column are the address's too.
        const bool keepsBlanks = sourceIndent == INT_MAX && inQuote > 1;
        if (keepsBlanks && inQuote <= static_cast<int>(state.itemColumns.size()))
            return state.itemColumns[inQuote - 1];
        return 4 * inQuote;
    }

    Breaks breaks_;
    bool entered_ = false;
    QChar resumedMarker_;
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
            // Paragraphs of one cell share its line, one break apart.
            if (state.cellBlocks++ > 0)
                state.inlineContent.addBreak();
            markSource(state);
            return;
        }
        if (!state.inlineContent.isEmpty())
            state.closeLooseContent();
        listBlock_.enter(state, htmlNode());
        // On an empty item's marker line the paragraph is the item's
        // second block: a break mark keeps the item's own, empty, before it
        // ("1. <br/>x"), where the text alone would be the item's.
        if (!listBlock_.resumedMarker().isNull())
            ++state.pendingBreaks;
        // Empty blocks before a paragraph of an item lead its text as
        // breaks (see H2MListBlock). Elsewhere they are a line of their own:
        // glued to the text they would change what it reads as ("<br/>---"
        // is no rule).
        if (listBlock_.entered())
            state.writeLeadingBreaks();
        else
            state.closePendingBreaks();
        markSource(state);
    }

    void end(H2MState &state) override
    {
        if (state.inCode) {
            state.codeLines << state.codeLine;
            state.codeLine.clear();
            return;
        }
        if (state.inCell) {
            state.inlineContent.endVerbatim();
            return;
        }
        state.inlineContent.flush(&state.writer, state.paragraphMode());
        append(state, QStringLiteral("\n\n"));
        listBlock_.leave(state);
    }

private:
    void markSource(H2MState &state)
    {
        if (h2m::isSourceBlock(htmlNode()))
            state.inlineContent.setVerbatim();
    }

    H2MListBlock listBlock_ { H2MListBlock::Breaks::Lead };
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
            else if (state.cellBlocks++ > 0)
                state.inlineContent.addBreak();
            return;
        }
        // Between two items of a list an empty block is the one loading
        // leaves behind a block of the item; the list cannot hold it.
        if (state.listContext.enclosingListLevel(htmlNode()) > 0)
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
        // Empty blocks before the heading wait: an empty heading joins them.
        if (!state.inlineContent.isEmpty())
            state.closeLooseContent();
        state.headingLevel = h2m::headingLevel(tag());
        listBlock_.enter(state, htmlNode());
        source_ = h2m::isSourceBlock(htmlNode());
        if (source_)
            state.inlineContent.setVerbatim();
    }

    void end(H2MState &state) override
    {
        write(state);
        listBlock_.leave(state);
    }

private:
    void write(H2MState &state)
    {
        const int level = state.headingLevel;
        if (level == 0)
            return;
        state.headingLevel = 0;
        if (source_) {
            writeSource(state);
            return;
        }
        // A marker with nothing after it reads back as no block at all: an
        // empty heading is kept as the empty block it is.
        if (state.inlineContent.isEmpty()) {
            ++state.pendingBreaks;
            return;
        }
        state.inlineContent.escapeHeadingMarker(level);
        closeBreaksBefore(state);
        // A heading of several lines (a setext heading) keeps its lines
        // under an underline; a hash heading is one line.
        const bool setext = level <= 2 && state.inlineContent.holdsLines();
        if (!setext)
            appendText(state, QString(level, QLatin1Char('#')) + QLatin1Char(' '));
        state.writeLeadingBreaks();
        state.inlineContent.flush(
            &state.writer, setext ? H2MInlineMode::SetextHeading : H2MInlineMode::Heading);
        if (setext) {
            append(state, QStringLiteral("\n"));
            appendText(state, QString(3, QLatin1Char(level == 1 ? '=' : '-')));
        }
        append(state, QStringLiteral("\n\n"));
    }

    // A heading shown as its source carries its own hashes ("### T" typed
    // over a level-2 heading is level 3; with them deleted, a paragraph).
    void writeSource(H2MState &state)
    {
        if (state.inlineContent.isEmpty()) {
            ++state.pendingBreaks;
            return;
        }
        closeBreaksBefore(state);
        state.writeLeadingBreaks();
        state.inlineContent.flush(&state.writer, H2MInlineMode::Paragraph);
        append(state, QStringLiteral("\n\n"));
    }

    // Empty blocks before the heading are a block of their own, but in an
    // item they lead its text (see H2MListBlock).
    void closeBreaksBefore(H2MState &state) const
    {
        if (!listBlock_.entered())
            state.closePendingBreaks();
    }

    bool source_ = false;
    H2MListBlock listBlock_ { H2MListBlock::Breaks::Lead };
};

class H2MListNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        state.closeLooseContent();
        const bool ordered = h2m::isTag(tag(), "ol");
        const QChar usual = ordered ? QLatin1Char('.') : QLatin1Char('-');
        const QChar other = ordered ? QLatin1Char('.') : QLatin1Char('*');
        QChar marker = usual;
        const silk::MHtmlNode *before = h2m::previousElement(htmlNode());
        // Lists nested in the last item of the list before, and frames and
        // later paragraphs written inside that item, stand between the two:
        // that list is still the one this one must be told apart from.
        const int indent = h2m::listIndent(htmlNode());
        while (before
            && (h2m::isList(before) ? h2m::listIndent(before) > indent
                                    : (h2m::isFrameOrEmptyBlock(before) || h2m::blockIndent(before) > 0)
                        && state.listContext.enclosingListLevel(before) >= indent))
            before = h2m::previousElement(before);
        if (before && before->tag() == tag() && h2m::listIndent(before) == indent) {
            const auto it = state.listMarkers.find(before);
            if (it != state.listMarkers.end() && it->second == usual)
                marker = other;
        }
        state.listMarkers[htmlNode()] = marker;
        const long start = htmlNode()->hasAttribute("start")
            ? QByteArray(htmlNode()->attribute("start")).toLong()
            : 1;
        state.lists.push_back({ start - 1, marker });
    }

    void end(H2MState &state) override
    {
        state.lists.pop_back();
        // A list written inside another one (a nested list before the outer
        // list's next item) goes on without a blank line.
        const silk::MHtmlNode *parent = htmlNode()->parent();
        const bool nested
            = parent && (h2m::isTag(parent->tag(), "ul") || h2m::isTag(parent->tag(), "ol"));
        if (!nested && !nextElementIsList())
            append(state, QStringLiteral("\n"));
    }

private:
    // True when the next element continues this list's nesting: a list below
    // the first level. A list at the first level after this one is a list of
    // its own (had it gone on, this one would stand inside its element).
    bool nextElementIsList() const
    {
        for (const silk::MHtmlNode *after = htmlNode()->nextSibling(); after;
             after = after->nextSibling()) {
            if (after->isElement()) {
                const bool list = h2m::isTag(after->tag(), "ol") || h2m::isTag(after->tag(), "ul");
                return list && h2m::listIndent(after) > 1;
            }
            if (after->kind() == silk::MHtmlNode::Text && !after->text().trimmed().isEmpty())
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
        state.nestingEnded = false;
        const silk::MHtmlNode *list = htmlNode()->parent();
        // Our parser opens a nested list for an item indented past the
        // parent's by up to four columns and strips four per level. Inside
        // a quote the levels count from the quote's first list.
        int indent = list ? h2m::listIndent(list) : 0;
        if (!state.quoteListBases.empty() && indent > 0) {
            int &base = state.quoteListBases.back();
            if (base < 0)
                base = indent - 1;
            indent -= base;
        }
        // An empty item cannot break into the text of the item it is nested
        // in, nor can one numbered other than 1: a blank line goes first.
        // After an empty item, which has no text, that blank line would end
        // the item instead.
        const bool numberedPastOne = list && h2m::isTag(list->tag(), "ol")
            && !state.lists.empty() && state.lists.back().number != 0;
        if (indent > 1 && (h2m::holdsNoContent(htmlNode()) || numberedPastOne)
            && !state.writer.endsWithBlankLine()
            && list && h2m::previousElement(htmlNode()) == nullptr
            && !state.writer.onlyLineEndsFrom(state.emptyItem.end))
            state.writer.ensureBlankLine();
        int width = indent > 1 ? NestedItemIndent(state, indent) : 0;
        appendText(state, QString(width, QLatin1Char(' ')));
        if (state.lists.empty())
            state.lists.push_back({ 0, QLatin1Char('-') });
        H2MState::OpenList &open = state.lists.back();
        const long number = ++open.number;
        if ((state.flags & 3) == 2) {
            const bool ordered = list && h2m::isTag(list->tag(), "ol");
            const QString marker
                = (ordered ? QString::number(number) : QString()) + open.marker + QLatin1Char(' ');
            const int shift = indent <= 1 ? shiftBeforeSourceAfter(state, marker.size()) : 0;
            appendText(state, QString(shift, QLatin1Char(' ')) + marker);
            width += shift + marker.size();
        }
        heading_ = attribute("heading").toInt();
        // A source item's text carries its own heading marker.
        if (h2m::isSourceBlock(htmlNode())) {
            heading_ = 0;
            state.inlineContent.setVerbatim();
        }
        // A heading of several lines keeps them above an underline, as a
        // heading outside a list does; a hash heading is one line.
        setext_ = heading_ >= 1 && heading_ <= 2 && h2m::holdsAltOverLines(htmlNode());
        if (heading_ >= 1 && heading_ <= 6 && !setext_)
            appendText(state, QString(heading_, QLatin1Char('#')) + QLatin1Char(' '));
        // The item's later lines (after a soft or hard break) stand at its
        // content's column.
        state.writer.beginIndent(width);
        column_ = width;
        if (indent <= 1)
            state.firstLevelItemColumn = width;
        state.itemColumns.resize(std::max(indent, 1));
        state.itemColumns.back() = width;
        marker_ = open.marker;
    }

    void end(H2MState &state) override
    {
        const bool heading = heading_ >= 1 && heading_ <= 6;
        if (setext_) {
            state.inlineContent.flush(&state.writer, H2MInlineMode::SetextHeading);
            append(state, QStringLiteral("\n"));
            appendText(state, QString(3, QLatin1Char(heading_ == 1 ? '=' : '-')));
        } else {
            state.inlineContent.flush(
                &state.writer, heading ? H2MInlineMode::Heading : H2MInlineMode::ListItem);
        }
        state.writer.endIndent();
        state.emptyItem = H2MState::EmptyItem();
        if (!heading && h2m::holdsNoContent(htmlNode()))
            state.emptyItem = { state.writer.text().size(), column_, marker_ };
        append(state, QStringLiteral("\n"));
    }

private:
    // A block shown as its source keeps the blanks its first line opens
    // with; right after the list, blanks reaching this last item's content
    // column would put the block into the item. The item's marker then
    // stands that many columns further in (three at most, or it is code).
    // Lists nested in the item, and the item's frames (a quote, a table, an
    // HTML block of its own), are written inside it, before the block.
    int shiftBeforeSourceAfter(H2MState &state, int contentColumn) const
    {
        const silk::MHtmlNode *list = htmlNode()->parent();
        if (!h2m::isList(list) || h2m::nextElement(htmlNode()))
            return 0;
        const silk::MHtmlNode *after = h2m::nextElement(list);
        while (after
            && (h2m::isList(after) ? h2m::listIndent(after) > 1
                                   : state.listContext.enclosingListLevel(after) > 0))
            after = h2m::nextElement(after);
        if (!after || after->attribute("htmlblock") != "true")
            return 0;
        const int blanks = FirstLineBlankColumns(QString::fromUtf8(after->innerText()));
        return blanks >= contentColumn && blanks <= 3 ? blanks - contentColumn + 1 : 0;
    }

    int heading_ = 0; // the level of a heading that is the item's text
    bool setext_ = false;
    int column_ = 0; // where the item's content starts on its lines
    QChar marker_;
};

class H2MBlockCodeNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        state.closeLooseText();
        state.inCode = true;
        state.codeLines.clear();
        state.codeLine.clear();
    }

    // Where the block stands is chosen once its lines are known: nothing is
    // written while they are gathered.
    void end(H2MState &state) override
    {
        state.inCode = false;
        // Code of one blank line leaves an empty frame, as an empty fence.
        if (state.codeLines.isEmpty() && attribute("blankline") == QLatin1String("true"))
            state.codeLines.append(QString());
        // A definition kept as its lines where none is read (in an item
        // whose content stands four columns in or more, past its first
        // block) would read back as text, its spans and escapes read: it is
        // written as the code it shows as, of the language it shows.
        const bool definition = isDefinition();
        const bool fenced = definition && !H2MListBlock::readsDefinition(state, htmlNode());
        const bool source = attribute("htmlblock") == QLatin1String("true") && !fenced;
        const bool breakMark = source && opensWithBreakMark(state.codeLines);
        listBlock_.enter(state, htmlNode(), definition && !fenced,
            source ? LeadingBlankColumns(htmlNode()->innerText()) : -1,
            source && (breakMark || opensWithBlank(state.codeLines)));
        if (source) {
            // An HTML block was shown as its source; it is written back as it
            // stands, for every reader to see as before.
            const QString indent = breakMark ? QStringLiteral(" ") : QString();
            for (const QString &line : qAsConst(state.codeLines))
                append(state, indent + line + QLatin1Char('\n'));
            append(state, QStringLiteral("\n"));
        } else if (isFrontMatter(state)) {
            writeFenced(state, QStringLiteral("---"), QString(), QStringLiteral("---"));
        } else {
            // A fence longer than any run of its character inside keeps the
            // code whole; an info string with a backtick needs tildes.
            const QString info = infoString();
            const QChar c = info.contains(QLatin1Char('`')) ? QLatin1Char('~') : QLatin1Char('`');
            const QString fence = markdownFence(state.codeLines.join(QLatin1Char('\n')), c, 3);
            writeFenced(state, fence, info, fence);
        }
        state.codeLines.clear();
        listBlock_.leave(state);
    }

private:
    // A line opening with "<br/>" (or "<br />") is the save's mark of an
    // empty block, whatever follows it. The page had blanks before such a
    // block's tag, which the load takes off as where the block stood (as
    // many as all its lines open with): one blank before each line keeps it
    // the block, and the load takes that off again.
    static bool opensWithBreakMark(const QStringList &lines)
    {
        return !lines.isEmpty()
            && (lines.front().startsWith(QLatin1String("<br/>"))
                || lines.front().startsWith(QLatin1String("<br />")));
    }

    // Blanks opening the first line are the block's own: the load took off
    // those all its lines share.
    static bool opensWithBlank(const QStringList &lines)
    {
        return !lines.isEmpty()
            && (lines.front().startsWith(QLatin1Char(' '))
                || lines.front().startsWith(QLatin1Char('\t')));
    }

    // An HTML block starts with "<": a source block starting with "[" is an
    // unused link definition kept as written.
    bool isDefinition() const
    {
        return attribute("htmlblock") == QLatin1String("true")
            && htmlNode()->innerText().trimmed().startsWith('[');
    }

    void writeFenced(
        H2MState &state, const QString &open, const QString &info, const QString &close)
    {
        appendText(state, open + (info.isEmpty() ? QString() : QLatin1Char(' ') + info) + '\n');
        for (const QString &line : qAsConst(state.codeLines))
            append(state, line + QLatin1Char('\n'));
        appendText(state, close + QStringLiteral("\n\n"));
    }

    // The info string the code was loaded with, while its first word still
    // names the frame's language (none written stands for the default);
    // otherwise, and for code made in the editor, the language.
    QString infoString() const
    {
        const QString language = styleValue(attribute("style"), QStringLiteral("language"));
        if (!htmlNode()->hasAttribute("info"))
            return language;
        const QString info = attribute("info");
        // The style ends the language at a ";" ("on;" is kept as "on") and
        // trims it of blanks a word holds (a form feed, say). The page load
        // named it by the info up to its first blank: none when the info
        // opens with blanks (a tab read as them, "    %"), or the word after
        // them.
        const auto names = [&language](const QString &word) {
            return word.section(QLatin1Char(';'), 0, 0).toLower().trimmed() == language;
        };
        const bool unchanged = names(info.section(QLatin1Char(' '), 0, 0))
            || names(info.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty))
            || (info.isEmpty() && language == QLatin1String("c++"));
        if (!unchanged)
            return language;
        // Blanks before the info are the fence's (a tab read as one, say).
        int blanks = 0;
        while (blanks < info.size() && info.at(blanks) == QLatin1Char(' '))
            ++blanks;
        return info.mid(blanks);
    }

    // The page's front matter, still opening the page and holding no line
    // that would end it early.
    bool isFrontMatter(const H2MState &state) const
    {
        if (attribute("frontmatter") != QLatin1String("true") || !state.writer.text().isEmpty())
            return false;
        for (const QString &line : state.codeLines) {
            if (line.trimmed() == QLatin1String("---") || line.trimmed() == QLatin1String("..."))
                return false;
        }
        return true;
    }

    H2MListBlock listBlock_;
};

class H2MBlockQuoteNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        listBlock_.enter(state, htmlNode());
        state.writer.beginQuote();
        state.inQuote = true;
        state.quoteListBases.push_back(-1);
        start_ = state.writer.text().size();
    }

    void end(H2MState &state) override
    {
        // Loading a quote whose last block is no paragraph of its own (a
        // heading, a list, a frame) leaves one empty block behind it; written
        // out, it would grow by one on every save. The other empty blocks
        // after such a block are the user's and are written as breaks. After
        // a paragraph no markdown written as blocks reads back as the same
        // count of empty blocks, so they are left out there.
        const int left = h2m::endsWithPlainParagraph(htmlNode()) ? state.pendingBreaks : 1;
        const int skipped = std::min(left, state.pendingBreaks);
        state.writer.skipContent(skipped);
        state.pendingBreaks -= skipped;
        state.closeLooseContent();
        state.quoteListBases.pop_back();
        // A quote holding nothing is one blank quote line.
        if (state.writer.text().size() == start_)
            state.writer.endEmptyQuote();
        else
            state.writer.endQuote();
        state.inQuote = state.writer.quoteDepth() > 0;
        listBlock_.leave(state);
    }

private:
    H2MListBlock listBlock_;
    // The length of the markdown when the quote began.
    int start_ = 0;
};

class H2MHRuleNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        listBlock_.enter(state, htmlNode());
        // On a "-" item's marker line, "---" would make the line a rule.
        const bool dashes = listBlock_.resumedMarker() != QLatin1Char('-');
        appendText(state, dashes ? QStringLiteral("---\n\n") : QStringLiteral("***\n\n"));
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

// The lengths of the backtick runs in the text of `node`, a bit for each
// (bit n for a run of n, the last one for longer runs), and `code` for its
// code spans.
quint64 BacktickRuns(const silk::MHtmlNode *node, H2MState &state, quint64 code)
{
    constexpr int kLongest = 63;
    if (node->kind() == silk::MHtmlNode::Text) {
        const QByteArray &text = node->text();
        quint64 runs = 0;
        for (int i = text.indexOf('`'); i >= 0; i = text.indexOf('`', i)) {
            const int from = i;
            while (i < text.size() && text.at(i) == '`')
                ++i;
            runs |= quint64(1) << std::min(i - from, kLongest);
        }
        return runs;
    }
    if (node->isElement() && h2m::isTag(node->tag(), "span")
        && state.spanMarks(node->attribute("style")).code)
        return code;
    quint64 runs = 0;
    for (const auto &child : node->children())
        runs |= BacktickRuns(child, state, code);
    return runs;
}

// Per cell of `row`, the lengths of the backtick runs the cells after it may
// write: their own, single ones where they are escaped, and a code span's
// fence of any length.
std::vector<quint64> LaterBacktickRuns(const silk::MHtmlNode *row, H2MState &state)
{
    std::vector<quint64> later;
    for (const auto &child : row->children()) {
        if (child->isElement() && h2m::isTag(child->tag(), "td"))
            later.push_back(BacktickRuns(child, state, ~quint64(0)));
    }
    quint64 after = 0;
    for (auto cell = later.rbegin(); cell != later.rend(); ++cell) {
        const quint64 own = *cell;
        *cell = after;
        after |= own ? own | quint64(1) << 1 : 0;
    }
    return later;
}

class H2MTableRowNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        if (!state.inTable)
            return;
        append(state, QStringLiteral("| "));
        // The page reads a code span over the bars between cells: a
        // backtick of a cell pairs with one of a later cell.
        state.cellIndex = 0;
        state.laterBacktickRuns = LaterBacktickRuns(htmlNode(), state);
    }

    void end(H2MState &state) override
    {
        if (state.inTable) {
            ++state.tableRowCount;
            if (state.tableRowCount == 1) {
                append(state,
                    QStringLiteral("\n| ") + state.columnDelimiters.join(QStringLiteral(" | "))
                        + QStringLiteral(" |"));
            }
            append(state, QStringLiteral("\n"));
        }
        state.columnDelimiters.clear();
    }
};

// The delimiter of a header cell's column: its first paragraph's alignment,
// or the cell's own where it holds no paragraph (an empty cell).
QString ColumnDelimiter(const silk::MHtmlNode *cell)
{
    QByteArray align = cell->attribute("align");
    for (const auto &child : cell->children()) {
        if (h2m::isTag(child->tag(), "p")) {
            align = child->attribute("align");
            break;
        }
    }
    if (align == "left")
        return QStringLiteral(":--");
    if (align == "center")
        return QStringLiteral(":-:");
    if (align == "right")
        return QStringLiteral("--:");
    return QStringLiteral("---");
}

class H2MTableCellNode : public H2MNode
{
public:
    using H2MNode::H2MNode;

    void begin(H2MState &state) override
    {
        if (state.inTable) {
            state.inCell = true;
            state.cellBlocks = 0;
            if (state.tableRowCount == 0)
                state.columnDelimiters << ColumnDelimiter(htmlNode());
        }
    }

    void end(H2MState &state) override
    {
        if (!state.inTable)
            return;
        const size_t index = state.cellIndex++;
        if (index < state.laterBacktickRuns.size()
            && (BacktickRuns(htmlNode(), state, 0) & state.laterBacktickRuns[index]) != 0)
            state.inlineContent.setBacktickFollows();
        state.inlineContent.flush(&state.writer, CellMode(state));
        append(state, QStringLiteral(" | "));
        state.inCell = false;
    }
};
bool IsFrameOfColor(const silk::MHtmlNode *node, const QString &color)
{
    if (!h2m::holds(node->attribute("style"), "-qt-table-type: frame"))
        return false;
    const QByteArray background = node->attribute("bgcolor");
    return !background.isNull() && QColor(h2m::utf8(background)) == QColor(color);
}

} // namespace

H2MNode *h2m::createBlockNode(const silk::MHtmlNode *node, H2MNode *parent)
{
    const QByteArray &tag = node->tag();
    if (h2m::isTag(tag, "div"))
        return new H2MDivNode(parent, node);
    if (h2m::headingLevel(tag) > 0)
        return new H2MHeaderNode(parent, node);
    if (h2m::isTag(tag, "li"))
        return new H2MListItemNode(parent, node);
    if (h2m::isTag(tag, "ol") || h2m::isTag(tag, "ul"))
        return new H2MListNode(parent, node);
    if (h2m::isTag(tag, "p")) {
        if (h2m::holds(node->attribute("style"), "-qt-paragraph-type:empty; "))
            return new H2MLineBreakNode(parent, node);
        return new H2MParagraphNode(parent, node);
    }
    if (h2m::isTag(tag, "table")) {
        if (node->attribute("height").contains('1'))
            return new H2MHRuleNode(parent, node);
        if (IsFrameOfColor(node, kQuoteColor))
            return new H2MBlockQuoteNode(parent, node);
        if (IsFrameOfColor(node, kCodeColor))
            return new H2MBlockCodeNode(parent, node);
        return new H2MTableNode(parent, node);
    }
    if (h2m::isTag(tag, "td"))
        return new H2MTableCellNode(parent, node);
    if (h2m::isTag(tag, "tr"))
        return new H2MTableRowNode(parent, node);
    return nullptr;
}
