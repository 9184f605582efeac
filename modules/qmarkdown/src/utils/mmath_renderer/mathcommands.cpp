// The commands of the dialect and what each parses into. parseCommand
// looks a command up in one table of handlers; what no handler knows is an
// Unknown node, drawn as its name.
#include "mathparser.h"

#include <QHash>

#include <initializer_list>

#include "mathparser_p.h"

namespace silk::mmath {

namespace {

// Spacing commands, in mu.
bool spacingFor(const QString &name, qreal *mu)
{
    // Values are in mu (18 mu to the em), so quad is one em and a negative value pulls the
    // neighbours together. parseNamedSymbol turns the value into a space node.
    static const QHash<QString, qreal> table = {
        { ",", 3 },
        { ":", 4 },
        { ">", 4 },
        { ";", 5 },
        { "!", -3 },
        { "quad", 18 },
        { "qquad", 36 },
        { " ", 6 },
        { "thinspace", 3 },
        { "medspace", 4 },
        { "thickspace", 5 },
        { "negthinspace", -3 },
        { "negmedspace", -4 },
        { "negthickspace", -5 },
        { "enspace", 9 },
    };
    auto it = table.constFind(name);
    if (it == table.constEnd())
        return false;
    *mu = it.value();
    return true;
}

char32_t negated(char32_t cp)
{
    // A code point that is not listed gives 0, and parseNegation then overlays a solidus on the
    // symbol instead of swapping its code point.
    static const QHash<uint, uint> table = {
        { '=', 0x2260 },
        { '<', 0x226E },
        { '>', 0x226F },
        { 0x2208, 0x2209 },
        { 0x2261, 0x2262 },
        { 0x2282, 0x2284 },
        { 0x2283, 0x2285 },
        { 0x2286, 0x2288 },
        { 0x2287, 0x2289 },
        { 0x2264, 0x2270 },
        { 0x2265, 0x2271 },
        { 0x223C, 0x2241 },
        { 0x2248, 0x2249 },
        { 0x2245, 0x2247 },
        { 0x220B, 0x220C },
        { 0x2223, 0x2224 },
        { 0x2225, 0x2226 },
    };
    return table.value(cp, 0);
}

// Braces and arrows stretched over (`over` true) or under their argument.
char32_t overUnderFor(const QString &name, bool *over)
{
    // A name that is not listed returns 0 and leaves *over untouched. Every name that handlers()
    // registers for parseOverUnder is listed here.
    static const QHash<QString, QPair<uint, bool>> table = {
        { "overbrace", { 0x23DE, true } },
        { "underbrace", { 0x23DF, false } },
        { "overrightarrow", { 0x2192, true } },
        { "overleftarrow", { 0x2190, true } },
        { "overleftrightarrow", { 0x2194, true } },
        { "underrightarrow", { 0x2192, false } },
        { "underleftarrow", { 0x2190, false } },
    };
    auto it = table.constFind(name);
    if (it == table.constEnd())
        return 0;
    *over = it->second;
    return it->first;
}

char32_t extensibleArrowFor(const QString &name)
{
    // A name that is not listed gives 0. handlers() registers only these names for
    // parseExtensibleArrow.
    static const QHash<QString, uint> table = {
        { "xrightarrow", 0x2192 },
        { "xleftarrow", 0x2190 },
        { "xleftrightarrow", 0x2194 },
        { "xRightarrow", 0x21D2 },
        { "xLeftarrow", 0x21D0 },
        { "xmapsto", 0x21A6 },
    };
    return table.value(name, 0);
}

// Text commands and the alphabet their letters are drawn in.
bool textAlphabet(const QString &name, Alphabet *alphabet)
{
    // A name that is not listed returns false and leaves *alphabet as it was, which is why
    // parseText sets Roman first.
    static const QHash<QString, Alphabet> table = {
        { "text", Alphabet::Roman },
        { "textrm", Alphabet::Roman },
        { "textnormal", Alphabet::Roman },
        { "textup", Alphabet::Roman },
        { "mbox", Alphabet::Roman },
        { "hbox", Alphabet::Roman },
        { "textbf", Alphabet::Bold },
        { "textit", Alphabet::Italic },
        { "textsf", Alphabet::SansSerif },
        { "texttt", Alphabet::Monospace },
    };
    auto it = table.constFind(name);
    if (it == table.constEnd())
        return false;
    *alphabet = it.value();
    return true;
}

const QHash<QString, Alphabet> &alphabetCommands()
{
    // handlers() registers every key here for parseAlphabet, so a new entry becomes a command
    // without touching that table. The same holds for the switch, style and class tables below.
    static const QHash<QString, Alphabet> table = {
        { "mathrm", Alphabet::Roman },
        { "mathit", Alphabet::Italic },
        { "mathbf", Alphabet::Bold },
        { "boldsymbol", Alphabet::Bold },
        { "bm", Alphabet::Bold },
        { "mathbb", Alphabet::DoubleStruck },
        { "mathcal", Alphabet::Calligraphic },
        { "mathscr", Alphabet::Calligraphic },
        { "mathfrak", Alphabet::Fraktur },
        { "mathsf", Alphabet::SansSerif },
        { "mathtt", Alphabet::Monospace },
        { "mathnormal", Alphabet::Default },
    };
    return table;
}

// Old-style switches that change the alphabet until the group ends.
const QHash<QString, Alphabet> &alphabetSwitches()
{
    static const QHash<QString, Alphabet> table = {
        { "rm", Alphabet::Roman },
        { "bf", Alphabet::Bold },
        { "it", Alphabet::Italic },
        { "cal", Alphabet::Calligraphic },
    };
    return table;
}

const QHash<QString, MathStyle> &styleCommands()
{
    static const QHash<QString, MathStyle> table = {
        { "displaystyle", MathStyle::Display },
        { "textstyle", MathStyle::Text },
        { "scriptstyle", MathStyle::Script },
        { "scriptscriptstyle", MathStyle::ScriptScript },
    };
    return table;
}

const QHash<QString, AtomType> &classCommands()
{
    // Each key makes its argument a group of the given atom class, and that class decides the
    // spacing around it.
    static const QHash<QString, AtomType> table = {
        { "mathord", AtomType::Ord },
        { "mathop", AtomType::Op },
        { "mathbin", AtomType::Bin },
        { "mathrel", AtomType::Rel },
        { "mathopen", AtomType::Open },
        { "mathclose", AtomType::Close },
        { "mathpunct", AtomType::Punct },
        { "mathinner", AtomType::Inner },
    };
    return table;
}

struct EnvironmentShape
{
    // The delimiters around the array, 0 for none. '.' stands for an empty side of a
    // \left...\right pair, as in cases.
    char32_t left, right;
    const char *align; // repeated for every column; "" reads the array's spec
    // Copied into the array's alternateGaps; it is true only for the alignment environments.
    bool alternate;
    // Copied into displayCells; it is true for the align and gather families.
    bool display;
};

EnvironmentShape environmentShape(const QString &name)
{
    static const QHash<QString, EnvironmentShape> table = {
        { "matrix", { 0, 0, "c", false, false } },
        { "smallmatrix", { 0, 0, "c", false, false } },
        { "pmatrix", { '(', ')', "c", false, false } },
        { "bmatrix", { '[', ']', "c", false, false } },
        { "Bmatrix", { '{', '}', "c", false, false } },
        { "vmatrix", { '|', '|', "c", false, false } },
        { "Vmatrix", { 0x2016, 0x2016, "c", false, false } },
        { "cases", { '{', '.', "l", false, false } },
        { "aligned", { 0, 0, "rl", true, true } },
        { "align", { 0, 0, "rl", true, true } },
        { "align*", { 0, 0, "rl", true, true } },
        { "split", { 0, 0, "rl", true, true } },
        { "gathered", { 0, 0, "c", false, true } },
        { "gather", { 0, 0, "c", false, true } },
        { "gather*", { 0, 0, "c", false, true } },
        { "array", { 0, 0, "", false, false } },
    };
    // A name that is not listed parses as a plain centred matrix with no delimiters rather than
    // failing.
    return table.value(name, { 0, 0, "c", false, false });
}

} // namespace

const QHash<QString, MathParser::Handler> &MathParser::handlers()
{
    // Built once on first use and then shared. QHash::insert replaces, so a name registered twice
    // would keep the later handler.
    static const QHash<QString, Handler> table = [] {
        QHash<QString, Handler> t;
        const auto add = [&t](std::initializer_list<const char *> names, Handler handler) {
            for (const char *name : names)
                t.insert(QLatin1String(name), handler);
        };
        const auto addAll = [&t](const auto &names, Handler handler) {
            for (auto it = names.begin(); it != names.end(); ++it)
                t.insert(it.key(), handler);
        };
        add({ "frac", "dfrac", "tfrac", "cfrac", "binom", "dbinom", "tbinom" },
            &MathParser::parseFraction);
        add({ "sqrt" }, &MathParser::parseRadical);
        add({ "left" }, &MathParser::parseLeftRight);
        add({ "middle" }, &MathParser::parseMiddle);
        add({ "big", "Big", "bigg", "Bigg", "bigl", "Bigl", "biggl", "Biggl", "bigr", "Bigr",
                "biggr", "Biggr", "bigm", "Bigm", "biggm", "Biggm" },
            &MathParser::parseBigDelimiter);
        add({ "overset", "underset", "stackrel" }, &MathParser::parseStacked);
        add({ "overbrace", "underbrace", "overrightarrow", "overleftarrow", "overleftrightarrow",
                "underrightarrow", "underleftarrow" },
            &MathParser::parseOverUnder);
        add({ "xrightarrow", "xleftarrow", "xleftrightarrow", "xRightarrow", "xLeftarrow",
                "xmapsto" },
            &MathParser::parseExtensibleArrow);
        add({ "overline", "underline" }, &MathParser::parseLine);
        add({ "operatorname", "operatorname*" }, &MathParser::parseOperatorName);
        add({ "bmod", "mod" }, &MathParser::parseMod);
        add({ "pmod" }, &MathParser::parseParenthesizedMod);
        add({ "text", "textrm", "textnormal", "textup", "mbox", "hbox", "textbf", "textit",
                "textsf", "texttt" },
            &MathParser::parseText);
        add({ "not" }, &MathParser::parseNegation);
        add({ "begin" }, &MathParser::parseEnvironment);
        add({ "hspace", "hspace*" }, &MathParser::parseHorizontalSpace);
        add({ "phantom", "hphantom", "vphantom", "boxed" }, &MathParser::parseWrapped);
        // Known and meaningless here: row rules outside arrays, equation tags.
        add({ "hline", "nonumber", "notag" }, &MathParser::parseNothing);
        addAll(alphabetCommands(), &MathParser::parseAlphabet);
        addAll(alphabetSwitches(), &MathParser::parseAlphabetSwitch);
        addAll(styleCommands(), &MathParser::parseStyleChange);
        addAll(classCommands(), &MathParser::parseClassChange);
        return t;
    }();
    return table;
}

Node MathParser::parseCommand(const Token &t)
{
    const QString &name = t.text;
    Node node;
    // The lookup order decides which meaning a name gets: named symbols, functions and spaces
    // first, then handlers, then accents. Anything left becomes an Unknown node that keeps its
    // backslash spelling.
    if (parseNamedSymbol(name, &node))
        return node;
    if (const Handler handler = handlers().value(name))
        return (this->*handler)(name);
    bool wide = false;
    // Used here only as a test; parseAccent calls FindAccent again to get the code point and the
    // wide flag.
    if (FindAccent(name, &wide))
        return parseAccent(name);
    node.kind = Node::Unknown;
    node.text = QLatin1Char('\\') + name;
    return node;
}

bool MathParser::parseNamedSymbol(const QString &name, Node *node)
{
    // Only code points from 0x391 to 0x3FF follow the current alphabet, so a font command changes
    // those symbols while other named symbols keep their shape.
    if (const SymbolInfo *s = FindSymbol(name)) {
        *node = makeSymbol(
            s->cp >= 0x391 && s->cp <= 0x3FF ? MapAlphabet(s->cp, alphabet_) : s->cp, s->type);
        // An operator symbol takes Auto limits when the symbol table marks it so; otherwise its
        // scripts sit beside it.
        if (s->type == AtomType::Op)
            node->limits = s->limits ? Node::Limits::Auto : Node::Limits::Beside;
        return true;
    }
    bool limits = false;
    // Function names are drawn as their own spelling in a Text node and typed as operators, so
    // they space like one.
    if (FindFunction(name, &limits)) {
        node->kind = Node::Text;
        node->type = AtomType::Op;
        node->text = name;
        node->limits = limits ? Node::Limits::Auto : Node::Limits::Beside;
        return true;
    }
    qreal mu = 0;
    if (spacingFor(name, &mu)) {
        *node = makeSpace(mu);
        return true;
    }
    return false;
}

Node MathParser::withAlphabet(Alphabet a)
{
    // The alphabet is restored right after the argument, so it reaches only into that argument.
    // The result is a plain group.
    const Alphabet saved = alphabet_;
    alphabet_ = a;
    NodeList body = parseArgument("font command");
    alphabet_ = saved;
    return makeGroup(std::move(body));
}

Node MathParser::parseAlphabet(const QString &name)
{
    return withAlphabet(alphabetCommands().value(name));
}

Node MathParser::parseAlphabetSwitch(const QString &name)
{
    alphabet_ = alphabetSwitches().value(name); // until the end of the enclosing group
    // Returns a zero space so the caller gets a node that draws nothing; the switch acts only
    // through alphabet_.
    return makeSpace(0);
}

Node MathParser::parseStyleChange(const QString &name)
{
    Node node;
    // Carries only the new style in node.style and has atom class None.
    node.kind = Node::StyleChange;
    node.type = AtomType::None;
    node.style = styleCommands().value(name);
    return node;
}

Node MathParser::parseClassChange(const QString &name)
{
    // The command's backslash spelling is what parseArgument receives as the command's name; the
    // group gets the class from the table.
    return makeGroup(
        parseArgument(("\\" + name.toLatin1()).constData()), classCommands().value(name));
}

Node MathParser::parseWrapped(const QString &name)
{
    Node node;
    node.kind = name == QLatin1String("boxed") ? Node::Boxed : Node::Phantom;
    // cp records which dimensions to keep: 'h' for hphantom, 'v' for vphantom, and 'b' for phantom
    // and boxed, since neither of those begins with h or v.
    node.cp = name.startsWith('h') ? 'h' : name.startsWith('v') ? 'v' : 'b';
    node.lists.push_back(parseArgument(("\\" + name.toLatin1()).constData()));
    return node;
}

Node MathParser::parseAccent(const QString &name)
{
    Node node;
    node.kind = Node::Accent;
    // FindAccent returns the accent's code point and sets the wide flag.
    node.cp = FindAccent(name, &node.wide);
    node.lists.push_back(parseArgument(("\\" + name.toLatin1()).constData()));
    return node;
}

Node MathParser::parseFraction(const QString &name)
{
    Node f;
    f.kind = Node::Fraction;
    f.type = AtomType::Inner;
    // Example: dbinom ends in binom and begins with d, so it gets no rule, parentheses and display
    // style. frac gets a rule and no forced style, and cfrac is display style like dfrac.
    if (name.endsWith(QLatin1String("binom"))) {
        f.hasRule = false;
        f.left = '(';
        f.right = ')';
    }
    if (name.startsWith('d') || name == QLatin1String("cfrac")) {
        f.hasStyle = true;
        f.style = MathStyle::Display;
    } else if (name.startsWith('t')) {
        f.hasStyle = true;
        f.style = MathStyle::Text;
    }
    const QByteArray command = "\\" + name.toLatin1();
    // The numerator goes into lists[0] and the denominator into lists[1].
    f.lists.push_back(parseArgument(command.constData()));
    f.lists.push_back(parseArgument(command.constData()));
    return f;
}

Node MathParser::parseRadical(const QString &)
{
    Node r;
    r.kind = Node::Radical;
    NodeList index;
    // The optional index is read first, because it comes first in the source, but it is stored
    // after the body. lists[0] is the radicand and lists[1] the index, which is empty when absent.
    if (lexer_.peek().isChar('[')) {
        lexer_.next();
        index = parseList(Stop::Bracket);
        lexer_.next(); // ]
    }
    r.lists.push_back(parseArgument("\\sqrt"));
    r.lists.push_back(std::move(index));
    return r;
}

Node MathParser::parseLeftRight(const QString &)
{
    Node n;
    n.kind = Node::LeftRight;
    n.type = AtomType::Inner;
    n.left = parseDelimiter("\\left");
    // Stop::Right ends the body at \right and leaves it in the lexer; the next line consumes it
    // before the closing delimiter is read.
    n.lists.push_back(parseList(Stop::Right));
    lexer_.next(); // \right, checked by parseList
    n.right = parseDelimiter("\\right");
    return n;
}

Node MathParser::parseMiddle(const QString &)
{
    // Grows with the enclosing \left ... \right; natural size elsewhere.
    Node middle = makeSymbol(parseDelimiter("\\middle"), AtomType::Ord);
    middle.bigSize = -1;
    return middle;
}

Node MathParser::parseBigDelimiter(const QString &name)
{
    static const QStringList sizes = { "big", "Big", "bigg", "Bigg" };
    QString base = name;
    AtomType type = AtomType::Ord;
    // Example: Biggl is not a bare size and ends in l, so it is an Open atom with base Bigg and
    // bigSize 4. big alone is an Ord of size 1, and an m suffix gives a relation.
    if (!sizes.contains(name)) {
        const QChar suffix = name.back();
        type = suffix == 'l' ? AtomType::Open : suffix == 'r' ? AtomType::Close : AtomType::Rel;
        base.chop(1);
    }
    Node n = makeSymbol(parseDelimiter(name.toLatin1().constData()), type);
    n.bigSize = int(sizes.indexOf(base)) + 1;
    return n;
}

Node MathParser::parseStacked(const QString &name)
{
    const QByteArray command = "\\" + name.toLatin1();
    // For all three commands the script comes first in the source and the base second.
    NodeList script = parseArgument(command.constData());
    NodeList base = parseArgument(command.constData());
    // The stack takes the class of its base, so \stackrel{def}{=} spaces as
    // a relation.
    const AtomType type = base.size() == 1 ? base.front().type : AtomType::Ord;
    Node stacked = makeGroup(std::move(base), type == AtomType::None ? AtomType::Ord : type);
    stacked.limits = Node::Limits::Above;
    // Only underset puts the script below. overset and stackrel put it above, as a superscript
    // with limits above.
    const bool over = name != QLatin1String("underset");
    (over ? stacked.sup : stacked.sub) = std::move(script);
    (over ? stacked.hasSup : stacked.hasSub) = true;
    return stacked;
}

Node MathParser::parseOverUnder(const QString &name)
{
    Node node;
    node.kind = Node::OverUnder;
    // The over flag is kept in the node's wide field.
    node.cp = overUnderFor(name, &node.wide);
    // A brace over or under a sum takes labels above or below, as an operator.
    node.type = node.cp == 0x23DE || node.cp == 0x23DF ? AtomType::Op : AtomType::Ord;
    node.limits = Node::Limits::Above;
    node.lists.push_back(parseArgument(("\\" + name.toLatin1()).constData()));
    return node;
}

Node MathParser::parseExtensibleArrow(const QString &name)
{
    const char32_t cp = extensibleArrowFor(name);
    Node n;
    n.kind = Node::XArrow;
    n.type = AtomType::Rel;
    n.cp = cp;
    NodeList below;
    // The bracketed text is optional and goes into lists[0], empty when absent; the braced
    // argument always goes into lists[1].
    if (lexer_.peek().isChar('[')) {
        lexer_.next();
        below = parseList(Stop::Bracket);
        lexer_.next(); // ]
    }
    n.lists.push_back(std::move(below));
    n.lists.push_back(parseArgument(("\\" + name.toLatin1()).constData()));
    return n;
}

Node MathParser::parseLine(const QString &name)
{
    Node node;
    node.kind = name == QLatin1String("overline") ? Node::Overline : Node::Underline;
    node.lists.push_back(parseArgument(("\\" + name.toLatin1()).constData()));
    return node;
}

Node MathParser::parseOperatorName(const QString &name)
{
    // The argument is set in Roman and the group is retyped as an operator. The starred form gets
    // Auto limits and the plain form keeps its scripts beside it.
    Node op = withAlphabet(Alphabet::Roman);
    op.type = AtomType::Op;
    op.limits = name.endsWith('*') ? Node::Limits::Auto : Node::Limits::Beside;
    return op;
}

Node MathParser::parseMod(const QString &)
{
    Node node;
    node.kind = Node::Text;
    // bmod and mod give the same word typed as a binary operator, so it spaces like one.
    node.type = AtomType::Bin;
    node.text = QStringLiteral("mod");
    return node;
}

Node MathParser::parseParenthesizedMod(const QString &)
{
    NodeList body;
    // Example: \pmod{p} becomes an 18 mu space, '(', the word mod, a 6 mu space, p as a group and
    // ')', all in one group.
    body.push_back(makeSpace(18));
    body.push_back(makeSymbol('(', AtomType::Open));
    Node mod;
    mod.kind = Node::Text;
    mod.text = QStringLiteral("mod");
    body.push_back(std::move(mod));
    body.push_back(makeSpace(6));
    body.push_back(makeGroup(parseArgument("\\pmod")));
    body.push_back(makeSymbol(')', AtomType::Close));
    return makeGroup(std::move(body));
}

Node MathParser::parseText(const QString &name)
{
    Alphabet alphabet = Alphabet::Roman;
    textAlphabet(name, &alphabet);
    Token t = lexer_.next();
    // Spaces before the argument are skipped. A single plain character other than $ is taken as
    // the whole argument, as in \text x.
    while (t.type == Token::Space)
        t = lexer_.next();
    if (t.type == Token::Char && t.cp != '$')
        return makeText(fromCp(MapAlphabet(t.cp, alphabet)));
    if (t.type != Token::BeginGroup)
        fail(QStringLiteral("missing argument for \\text"), t.position);
    // Words as they are, with $...$ parts typeset as math.
    NodeList parts;
    QString run;
    const auto flush = [&] {
        if (!run.isEmpty())
            parts.push_back(makeText(run));
        run.clear();
    };
    // Braces inside the argument are counted but not kept: \text{a{b}c} takes nesting 1, 2, 1, 0
    // and yields the run abc.
    for (int nesting = 1;;) {
        t = lexer_.next();
        if (t.type == Token::End)
            fail(QStringLiteral("missing }"), t.position);
        if (t.type == Token::BeginGroup || t.type == Token::EndGroup) {
            nesting += t.type == Token::BeginGroup ? 1 : -1;
            if (nesting == 0)
                break;
        } else if (t.isChar('$')) {
            // The run so far is flushed before the math part, so text and math stay in source
            // order.
            flush();
            parts.push_back(makeGroup(parseList(Stop::Dollar)));
            lexer_.next(); // the closing $, checked by parseList
        } else if (t.type == Token::Space) {
            run += QLatin1Char(' ');
        } else if (t.type == Token::Command) {
            // Escaped characters stand for themselves; other commands keep
            // their spelling, as text does not interpret them.
            run += t.text.size() == 1 ? t.text : QLatin1Char('\\') + t.text + QLatin1Char(' ');
        } else {
            run += fromCp(MapAlphabet(t.cp, alphabet));
        }
    }
    flush();
    // Text with no math collapses to one Text node. Otherwise, and also for an empty \text{}, the
    // parts form a group.
    if (parts.size() == 1 && parts.front().kind == Node::Text)
        return std::move(parts.front());
    return makeGroup(std::move(parts));
}

Node MathParser::parseNegation(const QString &)
{
    // Spaces are skipped so that the operand is the first real token.
    Token t = lexer_.next();
    while (t.type == Token::Space)
        t = lexer_.next();
    if (t.type == Token::End)
        fail(QStringLiteral("missing argument for \\not"), t.position);
    Node base = parseNestedAtom(t);
    if (base.kind == Node::Symbol) {
        // A symbol with a precomposed negation keeps its node and atom class; only its code point
        // is swapped.
        if (char32_t n = negated(base.cp)) {
            base.cp = n;
            return base;
        }
    }
    // No precomposed form: overlay a long solidus on the symbol.
    const AtomType type = base.type;
    NodeList list;
    list.push_back(std::move(base));
    list.push_back(makeSymbol(0x338, AtomType::None));
    // The group takes the operand's class, so \not before a relation still spaces as a relation.
    return makeGroup(std::move(list), type);
}

Node MathParser::parseHorizontalSpace(const QString &)
{
    // The raw group text is parsed as a dimension and passed straight to makeSpace, which the
    // spacing table feeds in mu.
    return makeSpace(parseDimension(readRawGroup("\\hspace")));
}

Node MathParser::parseNothing(const QString &)
{
    // A zero space gives the caller a node that draws nothing and adds no width.
    return makeSpace(0);
}

Node MathParser::parseEnvironment(const QString &)
{
    // The name is read raw, so starred names such as align* match the table as written.
    const QString name = readRawGroup("\\begin");
    const EnvironmentShape shape = environmentShape(name);
    Node a;
    a.kind = Node::Array;
    a.type = AtomType::Inner;
    a.align = QString::fromLatin1(shape.align);
    a.alternateGaps = shape.alternate;
    a.displayCells = shape.display;
    if (name == QLatin1String("array")) {
        // Example: a spec of |c|l gives align cl and columnRules 0 and 1, each rule recorded as
        // the number of columns before it. Other characters are ignored, and an empty spec falls
        // back to one centred column.
        for (QChar c : readRawGroup("\\begin{array}")) {
            if (c == 'l' || c == 'c' || c == 'r')
                a.align += c;
            else if (c == '|')
                a.columnRules.push_back(a.align.size());
        }
        if (a.align.isEmpty())
            a.align = QStringLiteral("c");
    }
    // smallmatrix differs from matrix only in drawing its cells in script style.
    if (name == QLatin1String("smallmatrix"))
        a.style = MathStyle::Script;
    // Cells are read until \end stops them; the next line consumes \end before the name after it
    // is read and compared.
    parseCells(a, Stop::Cell);
    const Token end = lexer_.next(); // \end, checked by parseList
    const QString endName = readRawGroup("\\end");
    if (endName != name)
        fail(QStringLiteral("\\begin and \\end do not match"), end.position);
    // Environments without delimiters return the array itself. The others are wrapped as if
    // written with \left and \right, with a missing side becoming '.', so cases gets a left brace
    // only.
    if (!shape.left && !shape.right)
        return a;
    Node wrapped;
    wrapped.kind = Node::LeftRight;
    wrapped.type = AtomType::Inner;
    wrapped.left = shape.left ? shape.left : '.';
    wrapped.right = shape.right ? shape.right : '.';
    NodeList body;
    body.push_back(std::move(a));
    wrapped.lists.push_back(std::move(body));
    return wrapped;
}

} // namespace silk::mmath
