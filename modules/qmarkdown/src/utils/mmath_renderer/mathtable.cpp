/*
 * Decodes the OpenType MATH table and the script-size substitutions of a GSUB table into
 * MathTable's lookup maps. MathTableReader does every byte read. A read outside the buffer returns
 * 0 and sets a sticky failure flag, so the parsers can follow offsets freely and test for failure
 * once. Parse fills the constants, the per-glyph italic and accent values and the stretch
 * constructions, and discards everything if any read failed. ParseScriptForms fills only the
 * script forms. Parse resets the whole object, script forms included, so it must run before
 * ParseScriptForms.
 */
#include "mathtable.h"

#include <algorithm>

namespace silk::mmath {

// Big-endian reads with bounds checks: a read past the end yields 0 and
// marks the reader failed, so a damaged font degrades to "no table".
class MathTableReader
{
public:
    // Holds a reference, not a copy, so the byte array must outlive the reader, as it does for
    // both parsers' local readers.
    explicit MathTableReader(const QByteArray &data)
        : data_(data)
    {
    }

    bool failed() const { return failed_; }

    // Two checked 16-bit reads, high half first; if either half is out of range the flag is set
    // and that half reads as 0.
    quint32 u32(int at) { return (quint32(u16(at)) << 16) | u16(at + 2); }

    quint16 u16(int at)
    {
        // The test at + 2 > size rejects a read whose second byte lies past the end, for example
        // offset 9 of a 10-byte buffer.
        if (at < 0 || at + 2 > data_.size()) {
            failed_ = true;
            return 0;
        }
        const auto *p = reinterpret_cast<const uchar *>(data_.constData()) + at;
        return quint16((p[0] << 8) | p[1]);
    }
    qint16 s16(int at) { return qint16(u16(at)); }
    // A MathValueRecord: the value, followed by a device table offset we ignore.
    int value(int at) { return s16(at); }

    // Glyph -> coverage index for the coverage table at `at`.
    QHash<quint32, int> coverage(int at)
    {
        QHash<quint32, int> out;
        // Format 1 lists glyph ids, and the i-th id has coverage index i. Format 2 lists 6-byte
        // ranges (first, last, index of first), so the range 10..12 starting at 5 maps 10→5, 11→6
        // and 12→7. Any other format marks the reader failed.
        const int format = u16(at);
        const int count = u16(at + 2);
        for (int i = 0; i < count && !failed_; ++i) {
            if (format == 1) {
                out.insert(u16(at + 4 + 2 * i), i);
            } else if (format == 2) {
                const int rec = at + 4 + 6 * i;
                const quint32 first = u16(rec), last = u16(rec + 2);
                const int startIndex = u16(rec + 4);
                // A range whose last glyph precedes its first adds nothing.
                for (quint32 g = first; g <= last && g >= first; ++g)
                    out.insert(g, startIndex + int(g - first));
            } else {
                failed_ = true;
            }
        }
        return out;
    }

    // A coverage offset followed by a count and one MathValueRecord per glyph
    // (the layout of the italics-correction and accent-attachment tables).
    QHash<quint32, int> valuesByGlyph(int at)
    {
        QHash<quint32, int> out;
        if (at == 0)
            return out;
        // The coverage offset stored at `at` is relative to this subtable. The records are 4 bytes
        // each (a value plus the ignored device offset) and start at at + 4. A coverage index at
        // or beyond count is dropped rather than read.
        const QHash<quint32, int> cov = coverage(at + u16(at));
        const int count = u16(at + 2);
        for (auto it = cov.begin(); it != cov.end(); ++it) {
            if (it.value() < count)
                out.insert(it.key(), value(at + 4 + 4 * it.value()));
        }
        return out;
    }

