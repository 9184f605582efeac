// Patches: making hunks with context, splitting them to the matcher's width,
// applying them to a text that may have drifted, and the patch text format.
#include "diffmatchpatch_p.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cctype>

namespace pennaro {

using namespace dmp_detail;

namespace {

// Characters left unescaped besides letters, digits and "-._~".
const QByteArray kUnescaped = " !~*'();/?:@&=+$,#";

// An empty pattern is found at 0 here but at text.size() in LastIndex, so for non-empty text the
// two differ and patch_addContext keeps widening an empty pattern.
int FirstIndex(const QString &text, const QString &pattern)
{
    return pattern.isEmpty() ? 0 : text.indexOf(pattern);
}

int LastIndex(const QString &text, const QString &pattern)
{
    return pattern.isEmpty() ? text.size() : text.lastIndexOf(pattern);
}

// Header range: an empty range keeps its zero-based start (start 5 gives "5,0"), one unit drops
// the length (start 5 gives "6"), otherwise it is a one-based start and a length (start 5, length
// 3 gives "6,3").
QString Coordinates(int start, int length)
{
    if (length == 0)
        return QString::number(start) + QStringLiteral(",0");
    if (length == 1)
        return QString::number(start + 1);
    return QString::number(start + 1) + QLatin1Char(',') + QString::number(length);
}

// Strict percent-decoding: a stray "%" or bytes that are not UTF-8 fail.
bool DecodeLine(const QString &line, QString &out)
{
    const QByteArray bytes = line.toUtf8();
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (int i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '%') {
            decoded.append(bytes[i]);
            continue;
        }
        bool ok = false;
        // When fewer than two bytes follow the "%", ok stays false, and the short-circuit keeps
        // the isxdigit checks from reading past the end; isxdigit then makes sure both bytes are
        // hex digits.
        const int value = i + 2 < bytes.size() ? bytes.mid(i + 1, 2).toInt(&ok, 16) : 0;
        if (!ok || !isxdigit(uchar(bytes[i + 1])) || !isxdigit(uchar(bytes[i + 2])))
            return false;
        decoded.append(char(value));
        i += 2;
    }
    out = QString::fromUtf8(decoded);
    // fromUtf8 replaces invalid sequences with U+FFFD, so a re-encoding that differs from the
    // decoded bytes means they were not valid UTF-8.
    return out.toUtf8() == decoded;
}

bool ParseNumber(const QString &digits, int &value)
{
    bool ok = false;
    value = digits.toInt(&ok);
    return ok && value <= (1 << 29); // keeps offset sums far from overflow
}

// Reads "start[,length]" of a hunk header into the zero-based form.
bool ParseRange(const QString &startText, const QString &lengthText, int &start, int &length)
{
    if (!ParseNumber(startText, start))
        return false;
    // Without a length the header names one unit at a one-based start: "@@ -6 +6 @@" gives start
    // 5, length 1.
    if (lengthText.isEmpty()) {
        start -= 1;
        length = 1;
        return true;
    }
    if (!ParseNumber(lengthText, length))
        return false;
    // A zero length keeps the start as written, mirroring Coordinates, so "5,0" reads back as
    // start 5.
    if (length != 0)
        start -= 1;
    return true;
}

// The context length taken from the end (or start) of `text`, widened by one
// unit when it would cut a surrogate pair.
int WholeTail(const QString &text, int length)
{
    // For text "xy" followed by a surrogate pair, length 1 would begin at the low half, so 2 is
    // returned.
    length = std::min(length, text.size());
    return SplitsPair(text, text.size() - length) ? length + 1 : length;
}

int WholeHead(const QString &text, int length)
{
    length = std::min(length, text.size());
    return SplitsPair(text, length) ? length + 1 : length;
}

} // namespace

QString Patch::toString() const
{
    // Old range, then new range; each diff becomes one line of a sign and its percent-encoded
    // UTF-8 text, so a newline inside the text is escaped and never ends the line early.
    QString text = QStringLiteral("@@ -") + Coordinates(start1, length1) + QStringLiteral(" +")
        + Coordinates(start2, length2) + QStringLiteral(" @@\n");
    for (const Diff &diff : diffs) {
        switch (diff.operation) {
        case Diff::Insert:
            text += QLatin1Char('+');
            break;
        case Diff::Delete:
            text += QLatin1Char('-');
            break;
        case Diff::Equal:
            text += QLatin1Char(' ');
            break;
        }
        text += QString::fromLatin1(diff.text.toUtf8().toPercentEncoding(kUnescaped))
            + QLatin1Char('\n');
    }
    return text;
}

