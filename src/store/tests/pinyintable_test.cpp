// The pinyin table: reading its lines, converting and matching text, and the
// table generated at build time from the Unihan readings.
#include <set>

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "logcapture.h"
#include "searchtestmodel.h"

namespace {

using pennaro::test::TableFromText;

TEST(PinyinTableRead, FirstReadingWinsAndBadLinesAreSkipped)
{
    pennaro::test::LogCapture log;
    const QByteArray lines = QByteArray("参 can\n参 shen\n北 bei\n京 JING\n\n")
        + QByteArray("\0 zero\n", 7) + "\xEF\xBF\xBF ffff\n" + " leading\n" + "行\n" + "行 xing\n";
    const auto table = TableFromText(lines);
    // 参 has two lines, and the first one, "can", keeps the slot.
    EXPECT_EQ(table->Reading(QChar(0x53C2)), "can");
    EXPECT_EQ(table->Reading(QChar(0x5317)), "bei");
    // The reading is stored case-folded, so "JING" becomes "jing".
    EXPECT_EQ(table->Reading(QChar(0x4EAC)), "jing") << "kept case-folded";
    EXPECT_EQ(table->Reading(QChar(0)), "");
    EXPECT_EQ(table->Reading(QChar(0xFFFF)), "");
    // A line without a reading leaves the slot to a later line.
    EXPECT_EQ(table->Reading(QChar(0x884C)), "xing");
    // Three of the bad lines log an unknown character.
    EXPECT_EQ(log.count("unknow character "), 3) << log.lines().join("\n").toStdString();
}

struct ConvertCase
{
    QString text;
    QString pinyin;
};

TEST(PinyinTableConvert, KeepsOnlyReadings)
{
    const auto table = TableFromText("北 bei\n京 jing\n参 can\n");
    // Only characters with a reading contribute. Digits, spaces, Latin letters, unknown characters
    // and the character outside the BMP are all skipped.
    const ConvertCase cases[] = {
        { "北京 2008", "beijing" },
        { "Beijing", "" },
        { "", "" },
        { "参北参", "canbeican" },
        { "北\xF0\x9F\x98\x80京", "beijing" },
        { "未知", "" },
    };
    for (const ConvertCase &c : cases)
        EXPECT_EQ(table->ToPinyin(c.text), c.pinyin) << c.text.toStdString();
}

struct MatchCase
{
    QString text;
    QStringList words;
    bool match;
};

TEST(PinyinTableMatch, EveryWordInThePinyinIgnoringCase)
{
    const auto table = TableFromText("北 bei\n京 jing\n参 can\n加 jia\n");
    // Each word must occur, ignoring case, in the joined pinyin of the text. "eiji" matches across
    // the syllable boundary in "beijing", "jiabei" spans the space in "canjiabeijing", and an
    // empty word list never matches.
    const MatchCase cases[] = {
        { "北京", { "BEI", "jing" }, true },
        { "北京", { "jingbei" }, false },
        { "北京", { "eiji" }, true },
        { "北京", {}, false },
        { "北京", { "bei", "can" }, false },
        { "参加 北京", { "jiabei" }, true },
        // Latin text has no pinyin of its own.
        { "bei jing", { "bei" }, false },
        // The text ends at its first U+0000 for matching.
        { QString("北") + QChar(0) + "京", { "jing" }, false },
        { QString("北") + QChar(0) + "京", { "bei" }, true },
    };
    for (const MatchCase &c : cases) {
        EXPECT_EQ(table->MatchPinyin(c.text, c.words), c.match)
            << c.text.toStdString() << " / " << c.words.join(",").toStdString();
    }
}

// The table embedded in the application, read as the program reads it.
class GeneratedTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile file(":/assets/pinyin_utf8.txt");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        // The raw text is kept so readings can be listed per line, and the file is rewound so the
        // table reads it from the start.
        text = QString::fromUtf8(file.readAll());
        file.seek(0);
        table.Read(&file);
    }

    // Every reading of one character, in file order, gathered from the lines that begin with it
    // and a space.
    QStringList ReadingsOf(const QString &character) const
    {
        QStringList readings;
        for (const QString &line : text.split('\n')) {
            if (line.startsWith(character + " "))
                readings << line.mid(character.size() + 1);
        }
        return readings;
    }

    QString text;
    PinyinTable table;
};

TEST_F(GeneratedTable, CustomaryReadingsComeFirst)
{
    EXPECT_EQ(table.Reading(QChar(0x53C2)), "can"); // 参
    EXPECT_EQ(table.Reading(QChar(0x5317)), "bei"); // 北
    EXPECT_EQ(table.Reading(QChar(0x4EAC)), "jing"); // 京
    // The file writes ü as v.
    EXPECT_EQ(table.Reading(QChar(0x7EFF)), "lv"); // 绿: ü is written v
    EXPECT_EQ(table.ToPinyin("北京 2008"), "beijing");
    const QStringList chang = ReadingsOf("长");
    // A character with several customary readings has a line for each.
    EXPECT_TRUE(chang.contains("zhang") && chang.contains("chang"))
        << chang.join(",").toStdString();
    EXPECT_EQ(ReadingsOf("参").first(), "can");
}

TEST_F(GeneratedTable, CoversCommonCharactersWithPlainReadings)
{
    // Every reading is 1 to 6 lowercase ASCII letters, with no tone marks or ü.
    const QRegularExpression plain("^[a-z]{1,6}$");
    std::set<QString> characters;
    int lines = 0;
    for (const QString &line : text.split('\n', Qt::SkipEmptyParts)) {
        ++lines;
        const QStringList fields = line.split(' ');
        ASSERT_EQ(fields.size(), 2) << line.toStdString();
        // One UTF-16 unit per character means every listed character lies in the BMP.
        ASSERT_EQ(fields[0].size(), 1) << line.toStdString();
        ASSERT_TRUE(plain.match(fields[1]).hasMatch()) << line.toStdString();
        characters.insert(fields[0]);
    }
    EXPECT_GT(characters.size(), 20000u);
    // More lines than distinct characters proves that some characters have more than one reading.
    EXPECT_GT(lines, int(characters.size())) << "some characters have several readings";
}

} // namespace
