// Computing a diff: trimming, the special shapes, half-match, line mode and
// Myers' middle-snake bisection with a deadline.
#include "diffmatchpatch_p.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace pennaro {

using namespace dmp_detail;

namespace {

// Line mode encodes every distinct line as one UTF-16 unit. Surrogate values
// are skipped so that the surrogate-aware helpers never see a line id as
// half of a pair.
constexpr int kMaxLineIds = 0xFFFF - 0x800;

// Ids from 0xD800 upward are moved past the surrogate block by adding 0x800, so id 0xD800 becomes
// 0xE000. LineIdOf reverses this mapping.
QChar LineIdChar(int id)
{
    return QChar(static_cast<ushort>(id < 0xD800 ? id : id + 0x800));
}

int LineIdOf(QChar c)
{
    const int u = c.unicode();
    return u < 0xD800 ? u : u - 0x800;
}

// One encoder is shared by both texts, so equal lines get equal characters. lines_ maps each id to
// its line, ids_ maps each line back to its id, and Decode expands a diff of ids back into text.
class LineEncoder
{
public:
    LineEncoder() { lines_.append(QString()); } // id 0 is never used

    QString Encode(const QString &text, int maxLines)
    {
        QString chars;
        int lineStart = 0;
        int lineEnd = -1;
        // Each line keeps its trailing "\n". The loop ends once lineEnd reaches the last unit, so
        // a text without a final newline still yields its last line, and an empty text yields no
        // ids.
        while (lineEnd < text.size() - 1) {
            lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
            if (lineEnd == -1)
                lineEnd = text.size() - 1;
            QString line = text.mid(lineStart, lineEnd + 1 - lineStart);
            auto it = ids_.constFind(line);
            if (it != ids_.constEnd()) {
                chars.append(LineIdChar(it.value()));
            } else {
                // lines_ holds the unused id 0, so it is full at maxLines entries. The rest of the
                // text then becomes one line, and lineEnd is set past the end so the loop stops
                // after it.
                if (lines_.size() == maxLines) {
                    // Out of ids: the rest of the text becomes one line.
                    line = text.mid(lineStart);
                    lineEnd = text.size();
                }
                lines_.append(line);
                ids_.insert(line, lines_.size() - 1);
                chars.append(LineIdChar(lines_.size() - 1));
            }
            lineStart = lineEnd + 1;
        }
        return chars;
    }

    void Decode(DiffList &diffs) const
    {
        for (Diff &diff : diffs) {
            QString text;
            // Each unit of a line-mode diff is one line id, expanded back through lines_.
            for (QChar c : qAsConst(diff.text))
                text += lines_.at(LineIdOf(c));
            diff.text = text;
        }
    }

private:
    QStringList lines_;
    QHash<QString, int> ids_;
};

} // namespace

DiffList DiffMatchPatch::diff_main(
    const QString &text1, const QString &text2, bool checklines) const
{
    // A Diff_Timeout of 0 or less means there is no deadline. Otherwise it is taken as seconds and
    // converted from double to the clock's duration.
    Clock::time_point deadline = Clock::time_point::max();
    if (Diff_Timeout > 0)
        deadline = Clock::now()
            + std::chrono::duration_cast<Clock::duration>(
                std::chrono::duration<double>(Diff_Timeout));
    DiffList diffs = diffMain(text1, text2, checklines, deadline);
    if (RejoinSurrogates(diffs))
        diff_cleanupMerge(diffs);
    return diffs;
}

DiffList DiffMatchPatch::diffMain(
    const QString &text1, const QString &text2, bool checklines, Clock::time_point deadline) const
{
    // Equal texts give one equality, or an empty list when both are empty.
    if (text1 == text2) {
        DiffList diffs;
        if (!text1.isEmpty())
            diffs.append(Diff(Diff::Equal, text1));
        return diffs;
    }

    // The common prefix and suffix are cut off before the core diff and put back as equalities, so
    // diffCompute only sees the middle where the texts differ.
    const int prefixLength = diff_commonPrefix(text1, text2);
    const QString prefix = text1.left(prefixLength);
    QString rest1 = text1.mid(prefixLength);
    QString rest2 = text2.mid(prefixLength);

    const int suffixLength = diff_commonSuffix(rest1, rest2);
    const QString suffix = rest1.right(suffixLength);
    rest1.chop(suffixLength);
    rest2.chop(suffixLength);

    DiffList diffs = diffCompute(rest1, rest2, checklines, deadline);
    if (!prefix.isEmpty())
        diffs.prepend(Diff(Diff::Equal, prefix));
    if (!suffix.isEmpty())
        diffs.append(Diff(Diff::Equal, suffix));
    diff_cleanupMerge(diffs);
    return diffs;
}

