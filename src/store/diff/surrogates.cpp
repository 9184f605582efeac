// Keeping surrogate pairs whole across diff boundaries.
#include "diffmatchpatch_p.h"

namespace pennaro {

namespace dmp_detail {

bool RejoinSurrogates(DiffList &diffs)
{
    bool changed = false;
    for (int i = 0; i < diffs.size(); ++i) {
        if (diffs[i].operation != Diff::Equal)
            continue;
        // Edits on either side of this equality, as (deletion, insertion) runs.
        auto moveIntoRun = [&](int first, int last, const QString &unit, bool atFront) {
            int del = -1, ins = -1;
            for (int k = first; k <= last; ++k)
                (diffs[k].operation == Diff::Delete ? del : ins) = k;
            if (del == -1) {
                diffs.insert(first, Diff(Diff::Delete, QString()));
                del = first;
                ins = ins == -1 ? -1 : ins + 1;
                last++;
            }
            if (ins == -1) {
                diffs.insert(last + 1, Diff(Diff::Insert, QString()));
                ins = last + 1;
            }
            for (int k : { del, ins })
                diffs[k].text = atFront ? unit + diffs[k].text : diffs[k].text + unit;
        };
        // A high surrogate at the end belongs with the run that follows.
        const QString text = diffs[i].text;
        if (!text.isEmpty() && text.back().isHighSurrogate() && i + 1 < diffs.size()) {
            int last = i + 1;
            while (last + 1 < diffs.size() && diffs[last + 1].operation != Diff::Equal)
                last++;
            diffs[i].text.chop(1);
            moveIntoRun(i + 1, last, text.right(1), true);
            changed = true;
        }
        // A low surrogate at the start belongs with the run before.
        const QString rest = diffs[i].text;
        if (!rest.isEmpty() && rest.front().isLowSurrogate() && i > 0
            && diffs[i - 1].operation != Diff::Equal) {
            int first = i - 1;
            while (first > 0 && diffs[first - 1].operation != Diff::Equal)
                first--;
            diffs[i].text = rest.mid(1);
            const int sizeBefore = diffs.size();
            moveIntoRun(first, i - 1, rest.left(1), false);
            i += diffs.size() - sizeBefore;
            changed = true;
        }
    }
    // Drop the equalities that gave away their only unit. Other empty edits
    // stay: the reference format keeps them, so patch texts stay identical.
    for (int i = diffs.size() - 1; changed && i >= 0; --i) {
        if (diffs[i].operation == Diff::Equal && diffs[i].text.isEmpty())
            diffs.removeAt(i);
    }
    return changed;
}

} // namespace dmp_detail

} // namespace pennaro
