// Fuzzy matching with the bitap algorithm: errors and distance from the
// expected place together decide whether and where a pattern matches.
#include "diffmatchpatch.h"

#include <QHash>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace pennaro {

namespace {

// The matcher's bit vectors are 64 bits wide, whatever Match_MaxBits says.
constexpr int kBitapLimit = 64;

using Mask = quint64;

QHash<QChar, Mask> Alphabet(const QString &pattern)
{
    QHash<QChar, Mask> s;
    const int length = pattern.size();
    for (int i = 0; i < length; ++i)
        s[pattern.at(i)] |= Mask(1) << (length - i - 1);
    return s;
}

} // namespace

int DiffMatchPatch::match_main(const QString &text, const QString &pattern, int loc) const
{
    loc = std::max(0, std::min(loc, text.size()));
    if (text == pattern)
        return 0;
    if (text.isEmpty())
        return -1;
    if (text.midRef(loc, pattern.size()) == pattern)
        return loc;
    return matchBitap(text, pattern, loc);
}

double DiffMatchPatch::bitapScore(int errors, int x, int loc, int patternLength) const
{
    const double accuracy = double(errors) / patternLength;
    const int proximity = std::abs(loc - x);
    if (Match_Distance == 0)
        return proximity ? 1.0 : accuracy; // only an exact place will do
    return accuracy + double(proximity) / Match_Distance;
}

int DiffMatchPatch::matchBitap(const QString &text, const QString &pattern, int loc) const
{
    const int patternLength = pattern.size();
    auto score = [&](int errors, int x) { return bitapScore(errors, x, loc, patternLength); };

    // Exact matches nearest loc on either side bound the acceptable score.
    double threshold = Match_Threshold;
    int bestLoc = text.indexOf(pattern, loc);
    if (bestLoc != -1) {
        threshold = std::min(score(0, bestLoc), threshold);
        const int from = std::min(loc + patternLength, text.size() - patternLength);
        bestLoc = from < 0 ? -1 : text.lastIndexOf(pattern, from);
        if (bestLoc != -1)
            threshold = std::min(score(0, bestLoc), threshold);
    }
    if (patternLength > kBitapLimit || (Match_MaxBits > 0 && patternLength > Match_MaxBits)) {
        // Too long for the bit vectors: exact matches only.
        const int before = loc > 0 ? text.lastIndexOf(pattern, loc - 1) : -1;
        const int after = text.indexOf(pattern, loc);
        int best = -1;
        for (int candidate : { before, after }) {
            if (candidate != -1 && score(0, candidate) <= threshold
                && (best == -1 || std::abs(candidate - loc) < std::abs(best - loc)))
                best = candidate;
        }
        return best;
    }

    const QHash<QChar, Mask> s = Alphabet(pattern);
    const Mask matchmask = Mask(1) << (patternLength - 1);
    bestLoc = -1;
    int binMax = patternLength + text.size();
    std::vector<Mask> lastRd;
    for (int d = 0; d < patternLength; ++d) {
        // Binary search for how far from loc a match with d errors may lie.
        int binMin = 0;
        int binMid = binMax;
        while (binMin < binMid) {
            if (score(d, loc + binMid) <= threshold)
                binMin = binMid;
            else
                binMax = binMid;
            binMid = (binMax - binMin) / 2 + binMin;
        }
        binMax = binMid; // the next round can only be narrower
        int start = std::max(1, loc - binMid + 1);
        const int finish = std::min(loc + binMid, text.size()) + patternLength;

        std::vector<Mask> rd(finish + 2, 0);
        rd[finish + 1] = (Mask(1) << d) - 1;
        for (int j = finish; j >= start; --j) {
            const Mask charMatch = text.size() <= j - 1 ? 0 : s.value(text.at(j - 1), 0);
            if (d == 0) {
                rd[j] = ((rd[j + 1] << 1) | 1) & charMatch;
            } else {
                rd[j] = (((rd[j + 1] << 1) | 1) & charMatch)
                    | (((lastRd[j + 1] | lastRd[j]) << 1) | 1) | lastRd[j + 1];
            }
            if (rd[j] & matchmask) {
                const double value = score(d, j - 1);
                if (value <= threshold) {
                    threshold = value;
                    bestLoc = j - 1;
                    if (bestLoc > loc)
                        start = std::max(1, 2 * loc - bestLoc); // stay as close as we are
                    else
                        break; // passed loc: it only gets worse
                }
            }
        }
        if (score(d + 1, loc) > threshold)
            break; // more errors cannot beat what we have
        lastRd = std::move(rd);
    }
    return bestLoc;
}

} // namespace pennaro
