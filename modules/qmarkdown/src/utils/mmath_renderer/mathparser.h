#pragma once

#include <QHash>
#include <QString>

#include "mathlexer.h"
#include "mathnode.h"
#include "mathsymbols.h"

namespace silk::mmath {

// The outcome of parsing one formula: the node list, or a message saying
// what is structurally wrong and where (a UTF-16 offset in the source).
struct ParseResult
{
    NodeList nodes;
    QString error;
    int errorPosition = -1;

    bool ok() const { return error.isEmpty(); }
};

// A recursive-descent parser for the TeX subset we typeset. It is lenient:
// an unknown command becomes an Unknown node (drawn as its name in red);
// only structural faults fail the parse: unbalanced braces, \left without
// \right and the reverse, \begin and \end that do not match, a command
// missing its argument, a doubled script and nesting beyond a safe depth.
// Holds no state between calls; one instance per parse.
class MathParser
{
public:
    static ParseResult Parse(const QString &source);

private:
    enum class Stop : quint8 { Top, Brace, Bracket, Right, Cell, Dollar };
    struct Error
    {
        QString message;
        int position;
    };

    explicit MathParser(const QString &source);

    // One level deeper; fails past the deepest nesting allowed.
    void enterLevel(int position);
    // Returns the list up to the token that ends it (not consumed).
    NodeList parseList(Stop stop);
    bool isListEnd(const Token &t, Stop stop);
    void parseInfixFraction(NodeList &list, const Token &t, Stop stop);
    void attachScript(NodeList &list, const Token &t);
    void attachPrimeBesideSubscript(Node &base, const Token &t);
    bool applyLimits(NodeList &list, const Token &t);
    Node parseAtom(const Token &t);
    // An atom that is another atom's argument without braces: a level.
    Node parseNestedAtom(const Token &t);
    Node parseCharacter(const Token &t);
    Node parseCommand(const Token &t);
    bool parseNamedSymbol(const QString &name, Node *node);
    void parseCells(Node &array, Stop stop);
    void parseRowRules(Node &array, int boundary);
    qreal parseRowGap();

    // Handlers of commands (mathcommands.cpp), each given the command's name.
    using Handler = Node (MathParser::*)(const QString &name);
    static const QHash<QString, Handler> &handlers();
    Node parseAlphabet(const QString &name);
    Node parseAlphabetSwitch(const QString &name);
    Node parseStyleChange(const QString &name);
    Node parseClassChange(const QString &name);
    Node parseWrapped(const QString &name);
    Node parseAccent(const QString &name);
    Node parseFraction(const QString &name);
    Node parseRadical(const QString &name);
    Node parseLeftRight(const QString &name);
    Node parseMiddle(const QString &name);
    Node parseBigDelimiter(const QString &name);
    Node parseStacked(const QString &name);
    Node parseOverUnder(const QString &name);
    Node parseExtensibleArrow(const QString &name);
    Node parseLine(const QString &name);
    Node parseOperatorName(const QString &name);
    Node parseMod(const QString &name);
    Node parseParenthesizedMod(const QString &name);
    Node parseText(const QString &name);
    Node parseNegation(const QString &name);
    Node parseHorizontalSpace(const QString &name);
    Node parseNothing(const QString &name);
    Node parseEnvironment(const QString &name);
    Node withAlphabet(Alphabet a);

    NodeList parseArgument(const char *command);
    NodeList parseGroupBody();
    QString readRawGroup(const char *command);
    char32_t parseDelimiter(const char *command);
    qreal parseDimension(const QString &text);
    [[noreturn]] void fail(const QString &message, int position);

    MathLexer lexer_;
    Alphabet alphabet_ = Alphabet::Default;
    int depth_ = 0;
};

} // namespace silk::mmath
