#include "mhtmlnesting.h"

#include <QHash>

#include <cstring>
#include <vector>

// Why the count never falls below the parser's depth (up to the elements the
// parser makes up itself: html, head and body, implied table sections, and
// formatting it opens again, all bounded by the limits):
//
// - Every element this pass takes off its stack is its current (last) one,
//   and goes with an end tag that the parser reads as a tag: one of the
//   input, or one this pass writes in front of a tag that closes elements
//   implicitly (a "</p>" written before "<div>", a "</b></p>" before the
//   "</p>" that would close an open b). On such an end tag the parser pops
//   at least the element it names when that element is its current one, or
//   the deepest it holds that this pass also holds.
// - The pass reads tags where the parser's tokenizer reads them: attributes
//   with their quotes, comments to their first possible end, raw text
//   (style, textarea, script with its escapes, ...) to its real end.
// - Where the parser's reading depends on its tree in a way this pass does
//   not follow (raw text or CDATA inside svg, math, select or frameset), the
//   pass stops taking elements off and reads every "<" that may start a tag
//   as one, so that from there on it counts every element the parser could
//   open.
//
// Writing end tags for implicit closes keeps the tree the parser builds the
// same, but for one thing: formatting elements (b, i, a, ...) that a block
// closes are closed with it, where HTML would open them again in every later
// block.

