/*
 * Maps each UTF-16 code unit to a case-folded reading through a table of 65536 slots, and keeps
 * one table for the whole process, loaded from a resource. Read fills the slots. ToPinyin joins
 * the readings of the units, and MatchPinyin cuts the text at its first U+0000 before checking
 * that every word occurs in the result. The free functions go through the published pointer, so
 * they give "" or false until InitPinyinTable has finished.
 */
#include "pinyintable.h"

#include <atomic>
#include <mutex>

#include <QDebug>
#include <QFile>
#include <QTextStream>

namespace {

// One slot for every possible UTF-16 code unit, so Reading can index by unicode() directly.
constexpr int kSlotCount = 0x10000;
const QString kEmpty;

} // namespace

PinyinTable::PinyinTable()
    : slots_(kSlotCount)
{
}

void PinyinTable::Read(QIODevice *device)
{
    QTextStream stream(device);
    stream.setCodec("UTF-8");
    const QStringList lines = stream.readAll().split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char(' '));
        // Only the field's first code unit is keyed; an empty first field (a line starting with a
        // space) gives 0 and is logged as unknown.
        const QChar unit = fields[0].isEmpty() ? QChar(0) : fields[0][0];
        if (unit.unicode() == 0 || unit.unicode() == 0xFFFF) {
            qDebug().noquote() << "[Search] unknow character " + fields[0];
            continue;
        }
        QString &slot = slots_[unit.unicode()];
        // Slots start null, so a later line for the same unit leaves the first reading in place.
        if (slot.isNull() && fields.size() > 1)
            slot = fields[1].toCaseFolded();
    }
}

QString PinyinTable::ToPinyin(const QString &text) const
{
    QString pinyin;
    // Three output characters per unit is only a capacity guess; the string grows past it as
    // needed.
    pinyin.reserve(text.size() * 3);
    for (const QChar unit : text)
        pinyin += Reading(unit);
    return pinyin;
}

QString PinyinTable::MatchablePinyin(const QString &text) const
{
    // Anything after a U+0000 is ignored: for "ab\0cd" only the pinyin of "ab" is matched.
    const int end = text.indexOf(QChar(0));
    return ToPinyin(end < 0 ? text : text.left(end));
}

bool PinyinTable::MatchPinyin(const QString &text, const QStringList &words) const
{
    return ContainsAllWords(MatchablePinyin(text), words);
}

bool ContainsAllWords(
    const QString &pinyin, const QStringList &words, Qt::CaseSensitivity sensitivity)
{
    // An empty word list gives false rather than matching every text.
    if (words.isEmpty())
        return false;
    for (const QString &word : words) {
        if (pinyin.indexOf(word, 0, sensitivity) < 0)
            return false;
    }
    return true;
}

namespace {

std::once_flag load_once;
// Written once, by the loading thread, after the table is complete: readers
// that see the pointer see every slot filled.
std::atomic<const PinyinTable *> published { nullptr };

} // namespace

void InitPinyinTable()
{
    // A concurrent caller blocks until the lambda returns; an early return on a failed open still
    // counts as done, so the load is never retried.
    std::call_once(load_once, [] {
        QFile file(QStringLiteral(":/assets/pinyin_utf8.txt"));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            qDebug() << "[Search] error init pinyin.txt";
            return;
        }
        // Never freed: searches may hold the pointer until the process ends.
        auto *table = new PinyinTable;
        table->Read(&file);
        // The release store pairs with the acquire load in PublishedPinyinTable, so any thread
        // that sees the pointer also sees every filled slot.
        published.store(table, std::memory_order_release);
    });
}

const PinyinTable *PublishedPinyinTable()
{
    return published.load(std::memory_order_acquire);
}

QString ToPinyin(const QString &text)
{
    const PinyinTable *table = PublishedPinyinTable();
    return table ? table->ToPinyin(text) : kEmpty;
}

bool MatchPinyin(const QString &text, const QStringList &words)
{
    const PinyinTable *table = PublishedPinyinTable();
    return table && table->MatchPinyin(text, words);
}
