// Cleaning up a diff: merging neighbours, shifting edits to natural
// boundaries, folding small equalities into edits for people (semantic) or
// for machines (efficiency).
#include "diffmatchpatch_p.h"

#include <QVector>

#include <algorithm>

namespace pennaro {

namespace {

bool IsLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// True when the text ends with an empty line, with either a bare "\n" or a "\r\n" before the final
// "\n".
bool EndsWithBlankLine(const QString &text)
{
    return text.endsWith(QLatin1String("\n\n")) || text.endsWith(QLatin1String("\n\r\n"));
}

// Accepts a blank line at the start in all four combinations of LF and CRLF. The end check above
// only accepts a final "\n".
bool StartsWithBlankLine(const QString &text)
{
    return text.startsWith(QLatin1String("\n\n")) || text.startsWith(QLatin1String("\n\r\n"))
        || text.startsWith(QLatin1String("\r\n\n")) || text.startsWith(QLatin1String("\r\n\r\n"));
}

// How natural a boundary between `one` and `two` is: 6 at an end of the
// text, 5 at a blank line, 4 at a line break, 3 at the end of a sentence,
// 2 at white space, 1 at other punctuation, 0 inside a word.
int SemanticScore(const QString &one, const QString &two)
{
    // An empty side means the boundary is at the start or end of the whole text, which is the best
    // place for an edit.
    if (one.isEmpty() || two.isEmpty())
        return 6;
    const QChar char1 = one.back();
    const QChar char2 = two.front();
    const bool nonAlphaNumeric1 = !char1.isLetterOrNumber();
    const bool nonAlphaNumeric2 = !char2.isLetterOrNumber();
    // Each flag builds on the one before it, so a line break also counts as white space and a
    // blank line also counts as a line break. The tests below then return the strongest class that
    // either side reaches.
    const bool whitespace1 = nonAlphaNumeric1 && char1.isSpace();
    const bool whitespace2 = nonAlphaNumeric2 && char2.isSpace();
    const bool lineBreak1 = whitespace1 && IsLineBreak(char1);
    const bool lineBreak2 = whitespace2 && IsLineBreak(char2);
    const bool blankLine1 = lineBreak1 && EndsWithBlankLine(one);
    const bool blankLine2 = lineBreak2 && StartsWithBlankLine(two);
    if (blankLine1 || blankLine2)
        return 5;
    if (lineBreak1 || lineBreak2)
        return 4;
    // Punctuation followed by white space, as in ". Next", scores 3 as a sentence end. Punctuation
    // followed by a letter only reaches 1 further down.
    if (nonAlphaNumeric1 && !whitespace1 && whitespace2)
        return 3;
    if (whitespace1 || whitespace2)
        return 2;
    if (nonAlphaNumeric1 || nonAlphaNumeric2)
        return 1;
    return 0;
}

// Turns the equality at `index` into a deletion and an insertion of the same
// text, the insertion taking the place of the edit that follows it.
void SplitEquality(DiffList &diffs, int index)
{
    // The text is copied before the list changes. After this, index holds the new deletion and
    // index + 1 holds the old equality retyped as an insertion, so E"ab" becomes D"ab" I"ab".
    const QString text = diffs[index].text;
    diffs.insert(index, Diff(Diff::Delete, text));
    diffs[index + 1].operation = Diff::Insert;
}

} // namespace

// Uses a stack of equality indices and rewinds pointer after each fold. For D"abc" E"x" I"def",
// deletions1 is 3 when "x" is reached and insertions2 becomes 3 at I"def". Since 1 <= 3 on both
// sides, "x" is split into the edits.
void DiffMatchPatch::diff_cleanupSemantic(DiffList &diffs) const
{
    bool changes = false;
    QVector<int> equalities; // indices of equalities worth looking at
    QString lastEquality;
    bool haveLastEquality = false;
    int pointer = 0;
    // Edit lengths before (1) and after (2) the last equality.
    int insertions1 = 0, deletions1 = 0, insertions2 = 0, deletions2 = 0;
    while (pointer < diffs.size()) {
        if (diffs[pointer].operation == Diff::Equal) {
            // Entering an equality shifts the counts: the edits counted after the previous
            // equality now count as before this one.
            equalities.append(pointer);
            insertions1 = insertions2;
            deletions1 = deletions2;
            insertions2 = deletions2 = 0;
            lastEquality = diffs[pointer].text;
            haveLastEquality = true;
        } else {
            if (diffs[pointer].operation == Diff::Insert)
                insertions2 += diffs[pointer].text.size();
            else
                deletions2 += diffs[pointer].text.size();
            // An equality no longer than the edits on both of its sides is noise.
            if (haveLastEquality && !lastEquality.isEmpty()
                && lastEquality.size() <= std::max(insertions1, deletions1)
                && lastEquality.size() <= std::max(insertions2, deletions2)) {
                SplitEquality(diffs, equalities.last());
                equalities.removeLast();
                if (!equalities.isEmpty())
                    equalities.removeLast(); // re-examine the previous one
                // Pointer goes back to the equality before the folded one, or to -1 (which becomes
                // 0 after the increment), because the fold may make that earlier equality foldable
                // too. The counts start over from there.
                pointer = equalities.isEmpty() ? -1 : equalities.last();
                insertions1 = deletions1 = insertions2 = deletions2 = 0;
                haveLastEquality = false;
                lastEquality.clear();
                changes = true;
            }
        }
        pointer++;
    }
    // Merging is needed only after a fold, which leaves neighbouring deletions and insertions to
    // join. The lossless shift and the overlap pass run every time.
    if (changes)
        diff_cleanupMerge(diffs);
    diff_cleanupSemanticLossless(diffs);
    eliminateOverlaps(diffs);
}

// A deletion and insertion that overlap ("abcxxx" -> "xxxdef") become
// deletion, equality, insertion when the overlap is at least half of either.
void DiffMatchPatch::eliminateOverlaps(DiffList &diffs) const
{
    // Scans each deletion followed by an insertion. For D"abcxxx" I"xxxdef" the forward overlap is
    // 3, and 3 * 2 >= 6, so the pair becomes D"abc" E"xxx" I"def".
    int pointer = 1;
    while (pointer < diffs.size()) {
        if (diffs[pointer - 1].operation == Diff::Delete
            && diffs[pointer].operation == Diff::Insert) {
            const QString deletion = diffs[pointer - 1].text;
            const QString insertion = diffs[pointer].text;
            const int overlap1 = diff_commonOverlap(deletion, insertion);
            const int overlap2 = diff_commonOverlap(insertion, deletion);
            if (overlap1 >= overlap2) {
                if (overlap1 * 2 >= deletion.size() || overlap1 * 2 >= insertion.size()) {
                    diffs.insert(pointer, Diff(Diff::Equal, insertion.left(overlap1)));
                    diffs[pointer - 1].text = deletion.left(deletion.size() - overlap1);
                    diffs[pointer + 1].text = insertion.mid(overlap1);
                    // Together with the two increments below, this moves pointer past the
                    // shortened insertion, so the new group of three is not examined again.
                    pointer++;
                }
            } else if (overlap2 * 2 >= deletion.size() || overlap2 * 2 >= insertion.size()) {
                // Reverse overlap: insert the equality and swap the edits.
                diffs.insert(pointer, Diff(Diff::Equal, deletion.left(overlap2)));
                // In the reverse case the insertion's tail begins the deletion, so the insertion
                // comes first: D"xxxabc" I"defxxx" becomes I"def" E"xxx" D"abc".
                diffs[pointer - 1]
                    = Diff(Diff::Insert, insertion.left(insertion.size() - overlap2));
                diffs[pointer + 1] = Diff(Diff::Delete, deletion.mid(overlap2));
                pointer++;
            }
            pointer++;
        }
        pointer++;
    }
}

void DiffMatchPatch::diff_cleanupSemanticLossless(DiffList &diffs) const
{
    // True when a cut at the end of equality1, or at the end of the edit, would fall between the
    // two halves of a surrogate pair.
    auto splitsPair = [](const QString &equality1, const QString &edit) {
        return (!equality1.isEmpty() && equality1.back().isHighSurrogate())
            || (!edit.isEmpty() && edit.back().isHighSurrogate());
    };
    int pointer = 1;
    // Single edits surrounded by equalities.
    while (pointer < diffs.size() - 1) {
        if (diffs[pointer - 1].operation == Diff::Equal
            && diffs[pointer + 1].operation == Diff::Equal) {
            QString equality1 = diffs[pointer - 1].text;
            QString edit = diffs[pointer].text;
            QString equality2 = diffs[pointer + 1].text;

            // Shift the edit as far left as it goes.
            const int commonOffset = diff_commonSuffix(equality1, edit);
            // The edit's tail that repeats the end of the first equality is rotated to the edit's
            // front. For E"The c" I"at c" E"ame." the common " c" gives "The", " cat" and "
            // came.".
            if (commonOffset) {
                const QString common = edit.right(commonOffset);
                equality1.chop(commonOffset);
                edit = common + edit.left(edit.size() - commonOffset);
                equality2 = common + equality2;
            }

            // Then step right, keeping the best-scoring place.
            QString bestEquality1 = equality1;
            QString bestEdit = edit;
            QString bestEquality2 = equality2;
            int bestScore = SemanticScore(equality1, edit) + SemanticScore(edit, equality2);
            bool bestSplits = splitsPair(equality1, edit);
            // Continuing that example, " cat" against " came." slides one step to "The ", "cat ",
            // "came.". Its score of 2 + 2 ties the start, and the >= keeps the later place.
            // Further steps cut inside words and score 0.
            while (!edit.isEmpty() && !equality2.isEmpty() && edit.front() == equality2.front()) {
                equality1 += edit.front();
                edit = edit.mid(1) + equality2.front();
                equality2 = equality2.mid(1);
                // Places that split a surrogate pair are skipped without scoring. bestSplits lets
                // the first whole place replace a start that split a pair, whatever its score.
                if (splitsPair(equality1, edit))
                    continue;
                const int score = SemanticScore(equality1, edit) + SemanticScore(edit, equality2);
                // >= so that edits move as far right as their score allows.
                if (score >= bestScore || bestSplits) {
                    bestScore = score;
                    bestSplits = false;
                    bestEquality1 = equality1;
                    bestEdit = edit;
                    bestEquality2 = equality2;
                }
            }

            // The list is only rewritten when the edit moved. An equality that became empty is
            // removed, and pointer is stepped back to match the shorter list.
            if (diffs[pointer - 1].text != bestEquality1) {
                if (!bestEquality1.isEmpty()) {
                    diffs[pointer - 1].text = bestEquality1;
                } else {
                    diffs.removeAt(pointer - 1);
                    pointer--;
                }
                diffs[pointer].text = bestEdit;
                if (!bestEquality2.isEmpty()) {
                    diffs[pointer + 1].text = bestEquality2;
                } else {
                    diffs.removeAt(pointer + 1);
                    pointer--;
                }
            }
        }
        pointer++;
    }
}

// Folds short equalities into the surrounding edits, judging each one by its length against
// Diff_EditCost and by which kinds of edit stand on each side. It rewinds through a stack of
// candidates the same way diff_cleanupSemantic does.
void DiffMatchPatch::diff_cleanupEfficiency(DiffList &diffs) const
{
    bool changes = false;
    QVector<int> equalities;
    QString lastEquality;
    bool haveLastEquality = false;
    int pointer = 0;
    // Whether there is an insertion or deletion before / after the last equality.
    bool preIns = false, preDel = false, postIns = false, postDel = false;
    while (pointer < diffs.size()) {
        if (diffs[pointer].operation == Diff::Equal) {
            // Only an equality shorter than Diff_EditCost that has an edit before it becomes a
            // candidate. A longer equality, or one with no edit before it, clears the stack, so
            // rewinding never goes back past it.
            if (diffs[pointer].text.size() < Diff_EditCost && (postIns || postDel)) {
                equalities.append(pointer);
                preIns = postIns;
                preDel = postDel;
                lastEquality = diffs[pointer].text;
                haveLastEquality = true;
            } else {
                equalities.clear();
                lastEquality.clear();
                haveLastEquality = false;
            }
            postIns = postDel = false;
        } else {
            if (diffs[pointer].operation == Diff::Delete)
                postDel = true;
            else
                postIns = true;
            // Five shapes are folded:
            // <ins>A</ins><del>B</del>XY<ins>C</ins><del>D</del>
            // and, for a one-unit X, any three of the four edits around it.
            const int sides = int(preIns) + int(preDel) + int(postIns) + int(postDel);
            if (haveLastEquality && !lastEquality.isEmpty()
                && ((preIns && preDel && postIns && postDel)
                    || (lastEquality.size() * 2 < Diff_EditCost && sides == 3))) {
                SplitEquality(diffs, equalities.last());
                equalities.removeLast();
                lastEquality.clear();
                haveLastEquality = false;
                // The split leaves a deletion and an insertion where the equality was. Setting
                // both post flags lets the next equality inherit them as its pre flags.
                if (preIns && preDel) {
                    // No change above this point can improve things.
                    postIns = postDel = true;
                    equalities.clear();
                } else {
                    // Otherwise pointer rewinds to the previous candidate, because the fold may
                    // make that equality foldable.
                    if (!equalities.isEmpty())
                        equalities.removeLast();
                    pointer = equalities.isEmpty() ? -1 : equalities.last();
                    postIns = postDel = false;
                }
                changes = true;
            }
        }
        pointer++;
    }
    if (changes)
        diff_cleanupMerge(diffs);
}

void DiffMatchPatch::diff_cleanupMerge(DiffList &diffs) const
{
    mergeAndFactor(diffs);
    // Each shift can put equalities or edits next to each other, so merging is repeated until no
    // single edit moves.
    if (shiftSingleEdits(diffs))
        diff_cleanupMerge(diffs);
}

// Joins runs of edits into one deletion and one insertion, moves their common
// prefix and suffix into the surrounding equalities and joins equalities.
void DiffMatchPatch::mergeAndFactor(DiffList &diffs) const
{
    // The empty sentinel equality makes the Equal case run for a trailing run of edits too.
    diffs.append(Diff(Diff::Equal, QString())); // sentinel
    int pointer = 0;
    int countDelete = 0, countInsert = 0;
    QString textDelete, textInsert;
    while (pointer < diffs.size()) {
        switch (diffs[pointer].operation) {
        case Diff::Insert:
            countInsert++;
            textInsert += diffs[pointer].text;
            pointer++;
            break;
        case Diff::Delete:
            countDelete++;
            textDelete += diffs[pointer].text;
            pointer++;
            break;
        case Diff::Equal:
            // Only runs of two or more edits are rewritten. A lone edit is left as it is, and zero
            // edits means two equalities meet.
            if (countDelete + countInsert > 1) {
                if (countDelete != 0 && countInsert != 0) {
                    int common = diff_commonPrefix(textInsert, textDelete);
                    if (common != 0) {
                        // x is the index just before the run. The shared prefix joins the equality
                        // at x, or becomes a new first entry when the run opens the list, which
                        // shifts pointer by one. For example, D"abc" I"abd" at the start gives
                        // E"ab" D"c" I"d".
                        const int x = pointer - countDelete - countInsert - 1;
                        if (x >= 0 && diffs[x].operation == Diff::Equal) {
                            diffs[x].text += textInsert.left(common);
                        } else {
                            diffs.prepend(Diff(Diff::Equal, textInsert.left(common)));
                            pointer++;
                        }
                        textInsert = textInsert.mid(common);
                        textDelete = textDelete.mid(common);
                    }
                    common = diff_commonSuffix(textInsert, textDelete);
                    if (common != 0) {
                        // The shared suffix moves to the front of the equality that ends the run;
                        // the sentinel takes it when the run is last.
                        diffs[pointer].text = textInsert.right(common) + diffs[pointer].text;
                        textInsert.chop(common);
                        textDelete.chop(common);
                    }
                }
                DiffList merged;
                if (!textDelete.isEmpty())
                    merged.append(Diff(Diff::Delete, textDelete));
                if (!textInsert.isEmpty())
                    merged.append(Diff(Diff::Insert, textInsert));
                // Pointer goes back to the run's start. The run is replaced by at most one
                // deletion followed by one insertion, and pointer ends just past the equality
                // after them.
                pointer -= countDelete + countInsert;
                diffs.erase(
                    diffs.begin() + pointer, diffs.begin() + pointer + countDelete + countInsert);
                for (int k = 0; k < merged.size(); ++k)
                    diffs.insert(pointer + k, merged[k]);
                pointer += merged.size() + 1;
            } else if (pointer != 0 && diffs[pointer - 1].operation == Diff::Equal) {
                // Two neighbouring equalities join. Pointer stays where it is because removeAt
                // moved the next entry into that place.
                diffs[pointer - 1].text += diffs[pointer].text;
                diffs.removeAt(pointer);
            } else {
                pointer++;
            }
            countInsert = countDelete = 0;
            textDelete.clear();
            textInsert.clear();
            break;
        }
    }
    // A sentinel that received a suffix from the last run stays in the list as a real equality.
    if (diffs.last().text.isEmpty())
        diffs.removeLast();
}

// Slides single edits over a neighbouring equality they end or start with:
// A<ins>BA</ins>C -> <ins>AB</ins>AC, which may let equalities merge.
bool DiffMatchPatch::shiftSingleEdits(DiffList &diffs) const
{
    bool changes = false;
    int pointer = 1;
    while (pointer < diffs.size() - 1) {
        Diff &before = diffs[pointer - 1];
        Diff &edit = diffs[pointer];
        Diff &after = diffs[pointer + 1];
        if (before.operation == Diff::Equal && after.operation == Diff::Equal) {
            // An edit that ends with the equality before it moves left across that equality. Its
            // text is prepended to the edit's rotated text and to the following equality, and the
            // equality itself is dropped. An empty equality before the edit always matches and is
            // simply removed.
            if (edit.text.endsWith(before.text)) {
                if (!before.text.isEmpty()) {
                    edit.text = before.text + edit.text.left(edit.text.size() - before.text.size());
                    after.text = before.text + after.text;
                }
                diffs.removeAt(pointer - 1);
                changes = true;
            } else if (edit.text.startsWith(after.text)) {
                before.text += after.text;
                edit.text = edit.text.mid(after.text.size()) + after.text;
                diffs.removeAt(pointer + 1);
                changes = true;
            }
        }
        pointer++;
    }
    // A removal can move an entry past this pass, so the caller repeats the pass whenever anything
    // changed.
    return changes;
}

} // namespace pennaro