namespace silk {

namespace {

// --- Kinds of elements --------------------------------------------------------

bool IsOneOf(const QByteArray &name, std::initializer_list<const char *> names)
{
    for (const char *candidate : names) {
        if (name == candidate)
            return true;
    }
    return false;
}

// Elements the parser never keeps open.
bool IsVoid(const QByteArray &name)
{
    return IsOneOf(name,
        { "area", "base", "basefont", "bgsound", "br", "col", "embed", "frame", "hr", "image",
            "img", "input", "keygen", "link", "meta", "param", "source", "track", "wbr" });
}

// Elements the parser opens once, at the root, whatever the input says.
bool IsRoot(const QByteArray &name)
{
    return IsOneOf(name, { "html", "head", "body" });
}

// Elements the parser re-opens in later blocks while they are unclosed.
bool IsFormatting(const QByteArray &name)
{
    return IsOneOf(name,
        { "a", "b", "big", "code", "em", "font", "i", "nobr", "s", "small", "strike", "strong",
            "tt", "u" });
}

bool IsHeading(const QByteArray &name)
{
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

bool IsForeignRoot(const QByteArray &name)
{
    return name == "svg" || name == "math";
}

// HTML's "special" elements, which most closing rules do not pass.
bool IsSpecial(const QByteArray &name)
{
    return IsHeading(name) || IsForeignRoot(name)
        || IsOneOf(name,
            { "address", "applet", "area", "article", "aside", "base", "basefont", "bgsound",
                "blockquote", "body", "br", "button", "caption", "center", "col", "colgroup", "dd",
                "details", "dir", "div", "dl", "dt", "embed", "fieldset", "figcaption", "figure",
                "footer", "form", "frame", "frameset", "head", "header", "hgroup", "hr", "html",
                "iframe", "img", "input", "keygen", "li", "link", "listing", "main", "marquee",
                "menu", "meta", "nav", "noembed", "noframes", "noscript", "object", "ol", "p",
                "param", "plaintext", "pre", "script", "section", "select", "source", "style",
                "summary", "table", "tbody", "td", "template", "textarea", "tfoot", "th", "thead",
                "title", "tr", "track", "ul", "wbr", "xmp", "mi", "mo", "mn", "ms", "mtext",
                "annotation-xml", "foreignobject", "desc" });
}

bool IsScopeBoundary(const QByteArray &name)
{
    return IsForeignRoot(name)
        || IsOneOf(name,
            { "applet", "caption", "html", "table", "td", "th", "marquee", "object", "template",
                "mi", "mo", "mn", "ms", "mtext", "annotation-xml", "foreignobject", "desc",
                "title" });
}

// What the closing rules need to know of an open element, worked out once
// when it opens: the rules look at every element they reach past.
enum Kind : unsigned {
    kSpecial = 1,
    kScopeBoundary = 2,
    kTableScopeBoundary = 4,
    kButton = 8,
    kList = 16, // ol, ul
    kItemLoopPassable = 32, // address, div, p
};

unsigned KindsOf(const QByteArray &name)
{
    unsigned kinds = 0;
    if (IsSpecial(name))
        kinds |= kSpecial;
    if (IsScopeBoundary(name))
        kinds |= kScopeBoundary;
    if (IsForeignRoot(name) || IsOneOf(name, { "html", "table", "template" }))
        kinds |= kTableScopeBoundary;
    if (name == "button")
        kinds |= kButton;
    if (name == "ol" || name == "ul")
        kinds |= kList;
    if (IsOneOf(name, { "address", "div", "p" }))
        kinds |= kItemLoopPassable;
    return kinds;
}

// Which open elements a closing rule reaches past to find its element.
enum class Reach {
    NonSpecial, // formatting end tags, and end tags without a rule of their own
    Scope, // end tags of blocks
    ButtonScope, // p
    ListItemScope, // li
    TableScope, // table parts
    ItemLoop, // the search of a new li, dd or dt for the one it ends
    CurrentOnly,
};

bool Reaches(Reach reach, unsigned kinds)
{
    switch (reach) {
    case Reach::NonSpecial:
        return !(kinds & kSpecial);
    case Reach::Scope:
        return !(kinds & kScopeBoundary);
    case Reach::ButtonScope:
        return !(kinds & (kScopeBoundary | kButton));
    case Reach::ListItemScope:
        return !(kinds & (kScopeBoundary | kList));
    case Reach::TableScope:
        return !(kinds & kTableScopeBoundary);
    case Reach::ItemLoop:
        return !(kinds & kSpecial) || (kinds & kItemLoopPassable);
    case Reach::CurrentOnly:
        return false;
    }
    return false;
}

Reach EndTagReach(const QByteArray &name)
{
    if (IsFormatting(name))
        return Reach::NonSpecial;
    if (name == "p")
        return Reach::ButtonScope;
    if (name == "li")
        return Reach::ListItemScope;
    if (IsOneOf(name, { "table", "tbody", "thead", "tfoot", "tr", "td", "th", "caption" }))
        return Reach::TableScope;
    // The parser takes only the form element itself off, whatever is open
    // inside it.
    if (name == "form")
        return Reach::CurrentOnly;
    if (IsHeading(name)
        || IsOneOf(name,
            { "address", "article", "aside", "blockquote", "button", "center", "details", "dialog",
                "dir", "div", "dl", "dd", "dt", "fieldset", "figcaption", "figure", "footer",
                "header", "hgroup", "listing", "main", "menu", "nav", "ol", "pre", "section",
                "summary", "ul", "applet", "marquee", "object", "select", "template" }))
        return Reach::Scope;
    return Reach::NonSpecial;
}

bool ClosesParagraph(const QByteArray &name)
{
    return IsHeading(name)
        || IsOneOf(name,
            { "address", "article", "aside", "blockquote", "center", "details", "dialog", "dir",
                "div", "dl", "fieldset", "figcaption", "figure", "footer", "header", "hgroup",
                "main", "menu", "nav", "ol", "p", "section", "summary", "ul", "pre", "listing",
                "form", "hr", "xmp", "plaintext", "li", "dd", "dt" });
}

// Elements whose content the parser reads as text up to their end tag.
bool HasRawText(const QByteArray &name)
{
    return IsOneOf(name,
        { "script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title",
            "plaintext" });
}

// Elements inside which the parser may or may not read raw text and CDATA.
bool BlursRawText(const QByteArray &name)
{
    return IsOneOf(name, { "svg", "math", "select", "frameset" });
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsTagSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool EndsTagName(char c)
{
    return IsTagSpace(c) || c == '/' || c == '>';
}

// --- The pass -----------------------------------------------------------------

struct Tag
{
    QByteArray name; // lower case
    bool end = false;
    int begin = 0; // the "<"
    int next = 0; // one past the ">"
};

struct OpenElement
{
    QByteArray name;
    unsigned kinds = 0;
    int formattingWeight = 0; // 0 for other elements
};

class NestingLimiter
{
public:
    NestingLimiter(const QByteArray &input, const MHtmlNestingLimits &limits)
        : in_(input)
        , limits_(limits)
    {
    }

    MHtmlNestingResult run()
    {
        int at = 0;
        while (at < in_.size()) {
            const int lt = in_.indexOf('<', at);
            if (lt < 0)
                break;
            at = readMarkup(lt);
        }
        MHtmlNestingResult result;
        result.escapedTags = escaped_;
        if (!rewritten_) {
            result.html = in_;
        } else {
            out_.append(in_.constData() + copied_, in_.size() - copied_);
            result.html = out_;
        }
        return result;
    }

private:
    // --- Reading ---------------------------------------------------------------

    // Reads the markup at `lt` (a "<"); returns where reading goes on.
    int readMarkup(int lt)
    {
        const char next = charAt(lt + 1);
        // Inside svg or math CDATA ends at "]]>", elsewhere at ">".
        if (next == '!' && foreign_ > 0 && in_.mid(lt, 9) == "<![CDATA[")
            unsure_ = true;
        if (next == '!')
            return unsure_ ? lt + 1 : skipDeclaration(lt);
        if (next == '?')
            return unsure_ ? lt + 1 : skipToGreater(lt);
        const bool end = next == '/';
        const int nameAt = lt + (end ? 2 : 1);
        if (!IsAsciiLetter(charAt(nameAt)))
            return end && !unsure_ ? skipToGreater(lt) : lt + 1;
        Tag tag;
        tag.end = end;
        tag.begin = lt;
        int i = nameAt;
        while (i < in_.size() && !EndsTagName(in_[i]))
            ++i;
        tag.name = in_.mid(nameAt, i - nameAt).toLower();
        const int gt = unsure_ ? in_.indexOf('>', i) : tagEnd(i);
        // A tag cut off by the end of the input is dropped by the parser.
        if (gt < 0)
            return in_.size();
        tag.next = gt + 1;
        if (tag.end) {
            onEndTag(tag);
            return tag.next;
        }
        if (onStartTag(tag, gt - i) && HasRawText(tag.name)) {
            if (markupMayBeRawText_ > 0)
                unsure_ = true;
            if (!unsure_)
                return rawTextEnd(tag);
        }
        return tag.next;
    }

    char charAt(int at) const { return at < in_.size() ? in_[at] : '\0'; }

    // The ">" that ends the tag whose name ends at `from`, read through its
    // attributes as the tokenizer reads them; -1 at the end of the input.
    int tagEnd(int from) const
    {
        enum { BeforeName, Name, AfterName, BeforeValue, Unquoted } state = BeforeName;
        for (int i = from; i < in_.size(); ++i) {
            const char c = in_[i];
            if (c == '>' && state != Unquoted)
                return i;
            switch (state) {
            case BeforeName:
                if (!IsTagSpace(c) && c != '/')
                    state = Name; // "=" too starts a name here
                break;
            case Name:
            case AfterName:
                if (c == '=')
                    state = BeforeValue;
                else if (c == '/')
                    state = BeforeName;
                else if (IsTagSpace(c))
                    state = AfterName;
                else
                    state = Name;
                break;
            case BeforeValue:
                if (c == '"' || c == '\'') {
                    const int close = in_.indexOf(c, i + 1);
                    if (close < 0)
                        return -1;
                    i = close;
                    state = BeforeName;
                } else if (!IsTagSpace(c)) {
                    state = Unquoted;
                }
                break;
            case Unquoted:
                if (c == '>')
                    return i;
                if (IsTagSpace(c))
                    state = BeforeName;
                break;
            }
        }
        return -1;
    }

    // "<!--" comments end at the earliest of their possible ends; anything
    // else after "<!" at the next ">".
    int skipDeclaration(int lt) const
    {
        if (in_.mid(lt, 4) != "<!--")
            return skipToGreater(lt);
        const int body = lt + 4;
        if (charAt(body) == '>')
            return body + 1;
        if (in_.mid(body, 2) == "->")
            return body + 2;
        int end = in_.size();
        const int dashes = in_.indexOf("-->", body);
        if (dashes >= 0)
            end = dashes + 3;
        const int bang = in_.indexOf("--!>", body);
        if (bang >= 0 && bang + 4 < end)
            end = bang + 4;
        return end;
    }

    int skipToGreater(int lt) const
    {
        const int gt = in_.indexOf('>', lt + 1);
        return gt < 0 ? in_.size() : gt + 1;
    }

    // Where the raw text that `tag` opens ends: at its end tag ("</name"
    // followed by a space, "/" or ">"), or at the end of the input.
    int rawTextEnd(const Tag &tag) const
    {
        if (tag.name == "plaintext")
            return in_.size();
        if (tag.name == "script")
            return scriptEnd(tag.next);
        for (int at = tag.next;; ++at) {
            at = in_.indexOf("</", at);
            if (at < 0)
                return in_.size();
            if (isEndTagOf(tag.name, at))
                return at;
        }
    }

    bool isEndTagOf(const QByteArray &name, int at) const
    {
        if (charAt(at) != '<' || charAt(at + 1) != '/')
            return false;
        const int nameAt = at + 2;
        if (nameAt + name.size() > in_.size()
            || qstrnicmp(in_.constData() + nameAt, name.constData(), uint(name.size())) != 0)
            return false;
        const int after = nameAt + name.size();
        return after >= in_.size() || EndsTagName(in_[after]);
    }

    bool isStartTagOf(const QByteArray &name, int at) const
    {
        if (charAt(at) != '<')
            return false;
        const int nameAt = at + 1;
        if (nameAt + name.size() > in_.size()
            || qstrnicmp(in_.constData() + nameAt, name.constData(), uint(name.size())) != 0)
            return false;
        const int after = nameAt + name.size();
        return after >= in_.size() || EndsTagName(in_[after]);
    }

    // Script text ends at the first "</script" outside the escapes that
    // "<!--" opens, and outside a "<script" nested in such an escape.
    int scriptEnd(int from) const
    {
        enum { Data, Escaped, DoubleEscaped } state = Data;
        for (int at = from; at < in_.size(); ++at) {
            const char c = in_[at];
            if (c == '-' && in_.mid(at, 3) == "-->") {
                if (state != Data)
                    state = Data;
                at += 2;
                continue;
            }
            if (c != '<')
                continue;
            if (state == Data && in_.mid(at, 4) == "<!--") {
                state = Escaped;
                // Its own dashes may end it at once: "<!-->", "<!--->".
                at += 1;
                continue;
            }
            if (state != DoubleEscaped && isEndTagOf("script", at))
                return at;
            if (state == Escaped && isStartTagOf("script", at))
                state = DoubleEscaped;
            else if (state == DoubleEscaped && isEndTagOf("script", at))
                state = Escaped;
        }
        return in_.size();
    }

    // --- The count -------------------------------------------------------------

    // False when the tag became text.
    bool onStartTag(const Tag &tag, int attributeBytes)
    {
        if (IsRoot(tag.name))
            return true;
        if (!unsure_ && foreign_ == 0)
            closeByStartTag(tag);
        if (IsVoid(tag.name))
            return true;
        const int weight = IsFormatting(tag.name) ? limits_.formattingWeight(attributeBytes) : 0;
        if (int(open_.size()) >= limits_.maxDepth
            || (weight > 0 && formatting_ + weight > limits_.maxFormatting)) {
            escape(tag);
            ++escapedOpen_[tag.name];
            return false;
        }
        open_.push_back({ tag.name, KindsOf(tag.name), weight });
        ++openCount_[tag.name];
        openHeadings_ += IsHeading(tag.name);
        formatting_ += weight;
        if (BlursRawText(tag.name))
            ++markupMayBeRawText_;
        if (IsForeignRoot(tag.name))
            ++foreign_;
        return true;
    }

    void onEndTag(const Tag &tag)
    {
        // The end tags of start tags made text are text too, innermost first.
        auto escaped = escapedOpen_.find(tag.name);
        if (escaped != escapedOpen_.end() && escaped.value() > 0) {
            --escaped.value();
            escape(tag);
            return;
        }
        if (IsRoot(tag.name) || unsure_)
            return;
        const Reach reach = foreign_ > 0 ? Reach::CurrentOnly : EndTagReach(tag.name);
        const int found = find(IsHeading(tag.name) ? Match::Heading : Match::Name, tag.name, reach);
        if (found < 0)
            return;
        closeAbove(found, tag.begin);
        pop();
    }

    // The start tags that close open elements in HTML: a new item its
    // earlier one, a block an open paragraph, a cell or row the earlier one.
    void closeByStartTag(const Tag &tag)
    {
        const QByteArray &name = tag.name;
        if (name == "li")
            closeFound(find(Match::Name, "li", Reach::ItemLoop), tag.begin);
        else if (name == "dd" || name == "dt")
            closeFound(find(Match::Definition, name, Reach::ItemLoop), tag.begin);
        else if (name == "td" || name == "th")
            closeFound(find(Match::Cell, name, Reach::TableScope), tag.begin);
        else if (name == "tr")
            closeFound(find(Match::Name, "tr", Reach::TableScope), tag.begin);
        else if (name == "a" || name == "nobr")
            closeFound(find(Match::Name, name, Reach::NonSpecial), tag.begin);
        else if (name == "button")
            closeFound(find(Match::Name, name, Reach::Scope), tag.begin);
        else if (name == "option" || name == "optgroup")
            closeFound(find(Match::Name, "option", Reach::CurrentOnly), tag.begin);
        if (ClosesParagraph(name))
            closeFound(find(Match::Name, "p", Reach::ButtonScope), tag.begin);
        if (IsHeading(name))
            closeFound(find(Match::Heading, name, Reach::CurrentOnly), tag.begin);
    }

    enum class Match { Name, Heading, Definition, Cell };

    // The index of the last open element that matches, reached from the
    // current one past the elements `reach` allows; -1 when there is none.
    int find(Match match, const QByteArray &name, Reach reach) const
    {
        if (!mayBeOpen(match, name))
            return -1;
        for (int i = int(open_.size()) - 1; i >= 0; --i) {
            const OpenElement &open = open_[size_t(i)];
            if (matches(match, name, open.name))
                return i;
            if (!Reaches(reach, open.kinds))
                return -1;
        }
        return -1;
    }

    // False when no open element matches: most searches end here, without
    // walking the open elements.
    bool mayBeOpen(Match match, const QByteArray &name) const
    {
        switch (match) {
        case Match::Name:
            return openCount_.value(name) > 0;
        case Match::Heading:
            return openHeadings_ > 0;
        case Match::Definition:
            return openCount_.value("dd") + openCount_.value("dt") > 0;
        case Match::Cell:
            return openCount_.value("td") + openCount_.value("th") > 0;
        }
        return true;
    }

    static bool matches(Match match, const QByteArray &name, const QByteArray &open)
    {
        switch (match) {
        case Match::Name:
            return open == name;
        case Match::Heading:
            return IsHeading(open);
        case Match::Definition:
            return open == "dd" || open == "dt";
        case Match::Cell:
            return open == "td" || open == "th";
        }
        return false;
    }

    void closeFound(int found, int before)
    {
        if (found < 0)
            return;
        closeAbove(found, before);
        writeBefore(before, "</" + open_.back().name + ">");
        pop();
    }

    // Writes an end tag, before the input at `before`, for every element
    // above the one at `index`, innermost first, and takes them off.
    void closeAbove(int index, int before)
    {
        while (int(open_.size()) - 1 > index) {
            writeBefore(before, "</" + open_.back().name + ">");
            pop();
        }
    }

    void pop()
    {
        --openCount_[open_.back().name];
        openHeadings_ -= IsHeading(open_.back().name);
        formatting_ -= open_.back().formattingWeight;
        if (BlursRawText(open_.back().name))
            --markupMayBeRawText_;
        if (IsForeignRoot(open_.back().name))
            --foreign_;
        open_.pop_back();
    }

    // --- Output ----------------------------------------------------------------

    void copyUpTo(int at)
    {
        out_.append(in_.constData() + copied_, at - copied_);
        copied_ = at;
        rewritten_ = true;
    }

    void writeBefore(int at, const QByteArray &text)
    {
        copyUpTo(at);
        out_.append(text);
    }

    // Writes the tag as text: "<" and "&" as references, the rest as it is.
    void escape(const Tag &tag)
    {
        copyUpTo(tag.begin);
        int run = tag.begin;
        for (int i = tag.begin; i < tag.next; ++i) {
            if (in_[i] != '<' && in_[i] != '&')
                continue;
            out_.append(in_.constData() + run, i - run);
            out_.append(in_[i] == '<' ? "&lt;" : "&amp;");
            run = i + 1;
        }
        out_.append(in_.constData() + run, tag.next - run);
        copied_ = tag.next;
        ++escaped_;
    }

    const QByteArray &in_;
    const MHtmlNestingLimits limits_;

    std::vector<OpenElement> open_;
    QHash<QByteArray, int> openCount_; // by name
    int openHeadings_ = 0;
    int formatting_ = 0;
    // Open svg, math, select and frameset elements, and svg and math alone.
    int markupMayBeRawText_ = 0;
    int foreign_ = 0;
    // Set for good once the parser's reading of raw text is in doubt.
    bool unsure_ = false;
    QHash<QByteArray, int> escapedOpen_;

    QByteArray out_;
    int copied_ = 0;
    bool rewritten_ = false;
    int escaped_ = 0;
};

} // namespace

MHtmlNestingResult limitHtmlNesting(const QByteArray &utf8, const MHtmlNestingLimits &limits)
{
    return NestingLimiter(utf8, limits).run();
}

} // namespace silk
