/*
 * Builds each language's word tables lazily, scanning the whole compiled-in list for that
 * language's lines and sorting each word into one of five kind tables by its first character.
 * languageWords keeps one LanguageWords per language in a static array, so the list is scanned
 * once per language on first use, without locking.
 */
#include "keywordtables.h"

#include <QDebug>
#include <QLatin1String>

#include <cstring>
#include <memory>

namespace silk {

namespace {

// Indexed by WordLanguage's value, so the order must match the enum.
const char *const kLanguageNames[kWordLanguageCount] = { "cpp", "javascript", "shell", "php", "qml",
    "python", "rust", "java", "csharp", "go", "v", "sql", "json", "css", "typescript", "yaml",
    "vex", "cmake", "make" };

const char *const kKindNames[kWordKindCount]
    = { "types", "keywords", "builtins", "literals", "others" };

int KindIndex(QLatin1String name)
{
    for (int kind = 0; kind < kWordKindCount; ++kind) {
        if (name == QLatin1String(kKindNames[kind]))
            return kind;
    }
    return -1;
}

// Fills `words` with the lines of `language` from the compiled-in list. A
// malformed line is a build fault: it is logged and skipped.
void Load(WordLanguage language, LanguageWords *words)
{
    const QLatin1String wanted(kLanguageNames[static_cast<int>(language)]);
    const char *line = kCodeWords;
    while (*line) {
        const char *end = std::strchr(line, '\n');
        // The last line may lack a '\n': its length runs to the terminator and the pointer stops
        // on it, which ends the loop.
        const int length = end ? static_cast<int>(end - line) : static_cast<int>(std::strlen(line));
        const QLatin1String text(line, length);
        line += length + (end ? 1 : 0);
        const int first = text.indexOf(QLatin1Char(':'));
        const int second = first < 0 ? -1 : text.indexOf(QLatin1Char(':'), first + 1);
        // For "cpp:keywords:if", first is 3, second is 12 and the word is "if"; a missing colon,
        // an unknown kind or nothing after the second colon rejects the line.
        const int kind = second < 0 ? -1 : KindIndex(text.mid(first + 1, second - first - 1));
        if (kind < 0 || second + 1 >= text.size()) {
            if (!text.isEmpty())
                qWarning() << "[Highlight] bad word-list line:" << QString(text);
            continue;
        }
        if (text.left(first) == wanted)
            words->tables[kind].add(QString(text.mid(second + 1)));
    }
}

} // namespace

void WordTable::add(const QString &word)
{
    const ushort first = word.at(0).unicode();
    if (first >= words_.size()) {
        qWarning() << "[Highlight] word outside Latin-1 skipped:" << word;
        return;
    }
    // Prepending puts later words first: with "in" listed before "int", the 'i' entry becomes
    // ["int", "in"].
    words_[first].prepend(word);
    ++size_;
}

const QVector<QString> &WordTable::noWords()
{
    static const QVector<QString> none;
    return none;
}

const LanguageWords &languageWords(WordLanguage language)
{
    static std::array<std::unique_ptr<LanguageWords>, kWordLanguageCount> built;
    std::unique_ptr<LanguageWords> &slot = built[static_cast<int>(language)];
    if (!slot) {
        slot = std::make_unique<LanguageWords>();
        Load(language, slot.get());
    }
    return *slot;
}

} // namespace silk
