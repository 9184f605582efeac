#pragma once

// The word tables of the code languages: five per language (types, keywords,
// builtins, literals, others), each mapping a first character to the words
// that begin with it, in the order they are tried. The words come from the
// compiled-in list codewords.txt ("language:table:word" lines); a word listed
// later is tried before the earlier ones of its first character. A language's
// tables are built on its first use and then shared unchanged. Main thread
// only.

#include <QString>
#include <QVector>

#include <array>

namespace silk {

enum class WordLanguage {
    Cpp, // C and C++
    JavaScript,
    Shell,
    Php,
    Qml,
    Python,
    Rust,
    Java,
    CSharp,
    Go,
    V,
    Sql,
    Json,
    Css,
    TypeScript,
    Yaml,
    Vex,
    CMake,
    Make,
};
constexpr int kWordLanguageCount = 19;

// In the order the code scanner tries them, except that literals come
// before builtins there.
enum class WordKind { Types, Keywords, Builtins, Literals, Others };
constexpr int kWordKindCount = 5;

class WordTable
{
public:
    // `word` is tried before the words of its first character added earlier.
    void add(const QString &word);

    // The words beginning with `first`, in the order they are tried.
    const QVector<QString> &wordsFor(QChar first) const
    {
        return first.unicode() < words_.size() ? words_[first.unicode()] : noWords();
    }
    int size() const { return size_; }

private:
    static const QVector<QString> &noWords();

    // Words are Latin-1, so their first character indexes the array.
    std::array<QVector<QString>, 256> words_;
    int size_ = 0;
};

struct LanguageWords
{
    std::array<WordTable, kWordKindCount> tables;
    const WordTable &table(WordKind kind) const { return tables[static_cast<int>(kind)]; }
};

// The tables of `language`, built on the first call for it.
const LanguageWords &languageWords(WordLanguage language);

// The compiled-in word list (generated from codewords.txt).
extern const char kCodeWords[];

} // namespace silk