DiffList DiffMatchPatch::diffCompute(
    const QString &text1, const QString &text2, bool checklines, Clock::time_point deadline) const
{
    if (text1.isEmpty())
        return { Diff(Diff::Insert, text2) };
    if (text2.isEmpty())
        return { Diff(Diff::Delete, text1) };

    const bool firstLonger = text1.size() > text2.size();
    const QString &longtext = firstLonger ? text1 : text2;
    const QString &shorttext = firstLonger ? text2 : text1;
    // For text1 "abc" and text2 "xabcy", this gives I"x" E"abc" I"y".
    const int i = longtext.indexOf(shorttext);
    if (i != -1) {
        // The shorter text sits inside the longer one.
        const Diff::Operation op = firstLonger ? Diff::Delete : Diff::Insert;
        return { Diff(op, longtext.left(i)), Diff(Diff::Equal, shorttext),
            Diff(op, longtext.mid(i + shorttext.size())) };
    }
    // A one-unit short text that was not found in the long one shares nothing with it, so the
    // result is a plain replacement.
    if (shorttext.size() == 1)
        return { Diff(Diff::Delete, text1), Diff(Diff::Insert, text2) };

    QStringList hm;
    // hm holds text1's head and tail, then text2's head and tail, then the shared middle. Each
    // side is diffed on its own around that middle.
    if (diffHalfMatch(text1, text2, hm)) {
        DiffList diffs = diffMain(hm[0], hm[2], checklines, deadline);
        diffs.append(Diff(Diff::Equal, hm[4]));
        diffs += diffMain(hm[1], hm[3], checklines, deadline);
        return diffs;
    }
    // Line mode is used only when asked for and when both texts are longer than 100 units.
    if (checklines && text1.size() > 100 && text2.size() > 100)
        return diffLineMode(text1, text2, deadline);
    return diffBisect(text1, text2, deadline);
}

DiffList DiffMatchPatch::diffLineMode(
    const QString &text1, const QString &text2, Clock::time_point deadline) const
{
    LineEncoder encoder;
    // text1 may use at most two thirds of the ids, which leaves the rest for lines that only text2
    // has.
    const QString chars1 = encoder.Encode(text1, kMaxLineIds * 2 / 3);
    const QString chars2 = encoder.Encode(text2, kMaxLineIds);
    DiffList diffs = diffMain(chars1, chars2, false, deadline);
    encoder.Decode(diffs);
    // Semantic cleanup joins short runs of unchanged lines into the replaced blocks before each
    // block is diffed again.
    diff_cleanupSemantic(diffs);

    // Rediff each replaced block of lines character by character.
    diffs.append(Diff(Diff::Equal, QString()));
    int pointer = 0;
    int countDelete = 0;
    int countInsert = 0;
    QString textDelete;
    QString textInsert;
    while (pointer < diffs.size()) {
        switch (diffs[pointer].operation) {
        case Diff::Insert:
            countInsert++;
            textInsert += diffs[pointer].text;
            break;
        case Diff::Delete:
            countDelete++;
            textDelete += diffs[pointer].text;
            break;
        case Diff::Equal:
            if (countDelete >= 1 && countInsert >= 1) {
                const DiffList sub = diffMain(textDelete, textInsert, false, deadline);
                const int first = pointer - countDelete - countInsert;
                diffs.erase(diffs.begin() + first, diffs.begin() + pointer);
                for (int k = 0; k < sub.size(); ++k)
                    diffs.insert(first + k, sub[k]);
                // Pointer lands on the equality after the inserted sub-diff, and the increment
                // below moves past it.
                pointer = first + sub.size();
            }
            countInsert = 0;
            countDelete = 0;
            textDelete.clear();
            textInsert.clear();
            break;
        }
        pointer++;
    }
    diffs.removeLast();
    return diffs;
}

