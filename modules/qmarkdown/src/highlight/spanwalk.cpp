/*
 * Walks one line's runs of one marker using two tables: jump_, built once in the constructor,
 * skips from any position to the next marker or past a run, and outcome_, filled by walk, records
 * how a walk from a position ends. findRun keeps its last search per run length, so walks from
 * later starts reuse earlier work.
 */
#include "spanwalk.h"

namespace silk {

namespace {

constexpr int kUnknown = 0;
constexpr int kReachesTheEnd = -1;

} // namespace

SpanWalk::SpanWalk(const QString &text, QChar marker)
    : text_(text)
    , marker_(marker)
    , jump_(text.size())
    , outcome_(text.size(), kUnknown)
{
    int next = text.size();
    // Filled from the back so that the next marker and run end after i are known; for "a``b" jump_
    // becomes 1, 3, 3, 4.
    for (int i = text.size() - 1; i >= 0; --i) {
        if (text.at(i) == marker) {
            // The end of the run: the position after it, or the same end
            // as the marker after it.
            jump_[i] = (i + 1 < text.size() && text.at(i + 1) == marker) ? jump_[i + 1] : i + 1;
            next = i;
        } else {
            jump_[i] = next;
        }
    }
}

int SpanWalk::nextMarker(int from) const
{
    if (from >= int(jump_.size()))
        return int(jump_.size());
    return text_.at(from) == marker_ ? from : jump_[from];
}

int SpanWalk::walk(int start, std::vector<Span> *spans)
{
    const int length = text_.size();
    if (start + 1 >= length)
        return start;
    int result = start;
    int outcome = kReachesTheEnd;
    pending_.clear();
    int q = nextMarker(start);
    while (q < length) {
        // A position settled by an earlier walk ends this one the same way.
        if (outcome_[q] != kUnknown) {
            outcome = outcome_[q];
            break;
        }
        pending_.push_back(q);
        if (q > 0 && text_.at(q - 1) == QLatin1Char('\\')) {
            q = nextMarker(q + 1);
            continue;
        }
        const int run = runEnd(q) - q;
        const int close = findRun(run, q + run);
        if (close < 0) {
            outcome = run;
            break;
        }
        if (close + run < length && text_.at(close + run) == marker_) {
            q = nextMarker(q + run + 1);
            continue;
        }
        spans->push_back({ q, run, close });
        pending_.clear();
        result = close + run;
        q = nextMarker(result + 1);
    }
    // Only positions passed since the last span share this outcome.
    for (int p : pending_)
        outcome_[p] = outcome;
    return outcome == kReachesTheEnd ? result : result + outcome;
}

int SpanWalk::findRun(int length, int from)
{
    auto it = runSearches_.find(length);
    // An earlier answer still holds when nothing was found or the hit is not behind from.
    if (it != runSearches_.end() && it->from <= from && (it->found < 0 || it->found >= from))
        return it->found;
    const int found = text_.indexOf(QString(length, marker_), from);
    runSearches_.insert(length, Search { from, found });
    return found;
}

} // namespace silk
