#include "debugobjectregistry.h"

#include <QHash>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace DebugObjectRegistry {

namespace {

// The live objects by address, in one array probed in place: a page's
// node trees register hundreds of thousands of objects, one at a time, and
// a table with an allocation per entry cost more time and memory than the
// objects' own work. Each entry names its type by a number: a program has
// a handful of type names.
class AddressTable
{
public:
    void insert(const void *address, const QString &typeName)
    {
        const quint32 name = nameIndex(typeName);
        if ((used_ + 1) * 4 > slots_.size() * 3)
            rehash();
        Slot *free = nullptr;
        for (size_t i = start(address);; i = (i + 1) & mask()) {
            Slot &slot = slots_[i];
            if (slot.address == address) {
                slot.name = name;
                return;
            }
            if (slot.address == removed() && !free)
                free = &slot;
            if (!slot.address) {
                if (!free) {
                    free = &slot;
                    ++used_;
                }
                break;
            }
        }
        *free = { address, name };
        ++live_;
    }

    void erase(const void *address)
    {
        if (slots_.empty())
            return;
        for (size_t i = start(address); slots_[i].address; i = (i + 1) & mask()) {
            if (slots_[i].address == address) {
                slots_[i].address = removed();
                --live_;
                clearRunEnd(i);
                // A closed page gives its room back.
                if (slots_.size() > 1024 && live_ * 8 < slots_.size())
                    rehash();
                return;
            }
        }
    }

    std::map<const void *, QString> entries() const
    {
        std::map<const void *, QString> copy;
        for (const Slot &slot : slots_) {
            if (slot.address && slot.address != removed())
                copy.emplace(slot.address, names_[slot.name]);
        }
        return copy;
    }

    int count(const QString &typeName) const
    {
        const auto known = nameIndices_.constFind(typeName);
        if (known == nameIndices_.constEnd())
            return 0;
        int n = 0;
        for (const Slot &slot : slots_) {
            if (slot.address && slot.address != removed() && slot.name == *known)
                ++n;
        }
        return n;
    }

private:
    struct Slot
    {
        const void *address;
        quint32 name;
    };

    // Marks a slot whose entry was erased: a probe goes on past it.
    static const void *removed() { return reinterpret_cast<const void *>(1); }

    size_t mask() const { return slots_.size() - 1; }
    size_t start(const void *address) const
    {
        // Objects are aligned: the low bits say nothing; the multiplication
        // spreads the rest over the table.
        const quint64 bits = reinterpret_cast<quintptr>(address) >> 4;
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask();
    }

    // Objects are named by a few strings, mostly the very same ones (a
    // literal per type): those met last are told by their address, without
    // hashing them. The copies kept hold the strings alive, so an address
    // seen again is the same text.
    quint32 nameIndex(const QString &typeName)
    {
        for (const RecentName &recent : recentNames_) {
            if (typeName.constData() == recent.name.constData()
                && typeName.size() == recent.name.size() && !recent.name.isNull())
                return recent.index;
        }
        RecentName &oldest = recentNames_[nextRecent_];
        nextRecent_ = (nextRecent_ + 1) % recentNames_.size();
        oldest = { typeName, lookUpName(typeName) };
        return oldest.index;
    }

    quint32 lookUpName(const QString &typeName)
    {
        const auto known = nameIndices_.constFind(typeName);
        if (known != nameIndices_.constEnd())
            return *known;
        names_.push_back(typeName);
        return *nameIndices_.insert(typeName, static_cast<quint32>(names_.size() - 1));
    }

    // An erased slot that ends a probe run (an empty slot follows it) is
    // no longer needed to lead a probe on, nor are the erased ones right
    // before it: they are emptied, so that objects made and freed again
    // and again (a walk's nodes) leave no trail of erased slots behind.
    void clearRunEnd(size_t i)
    {
        if (slots_[(i + 1) & mask()].address)
            return;
        while (slots_[i].address == removed()) {
            slots_[i].address = nullptr;
            --used_;
            i = (i - 1) & mask();
        }
    }

    // Sized for twice the live entries, erased slots dropped.
    void rehash()
    {
        size_t size = 16;
        while (size < (live_ + 1) * 2)
            size *= 2;
        std::vector<Slot> old(size, Slot { nullptr, 0 });
        old.swap(slots_);
        used_ = 0;
        live_ = 0;
        for (const Slot &slot : old) {
            if (!slot.address || slot.address == removed())
                continue;
            size_t i = start(slot.address);
            while (slots_[i].address)
                i = (i + 1) & mask();
            slots_[i] = slot;
            ++used_;
            ++live_;
        }
    }

    std::vector<Slot> slots_; // a power of two of them, or none
    size_t used_ = 0; // slots not empty: live and erased entries
    size_t live_ = 0;
    std::vector<QString> names_;
    QHash<QString, quint32> nameIndices_;
    struct RecentName
    {
        QString name;
        quint32 index = 0;
    };
    std::array<RecentName, 4> recentNames_;
    size_t nextRecent_ = 0;
};

std::mutex &Mutex()
{
    static std::mutex mutex;
    return mutex;
}

AddressTable &Table()
{
    static AddressTable table;
    return table;
}

std::atomic<bool> &Tracking()
{
    static std::atomic<bool> tracking { qEnvironmentVariableIntValue("PENNARO_TRACK_OBJECTS") == 1 };
    return tracking;
}

void RequireTracking(const char *asked)
{
    if (!tracking())
        qFatal("DebugObjectRegistry::%s: objects are not tracked; call track() first", asked);
}

} // namespace

void track()
{
    Tracking().store(true);
}

bool tracking()
{
    return Tracking().load(std::memory_order_relaxed);
}

void registerDebugObject(const void *address, const QString &typeName)
{
    if (!tracking())
        return;
    std::lock_guard<std::mutex> lock(Mutex());
    Table().insert(address, typeName);
}

void unregisterDebugObject(const void *address)
{
    if (!tracking())
        return;
    std::lock_guard<std::mutex> lock(Mutex());
    Table().erase(address);
}

std::map<const void *, QString> snapshot()
{
    RequireTracking("snapshot");
    std::lock_guard<std::mutex> lock(Mutex());
    return Table().entries();
}

int count(const QString &typeName)
{
    RequireTracking("count");
    std::lock_guard<std::mutex> lock(Mutex());
    return Table().count(typeName);
}

} // namespace DebugObjectRegistry
