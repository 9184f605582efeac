// The diff library against the reference implementation of the patch text
// format (Debian's python3-diff-match-patch, run as a separate process), and
// the cases where we deliberately differ: surrogate pairs and malformed text.
#include "diffhelper.h"
#include "diffmatchpatch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <random>

using pennaro::Diff;
using pennaro::DiffList;
using pennaro::DiffMatchPatch;
using pennaro::PatchList;

namespace {

// Texts are built from tokens so that an edit never cuts a character apart.
const QStringList kMarkdown = { "# Heading\n", "- item\n", "**bold** ", "`code` ", "\n\n",
    "[link](http://x.y/z?a=1&b=2#f) ", "| a | b |\n", "    indented\n", "100% ", "\t", "word ",
    "another ", "x", "y", ".", "\r\n", "<b>&amp;</b>", "{\"k\": [1, 2]}" };
// Every token here is made of single UTF-16 units, so no surrogate pair can occur and the
// reference is expected to match on all cases.
const QStringList kCjk
    = { "中文", "段落，", "测试。", "汉字", "包含一些文字", "。", "「引号」", " " };
// One emoji per high surrogate, so that the reference (which works unit by
// unit) has no reason to split a pair and its output can be compared exactly.
const QStringList kEmoji = { QString::fromUtf8("🌍"), QString::fromUtf8("😀"),
    QString::fromUtf8("🤔"), QString::fromUtf8("𠀀"), "a", "b", " ", "\n" };

// One vocabulary per instance of the cross-check; name also becomes the instance's suffix in the
// test name.
struct Flavour
{
    const char *name;
    QStringList tokens;
    // Share of cases (percent) where the reference keeps surrogate pairs
    // whole, so that its patch can be compared with ours.
    int minComparedPercent;
};

// Seeded mt19937, so a given seed always yields the same texts and edits and a failing case can be
// reproduced.
class PairGenerator
{
public:
    explicit PairGenerator(unsigned seed)
        : random_(seed)
    {
    }

    // Draws count tokens uniformly with replacement; a count of 0 gives an empty list.
    QStringList Tokens(const QStringList &vocabulary, int count)
    {
        QStringList out;
        for (int i = 0; i < count; ++i)
            out << vocabulary[Pick(vocabulary.size())];
        return out;
    }

    // A few insertions, deletions (some longer than 32 units) and replacements.
    QStringList Mutate(QStringList tokens, const QStringList &vocabulary)
    {
        // Between one and four edits, each at a random token index, so edits may overlap or undo
        // one another.
        const int edits = 1 + Pick(4);
        for (int e = 0; e < edits; ++e) {
            // An empty list still takes insertions at 0; the removing branches check at < size
            // before touching the list.
            const int at = tokens.isEmpty() ? 0 : Pick(tokens.size());
            switch (Pick(4)) {
            case 0:
                // Each drawn token goes in at the same index, so they land in reverse order; with
                // random tokens this makes no difference.
                for (const QString &t : Tokens(vocabulary, 1 + Pick(6)))
                    tokens.insert(at, t);
                break;
            case 1: { // a long deletion
                int removed = 0;
                // Keeps removing while 40 units or fewer are gone, so it stops only past 40 or at
                // the end of the list. With 10-unit tokens it removes five: 10, 20, 30, 40 (still
                // not over 40), then 50.
                while (at < tokens.size() && removed <= 40) {
                    removed += tokens[at].size();
                    tokens.removeAt(at);
                }
                break;
            }
            case 2:
                if (at < tokens.size())
                    tokens.removeAt(at);
                break;
            default:
                if (at < tokens.size())
                    tokens[at] = vocabulary[Pick(vocabulary.size())];
                break;
            }
        }
        return tokens;
    }

