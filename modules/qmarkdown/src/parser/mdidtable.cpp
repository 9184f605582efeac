/*
 * Keeps a set of ids that ignores case: insert() lower-cases each id with mdLower into one byte
 * string, appends an entry holding its hash, offset and length, and stores that entry's index plus
 * one in an open-addressed slot array. find() and insert() both go through probe(), which starts
 * at slotOf(hash) and steps one slot at a time until it meets an empty slot or a matching entry.
 * grow() rebuilds the slots from the stored hashes, so no id is hashed again.
 */
#include "mdidtable_p.h"

#include "mdparser_p.h"

size_t MdIdTable::slotOf(uint64_t hash) const
{
    // The id hash is a polynomial one: its low bits are those of the last
    // bytes only. A multiply spreads every bit into the high ones taken.
    return static_cast<size_t>((hash * 0x9E3779B97F4A7C15ull) >> shift_);
}

bool MdIdTable::sameId(const Entry &entry, const uint8_t *id, size_t n) const
{
    if (entry.size != n)
        return false;
    const uint8_t *own = reinterpret_cast<const uint8_t *>(bytes_.data()) + entry.begin;
    for (size_t i = 0; i < n; ++i) {
        if (own[i] != mdLower(id[i]))
            return false;
    }
    return true;
}

size_t MdIdTable::probe(const uint8_t *id, size_t n, uint64_t hash) const
{
    const size_t mask = slots_.size() - 1;
    // The loop always ends, because insert() keeps at most half the slots taken, so an empty slot
    // lies ahead.
    for (size_t slot = slotOf(hash);; slot = (slot + 1) & mask) {
        const uint32_t at = slots_[slot];
        if (!at)
            return slot;
        const Entry &entry = entries_[at - 1];
        // The hashes are compared first, so most entries that differ never reach the byte
        // comparison.
        if (entry.hash == hash && sameId(entry, id, n))
            return slot;
    }
}

size_t MdIdTable::find(const uint8_t *id, size_t n) const
{
    // Before the first insert, slots_ is still empty and cannot be probed.
    if (entries_.empty())
        return kNone;
    const uint32_t at = slots_[probe(id, n, MdSpanIndex::hashReferenceKey(id, n))];
    return at ? at - 1 : kNone;
}

bool MdIdTable::containsHash(uint64_t hash) const
{
    if (entries_.empty())
        return false;
    const size_t mask = slots_.size() - 1;
    for (size_t slot = slotOf(hash); slots_[slot]; slot = (slot + 1) & mask) {
        if (entries_[slots_[slot] - 1].hash == hash)
            return true;
    }
    return false;
}

size_t MdIdTable::insert(const uint8_t *id, size_t n, bool *added)
{
    // At most half the slots are taken: probes stay short.
    if (2 * (entries_.size() + 1) > slots_.size())
        grow();
    const uint64_t hash = MdSpanIndex::hashReferenceKey(id, n);
    const size_t slot = probe(id, n, hash);
    if (added)
        *added = !slots_[slot];
    if (slots_[slot])
        return slots_[slot] - 1;
    Entry entry;
    entry.hash = hash;
    entry.begin = static_cast<uint32_t>(bytes_.size());
    entry.size = static_cast<uint32_t>(n);
    for (size_t i = 0; i < n; ++i)
        bytes_.push_back(static_cast<char>(mdLower(id[i])));
    entries_.push_back(entry);
    slots_[slot] = static_cast<uint32_t>(entries_.size());
    return entries_.size() - 1;
}

void MdIdTable::reserve(size_t n)
{
    entries_.reserve(n);
}

const uint8_t *MdIdTable::id(size_t index) const
{
    return reinterpret_cast<const uint8_t *>(bytes_.data()) + entries_[index].begin;
}

void MdIdTable::clear()
{
    bytes_.clear();
    entries_.clear();
    // The slot count stays, so refilling the table starts without growing from 16 again.
    std::fill(slots_.begin(), slots_.end(), 0);
}

void MdIdTable::grow()
{
    const size_t size = slots_.empty() ? 16 : 2 * slots_.size();
    slots_.assign(size, 0);
    shift_ = 64;
    // For 16 slots this loop decrements four times, leaving shift_ at 60.
    for (size_t s = size; s > 1; s >>= 1)
        --shift_;
    const size_t mask = size - 1;
    for (size_t k = 0; k < entries_.size(); ++k) {
        size_t slot = slotOf(entries_[k].hash);
        // The entries are already distinct, so each one takes the first free slot without
        // comparing ids.
        while (slots_[slot])
            slot = (slot + 1) & mask;
        slots_[slot] = static_cast<uint32_t>(k + 1);
    }
}
