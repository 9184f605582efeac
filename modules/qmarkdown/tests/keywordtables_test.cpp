// The word tables of the code languages: sizes per language and table, and
// the order in which words of one first character are tried.
#include <gtest/gtest.h>

#include "keywordtables.h"

#include <array>

using silk::languageWords;
using silk::WordKind;
using silk::WordLanguage;

// Each row's sizes array is indexed by the integer value of WordKind, since the loop below casts 0
// to kWordKindCount-1 into WordKind, so the order of the five numbers must follow that enum.
TEST(KeywordTables, EveryLanguageHasItsWordCounts)
{
    struct Row
    {
        WordLanguage language;
        std::array<int, 5> sizes; // types, keywords, builtins, literals, others
    };
    const Row rows[] = {
        { WordLanguage::Cpp, { 24, 43, 111, 4, 13 } },
        { WordLanguage::JavaScript, { 11, 37, 56, 6, 0 } },
        { WordLanguage::Shell, { 0, 13, 135, 2, 0 } },
        { WordLanguage::Php, { 4, 57, 0, 3, 18 } },
        { WordLanguage::Qml, { 9, 84, 0, 2, 1 } },
        { WordLanguage::Python, { 0, 33, 80, 3, 1 } },
        { WordLanguage::Rust, { 25, 50, 0, 2, 34 } },
        { WordLanguage::Java, { 10, 53, 0, 2, 0 } },
        { WordLanguage::CSharp, { 17, 80, 0, 3, 12 } },
        { WordLanguage::Go, { 22, 23, 15, 4, 0 } },
        { WordLanguage::V, { 19, 19, 0, 2, 0 } },
        { WordLanguage::Sql, { 0, 297, 15, 3, 0 } },
        { WordLanguage::Json, { 0, 0, 0, 3, 0 } },
        { WordLanguage::Css, { 181, 3, 0, 0, 0 } },
        { WordLanguage::TypeScript, { 3, 46, 54, 6, 0 } },
        { WordLanguage::Yaml, { 0, 0, 0, 3, 0 } },
        { WordLanguage::Vex, { 20, 13, 657, 3, 9 } },
        { WordLanguage::CMake, { 0, 156, 185, 8, 205 } },
        { WordLanguage::Make, { 39, 14, 0, 2, 3 } },
    };
    // The rows must number exactly kWordLanguageCount, so a language added to the enum without a
    // row fails here before any size is compared.
    ASSERT_EQ(std::size(rows), static_cast<size_t>(silk::kWordLanguageCount));
    for (const Row &row : rows) {
        const silk::LanguageWords &words = languageWords(row.language);
        for (int kind = 0; kind < silk::kWordKindCount; ++kind)
            EXPECT_EQ(words.table(static_cast<WordKind>(kind)).size(), row.sizes[kind])
                << "language " << static_cast<int>(row.language) << " table " << kind;
    }
}

// Words sharing a first character come back from wordsFor in their trial order; "include" precedes
// "include_once" while "require_once" precedes "require", so that order is not by length.
TEST(KeywordTables, AWordListedLaterIsTriedFirst)
{
    const silk::WordTable &others = languageWords(WordLanguage::Php).table(WordKind::Others);
    const QVector<QString> i = others.wordsFor(QLatin1Char('i'));
    ASSERT_EQ(i.size(), 2);
    EXPECT_EQ(i.at(0), QLatin1String("include"));
    EXPECT_EQ(i.at(1), QLatin1String("include_once"));
    const QVector<QString> r = others.wordsFor(QLatin1Char('r'));
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r.at(0), QLatin1String("require_once"));
    EXPECT_EQ(r.at(1), QLatin1String("require"));
}

// Entries are kept as literal strings: the '?' in "ifn?def" and the '!' in "macro_rules!" are not
// treated as patterns or split off, and "printfread" is one word.
TEST(KeywordTables, GluedWordsStayAsListed)
{
    const QVector<QString> p
        = languageWords(WordLanguage::Shell).table(WordKind::Builtins).wordsFor(QLatin1Char('p'));
    EXPECT_TRUE(p.contains(QLatin1String("printfread")));
    const QVector<QString> i
        = languageWords(WordLanguage::Make).table(WordKind::Keywords).wordsFor(QLatin1Char('i'));
    EXPECT_TRUE(i.contains(QLatin1String("ifn?def")));
    EXPECT_TRUE(languageWords(WordLanguage::Rust)
                    .table(WordKind::Others)
                    .wordsFor(QLatin1Char('m'))
                    .contains(QLatin1String("macro_rules!")));
}

// A character that no word starts with, whether ASCII or CJK, gives an empty list rather than a
// failure.
TEST(KeywordTables, AFirstCharacterWithoutWordsHasNone)
{
    const silk::WordTable &types = languageWords(WordLanguage::Cpp).table(WordKind::Types);
    EXPECT_TRUE(types.wordsFor(QLatin1Char('z')).isEmpty());
    EXPECT_TRUE(types.wordsFor(QChar(0x4e2d)).isEmpty());
    // languageWords hands back the same object on every call, so references into its tables stay
    // valid.
    EXPECT_EQ(&languageWords(WordLanguage::Cpp), &languageWords(WordLanguage::Cpp));
}
