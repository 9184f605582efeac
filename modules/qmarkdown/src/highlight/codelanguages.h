#pragma once

// The code languages: the names a code frame may carry, the block states
// they give, and what the code step does in each state. A language has an
// even state; the next odd state is the same language inside an open block
// comment, and a state 300 higher the same language opened by a tilde fence.

#include <QChar>
#include <QHash>
#include <QString>

namespace silk {

// Language name (exact, case-sensitive) to language state.
const QHash<QString, int> &codeLanguages();

struct CodeHandling
{
    enum Scanner { Words, Xml, Ini, TaggerScript };
    enum PostStep { NoPostStep, CssStep, YamlStep, MakeStep };

    Scanner scanner = Words;
    int words = -1; // a WordLanguage, -1 for no word tables
    QChar lineComment; // null: "//" and "/* */" comments
    PostStep postStep = NoPostStep;
};

// What the code step does in `state`; states of no language get no tables
// and C-style comments.
CodeHandling codeHandling(int state);

} // namespace silk