DiffList DiffMatchPatch::diffBisect(
    const QString &text1, const QString &text2, Clock::time_point deadline) const
{
    const int length1 = text1.size();
    const int length2 = text2.size();
    // maxD bounds how many edits are searched. v1 and v2 hold the furthest x reached on each
    // diagonal k, stored at index vOffset + k: v1 for the forward search, v2 for the search back
    // from the ends.
    const int maxD = (length1 + length2 + 1) / 2;
    const int vOffset = maxD;
    const int vLength = 2 * maxD;
    std::vector<int> v1(vLength, -1);
    std::vector<int> v2(vLength, -1);
    v1[vOffset + 1] = 0;
    v2[vOffset + 1] = 0;
    const int delta = length1 - length2;
    // An odd delta means the forward path meets the reverse one.
    const bool front = delta % 2 != 0;
    int k1start = 0, k1end = 0, k2start = 0, k2end = 0;
    const QChar *a = text1.constData();
    const QChar *b = text2.constData();

    for (int d = 0; d < maxD; ++d) {
        if (Clock::now() > deadline)
            break;
        for (int k1 = -d + k1start; k1 < d + 1 - k1end; k1 += 2) {
            const int k1Offset = vOffset + k1;
            int x1;
            // The path steps down from diagonal k+1 (an insertion) or right from k-1 (a deletion),
            // whichever reached further. At the outer diagonals only one neighbour exists.
            if (k1 == -d || (k1 != d && v1[k1Offset - 1] < v1[k1Offset + 1]))
                x1 = v1[k1Offset + 1];
            else
                x1 = v1[k1Offset - 1] + 1;
            int y1 = x1 - k1;
            while (x1 < length1 && y1 < length2 && a[x1] == b[y1]) {
                x1++;
                y1++;
            }
            v1[k1Offset] = x1;
            // A path that runs off the graph narrows the range of k searched in later rounds
            // instead of being followed.
            if (x1 > length1) {
                k1end += 2; // ran off the right of the graph
            } else if (y1 > length2) {
                k1start += 2; // ran off the bottom
            } else if (front) {
                // The reverse diagonal that matches forward diagonal k1 is delta - k1. When the
                // forward x reaches the reverse path's x, the paths overlap, and the texts are
                // split at (x1, y1).
                const int k2Offset = vOffset + delta - k1;
                if (k2Offset >= 0 && k2Offset < vLength && v2[k2Offset] != -1) {
                    const int x2 = length1 - v2[k2Offset];
                    if (x1 >= x2)
                        return diffBisectSplit(text1, text2, x1, y1, deadline);
                }
            }
        }
        for (int k2 = -d + k2start; k2 < d + 1 - k2end; k2 += 2) {
            const int k2Offset = vOffset + k2;
            int x2;
            if (k2 == -d || (k2 != d && v2[k2Offset - 1] < v2[k2Offset + 1]))
                x2 = v2[k2Offset + 1];
            else
                x2 = v2[k2Offset - 1] + 1;
            int y2 = x2 - k2;
            while (x2 < length1 && y2 < length2 && a[length1 - x2 - 1] == b[length2 - y2 - 1]) {
                x2++;
                y2++;
            }
            v2[k2Offset] = x2;
            if (x2 > length1) {
                k2end += 2;
            } else if (y2 > length2) {
                k2start += 2;
            } else if (!front) {
                const int k1Offset = vOffset + delta - k2;
                if (k1Offset >= 0 && k1Offset < vLength && v1[k1Offset] != -1) {
                    const int x1 = v1[k1Offset];
                    // y1 is rebuilt from x1 and the diagonal, since k1 = k1Offset - vOffset and y1
                    // = x1 - k1.
                    const int y1 = vOffset + x1 - k1Offset;
                    if (x1 >= length1 - x2)
                        return diffBisectSplit(text1, text2, x1, y1, deadline);
                }
            }
        }
    }
    // Out of time, or no common character at all.
    return { Diff(Diff::Delete, text1), Diff(Diff::Insert, text2) };
}