    // Uniform in [0, n-1]; n must be at least 1, which every caller keeps by passing a non-empty
    // vocabulary or checking for empty first.
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

private:
    std::mt19937 random_;
};

// Sends each text as an array of UTF-16 code units rather than a JSON string, so both sides see
// exactly the same units, pairs included, whatever each does with string encoding.
QJsonArray Units(const QString &text)
{
    QJsonArray out;
    for (QChar c : text)
        out.append(int(c.unicode()));
    return out;
}

// Inverse of Units: each number is cut to 16 bits and becomes one QChar.
QString FromUnits(const QJsonArray &units)
{
    QString out;
    for (const QJsonValue &v : units)
        out += QChar(ushort(v.toInt()));
    return out;
}

// Runs one python3 process for the whole batch: the cases go into a temporary file as compact
// JSON, and the script's stdout is read back as a JSON array. EXPECT rather than ASSERT is used
// because ASSERT_* only works in void functions; on failure this returns whatever parsed, and the
// caller's size check stops the test.
QJsonArray RunReference(const QJsonArray &cases)
{
    QTemporaryFile input;
    EXPECT_TRUE(input.open());
    input.write(QJsonDocument(cases).toJson(QJsonDocument::Compact));
    // The child opens the file by name, so the buffered JSON must be on disk first; the
    // QTemporaryFile keeps the file alive until this function returns.
    input.flush();
    QProcess python;
    python.start("/usr/bin/python3", { PENNARO_DMP_REFERENCE, input.fileName() });
    // One 120-second limit covers all cases together.
    EXPECT_TRUE(python.waitForFinished(120000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// A pair counts as split when a piece starts on a low surrogate or ends on a high one. Only the
// two ends of each piece are checked, and empty pieces are skipped because front() and back() need
// a character.
bool SplitsAnyPair(const DiffList &diffs)
{
    for (const Diff &d : diffs) {
        if (!d.text.isEmpty()
            && (d.text.front().isLowSurrogate() || d.text.back().isHighSurrogate()))
            return true;
    }
    return false;
}

class ReferenceCrossCheck : public ::testing::TestWithParam<Flavour>
{
};

} // namespace

// Our patches must be the reference's byte for byte, and each side must be
// able to apply the other's.
TEST_P(ReferenceCrossCheck, PatchTextsMatchAndApplyBothWays)
{
    const Flavour flavour = GetParam();
    // The seed is a fixed constant plus the vocabulary size, so every run of a flavour builds the
    // same 150 pairs.
    PairGenerator gen(20261212u + flavour.tokens.size());
    const DiffMatchPatch dmp;
    QVector<QPair<QString, QString>> pairs;
    QJsonArray cases;
    for (int i = 0; i < 150; ++i) {
        // Between 5 and 94 tokens per source text.
        const QStringList tokens = gen.Tokens(flavour.tokens, 5 + gen.Pick(90));
        const QString a = tokens.join(QString());
        const QString b = gen.Mutate(tokens, flavour.tokens).join(QString());
        pairs.append({ a, b });
        // Our patch text is computed first and sent along as "ours", so the script can also apply
        // it to a and return the result as "applied".
        const QString ours = dmp.patch_toText(dmp.patch_make(a, b));
        cases.append(QJsonObject { { "a", Units(a) }, { "b", Units(b) }, { "ours", ours } });
    }
    // Results are matched to cases by index, which is why the sizes must agree before the loop.
    const QJsonArray results = RunReference(cases);
    ASSERT_EQ(results.size(), cases.size());

    int compared = 0;
    for (int i = 0; i < results.size(); ++i) {
        const QJsonObject r = results[i].toObject();
        const QString &a = pairs[i].first;
        const QString &b = pairs[i].second;
        const QString ours = cases[i].toObject()["ours"].toString();
        SCOPED_TRACE(QString("case %1: %2 -> %3").arg(i).arg(a, b).toStdString());
        EXPECT_TRUE(r["encoderOk"].toBool());
        EXPECT_TRUE(r["allOk"].toBool());
        EXPECT_EQ(FromUnits(r["applied"].toArray()), b) << "the reference applying our patch";
        // A null "ref" marks a case whose reference patch is left out of the text comparison; the
        // case has still gone through the apply check above.
        if (r["ref"].isNull())
            continue;
        compared++;
        const QString reference = r["ref"].toString();
        // Compared as std::string so that a mismatch prints both texts readably.
        EXPECT_EQ(ours.toStdString(), reference.toStdString());
        PatchList patches;
        ASSERT_TRUE(dmp.patch_fromText(reference, patches));
        const pennaro::PatchApplyResult applied = dmp.patch_apply(patches, a);
        EXPECT_EQ(applied.text, b) << "we apply the reference's patch";
        EXPECT_FALSE(applied.applied.contains(false));
    }
    // Coverage floor in integers, with no rounding: for Emoji, 150 results at 40% need at least 60
    // compared cases.
    EXPECT_GE(compared * 100, results.size() * flavour.minComparedPercent);
}

// The lambda names each instance after Flavour::name, e.g.
// Flavours/ReferenceCrossCheck.PatchTextsMatchAndApplyBothWays/Emoji.
INSTANTIATE_TEST_SUITE_P(Flavours, ReferenceCrossCheck,
    ::testing::Values(Flavour { "Markdown", kMarkdown, 100 }, Flavour { "Cjk", kCjk, 100 },
        Flavour { "Emoji", kEmoji, 40 }, Flavour { "Mixed", kMarkdown + kCjk + kEmoji, 90 }),
    [](const ::testing::TestParamInfo<Flavour> &info) { return std::string(info.param.name); });

// Emoji that share a high surrogate make a unit-by-unit diff split pairs; we
// keep every pair whole, in diffs, contexts and split hunks alike.
TEST(DiffMatchPatch, NeverSplitsSurrogatePairs)
{
    const QString grin = QString::fromUtf8("😀");
    const QString smile = QString::fromUtf8("😃"); // same high surrogate as grin
    const QString joy = QString::fromUtf8("😂");
    const DiffMatchPatch dmp;
    // The cases run from a lone pair to 80 units of pairs. Some put the change inside a run of
    // equal pairs, and one puts it after 60 plain units, so the context and hunk edges fall near
    // or on a pair.
    const QVector<QPair<QString, QString>> table = {
        { grin, smile },
        { "a" + grin + "b", "a" + smile + "b" },
        { grin + grin + grin, grin + smile + grin },
        { "xx" + grin.repeated(20) + "yy",
            "xx" + grin.repeated(9) + joy + grin.repeated(10) + "yy" },
        { QString("0123456789").repeated(6) + grin + "tail",
            QString("0123456789").repeated(6) + smile + "tail" },
        { grin.repeated(40), smile.repeated(40) },
        { "abc " + grin + " def " + smile, "abc " + smile + " def " + grin },
    };
    for (const auto &pair : table) {
        SCOPED_TRACE(pair.first.toStdString() + " -> " + pair.second.toStdString());
        EXPECT_FALSE(SplitsAnyPair(dmp.diff_main(pair.first, pair.second)));
        const PatchList patches = dmp.patch_make(pair.first, pair.second);
        for (const pennaro::Patch &p : patches)
            EXPECT_FALSE(SplitsAnyPair(p.diffs));
        const QString text = dmp.patch_toText(patches);
        // This is U+FFFD in percent-encoded UTF-8; seeing it would mean some unit was replaced
        // instead of being encoded.
        EXPECT_FALSE(text.contains("%EF%BF%BD")) << text.toStdString();
        PatchList parsed;
        ASSERT_TRUE(dmp.patch_fromText(text, parsed));
        EXPECT_EQ(dmp.patch_apply(parsed, pair.first).text, pair.second);

        // patch_splitMax works in place, and patches is const, so a copy is split.
        PatchList split = patches;
        dmp.patch_splitMax(split);
        for (const pennaro::Patch &p : split)
            EXPECT_FALSE(SplitsAnyPair(p.diffs));
    }
}

// Each bad text must fail with an empty list and a message; the last entry shows that one valid
// hunk before a bad one does not survive.
TEST(DiffMatchPatch, MalformedPatchTextIsAnErrorNotAThrow)
{
    const DiffMatchPatch dmp;
    const QStringList bad = {
        "@@ -1 +1 @@\n*abc\n", // unknown mode
        "junk\n", // no header
        "@@ -1,3 +1,3\n abc\n", // header not closed
        "@@ -1 +1 @@\n+%zz\n", // bad escape
        "@@ -1 +1 @@\n+abc%\n", // escape cut short
        "@@ -1 +1 @@\n+%E4%B8\n", // truncated UTF-8
        "@@ -1 +1 @@\n+%ED%A0%BD\n", // an encoded lone surrogate
        "@@ -99999999999 +1 @@\n+a\n", // offset out of range
        "@@ -1 +1 @@\n+a\n\n@@ nonsense\n", // a second bad header
    };
    for (const QString &text : bad) {
        PatchList patches;
        QString error;
        EXPECT_FALSE(dmp.patch_fromText(text, patches, &error)) << text.toStdString();
        EXPECT_TRUE(patches.isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
    PatchList patches;
    // An empty text is not an error: it parses as zero patches. The error pointer is optional
    // here.
    EXPECT_TRUE(dmp.patch_fromText(QString(), patches));
    EXPECT_TRUE(patches.isEmpty());
}

TEST(DiffMatchPatch, PatchTextRoundTripsEveryCharacterClass)
{
    const DiffMatchPatch dmp;
    // Covers ASCII punctuation, CJK, tab and newline on one side; the other side has an emoji, a
    // literal "%41" that must not decode to a letter, plus signs that must stay plus signs, and
    // control character 0x01.
    const QString before = "`1234567890-=[]\\;',./~!@#$%^&*()_+{}|:\"<>? 中文\n\t";
    const QString after = QString("abc ") + QString::fromUtf8("😀") + " %41 +plus+ \x01";
    const PatchList patches = dmp.patch_make(before, after);
    const QString text = dmp.patch_toText(patches);
    PatchList parsed;
    ASSERT_TRUE(dmp.patch_fromText(text, parsed));
    // Encoding the parsed patches again must give the same text, so parsing loses nothing for
    // these characters.
    EXPECT_EQ(dmp.patch_toText(parsed), text);
    EXPECT_EQ(dmp.patch_apply(parsed, before).text, after);
}

// Fuzzy matching: the published examples of the bitap matcher.
TEST(DiffMatchPatch, MatchFindsNearestAcceptablePlace)
{
    struct Case
    {
        QString text, pattern;
        int loc;
        double threshold;
        int distance;
        int expected;
    };
    // Notable pairs: an exact whole-text match returns 0 even with loc 1000; an empty pattern
    // returns loc itself. "abccde" resolves to 0 or 8 depending on which copy is nearer loc.
    // "efxyhi" passes at threshold 0.4 but not at 0.3. "abcdefg" from loc 24 is rejected with
    // distance 10 and accepted at 0 with distance 1000.
    const QVector<Case> cases = {
        { "abcdef", "abcdef", 1000, 0.5, 1000, 0 },
        { "", "abcdef", 1, 0.5, 1000, -1 },
        { "abcdef", "", 3, 0.5, 1000, 3 },
        { "abcdef", "de", 3, 0.5, 1000, 3 },
        { "abcdefghijk", "fgh", 5, 0.5, 100, 5 },
        { "abcdefghijk", "fgh", 0, 0.5, 100, 5 },
        { "abcdefghijk", "efxhi", 0, 0.5, 100, 4 },
        { "abcdefghijk", "cdefxyhijk", 5, 0.5, 100, 2 },
        { "abcdefghijk", "bxy", 1, 0.5, 100, -1 },
        { "123456789xx0", "3456789x0", 2, 0.5, 100, 2 },
        { "abcdef", "xxabc", 4, 0.5, 100, 0 },
        { "abcdef", "defyy", 4, 0.5, 100, 3 },
        { "abcdef", "xabcdefy", 0, 0.5, 100, 0 },
        { "abcdefghijk", "efxyhi", 1, 0.4, 100, 4 },
        { "abcdefghijk", "efxyhi", 1, 0.3, 100, -1 },
        { "abcdefghijk", "bcdef", 1, 0.0, 100, 1 },
        { "abcdexyzabcde", "abccde", 3, 0.5, 100, 0 },
        { "abcdexyzabcde", "abccde", 5, 0.5, 100, 8 },
        { "abcdefghijklmnopqrstuvwxyz", "abcdefg", 24, 0.5, 10, -1 },
        { "abcdefghijklmnopqrstuvwxyz", "abcdxxefg", 1, 0.5, 10, 0 },
        { "abcdefghijklmnopqrstuvwxyz", "abcdefg", 24, 0.5, 1000, 0 },
    };
    for (const Case &c : cases) {
        // A fresh object per case, since each case sets its own threshold and distance.
        DiffMatchPatch dmp;
        dmp.Match_Threshold = c.threshold;
        dmp.Match_Distance = c.distance;
        EXPECT_EQ(dmp.match_main(c.text, c.pattern, c.loc), c.expected)
            << c.text.toStdString() << " / " << c.pattern.toStdString() << " @" << c.loc;
    }
}

TEST(DiffMatchPatch, ApplyFollowsTextThatDriftedAndReportsFailedHunks)
{
    const DiffMatchPatch dmp;
    // The two edits lie far enough apart that patch_make gives two patches, one bool each in
    // applied.
    const PatchList patches = dmp.patch_make("The quick brown fox jumps over the lazy dog.",
        "That quick brown fox jumped over a lazy dog.");
    const pennaro::PatchApplyResult drifted
        = dmp.patch_apply(patches, "The quick red rabbit jumps over the tired tiger.");
    EXPECT_EQ(drifted.text, "That quick red rabbit jumped over a tired tiger.");
    // Both hunks find their place although the words around them changed.
    EXPECT_EQ(drifted.applied, (QVector<bool> { true, true }));

    const pennaro::PatchApplyResult unrelated
        = dmp.patch_apply(patches, "I am the very model of a modern major general.");
    EXPECT_EQ(unrelated.text, "I am the very model of a modern major general.");
    // Nothing matches, so the text comes back unchanged and every flag is false.
    EXPECT_EQ(unrelated.applied, (QVector<bool> { false, false }));
}

TEST(DiffMatchPatch, EditsAtTheEdgesApplyThroughThePadding)
{
    const DiffMatchPatch dmp;
    // Edge cases: an empty source, an empty target, an insertion between two characters, a
    // 70-digit deletion, and an append after 120 units.
    const QVector<QPair<QString, QString>> table = {
        { "", "test" },
        { "test", "" },
        { "XY", "XtestY" },
        { "XXXXYYYY", "XXXXtestYYYY" },
        { "x1234567890123456789012345678901234567890123456789012345678901234567890y", "xabcy" },
        { QString("abcdef").repeated(20), QString("abcdef").repeated(20) + "123" },
    };
    for (const auto &pair : table) {
        const pennaro::PatchApplyResult r
            = dmp.patch_apply(dmp.patch_make(pair.first, pair.second), pair.first);
        EXPECT_EQ(r.text, pair.second);
        EXPECT_FALSE(r.applied.contains(false));
    }
}

// Whatever the time limit (none, cut short, standard), a diff rebuilds both
// texts; a cut-short one is only coarser.
TEST(DiffMatchPatch, DiffRebuildsBothTextsUnderAnyTimeLimit)
{
    // Two independent 1500-token texts, so the diff has little common ground and a short timeout
    // really cuts it off.
    PairGenerator gen(7);
    const QString a = gen.Tokens(kMarkdown + kCjk + kEmoji, 1500).join(QString());
    const QString b = gen.Tokens(kMarkdown + kCjk + kEmoji, 1500).join(QString());
    for (double timeout : { 0.0, 0.001, 1.0 }) {
        DiffMatchPatch dmp;
        dmp.Diff_Timeout = timeout;
        for (bool checklines : { false, true }) {
            const DiffList diffs = dmp.diff_main(a, b, checklines);
            // The source is rebuilt from the equal and deleted pieces and the target from the
            // equal and inserted ones, so both must hold whatever the timeout.
            EXPECT_EQ(DiffMatchPatch::diff_text1(diffs), a) << timeout;
            EXPECT_EQ(DiffMatchPatch::diff_text2(diffs), b) << timeout;
            EXPECT_FALSE(SplitsAnyPair(diffs));
        }
    }
}

// Line mode gives each distinct line one UTF-16 unit; a text with more
// distinct lines than units left still diffs correctly.
TEST(DiffMatchPatch, LineModeCopesWithMoreLinesThanIds)
{
    // 70000 distinct lines are more than the 65536 values one UTF-16 unit can hold. Every 9000th
    // line changes (0, 9000, … 63000), eight in all.
    QString a, b;
    for (int i = 0; i < 70000; ++i) {
        a += QString::number(i) + "\n";
        b += (i % 9000 == 0 ? QString("changed %1").arg(i) : QString::number(i)) + "\n";
    }
    const DiffMatchPatch dmp;
    const DiffList diffs = dmp.diff_main(a, b, true);
    EXPECT_EQ(DiffMatchPatch::diff_text1(diffs), a);
    EXPECT_EQ(DiffMatchPatch::diff_text2(diffs), b);
}

TEST(DiffHelper, MakesAppliesAndShowsPatches)
{
    const QString before = QString::fromUtf8("中文 text\n");
    const QString after = QString::fromUtf8("中文 more text 😀\n");
    const QString patch = pennaro::DiffHelper::makePatch(before, after);
    EXPECT_EQ(pennaro::DiffHelper::applyPatch(before, patch), after);
    const QString readable = pennaro::DiffHelper::readableDiff(patch);
    // Header numbers are UTF-16 lengths: the source "中文 text\n" is 2+1+4+1 = 8 units, and the
    // target adds "more " (5), a space and a pair (3), giving 16. The readable form shows text
    // decoded, not percent-encoded.
    EXPECT_TRUE(readable.startsWith(QString::fromUtf8("@@ -1,8 +1,16 @@\n 中文 \n+more \n")))
        << readable.toStdString();
    EXPECT_TRUE(readable.contains(QString::fromUtf8("+ 😀\n")));

    bool ok = true;
    // ok starts true so the test can see it set to false; at the end it starts false to see it set
    // to true.
    EXPECT_EQ(pennaro::DiffHelper::applyPatch(before, "@@ broken", &ok), before);
    EXPECT_FALSE(ok);
    // A patch that parses but does not fit the text is not ok either.
    ok = true;
    const QString unrelated = "completely unrelated";
    EXPECT_EQ(pennaro::DiffHelper::applyPatch(unrelated, "@@ -1,5 +1,5 @@\n-zzzzz\n+yyyyy\n", &ok), unrelated);
    EXPECT_FALSE(ok);
    ok = false;
    EXPECT_EQ(pennaro::DiffHelper::applyPatch(before, patch, &ok), after);
    EXPECT_TRUE(ok);
}

// Patch texts come from other clients through the server: damaged ones must
// be refused or applied as far as they go, never crash or hang.
TEST(DiffMatchPatch, DamagedPatchTextsNeverCrash)
{
    PairGenerator gen(99);
    const DiffMatchPatch dmp;
    // Assigning one QChar of this string inserts a single unit, so picking one of the emoji's
    // units puts a lone surrogate into the patch text.
    const QString damage = "0123456789@%+- ,\n" + QString::fromUtf8("😀") + "x";
    int parsed = 0;
    for (int i = 0; i < 1000; ++i) {
        const QStringList tokens = gen.Tokens(kMarkdown + kEmoji, 5 + gen.Pick(40));
        const QString a = tokens.join(QString());
        const QString b = gen.Mutate(tokens, kMarkdown + kEmoji).join(QString());
        QString text = dmp.patch_toText(dmp.patch_make(a, b));
        // One to three units are overwritten in place, so the text keeps its length.
        for (int k = 1 + gen.Pick(3); k > 0 && !text.isEmpty(); --k)
            text[gen.Pick(text.size())] = damage[gen.Pick(damage.size())];
        PatchList patches;
        if (!dmp.patch_fromText(text, patches))
            continue;
        parsed++;
        // The patch goes onto either its own source or the already changed text, chosen at random.
        const pennaro::PatchApplyResult result = dmp.patch_apply(patches, gen.Pick(2) ? a : b);
        // A loose upper bound that catches runaway growth from a damaged hunk.
        EXPECT_LE(result.text.size(), a.size() + b.size() + text.size());
    }
    // At least 100 of the 1000 damaged texts must still parse, so the apply path gets exercised.
    EXPECT_GT(parsed, 100);
}
