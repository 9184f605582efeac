#pragma once

#include <algorithm>
#include <functional>
#include <vector>

namespace pennaro {

// A drag in a list shown by descending sort id: `moved` was dropped between
// `up` (the new neighbour above) and `down` (below); either may be null. The
// moved record takes its place by swapping sort ids with each record it
// passes, so no other record's order changes. `sorted(ascending)` sorts the
// container's own list and returns it; `store` saves (untouched) and sends a
// record. Every record passed is stored once, in the order passed, then the
// moved one. The caller checks that all three belong to one container.
//
// With neither neighbour nothing happens: there is no place to move to.
template <typename Record>
void MoveBySortId(const std::function<std::vector<Record *>(bool ascending)> &sorted,
    const std::function<void(Record *)> &store, Record *moved, Record *up, Record *down)
{
    if (!up && !down)
        return;
    if (up && down && up->GetSortId() < down->GetSortId())
        std::swap(up, down);
    // Moving down walks from the top to `down`; moving up walks from the
    // bottom to `up`; the end of the list stands for a missing neighbour.
    const bool moves_down = up && up->GetSortId() < moved->GetSortId();
    Record *stop = moves_down ? down : up;
    const std::vector<Record *> records = sorted(!moves_down);
    auto it = std::find(records.begin(), records.end(), moved);
    if (it != records.end())
        ++it;
    for (; it != records.end() && *it != stop; ++it) {
        Record *passed = *it;
        const int sort_id = passed->GetSortId();
        passed->SetSortId(moved->GetSortId());
        moved->SetSortId(sort_id);
        store(passed);
    }
    store(moved);
}

} // namespace pennaro