DiffList DiffMatchPatch::diffBisectSplit(
    const QString &text1, const QString &text2, int x, int y, Clock::time_point deadline) const
{
    // Both halves go back through diffMain with the same deadline, so trimming and bisection
    // repeat on the smaller texts.
    DiffList diffs = diffMain(text1.left(x), text2.left(y), false, deadline);
    diffs += diffMain(text1.mid(x), text2.mid(y), false, deadline);
    return diffs;
}

// Half-match: when the texts share a substring at least half as long as the
// longer text, split there and diff the two sides. Fast, not always minimal,
// so only used when a time limit says speed matters.
bool DiffMatchPatch::diffHalfMatch(
    const QString &text1, const QString &text2, QStringList &result) const
{
    if (Diff_Timeout <= 0)
        return false;
    const bool firstLonger = text1.size() > text2.size();
    const QString &longtext = firstLonger ? text1 : text2;
    const QString &shorttext = firstLonger ? text2 : text1;
    // A long text under 4 units, or a short text under half the long one, cannot hold a common
    // part as long as half the long text.
    if (longtext.size() < 4 || shorttext.size() * 2 < longtext.size())
        return false;

    QStringList hm1, hm2;
    // Seeds a quarter of the long text long are tried at a quarter and at the middle of it. For
    // length 10, they start at 3 and 5 and are 2 units long. When both seeds match, the longer
    // common part wins.
    const bool found1 = diffHalfMatchAt(longtext, shorttext, (longtext.size() + 3) / 4, hm1);
    const bool found2 = diffHalfMatchAt(longtext, shorttext, (longtext.size() + 1) / 2, hm2);
    if (!found1 && !found2)
        return false;
    QStringList hm;
    if (!found2)
        hm = hm1;
    else if (!found1)
        hm = hm2;
    else
        hm = hm1[4].size() > hm2[4].size() ? hm1 : hm2;

    // hm is (long a, long b, short a, short b, common); answer in text order.
    if (firstLonger)
        result = hm;
    else
        result = QStringList { hm[2], hm[3], hm[0], hm[1], hm[4] };
    return true;
}

bool DiffMatchPatch::diffHalfMatchAt(
    const QString &longtext, const QString &shorttext, int i, QStringList &result) const
{
    // Each occurrence of the seed in the short text is extended both ways with the common prefix
    // and suffix, and the longest result is kept.
    const QString seed = longtext.mid(i, longtext.size() / 4);
    QString bestCommon;
    QString bestLongA, bestLongB, bestShortA, bestShortB;
    int j = shorttext.indexOf(seed);
    while (j != -1) {
        const int prefixLength = diff_commonPrefix(longtext.mid(i), shorttext.mid(j));
        const int suffixLength = diff_commonSuffix(longtext.left(i), shorttext.left(j));
        if (bestCommon.size() < suffixLength + prefixLength) {
            bestCommon = shorttext.mid(j - suffixLength, suffixLength + prefixLength);
            bestLongA = longtext.left(i - suffixLength);
            bestLongB = longtext.mid(i + prefixLength);
            bestShortA = shorttext.left(j - suffixLength);
            bestShortB = shorttext.mid(j + prefixLength);
        }
        j = shorttext.indexOf(seed, j + 1);
    }
    if (bestCommon.size() * 2 < longtext.size())
        return false;
    result = QStringList { bestLongA, bestLongB, bestShortA, bestShortB, bestCommon };
    return true;
}

int DiffMatchPatch::diff_commonPrefix(const QString &text1, const QString &text2) const
{
    const int n = std::min(text1.size(), text2.size());
    int i = 0;
    while (i < n && text1.at(i) == text2.at(i))
        ++i;
    // A prefix that ends on a high surrogate gives up one unit, so a surrogate pair is never split
    // between an equality and an edit.
    if (i > 0 && text1.at(i - 1).isHighSurrogate())
        --i;
    return i;
}