    MathTable::Construction construction(int at)
    {
        MathTable::Construction c;
        // The layout is an assembly offset, a variant count, then 4-byte (glyph, advance) records;
        // an assembly offset of 0 means there are no parts.
        const int assembly = u16(at);
        const int variants = u16(at + 2);
        for (int i = 0; i < variants && !failed_; ++i)
            c.variants.append({ u16(at + 4 + 4 * i), u16(at + 6 + 4 * i) });
        if (assembly != 0) {
            const int a = at + assembly;
            // The assembly opens with a 4-byte italics-correction record, so the part count sits
            // at +4 and the 10-byte parts follow at +6; bit 0 of each part's flags marks an
            // extender.
            const int parts = u16(a + 4);
            for (int i = 0; i < parts && !failed_; ++i) {
                const int p = a + 6 + 10 * i;
                c.parts.append(
                    { u16(p), u16(p + 2), u16(p + 4), u16(p + 6), (u16(p + 8) & 1) != 0 });
            }
        }
        return c;
    }

    QHash<quint32, MathTable::Construction> constructions(
        int variantsAt, int coverageOffset, int count, int offsetsAt)
    {
        QHash<quint32, MathTable::Construction> out;
        if (coverageOffset == 0)
            return out;
        const QHash<quint32, int> cov = coverage(variantsAt + coverageOffset);
        for (auto it = cov.begin(); it != cov.end() && !failed_; ++it) {
            if (it.value() >= count)
                continue;
            // The offsets are indexed by coverage index; an offset of 0 means the glyph has no
            // construction.
            const int offset = u16(offsetsAt + 2 * it.value());
            if (offset != 0)
                out.insert(it.key(), construction(variantsAt + offset));
        }
        return out;
    }

private:
    const QByteArray &data_;
    bool failed_ = false;
};

bool MathTable::Parse(const QByteArray &table)
{
    *this = MathTable();
    MathTableReader r(table);
    // Header: version 1 at 0, then the offsets of the constants, glyph-info and variants subtables
    // at 4, 6 and 8, each relative to the table start.
    if (r.u16(0) != 1)
        return false;
    const int constantsAt = r.u16(4), glyphInfoAt = r.u16(6), variantsAt = r.u16(8);
    if (constantsAt == 0 || r.failed())
        return false;

    // The first four constants are bare 16-bit values. From MathLeading on, each is a 4-byte value
    // record starting at +8. The last one, RadicalDegreeBottomRaisePercent (index 55), is bare
    // again, at +8 + 4 × 51 = +212.
    for (int i = 0; i < 4; ++i)
        constants_[i] = r.s16(constantsAt + 2 * i);
    for (int i = MathLeading; i < RadicalDegreeBottomRaisePercent; ++i)
        constants_[i] = r.value(constantsAt + 8 + 4 * (i - MathLeading));
    constants_[RadicalDegreeBottomRaisePercent]
        = r.s16(constantsAt + 8 + 4 * (RadicalDegreeBottomRaisePercent - MathLeading));

    if (glyphInfoAt != 0) {
        const int italicsAt = r.u16(glyphInfoAt), accentsAt = r.u16(glyphInfoAt + 2);
        // An absent subtable (offset 0) is passed on as 0, so valuesByGlyph returns an empty map.
        italics_ = r.valuesByGlyph(italicsAt ? glyphInfoAt + italicsAt : 0);
        accents_ = r.valuesByGlyph(accentsAt ? glyphInfoAt + accentsAt : 0);
    }
    if (variantsAt != 0) {
        const int v = variantsAt;
        // The variants header holds the overlap, the vertical and horizontal coverage offsets and
        // their counts. Then come vertCount vertical offsets followed by the horizontal ones,
        // hence v + 10 + 2 × vertCount.
        minConnectorOverlap_ = r.u16(v);
        const int vertCount = r.u16(v + 6), horizCount = r.u16(v + 8);
        vertical_ = r.constructions(v, r.u16(v + 2), vertCount, v + 10);
        horizontal_ = r.constructions(v, r.u16(v + 4), horizCount, v + 10 + 2 * vertCount);
    }
    // A failed read anywhere drops all partial results, which leaves isValid() false and every
    // lookup empty.
    if (r.failed()) {
        *this = MathTable();
        return false;
    }
    valid_ = true;
    return true;
}

namespace {

// What one lookup subtable of the script-forms feature substitutes.
void readScriptSubtable(
    MathTableReader &r, int at, int type, QHash<quint32, QVector<quint32>> *forms)
{
    // An extension subtable stores the wrapped type at +2 and a 32-bit offset at +4. Refusing a
    // wrapped type 7 limits recursion to one level, and the bound keeps the offset within int.
    if (type == 7) { // an extension: the real subtable lies further on
        const int realType = r.u16(at + 2);
        const qint64 offset = r.u32(at + 4);
        if (realType != 7 && offset > 0 && offset < (1 << 30))
            readScriptSubtable(r, at + int(offset), realType, forms);
        return;
    }
    const int format = r.u16(at);
    const QHash<quint32, int> cov = r.coverage(at + r.u16(at + 2));
    for (auto it = cov.begin(); it != cov.end() && !r.failed(); ++it) {
        QVector<quint32> &out = (*forms)[it.key()];
        if (type == 1 && format == 1) {
            // Single substitution, format 1, adds a delta modulo 65536; for example, glyph 0xFFFE
            // with delta 5 becomes 3.
            out = { quint32((it.key() + r.s16(at + 4)) & 0xFFFF) };
        } else if (type == 1 && format == 2) {
            // Format 2 uses a glyph array indexed by coverage index, with its count at +4.
            if (it.value() < r.u16(at + 4))
                out = { r.u16(at + 6 + 2 * it.value()) };
        } else if (type == 3 && format == 1 && it.value() < r.u16(at + 4)) {
            // In an alternate substitution each set is a count followed by glyph ids; at most four
            // are kept, and the first is used at script level 1.
            const int set = at + r.u16(at + 6 + 2 * it.value());
            out.clear();
            for (int i = 0, n = std::min<int>(r.u16(set), 4); i < n; ++i)
                out.append(r.u16(set + 2 + 2 * i));
        }
        // An entry left empty is removed, so scriptForm never meets an empty list.
        if (out.isEmpty())
            forms->remove(it.key());
    }
}

} // namespace

bool MathTable::ParseScriptForms(const QByteArray &gsub)
{
    scriptForms_.clear();
    MathTableReader r(gsub);
    if (r.u16(0) != 1)
        return false;
    // GSUB header: feature list offset at 6 and lookup list offset at 8; each feature record is a
    // 4-byte tag followed by an offset.
    const int features = r.u16(6), lookups = r.u16(8);
    QHash<quint32, QVector<quint32>> forms;
    for (int i = 0, n = r.u16(features); i < n && !r.failed(); ++i) {
        const int record = features + 2 + 6 * i;
        if (gsub.mid(record, 4) != "ssty")
            continue;
        const int feature = features + r.u16(record + 4);
        for (int j = 0, m = r.u16(feature + 2); j < m && !r.failed(); ++j) {
            const int index = r.u16(feature + 4 + 2 * j);
            // Lookup indices at or past the lookup count are skipped.
            if (index >= r.u16(lookups))
                continue;
            const int lookup = lookups + r.u16(lookups + 2 + 2 * index);
            const int type = r.u16(lookup);
            for (int k = 0, o = r.u16(lookup + 4); k < o && !r.failed(); ++k)
                readScriptSubtable(r, lookup + r.u16(lookup + 6 + 2 * k), type, &forms);
        }
        // Only the first ssty record is read.
        break;
    }
    if (r.failed())
        return false;
    scriptForms_ = std::move(forms);
    return true;
}

quint32 MathTable::scriptForm(quint32 glyph, int level) const
{
    auto it = scriptForms_.constFind(glyph);
    if (it == scriptForms_.constEnd() || level < 1)
        return glyph;
    // Levels past the end of the list clamp to its last entry: with one form, level 2 reads index
    // 0.
    return it->at(std::min(level, int(it->size())) - 1);
}

const MathTable::Construction *MathTable::vertical(quint32 glyph) const
{
    auto it = vertical_.constFind(glyph);
    return it == vertical_.constEnd() ? nullptr : &it.value();
}

const MathTable::Construction *MathTable::horizontal(quint32 glyph) const
{
    auto it = horizontal_.constFind(glyph);
    return it == horizontal_.constEnd() ? nullptr : &it.value();
}

} // namespace silk::mmath