PatchList DiffMatchPatch::patch_make(const QString &text1, const QString &text2) const
{
    // Diff lists of one or two entries skip the cleanups and are used as they come.
    DiffList diffs = diff_main(text1, text2, true);
    if (diffs.size() > 2) {
        diff_cleanupSemantic(diffs);
        diff_cleanupEfficiency(diffs);
    }
    return patch_make(text1, diffs);
}

PatchList DiffMatchPatch::patch_make(const DiffList &diffs) const
{
    // The old text is rebuilt from the equalities and deletions of the diffs.
    return patch_make(diff_text1(diffs), diffs);
}

PatchList DiffMatchPatch::patch_make(const QString &text1, const DiffList &diffs) const
{
    PatchList patches;
    Patch patch;
    int charCount1 = 0; // position in the old text
    int charCount2 = 0; // position in the new text
    // Context comes from the text as it stood before this hunk, which is the
    // old text with all earlier hunks applied.
    QString prepatchText = text1;
    // postpatchText follows the edits in new-text positions and becomes prepatchText when a hunk
    // closes, so each hunk's context includes the earlier hunks, as patch_apply applies them in
    // order.
    QString postpatchText = text1;
    for (int x = 0; x < diffs.size(); ++x) {
        const Diff &diff = diffs[x];
        const int length = diff.text.size();
        // A hunk starts at its first non-equal diff; leading equalities are never added because
        // the equality branch below needs a non-empty hunk.
        if (patch.diffs.isEmpty() && diff.operation != Diff::Equal) {
            patch.start1 = charCount1;
            patch.start2 = charCount2;
        }
        if (diff.operation == Diff::Insert) {
            patch.diffs.append(diff);
            patch.length2 += length;
            postpatchText.insert(charCount2, diff.text);
        } else if (diff.operation == Diff::Delete) {
            patch.length1 += length;
            patch.diffs.append(diff);
            postpatchText.remove(charCount2, length);
        } else if (length <= 2 * Patch_Margin && !patch.diffs.isEmpty() && x != diffs.size() - 1) {
            // A small equality inside a hunk.
            patch.diffs.append(diff);
            patch.length1 += length;
            patch.length2 += length;
        }
        // An equality of exactly 2 * Patch_Margin units is both appended above and closes the hunk
        // here.
        if (diff.operation == Diff::Equal && length >= 2 * Patch_Margin && !patch.diffs.isEmpty()) {
            // A large equality closes the hunk.
            patch_addContext(patch, prepatchText);
            patches.append(patch);
            patch = Patch();
            prepatchText = postpatchText;
            // The next hunk's positions refer to prepatchText, which now holds this hunk's edits,
            // so the old-text count restarts from the new-text one.
            charCount1 = charCount2;
        }
        // Inserts advance only the new-text count and deletions only the old one: after Equal
        // "ab", Delete "c", Insert "xy" the counts are 3 and 4.
        if (diff.operation != Diff::Insert)
            charCount1 += length;
        if (diff.operation != Diff::Delete)
            charCount2 += length;
    }
    // Flush the hunk still open after the last diff.
    if (!patch.diffs.isEmpty()) {
        patch_addContext(patch, prepatchText);
        patches.append(patch);
    }
    return patches;
}

void DiffMatchPatch::patch_addContext(Patch &patch, const QString &text) const
{
    // Text that is empty yields no context, and the hunk stays as it is.
    if (text.isEmpty())
        return;
    // start2 locates the hunk in text because text is prepatchText, where earlier hunks are
    // already applied.
    QString pattern = text.mid(patch.start2, patch.length1);
    int padding = 0;
    // Widen the context until the hunk's text is unique, within the
    // matcher's width.
    while (FirstIndex(text, pattern) != LastIndex(text, pattern)
        && (Match_MaxBits == 0 || pattern.size() < Match_MaxBits - 2 * Patch_Margin)) {
        padding += Patch_Margin;
        const int from = std::max(0, patch.start2 - padding);
        pattern = text.mid(from, patch.start2 + patch.length1 + padding - from);
    }
    // One more margin is always added beyond what made the pattern unique.
    padding += Patch_Margin;

    int prefixStart = std::max(0, patch.start2 - padding);
    // Step back one unit so the prefix does not begin on the low half of a surrogate pair.
    if (SplitsPair(text, prefixStart))
        prefixStart--;
    const QString prefix = text.mid(prefixStart, patch.start2 - prefixStart);
    if (!prefix.isEmpty())
        patch.diffs.prepend(Diff(Diff::Equal, prefix));

    const int suffixStart = patch.start2 + patch.length1;
    int suffixEnd = std::min(text.size(), suffixStart + padding);
    // Likewise extend the suffix by one so it does not end right after a high half.
    if (SplitsPair(text, suffixEnd))
        suffixEnd++;
    const QString suffix = text.mid(suffixStart, suffixEnd - suffixStart);
    if (!suffix.isEmpty())
        patch.diffs.append(Diff(Diff::Equal, suffix));

    // Context is equal in old and new text, so both starts move back by the prefix and both
    // lengths grow by prefix and suffix.
    patch.start1 -= prefix.size();
    patch.start2 -= prefix.size();
    patch.length1 += prefix.size() + suffix.size();
    patch.length2 += prefix.size() + suffix.size();
}