int DiffMatchPatch::diff_commonSuffix(const QString &text1, const QString &text2) const
{
    const int length1 = text1.size();
    const int length2 = text2.size();
    const int n = std::min(length1, length2);
    int i = 0;
    while (i < n && text1.at(length1 - i - 1) == text2.at(length2 - i - 1))
        ++i;
    // In the same way, a suffix that starts with a low surrogate gives up that unit.
    if (i > 0 && text1.at(length1 - i).isLowSurrogate())
        --i;
    return i;
}

int DiffMatchPatch::diff_commonOverlap(const QString &text1, const QString &text2) const
{
    // An overlap starting with a low surrogate would cut a pair apart.
    if (text1.isEmpty() || text2.isEmpty() || text2.front().isLowSurrogate())
        return 0;
    const int textLength = std::min(text1.size(), text2.size());
    const QString tail = text1.right(textLength);
    const QString head = text2.left(textLength);
    auto whole = [&](int length) { return !head.at(length - 1).isHighSurrogate(); };
    int best = 0;
    if (tail == head) {
        best = textLength;
    } else {
        // Grow the overlap by jumping to where the current tail next occurs.
        int length = 1;
        while (true) {
            const int found = head.indexOf(tail.right(length));
            if (found == -1)
                break;
            // For "abcxxx" and "xxxdef", the tails "x", "xx" and "xxx" are each found at 0, so
            // best grows to 3, and "cxxx" is not found. A match further along, found > 0,
            // lengthens the candidate by that much, and the new length counts only when both ends
            // then agree.
            length += found;
            if (found == 0 || tail.right(length) == head.left(length)) {
                best = length;
                length++;
            }
        }
    }
    // A shorter overlap that keeps surrogate pairs whole, if the best does not.
    while (best > 0 && !(whole(best) && tail.right(best) == head.left(best)))
        --best;
    return best;
}

// Text1 is rebuilt from the equalities and deletions, and diff_text2 below rebuilds text2 from the
// equalities and insertions.
QString DiffMatchPatch::diff_text1(const DiffList &diffs)
{
    QString text;
    for (const Diff &diff : diffs) {
        if (diff.operation != Diff::Insert)
            text += diff.text;
    }
    return text;
}

QString DiffMatchPatch::diff_text2(const DiffList &diffs)
{
    QString text;
    for (const Diff &diff : diffs) {
        if (diff.operation != Diff::Delete)
            text += diff.text;
    }
    return text;
}

// Maps a position in text1 to the matching position in text2. For E"ab" I"12" E"cd", loc 2 stops
// in E"cd" with lastChars1 2 and lastChars2 4, giving 4.
int DiffMatchPatch::diff_xIndex(const DiffList &diffs, int loc) const
{
    int chars1 = 0, chars2 = 0, lastChars1 = 0, lastChars2 = 0;
    int x = 0;
    for (; x < diffs.size(); ++x) {
        if (diffs[x].operation != Diff::Insert)
            chars1 += diffs[x].text.size();
        if (diffs[x].operation != Diff::Delete)
            chars2 += diffs[x].text.size();
        if (chars1 > loc)
            break;
        lastChars1 = chars1;
        lastChars2 = chars2;
    }
    // A loc inside a deletion maps to the place in text2 where the deletion sits.
    if (x != diffs.size() && diffs[x].operation == Diff::Delete)
        return lastChars2; // loc was deleted
    return lastChars2 + (loc - lastChars1);
}

// Each run of edits between equalities counts the larger of its inserted and deleted lengths,
// since a substitution pairs one unit of each. D"abc" I"de" E"x" gives 3.
int DiffMatchPatch::diff_levenshtein(const DiffList &diffs) const
{
    int levenshtein = 0, insertions = 0, deletions = 0;
    for (const Diff &diff : diffs) {
        switch (diff.operation) {
        case Diff::Insert:
            insertions += diff.text.size();
            break;
        case Diff::Delete:
            deletions += diff.text.size();
            break;
        case Diff::Equal:
            levenshtein += std::max(insertions, deletions);
            insertions = deletions = 0;
            break;
        }
    }
    return levenshtein + std::max(insertions, deletions);
}

} // namespace pennaro
