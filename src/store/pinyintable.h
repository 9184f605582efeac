#pragma once

#include <vector>

#include <QString>
#include <QStringList>

class QIODevice;

// Toneless Mandarin readings of single UTF-16 code units ("北" -> "bei"),
// read from lines "<character> <reading>". Immutable once built, so any
// number of threads may read one.
class PinyinTable
{
public:
    // Every slot empty: converts every text to "".
    PinyinTable();

    // Reads the whole device as UTF-8 lines. The first line for a character
    // wins; a line without a reading is skipped, and one whose character is
    // U+0000 or U+FFFF is logged ("unknow character ") and skipped.
    void Read(QIODevice *device);

    // The reading of `unit`, case-folded ("bei"); empty when it has none.
    const QString &Reading(QChar unit) const { return slots_[unit.unicode()]; }
    // The concatenated readings of the text's units, so case-folded too;
    // units without one (Latin letters, digits, punctuation) contribute
    // nothing.
    QString ToPinyin(const QString &text) const;
    // The pinyin words are matched against: that of the text up to its first
    // U+0000.
    QString MatchablePinyin(const QString &text) const;
    // True when there is at least one word and every word occurs in the
    // text's MatchablePinyin, ignoring case.
    bool MatchPinyin(const QString &text, const QStringList &words) const;

private:
    std::vector<QString> slots_;
};

// True when there is at least one word and every word occurs in `pinyin`
// (ignoring case unless told otherwise). Words are plain text, never
// patterns.
bool ContainsAllWords(const QString &pinyin, const QStringList &words,
    Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive);

// The process-wide table behind ":/assets/pinyin_utf8.txt".
//
// InitPinyinTable loads it once per process (any thread; the extension thread
// calls it): a second call, or one made while the first is running, waits for
// the first and loads nothing. A missing resource is logged ("error init
// pinyin.txt") and never retried; pinyin then matches nothing.
void InitPinyinTable();
// The table once InitPinyinTable has completed; null before. The table is
// never freed, so the pointer stays valid for the rest of the process.
const PinyinTable *PublishedPinyinTable();

// Both use the published table: before it is loaded, ToPinyin gives "" and
// MatchPinyin false.
QString ToPinyin(const QString &text);
bool MatchPinyin(const QString &text, const QStringList &words);