void DiffMatchPatch::patch_splitMax(PatchList &patches) const
{
    const int patchSize = Match_MaxBits;
    // A width of zero means no limit, so the hunks stay whole.
    if (patchSize == 0)
        return;
    for (int x = 0; x < patches.size(); ++x) {
        if (patches[x].length1 <= patchSize)
            continue;
        // The big hunk is taken out and x stepped back so each piece lands at ++x in its place, in
        // order; the outer loop then goes on after the last piece.
        Patch bigpatch = patches.takeAt(x);
        x--;
        int start1 = bigpatch.start1;
        int start2 = bigpatch.start2;
        QString precontext;
        while (!bigpatch.diffs.isEmpty()) {
            // Make one small hunk from the front of the big one.
            Patch patch;
            bool empty = true;
            // Each piece begins with the previous piece's trailing new-text context, so its starts
            // move back by that length.
            patch.start1 = start1 - precontext.size();
            patch.start2 = start2 - precontext.size();
            if (!precontext.isEmpty()) {
                patch.length1 = patch.length2 = precontext.size();
                patch.diffs.append(Diff(Diff::Equal, precontext));
            }
            // Fill until the old length reaches patchSize - Patch_Margin, leaving room for the
            // post-context.
            while (!bigpatch.diffs.isEmpty() && patch.length1 < patchSize - Patch_Margin) {
                const Diff::Operation op = bigpatch.diffs.first().operation;
                QString diffText = bigpatch.diffs.first().text;
                // Insertions use no old-text room, so they go in whole, however long.
                if (op == Diff::Insert) {
                    patch.length2 += diffText.size();
                    start2 += diffText.size();
                    patch.diffs.append(bigpatch.diffs.takeFirst());
                    empty = false;
                } else if (op == Diff::Delete && patch.diffs.size() == 1
                    && patch.diffs.first().operation == Diff::Equal
                    && diffText.size() > 2 * patchSize) {
                    // A long deletion goes whole.
                    patch.length1 += diffText.size();
                    start1 += diffText.size();
                    empty = false;
                    patch.diffs.append(bigpatch.diffs.takeFirst());
                } else {
                    // Take what fits: with patchSize 32, Patch_Margin 4 and 4 units already taken,
                    // cut is 24; a cut between surrogate halves moves back one unit, or forward
                    // when it is 1.
                    int cut = patchSize - patch.length1 - Patch_Margin;
                    if (SplitsPair(diffText, cut))
                        cut += cut > 1 ? -1 : 1;
                    diffText = diffText.left(cut);
                    patch.length1 += diffText.size();
                    start1 += diffText.size();
                    if (op == Diff::Equal) {
                        patch.length2 += diffText.size();
                        start2 += diffText.size();
                    } else {
                        empty = false;
                    }
                    patch.diffs.append(Diff(op, diffText));
                    // Drop the consumed part of the big hunk's first diff, or the whole diff when
                    // all of it was taken.
                    if (diffText == bigpatch.diffs.first().text)
                        bigpatch.diffs.removeFirst();
                    else
                        bigpatch.diffs.first().text.remove(0, diffText.size());
                }
            }
            // Context for the next hunk and after this one.
            const QString text2 = diff_text2(patch.diffs);
            // precontext is the last Patch_Margin units of this piece's new text, which the next
            // piece starts with; postcontext is the first Patch_Margin units of the remaining old
            // text.
            precontext = text2.right(WholeTail(text2, Patch_Margin));
            const QString rest1 = diff_text1(bigpatch.diffs);
            const QString postcontext = rest1.left(WholeHead(rest1, Patch_Margin));
            if (!postcontext.isEmpty()) {
                patch.length1 += postcontext.size();
                patch.length2 += postcontext.size();
                // The post-context joins a trailing equality rather than forming a second equal
                // diff next to it.
                if (!patch.diffs.isEmpty() && patch.diffs.last().operation == Diff::Equal)
                    patch.diffs.last().text += postcontext;
                else
                    patch.diffs.append(Diff(Diff::Equal, postcontext));
            }
            // Pieces holding only context are dropped, though their units have already advanced
            // start1 and start2.
            if (!empty)
                patches.insert(++x, patch);
        }
    }
}

