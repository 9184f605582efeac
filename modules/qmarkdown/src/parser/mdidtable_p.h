#pragma once

// The ids of definitions (references, footnotes) as the span grammar looks
// them up: ASCII case ignored. A page may hold a hundred thousand of them,
// so they are packed: the lower-cased ids in one byte array, their entries
// in one vector in the order first added, found through an open-addressed
// index of 32-bit slots. A lookup touches a slot, an entry and the id's
// bytes, not a node per id scattered over the heap.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class MdIdTable
{
public:
    static constexpr size_t kNone = SIZE_MAX;

    // The index of `id` (compared lower-cased), or kNone.
    size_t find(const uint8_t *id, size_t n) const;
    // Adds `id` unless it is there; its index either way. *added tells which.
    size_t insert(const uint8_t *id, size_t n, bool *added = nullptr);
    // Whether an id of this hash (MdSpanIndex::hashReferenceKey) is there.
    bool containsHash(uint64_t hash) const;

    // Room for `n` ids, taken from memory only as they
    // are added: an id table that grows by doubling copies its entries into
    // fresh memory each time, and touching fresh memory is what a large one
    // costs most.
    void reserve(size_t n);

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    // The lower-cased id at `index`.
    const uint8_t *id(size_t index) const;
    size_t idSize(size_t index) const { return entries_[index].size; }
    // Forgets every id; keeps the memory for the next ones.
    void clear();

private:
    struct Entry
    {
        uint64_t hash = 0;
        uint32_t begin = 0; // in bytes_
        uint32_t size = 0;
    };
    size_t slotOf(uint64_t hash) const;
    // The slot holding `id`, or the empty slot where it would go.
    size_t probe(const uint8_t *id, size_t n, uint64_t hash) const;
    bool sameId(const Entry &entry, const uint8_t *id, size_t n) const;
    void grow();

    std::string bytes_;
    std::vector<Entry> entries_;
    std::vector<uint32_t> slots_; // 0: empty, else an index into entries_ plus one
    unsigned shift_ = 64; // 64 - log2(slots_.size())
};
