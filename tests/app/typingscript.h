#pragma once

// Typing scripts: what a user types, written as text with the keys that
// type no character in between.
//   plain characters    typed as they are (any script, CJK too)
//   "⏎" "⇥" "⌫"          Return, Tab, BackSpace
//   "{name}"            one press of the xdotool key name, chords allowed
//                       ("{ctrl+b}", "{shift+Left}", "{braceleft}")
//   "{name*N}"          the same N times
#include <QList>
#include <QString>

namespace pennaro::test {

struct TypingStep
{
    // A key name for xdotool key, or text for xdotool type.
    bool key = false;
    QString text;
    int times = 1;

    bool operator==(const TypingStep &other) const
    {
        return key == other.key && text == other.text && times == other.times;
    }
};

// The steps of `script`, text runs kept whole; an unclosed "{" is typed.
QList<TypingStep> ParseTypingScript(const QString &script);

} // namespace pennaro::test
