#pragma once

// The walk of the code span and strikethrough step over one line, for one
// marker ('`' or '~'): from a start position, every run of markers looks for
// a closing run of the same length; a closer followed by one more marker is
// passed over (the walk goes on after the opening run and one character), a
// run with no closer ends the walk, and each closed pair is a span.
//
// The inline walk starts it again after a run with no closer, so the same
// stretch of the line could be walked once per such run. The walk goes on
// from a position the same way whatever came before, so where a walk went
// on to its end without closing a span is remembered, and a later walk
// reaching such a position ends there at once. Runs are measured from a
// table made once per line. Linear in the line's length altogether.

#include <QChar>
#include <QHash>
#include <QString>

#include <vector>

namespace silk {

class SpanWalk
{
public:
    struct Span
    {
        int open; // the opening run's first marker
        int run; // the length of both runs
        int close; // the closing run's first marker
    };

    // `text` must outlive the walk.
    SpanWalk(const QString &text, QChar marker);

    // Walks from `start`, appending the spans it closes in order; returns
    // where the inline walk goes on, less one: the end of the last span, or
    // `start`, plus the length of the run that found no closer, if one did.
    int walk(int start, std::vector<Span> *spans);

private:
    // The first marker at or after `from`; the line's length for none.
    int nextMarker(int from) const;
    // The end of the run of markers holding `position`.
    int runEnd(int position) const { return jump_[position]; }
    // The first run of `length` markers at or after `from`, -1 for none.
    int findRun(int length, int from);

    struct Search
    {
        int from = 0;
        int found = -1;
    };

    const QString &text_;
    const QChar marker_;
    // Per position: for a marker, the end of its run; otherwise the next
    // marker (or the line's length).
    std::vector<int> jump_;
    // Per position reached after a walk's last span: 0 while unknown, -1
    // when the walk from there reaches the line's end, otherwise the length
    // of the run with no closer it ends at.
    std::vector<int> outcome_;
    std::vector<int> pending_;
    // Searches already made; a later search from further on reuses the
    // answer while it still lies ahead.
    QHash<int, Search> runSearches_;
};

} // namespace silk