QString DiffMatchPatch::patch_addPadding(PatchList &patches) const
{
    const int paddingLength = Patch_Margin;
    QString nullPadding;
    // The padding consists of Patch_Margin units with codes 1 to Patch_Margin.
    for (int x = 1; x <= paddingLength; ++x)
        nullPadding += QChar(ushort(x));
    if (patches.isEmpty())
        return nullPadding;

    // patch_apply puts the padding in front of the text, so every hunk shifts by its length.
    for (Patch &patch : patches) {
        patch.start1 += paddingLength;
        patch.start2 += paddingLength;
    }

    Patch &first = patches.first();
    // A first hunk with no leading equality takes the whole padding as context, and its starts
    // move back over it.
    if (first.diffs.isEmpty() || first.diffs.first().operation != Diff::Equal) {
        first.diffs.prepend(Diff(Diff::Equal, nullPadding));
        first.start1 -= paddingLength;
        first.start2 -= paddingLength;
        first.length1 += paddingLength;
        first.length2 += paddingLength;
    } else if (paddingLength > first.diffs.first().text.size()) {
        QString &text = first.diffs.first().text;
        const int extra = paddingLength - text.size();
        text = nullPadding.mid(text.size()) + text;
        first.start1 -= extra;
        first.start2 -= extra;
        first.length1 += extra;
        first.length2 += extra;
    }

    Patch &last = patches.last();
    // At the end only the lengths grow; the starts stay as they are.
    if (last.diffs.isEmpty() || last.diffs.last().operation != Diff::Equal) {
        last.diffs.append(Diff(Diff::Equal, nullPadding));
        last.length1 += paddingLength;
        last.length2 += paddingLength;
    } else if (paddingLength > last.diffs.last().text.size()) {
        QString &text = last.diffs.last().text;
        const int extra = paddingLength - text.size();
        // A short trailing equality gets the padding's head, which directly follows the text.
        text += nullPadding.left(extra);
        last.length1 += extra;
        last.length2 += extra;
    }
    return nullPadding;
}

