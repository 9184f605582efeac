#include "mathparser.h"

#include "mathparser_p.h"

#include <algorithm>
#include <iterator>

namespace silk::mmath {

namespace {

// Deeper nesting than this is refused instead of risking the stack. A
// level is a list inside the formula (a group, an argument, a cell, what
// \left and \right enclose) or an atom that is another atom's argument
// without braces (\sqrt\sqrt x); the formula's own list is none.
constexpr int kMaxNesting = 64;

bool isPrime(const Node &node)
{
    return node.kind == Node::Symbol && node.cp >= 0x2032 && node.cp <= 0x2034;
}

// True when the superscript is primes only (x_1' and x_1'' put theirs there).
bool isPrimes(const NodeList &sup)
{
    return !sup.empty() && std::all_of(sup.begin(), sup.end(), isPrime);
}

bool isLatinLetterOrDigit(char32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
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
        if (stop == Stop::Dollar)
            fail(QStringLiteral("missing $"), t.position);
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
        return (stop == Stop::Bracket && t.cp == ']') || (stop == Stop::Dollar && t.cp == '$');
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

void MathParser::enterLevel(int position)
{
    if (++depth_ > kMaxNesting + 1)
        fail(QStringLiteral("formula nested too deeply"), position);
}

NodeList MathParser::parseList(Stop stop)
{
    enterLevel(lexer_.position());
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
        if (base.hasSub) {
            attachPrimeBesideSubscript(base, t);
            return;
        }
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
    // After primes a superscript joins them, as TeX reads x_1'^2 as x_1^{\prime 2}.
    if (sup && base.hasSup && isPrimes(base.sup)) {
        NodeList more = parseArgument("^");
        base.sup.insert(base.sup.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
        return;
    }
    if (sup ? base.hasSup : base.hasSub)
        fail(sup ? QStringLiteral("double superscript") : QStringLiteral("double subscript"),
            t.position);
    (sup ? base.sup : base.sub) = parseArgument(sup ? "^" : "_");
    (sup ? base.hasSup : base.hasSub) = true;
}

// Beside a subscript a prime is the base's superscript, so that it stands
// over the subscript and not after it: x_1' is x^{\prime}_1. Two and three
// primes become the font's double and triple primes.
void MathParser::attachPrimeBesideSubscript(Node &base, const Token &t)
{
    if (base.hasSup && !isPrimes(base.sup))
        fail(QStringLiteral("double superscript"), t.position);
    if (base.hasSup && base.sup.back().cp < 0x2034) {
        ++base.sup.back().cp;
        return;
    }
    base.sup.push_back(makeSymbol(0x2032, AtomType::Ord));
    base.hasSup = true;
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
    list.push_back(parseNestedAtom(t));
    return list;
}

NodeList MathParser::parseGroupBody()
{
    NodeList list = parseList(Stop::Brace);
    lexer_.next(); // the closing brace, checked by parseList
    return list;
}

Node MathParser::parseNestedAtom(const Token &t)
{
    // Commands take arguments without braces (\sqrt\sqrt x), so atoms nest
    // too and are counted with lists.
    enterLevel(t.position);
    Node node = parseAtom(t);
    --depth_;
    return node;
}

Node MathParser::parseAtom(const Token &t)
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
