#include "mathparser.h"

#include <QHash>

namespace silk::mmath {

namespace {

// Deeper nesting than this is refused instead of risking the stack.
constexpr int kMaxDepth = 64;

Node makeSymbol(char32_t cp, AtomType type)
{
    Node n;
    n.kind = Node::Symbol;
    n.cp = cp;
    n.type = type;
    return n;
}

Node makeSpace(qreal mu)
{
    Node n;
    n.kind = Node::Space;
    n.type = AtomType::None;
    n.amount = mu;
    return n;
}

Node makeGroup(NodeList list, AtomType type = AtomType::Ord)
{
    Node n;
    n.kind = Node::Group;
    n.type = type;
    n.lists.push_back(std::move(list));
    return n;
}

QString fromCp(char32_t cp)
{
    const uint ucs4 = cp;
    return QString::fromUcs4(&ucs4, 1);
}

bool isLatinLetterOrDigit(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Spacing commands, in mu.
bool spacingFor(const QString &name, qreal *mu)
{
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

bool isBigDelimiter(const QString &name)
{
    static const QStringList sizes = { "big", "Big", "bigg", "Bigg" };
    if (sizes.contains(name))
        return true;
    return !name.isEmpty() && QStringLiteral("lrm").contains(name.back())
        && sizes.contains(name.left(name.size() - 1));
}

// Text commands and the alphabet their letters are drawn in.
bool textAlphabet(const QString &name, Alphabet *alphabet)
{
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

struct EnvironmentShape
{
    char32_t left, right;
    const char *align; // repeated for every column; "" reads the array's spec
    bool alternate;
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
    return table.value(name, { 0, 0, "c", false, false });
}

} // namespace

ParseResult MathParser::Parse(const QString &source)
{
    ParseResult result;
    MathParser parser(source);
    try {
        Node top;
        top.kind = Node::Array;
        top.align = QStringLiteral("rl");
        top.alternateGaps = true;
        top.displayCells = true;
        parser.parseCells(top, Stop::Top);
        // One cell is the common case: the formula itself, not a table.
        if (top.lists.size() == 1)
            result.nodes = std::move(top.lists.front());
        else
            result.nodes.push_back(std::move(top));
    } catch (const Error &e) {
        result.error = e.message;
        result.errorPosition = e.position;
    }
    return result;
}

MathParser::MathParser(const QString &source)
    : lexer_(source)
{
}

void MathParser::fail(const QString &message, int position)
{
    throw Error { message, position };
}

bool MathParser::isListEnd(const Token &t, Stop stop)
{
    switch (t.type) {
    case Token::End:
        if (stop == Stop::Brace)
            fail(QStringLiteral("missing }"), t.position);
        if (stop == Stop::Right)
            fail(QStringLiteral("\\left without \\right"), t.position);
        if (stop == Stop::Bracket)
            fail(QStringLiteral("missing ]"), t.position);
        return true;
    case Token::EndGroup:
        if (stop != Stop::Brace)
            fail(QStringLiteral("unbalanced }"), t.position);
        return true;
    case Token::AlignTab:
        if (stop != Stop::Cell && stop != Stop::Top)
            fail(QStringLiteral("misplaced &"), t.position);
        return true;
    case Token::Char:
        return stop == Stop::Bracket && t.cp == ']';
    case Token::Command:
        if (t.text == QLatin1String("right")) {
            if (stop != Stop::Right)
                fail(QStringLiteral("\\right without \\left"), t.position);
            return true;
        }
        if (t.text == QLatin1String("end")) {
            if (stop != Stop::Cell)
                fail(QStringLiteral("\\end without \\begin"), t.position);
            return true;
        }
        if (t.text == QLatin1String("\\") || t.text == QLatin1String("cr"))
            return stop == Stop::Cell || stop == Stop::Top;
        return false;
    default:
        return false;
    }
}

NodeList MathParser::parseList(Stop stop)
{
    if (++depth_ > kMaxDepth)
        fail(QStringLiteral("formula nested too deeply"), lexer_.position());
    const Alphabet savedAlphabet = alphabet_;
    NodeList list;
    for (;;) {
        const Token t = lexer_.peek();
        if (isListEnd(t, stop))
            break;
        lexer_.next();
        switch (t.type) {
        case Token::Space:
            break;
        case Token::Superscript:
        case Token::Subscript:
        case Token::Prime:
            attachScript(list, t);
            break;
        default:
            if (t.type == Token::Command
                && (t.isCommand("over") || t.isCommand("choose") || t.isCommand("atop"))) {
                parseInfixFraction(list, t, stop);
                break;
            }
            if (t.type == Token::Command && applyLimits(list, t))
                break;
            list.push_back(parseAtom(t));
        }
    }
    alphabet_ = savedAlphabet;
    --depth_;
    return list;
}

void MathParser::parseInfixFraction(NodeList &list, const Token &t, Stop stop)
{
    Node f;
    f.kind = Node::Fraction;
    f.type = AtomType::Inner;
    f.hasRule = t.text == QLatin1String("over");
    if (t.text == QLatin1String("choose")) {
        f.left = '(';
        f.right = ')';
    }
    f.lists.push_back(std::move(list));
    f.lists.push_back(parseList(stop));
    list.clear();
    list.push_back(std::move(f));
}

bool MathParser::applyLimits(NodeList &list, const Token &t)
{
    const bool limits = t.isCommand("limits");
    if (!limits && !t.isCommand("nolimits"))
        return false;
    if (!list.empty() && list.back().type == AtomType::Op)
        list.back().limits = limits ? Node::Limits::Above : Node::Limits::Beside;
    return true;
}

void MathParser::attachScript(NodeList &list, const Token &t)
{
    if (list.empty() || list.back().kind == Node::Space || list.back().kind == Node::StyleChange)
        list.push_back(makeGroup({}));
    Node &base = list.back();
    if (t.type == Token::Prime) {
        // The font's prime is already raised: it follows its base as an
        // ordinary symbol and takes a following superscript itself.
        if (base.hasSup)
            fail(QStringLiteral("double superscript"), t.position);
        // Two and three primes are drawn with the font's double and triple primes.
        if (base.kind == Node::Symbol && !base.hasSub && (base.cp == 0x2032 || base.cp == 0x2033)) {
            ++base.cp;
            return;
        }
        list.push_back(makeSymbol(0x2032, AtomType::Ord));
        return;
    }
    const bool sup = t.type == Token::Superscript;
    if (sup ? base.hasSup : base.hasSub)
        fail(sup ? QStringLiteral("double superscript") : QStringLiteral("double subscript"),
            t.position);
    (sup ? base.sup : base.sub) = parseArgument(sup ? "^" : "_");
    (sup ? base.hasSup : base.hasSub) = true;
}

NodeList MathParser::parseArgument(const char *command)
{
    Token t = lexer_.next();
    while (t.type == Token::Space)
        t = lexer_.next();
    if (t.type == Token::BeginGroup)
        return parseGroupBody();
    if (t.type == Token::End || t.type == Token::EndGroup || t.type == Token::AlignTab
        || t.type == Token::Superscript || t.type == Token::Subscript
        || (t.type == Token::Command && (t.isCommand("right") || t.isCommand("end")))) {
        fail(QStringLiteral("missing argument for %1").arg(QLatin1String(command)), t.position);
    }
    NodeList list;
    list.push_back(parseAtom(t));
    return list;
}

NodeList MathParser::parseGroupBody()
{
    NodeList list = parseList(Stop::Brace);
    lexer_.next(); // the closing brace, checked by parseList
    return list;
}

Node MathParser::parseAtom(const Token &t)
{
    // Commands take arguments without braces (\sqrt\sqrt x), so atoms nest
    // too and are counted with lists.
    if (++depth_ > kMaxDepth)
        fail(QStringLiteral("formula nested too deeply"), t.position);
    Node node = parseAtomBody(t);
    --depth_;
    return node;
}

Node MathParser::parseAtomBody(const Token &t)
{
    switch (t.type) {
    case Token::BeginGroup:
        return makeGroup(parseGroupBody());
    case Token::Command:
        return parseCommand(t);
    default:
        return parseCharacter(t);
    }
}

Node MathParser::parseCharacter(const Token &t)
{
    if (t.cp == '~')
        return makeSpace(6);
    if (isLatinLetterOrDigit(t.cp) || (t.cp >= 0x391 && t.cp <= 0x3C9)) {
        const bool digit = t.cp >= '0' && t.cp <= '9';
        const Alphabet a = digit && alphabet_ == Alphabet::Default ? Alphabet::Roman : alphabet_;
        return makeSymbol(MapAlphabet(t.cp, a), AtomType::Ord);
    }
    const SymbolInfo s = CharSymbol(t.cp);
    return makeSymbol(s.cp, s.type);
}

Node MathParser::withAlphabet(Alphabet a)
{
    const Alphabet saved = alphabet_;
    alphabet_ = a;
    NodeList body = parseArgument("font command");
    alphabet_ = saved;
    return makeGroup(std::move(body));
}

bool MathParser::parseNamedSymbol(const QString &name, Node *node)
{
    if (const SymbolInfo *s = FindSymbol(name)) {
        *node = makeSymbol(
            s->cp >= 0x391 && s->cp <= 0x3FF ? MapAlphabet(s->cp, alphabet_) : s->cp, s->type);
        if (s->type == AtomType::Op)
            node->limits = s->limits ? Node::Limits::Auto : Node::Limits::Beside;
        return true;
    }
    bool limits = false;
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

Node MathParser::parseCommand(const Token &t)
{
    const QString &name = t.text;
    Node node;
    if (parseNamedSymbol(name, &node))
        return node;

    static const QHash<QString, Alphabet> alphabets = {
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
    static const QHash<QString, Alphabet> switches = {
        { "rm", Alphabet::Roman },
        { "bf", Alphabet::Bold },
        { "it", Alphabet::Italic },
        { "cal", Alphabet::Calligraphic },
    };
    static const QHash<QString, MathStyle> styles = {
        { "displaystyle", MathStyle::Display },
        { "textstyle", MathStyle::Text },
        { "scriptstyle", MathStyle::Script },
        { "scriptscriptstyle", MathStyle::ScriptScript },
    };
    if (alphabets.contains(name))
        return withAlphabet(alphabets.value(name));
    if (parseWrapper(name, &node))
        return node;
    if (switches.contains(name)) {
        alphabet_ = switches.value(name); // until the end of the enclosing group
        return makeSpace(0);
    }
    if (styles.contains(name)) {
        node.kind = Node::StyleChange;
        node.type = AtomType::None;
        node.style = styles.value(name);
        return node;
    }
    bool wide = false;
    if (char32_t accent = FindAccent(name, &wide)) {
        node.kind = Node::Accent;
        node.cp = accent;
        node.wide = wide;
        node.lists.push_back(parseArgument(name.toLatin1().constData()));
        return node;
    }
    if (name == QLatin1String("frac") || name == QLatin1String("dfrac")
        || name == QLatin1String("tfrac") || name == QLatin1String("cfrac")
        || name.endsWith(QLatin1String("binom")))
        return parseFraction(name);
    if (name == QLatin1String("sqrt"))
        return parseRadical();
    if (name == QLatin1String("left"))
        return parseLeftRight();
    if (name == QLatin1String("middle")) {
        // Grows with the enclosing \left ... \right; natural size elsewhere.
        Node middle = makeSymbol(parseDelimiter("\\middle"), AtomType::Ord);
        middle.bigSize = -1;
        return middle;
    }
    if (name == QLatin1String("overset") || name == QLatin1String("stackrel")
        || name == QLatin1String("underset"))
        return parseStacked(name);
    if (name == QLatin1String("pmod"))
        return parseParenthesizedMod();
    if (char32_t cp = overUnderFor(name, &node.wide)) {
        node.kind = Node::OverUnder;
        node.type = node.wide && (cp == 0x23DE || cp == 0x23DF) ? AtomType::Op : AtomType::Ord;
        node.cp = cp;
        node.limits = Node::Limits::Above;
        node.lists.push_back(parseArgument(name.toLatin1().constData()));
        return node;
    }
    if (char32_t cp = extensibleArrowFor(name))
        return parseExtensibleArrow(name, cp);
    if (isBigDelimiter(name))
        return parseBigDelimiter(name);
    if (name == QLatin1String("overline") || name == QLatin1String("underline")) {
        node.kind = name == QLatin1String("overline") ? Node::Overline : Node::Underline;
        node.lists.push_back(parseArgument(name.toLatin1().constData()));
        return node;
    }
    if (name == QLatin1String("operatorname") || name == QLatin1String("operatorname*")) {
        Node op = withAlphabet(Alphabet::Roman);
        op.type = AtomType::Op;
        op.limits = Node::Limits::Beside;
        return op;
    }
    if (name == QLatin1String("bmod") || name == QLatin1String("mod")) {
        node.kind = Node::Text;
        node.type = AtomType::Bin;
        node.text = QStringLiteral("mod");
        return node;
    }
    Alphabet textLetters = Alphabet::Roman;
    if (textAlphabet(name, &textLetters))
        return parseText(t);
    if (name == QLatin1String("not"))
        return parseNegation();
    if (name == QLatin1String("begin"))
        return parseEnvironment();
    if (name == QLatin1String("hspace") || name == QLatin1String("hspace*"))
        return makeSpace(parseDimension(readRawGroup("\\hspace")));
    if (name == QLatin1String("hline") || name == QLatin1String("nonumber")
        || name == QLatin1String("notag") || name == QLatin1String("limits"))
        return makeSpace(0);

    node.kind = Node::Unknown;
    node.text = QLatin1Char('\\') + name;
    return node;
}

bool MathParser::parseWrapper(const QString &name, Node *node)
{
    static const QHash<QString, AtomType> classes = {
        { "mathord", AtomType::Ord },
        { "mathop", AtomType::Op },
        { "mathbin", AtomType::Bin },
        { "mathrel", AtomType::Rel },
        { "mathopen", AtomType::Open },
        { "mathclose", AtomType::Close },
        { "mathpunct", AtomType::Punct },
        { "mathinner", AtomType::Inner },
    };
    static const QHash<QString, char32_t> phantoms
        = { { "phantom", 'b' }, { "hphantom", 'h' }, { "vphantom", 'v' } };
    const QByteArray command = "\\" + name.toLatin1();
    if (classes.contains(name)) {
        *node = makeGroup(parseArgument(command.constData()), classes.value(name));
        return true;
    }
    if (phantoms.contains(name) || name == QLatin1String("boxed")) {
        node->kind = phantoms.contains(name) ? Node::Phantom : Node::Boxed;
        node->cp = phantoms.value(name, 0);
        node->lists.push_back(parseArgument(command.constData()));
        return true;
    }
    return false;
}

Node MathParser::parseFraction(const QString &name)
{
    Node f;
    f.kind = Node::Fraction;
    f.type = AtomType::Inner;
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
    f.lists.push_back(parseArgument(command.constData()));
    f.lists.push_back(parseArgument(command.constData()));
    return f;
}

Node MathParser::parseStacked(const QString &name)
{
    const QByteArray command = "\\" + name.toLatin1();
    NodeList script = parseArgument(command.constData());
    NodeList base = parseArgument(command.constData());
    // The stack takes the class of its base, so \stackrel{def}{=} spaces as
    // a relation.
    const AtomType type = base.size() == 1 ? base.front().type : AtomType::Ord;
    Node stacked = makeGroup(std::move(base), type == AtomType::None ? AtomType::Ord : type);
    stacked.limits = Node::Limits::Above;
    const bool over = name != QLatin1String("underset");
    (over ? stacked.sup : stacked.sub) = std::move(script);
    (over ? stacked.hasSup : stacked.hasSub) = true;
    return stacked;
}

Node MathParser::parseExtensibleArrow(const QString &name, char32_t cp)
{
    Node n;
    n.kind = Node::XArrow;
    n.type = AtomType::Rel;
    n.cp = cp;
    NodeList below;
    if (lexer_.peek().isChar('[')) {
        lexer_.next();
        below = parseList(Stop::Bracket);
        lexer_.next(); // ]
    }
    n.lists.push_back(std::move(below));
    n.lists.push_back(parseArgument(("\\" + name.toLatin1()).constData()));
    return n;
}

Node MathParser::parseParenthesizedMod()
{
    NodeList body;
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

Node MathParser::parseRadical()
{
    Node r;
    r.kind = Node::Radical;
    NodeList index;
    if (lexer_.peek().isChar('[')) {
        lexer_.next();
        index = parseList(Stop::Bracket);
        lexer_.next(); // ]
    }
    r.lists.push_back(parseArgument("\\sqrt"));
    r.lists.push_back(std::move(index));
    return r;
}

char32_t MathParser::parseDelimiter(const char *command)
{
    static const std::u32string delimiters = U"()[]|/.\\{}\u2016\u27E8\u27E9\u230A\u230B"
                                             U"\u2308\u2309\u2191\u2193\u2195\u21D1\u21D3\u21D5";
    Token t = lexer_.next();
    while (t.type == Token::Space)
        t = lexer_.next();
    char32_t cp = 0;
    if (t.type == Token::Char)
        cp = t.cp == '<' ? 0x27E8 : t.cp == '>' ? 0x27E9 : t.cp;
    else if (t.type == Token::Command && FindSymbol(t.text))
        cp = FindSymbol(t.text)->cp;
    if (cp == 0 || delimiters.find(cp) == std::u32string::npos)
        fail(QStringLiteral("missing delimiter after %1").arg(QLatin1String(command)), t.position);
    return cp;
}

Node MathParser::parseLeftRight()
{
    Node n;
    n.kind = Node::LeftRight;
    n.type = AtomType::Inner;
    n.left = parseDelimiter("\\left");
    n.lists.push_back(parseList(Stop::Right));
    lexer_.next(); // \right, checked by parseList
    n.right = parseDelimiter("\\right");
    return n;
}

Node MathParser::parseBigDelimiter(const QString &name)
{
    static const QStringList sizes = { "big", "Big", "bigg", "Bigg" };
    QString base = name;
    AtomType type = AtomType::Ord;
    if (!sizes.contains(name)) {
        const QChar suffix = name.back();
        type = suffix == 'l' ? AtomType::Open : suffix == 'r' ? AtomType::Close : AtomType::Rel;
        base.chop(1);
    }
    Node n = makeSymbol(parseDelimiter(name.toLatin1().constData()), type);
    n.bigSize = int(sizes.indexOf(base)) + 1;
    return n;
}

Node MathParser::parseText(const Token &t)
{
    Alphabet alphabet = Alphabet::Roman;
    textAlphabet(t.text, &alphabet);
    Node n;
    n.kind = Node::Text;
    n.type = AtomType::Ord;
    const QString raw = readRawGroup("\\text");
    if (alphabet == Alphabet::Roman) {
        n.text = raw;
        return n;
    }
    for (uint cp : raw.toUcs4())
        n.text += fromCp(MapAlphabet(cp, alphabet));
    return n;
}

QString MathParser::readRawGroup(const char *command)
{
    Token t = lexer_.next();
    while (t.type == Token::Space)
        t = lexer_.next();
    if (t.type != Token::BeginGroup) {
        if (t.type == Token::Char)
            return fromCp(t.cp);
        fail(QStringLiteral("missing argument for %1").arg(QLatin1String(command)), t.position);
    }
    QString text;
    int nesting = 1;
    for (;;) {
        t = lexer_.next();
        switch (t.type) {
        case Token::End:
            fail(QStringLiteral("missing }"), t.position);
        case Token::BeginGroup:
            ++nesting;
            continue;
        case Token::EndGroup:
            if (--nesting == 0)
                return text;
            continue;
        case Token::Space:
            text += QLatin1Char(' ');
            continue;
        case Token::Command:
            // Escaped characters stand for themselves; other commands keep
            // their spelling, as text does not interpret them.
            text += t.text.size() == 1 ? t.text : QLatin1Char('\\') + t.text + QLatin1Char(' ');
            continue;
        default:
            text += fromCp(t.cp);
        }
    }
}

Node MathParser::parseNegation()
{
    Token t = lexer_.next();
    while (t.type == Token::Space)
        t = lexer_.next();
    if (t.type == Token::End)
        fail(QStringLiteral("missing argument for \\not"), t.position);
    Node base = parseAtom(t);
    if (base.kind == Node::Symbol) {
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
    return makeGroup(std::move(list), type);
}

qreal MathParser::parseDimension(const QString &text)
{
    const QString s = text.trimmed();
    int i = 0;
    while (
        i < s.size() && (s.at(i).isDigit() || s.at(i) == '.' || s.at(i) == '-' || s.at(i) == '+'))
        ++i;
    const qreal value = s.left(i).toDouble();
    const QString unit = s.mid(i).trimmed();
    // 1 em = 18 mu; a point is taken as a tenth of an em, as at 10pt.
    static const QHash<QString, qreal> perUnit = {
        { "em", 18 },
        { "ex", 7.74 },
        { "mu", 1 },
        { "pt", 1.8 },
        { "px", 1.8 },
        { "mm", 5.12 },
        { "cm", 51.2 },
    };
    // A hundred em either way is more than any page needs, and keeps sizes
    // far from overflowing.
    return qBound(-1800.0, value * perUnit.value(unit, 1.8), 1800.0);
}

Node MathParser::parseEnvironment()
{
    const QString name = readRawGroup("\\begin");
    const EnvironmentShape shape = environmentShape(name);
    Node a;
    a.kind = Node::Array;
    a.type = AtomType::Inner;
    a.align = QString::fromLatin1(shape.align);
    a.alternateGaps = shape.alternate;
    a.displayCells = shape.display;
    if (name == QLatin1String("array")) {
        for (QChar c : readRawGroup("\\begin{array}")) {
            if (c == 'l' || c == 'c' || c == 'r')
                a.align += c;
            else if (c == '|')
                a.columnRules.push_back(a.align.size());
        }
        if (a.align.isEmpty())
            a.align = QStringLiteral("c");
    }
    if (name == QLatin1String("smallmatrix"))
        a.style = MathStyle::Script;
    parseCells(a, Stop::Cell);
    const Token end = lexer_.next(); // \end, checked by parseList
    const QString endName = readRawGroup("\\end");
    if (endName != name)
        fail(QStringLiteral("\\begin and \\end do not match"), end.position);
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

void MathParser::parseRowRules(Node &array, int boundary)
{
    for (;;) {
        while (lexer_.peek().type == Token::Space)
            lexer_.next();
        if (!lexer_.peek().isCommand("hline"))
            return;
        lexer_.next();
        array.rowRules.push_back(boundary);
    }
}

qreal MathParser::parseRowGap()
{
    if (!lexer_.peek().isChar('['))
        return 0;
    lexer_.next();
    QString text;
    for (Token d = lexer_.next(); !d.isChar(']'); d = lexer_.next()) {
        if (d.type == Token::End)
            fail(QStringLiteral("missing ]"), d.position);
        if (d.type == Token::Char)
            text += fromCp(d.cp);
    }
    return parseDimension(text) / 18;
}

void MathParser::parseCells(Node &array, Stop stop)
{
    int column = 0;
    int columns = 0;
    std::vector<std::vector<NodeList>> rows(1);
    std::vector<qreal> gaps;
    parseRowRules(array, 0);
    for (;;) {
        NodeList cell = parseList(stop);
        // The right-hand cell of an aligned pair starts with an empty atom so
        // that a leading relation is spaced as after something.
        if (array.alternateGaps && column % 2 == 1)
            cell.insert(cell.begin(), makeGroup({}));
        rows.back().push_back(std::move(cell));
        const Token t = lexer_.peek();
        if (t.type == Token::AlignTab) {
            lexer_.next();
            ++column;
            continue;
        }
        if (!t.isCommand("\\") && !t.isCommand("cr"))
            break;
        lexer_.next();
        gaps.push_back(parseRowGap());
        columns = std::max(columns, column + 1);
        column = 0;
        rows.emplace_back();
        parseRowRules(array, int(rows.size()) - 1);
    }
    columns = std::max(columns, column + 1);
    // A trailing \\ leaves an empty last row, which TeX does not show.
    if (rows.size() > 1 && rows.back().size() == 1 && rows.back().front().empty()) {
        rows.pop_back();
        gaps.pop_back();
    }
    array.columns = columns;
    for (auto &row : rows) {
        row.resize(columns);
        for (NodeList &cell : row)
            array.lists.push_back(std::move(cell));
    }
    array.rowGaps = std::move(gaps);
}

} // namespace silk::mmath
