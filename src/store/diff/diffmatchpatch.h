#pragma once

#include <QString>
#include <QVector>

#include <chrono>

namespace pennaro {

// Text diff, fuzzy match and patch on QString, speaking the common patch text
// format ("@@ -1,3 +1,4 @@" hunks of percent-encoded UTF-8 lines) so that
// patches made here apply in other clients of the same history and back.
//
// All offsets and lengths are UTF-16 code units, as in QString. Unlike a naive
// unit-by-unit diff, no diff boundary, patch context or split hunk ever falls
// between the two halves of a surrogate pair: such a half cannot be written
// as UTF-8, so the hunk would come back as U+FFFD and never apply again.
//
// An object only holds its settings; every method is reentrant, so one
// object may be used from several threads as long as nobody changes the
// settings meanwhile. Nothing throws: patch_fromText reports malformed text
// through its result.

struct Diff
{
    enum Operation { Delete, Insert, Equal };

    Operation operation = Equal;
    QString text;

    Diff() = default;
    Diff(Operation op, const QString &t)
        : operation(op)
        , text(t)
    {
    }
    bool operator==(const Diff &other) const
    {
        return operation == other.operation && text == other.text;
    }
    bool operator!=(const Diff &other) const { return !(*this == other); }
};

using DiffList = QVector<Diff>;

// One hunk: its diffs (context equalities included) and where it sits in
// the old text (start1/length1) and the new text (start2/length2).
struct Patch
{
    DiffList diffs;
    int start1 = 0;
    int start2 = 0;
    int length1 = 0;
    int length2 = 0;

    // The hunk in the patch text format, ending in "\n".
    QString toString() const;
};

using PatchList = QVector<Patch>;

struct PatchApplyResult
{
    QString text;
    QVector<bool> applied; // one flag per hunk after splitting, in order
};

class DiffMatchPatch
{
public:
    // Seconds a diff may take before it settles for a coarser answer; zero
    // or less means no limit.
    double Diff_Timeout = 1.0;
    // Cost of an empty edit in units of characters, for the efficiency cleanup.
    int Diff_EditCost = 4;
    // 0.0 demands a perfect match, 1.0 accepts anything.
    double Match_Threshold = 0.5;
    // How far from the expected place a match may drift (see match_main).
    int Match_Distance = 1000;
    // Share of a long hunk's text that may differ from the found text.
    double Patch_DeleteThreshold = 0.5;
    // Context units kept around each hunk.
    int Patch_Margin = 4;
    // Longest pattern the matcher handles in one go; hunks are split to it.
    int Match_MaxBits = 32;

    // --- Diff ---------------------------------------------------------------

    // The edits that turn text1 into text2. With checklines, long texts are
    // first compared line by line, which is faster and less exact.
    DiffList diff_main(const QString &text1, const QString &text2, bool checklines = true) const;

    void diff_cleanupSemantic(DiffList &diffs) const;
    void diff_cleanupSemanticLossless(DiffList &diffs) const;
    void diff_cleanupEfficiency(DiffList &diffs) const;
    void diff_cleanupMerge(DiffList &diffs) const;

    // Position in text2 that corresponds to loc in text1.
    int diff_xIndex(const DiffList &diffs, int loc) const;
    int diff_levenshtein(const DiffList &diffs) const;
    static QString diff_text1(const DiffList &diffs);
    static QString diff_text2(const DiffList &diffs);

    int diff_commonPrefix(const QString &text1, const QString &text2) const;
    int diff_commonSuffix(const QString &text1, const QString &text2) const;
    int diff_commonOverlap(const QString &text1, const QString &text2) const;

    // --- Match --------------------------------------------------------------

    // Best place of pattern in text near loc, or -1. Patterns longer than
    // Match_MaxBits are only found exactly.
    int match_main(const QString &text, const QString &pattern, int loc) const;

    // --- Patch --------------------------------------------------------------

    PatchList patch_make(const QString &text1, const QString &text2) const;
    PatchList patch_make(const DiffList &diffs) const;
    PatchList patch_make(const QString &text1, const DiffList &diffs) const;

    void patch_addContext(Patch &patch, const QString &text) const;
    void patch_splitMax(PatchList &patches) const;
    // Adds sentinel units around the hunks so that edits at the very start
    // or end of a text can be matched; returns the padding used.
    QString patch_addPadding(PatchList &patches) const;
    PatchApplyResult patch_apply(const PatchList &patches, const QString &text) const;

    QString patch_toText(const PatchList &patches) const;
    // Parses a patch text. On malformed text returns false, leaves patches
    // empty and, when error is given, says which line was wrong.
    bool patch_fromText(const QString &text, PatchList &patches, QString *error = nullptr) const;

private:
    using Clock = std::chrono::steady_clock;

    DiffList diffMain(const QString &text1, const QString &text2, bool checklines,
        Clock::time_point deadline) const;
    DiffList diffCompute(const QString &text1, const QString &text2, bool checklines,
        Clock::time_point deadline) const;
    DiffList diffLineMode(
        const QString &text1, const QString &text2, Clock::time_point deadline) const;
    DiffList diffBisect(
        const QString &text1, const QString &text2, Clock::time_point deadline) const;
    DiffList diffBisectSplit(
        const QString &text1, const QString &text2, int x, int y, Clock::time_point deadline) const;
    bool diffHalfMatch(const QString &text1, const QString &text2, QStringList &result) const;
    bool diffHalfMatchAt(
        const QString &longtext, const QString &shorttext, int i, QStringList &result) const;
    void eliminateOverlaps(DiffList &diffs) const;
    void mergeAndFactor(DiffList &diffs) const;
    bool shiftSingleEdits(DiffList &diffs) const;

    int matchBitap(const QString &text, const QString &pattern, int loc) const;
    double bitapScore(int errors, int x, int loc, int patternLength) const;
};

} // namespace pennaro
