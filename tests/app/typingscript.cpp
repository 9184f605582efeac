/*
 * Splits a typing script into steps in order. Each key symbol becomes a single key press, each
 * "{...}" with something inside becomes a key step through KeyStep, and every other character
 * joins the last text step, so a run of plain characters stays one step.
 */
#include "typingscript.h"

#include <QHash>

namespace pennaro::test {

namespace {

const QHash<QChar, QString> &KeySymbols()
{
    static const QHash<QChar, QString> symbols {
        { QChar(0x23CE), QStringLiteral("Return") },
        { QChar(0x21E5), QStringLiteral("Tab") },
        { QChar(0x232B), QStringLiteral("BackSpace") },
    };
    return symbols;
}

void AddText(QList<TypingStep> *steps, QChar c)
{
    // A text step is started only when there is no step yet or the last one is a key.
    if (steps->isEmpty() || steps->last().key)
        steps->append(TypingStep { false, QString(), 1 });
    steps->last().text += c;
}

// The key of "{name}" or "{name*N}".
TypingStep KeyStep(const QString &inside)
{
    const int star = inside.lastIndexOf('*');
    bool ok = false;
    // A count is read only when '*' is not first and what follows is a positive number; "{a*0}" is
    // the key "a*0" pressed once.
    const int times = star > 0 ? inside.mid(star + 1).toInt(&ok) : 1;
    if (star > 0 && ok && times > 0)
        return TypingStep { true, inside.left(star), times };
    return TypingStep { true, inside, 1 };
}

} // namespace

QList<TypingStep> ParseTypingScript(const QString &script)
{
    QList<TypingStep> steps;
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (KeySymbols().contains(c)) {
            steps.append(TypingStep { true, KeySymbols().value(c), 1 });
            continue;
        }
        const int close = c == '{' ? script.indexOf('}', i + 1) : -1;
        // "{}" (close is i + 1) and an unclosed "{" (close is -1) are not keys; their characters
        // are typed as text.
        if (close > i + 1) {
            steps.append(KeyStep(script.mid(i + 1, close - i - 1)));
            i = close;
            continue;
        }
        AddText(&steps, c);
    }
    return steps;
}

} // namespace pennaro::test