PatchApplyResult DiffMatchPatch::patch_apply(const PatchList &input, const QString &source) const
{
    PatchApplyResult result;
    result.text = source;
    if (input.isEmpty())
        return result;

    // The copy is padded and split, so input stays as given.
    PatchList patches = input;
    const QString nullPadding = patch_addPadding(patches);
    // The same padding wraps the text, so hunks at the very start or end have context to match.
    QString text = nullPadding + source + nullPadding;
    // Splitting comes after padding, so applied holds one flag per piece and can outnumber the
    // input hunks.
    patch_splitMax(patches);

    // delta: how far the text has drifted from where the patches expect it.
    int delta = 0;
    for (const Patch &patch : qAsConst(patches)) {
        // The hunk's own start plus the drift measured so far.
        const int expectedLoc = patch.start2 + delta;
        const QString text1 = diff_text1(patch.diffs);
        int startLoc;
        int endLoc = -1;
        if (Match_MaxBits > 0 && text1.size() > Match_MaxBits) {
            // Too long to match at once: match both ends.
            startLoc = match_main(text, text1.left(Match_MaxBits), expectedLoc);
            if (startLoc != -1) {
                endLoc = match_main(
                    text, text1.right(Match_MaxBits), expectedLoc + text1.size() - Match_MaxBits);
                // The end match must lie after the start match, otherwise the hunk fails.
                if (endLoc == -1 || startLoc >= endLoc)
                    startLoc = -1;
            }
        } else {
            startLoc = match_main(text, text1, expectedLoc);
        }
        if (startLoc == -1) {
            result.applied.append(false);
            // A failed hunk leaves the text untouched, so its size change is taken back from
            // delta: a hunk inserting 5 units gives delta -= 5.
            delta -= patch.length2 - patch.length1;
            continue;
        }
        result.applied.append(true);
        // The measured drift replaces delta for the later hunks.
        delta = startLoc - expectedLoc;
        // Found text is text1's length at startLoc, or from startLoc through the end of the end
        // match.
        const QString text2 = endLoc == -1 ? text.mid(startLoc, text1.size())
                                           : text.mid(startLoc, endLoc + Match_MaxBits - startLoc);
        if (text1 == text2) {
            text.replace(startLoc, text1.size(), diff_text2(patch.diffs));
            continue;
        }
        // The found text differs: map the hunk's edits onto it.
        DiffList diffs = diff_main(text1, text2, false);
        // A long hunk fails when the edit distance over its length exceeds Patch_DeleteThreshold
        // (20 edits on 32 units is 0.625, above 0.5); the text is left as it is.
        if (text1.size() > Match_MaxBits
            && diff_levenshtein(diffs) / double(text1.size()) > Patch_DeleteThreshold) {
            result.applied.last() = false;
            continue;
        }
        diff_cleanupSemanticLossless(diffs);
        // index1 walks text1, that is the equalities and deletions; diff_xIndex maps each position
        // into the found text, and startLoc places the mapped index in text.
        int index1 = 0;
        for (const Diff &diff : patch.diffs) {
            if (diff.operation != Diff::Equal) {
                const int index2 = diff_xIndex(diffs, index1);
                if (diff.operation == Diff::Insert) {
                    text.insert(startLoc + index2, diff.text);
                } else {
                    const int end = diff_xIndex(diffs, index1 + diff.text.size());
                    text.remove(startLoc + index2, end - index2);
                }
            }
            // Insertions do not consume text1, so index1 skips them.
            if (diff.operation != Diff::Delete)
                index1 += diff.text.size();
        }
    }
    // Cut the padding length off both ends.
    result.text = text.mid(nullPadding.size(), text.size() - 2 * nullPadding.size());
    return result;
}

QString DiffMatchPatch::patch_toText(const PatchList &patches) const
{
    QString text;
    for (const Patch &patch : patches)
        text += patch.toString();
    return text;
}

bool DiffMatchPatch::patch_fromText(
    const QString &textline, PatchList &patches, QString *error) const
{
    // Captures are old start, old length, new start and new length; an empty length capture means
    // one unit (see ParseRange).
    static const QRegularExpression header(
        QStringLiteral("^@@ -([0-9]+),?([0-9]*) \\+([0-9]+),?([0-9]*) @@$"));
    patches.clear();
    auto fail = [&](const QString &why) {
        patches.clear();
        if (error)
            *error = why;
        return false;
    };
    // An empty text is a valid, empty patch list.
    if (textline.isEmpty())
        return true;
    const QStringList lines = textline.split(QLatin1Char('\n'));
    int i = 0;
    while (i < lines.size()) {
        if (lines[i].isEmpty() && i == lines.size() - 1)
            break; // the newline that ends the last line
        const QRegularExpressionMatch m = header.match(lines[i]);
        Patch patch;
        if (!m.hasMatch() || !ParseRange(m.captured(1), m.captured(2), patch.start1, patch.length1)
            || !ParseRange(m.captured(3), m.captured(4), patch.start2, patch.length2))
            return fail(QStringLiteral("invalid hunk header at line %1").arg(i + 1));
        // Body lines run until the next line starting with "@"; empty lines are skipped.
        for (++i; i < lines.size(); ++i) {
            const QString &line = lines[i];
            if (line.isEmpty())
                continue;
            const QChar sign = line.front();
            // Leave i on the next header for the outer loop.
            if (sign == QLatin1Char('@'))
                break;
            Diff diff;
            if (sign == QLatin1Char('+'))
                diff.operation = Diff::Insert;
            else if (sign == QLatin1Char('-'))
                diff.operation = Diff::Delete;
            else if (sign == QLatin1Char(' '))
                diff.operation = Diff::Equal;
            else
                return fail(QStringLiteral("invalid patch mode at line %1").arg(i + 1));
            // The text after the sign must decode strictly, or the whole parse fails.
            if (!DecodeLine(line.mid(1), diff.text))
                return fail(QStringLiteral("invalid escape at line %1").arg(i + 1));
            patch.diffs.append(diff);
        }
        patches.append(patch);
    }
    return true;
}

} // namespace pennaro
