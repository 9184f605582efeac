/*
 * Keeps a ring of text snapshots per page in a per-user LevelDB store under data/<user
 * id>.leveldb. Each page has an index key holding the next slot to write, and slot keys holding
 * compact JSON with base64 text and a time in seconds. addSnapshot writes the slot and the
 * advanced index in one batch call. getSnapshots walks backward from the newest slot until it
 * meets an empty slot, skipping entries that do not parse.
 */
#include "backup.h"

#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>

#include <cmath>

#include "leveldbstore.h"
#include "pathhelper.h"
#include "snapinfo.h"

namespace {

// A "time" member as whole seconds: any JSON number, truncated toward zero,
// within the 64-bit range.
std::optional<qint64> SnapshotTime(const QJsonValue &value)
{
    // Strings, booleans and null are rejected; 1.9 becomes 1 and -1.9 becomes -1.
    if (!value.isDouble())
        return std::nullopt;
    const double seconds = std::trunc(value.toDouble());
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 9223372036854775808.0)
        return std::nullopt;
    return static_cast<qint64>(seconds);
}

} // namespace

Backup::Backup(qint64 user_id)
    : store_(std::make_unique<LeveldbStore>())
    , user_id_(user_id)
{
    // One store per user id, opened in the writable data directory.
    const QString name = QString::asprintf("data/%lld.leveldb", static_cast<long long>(user_id));
    store_->open(QFile::encodeName(PathHelper::GetWritePath(name)));
}

Backup::~Backup() = default;

QByteArray Backup::indexKey(int section_id) const
{
    // The index key carries the full 64-bit user id, unlike the slot keys.
    return QString::asprintf(
        "backup:section:index:%lld:%d", static_cast<long long>(user_id_), section_id)
        .toUtf8();
}

// Example: user id 4294967297 (2^32 + 1) writes slot keys with 1, while its index key keeps the
// full number.
QByteArray Backup::slotKey(int section_id, int slot) const
{
    // The slot keys carry the user id's low 32 bits as a signed number.
    return QString::asprintf("backup:section:%d:%d:%d",
        static_cast<int>(static_cast<quint32>(user_id_)), section_id, slot)
        .toUtf8();
}

int Backup::currentIndex(int section_id) const
{
    return store_->getInt(QString::fromUtf8(indexKey(section_id)));
}

QString Backup::entry(int section_id, int slot) const
{
    return QString::fromStdString(store_->get(slotKey(section_id, slot).constData()));
}

int Backup::positionSlot(int section_id) const
{
    // The double modulo maps a negative or oversized stored index into 0 to ring_size_ - 1. With a
    // ring size of 10, -3 becomes 7 and 23 becomes 3.
    return ((currentIndex(section_id) % ring_size_) + ring_size_) % ring_size_;
}

bool Backup::addSnapshot(int section_id, const QString &text, qint64 time)
{
    const int index = positionSlot(section_id);
    QJsonObject snapshot;
    // The text is stored as base64 of its UTF-8 bytes, so the JSON value is plain ASCII.
    snapshot.insert(QLatin1String("text"), QString::fromLatin1(text.toUtf8().toBase64()));
    // Stored as a JSON double, which is exact for whole seconds below 2^53.
    snapshot.insert(QLatin1String("time"), static_cast<double>(time));
    const QByteArray value = QJsonDocument(snapshot).toJson(QJsonDocument::Compact);
    // Both keys go in one putBatch call. The stored index is the slot after this one, wrapping to
    // 0.
    return store_->putBatch({ { slotKey(section_id, index).toStdString(), value.toStdString() },
        { indexKey(section_id).toStdString(), std::to_string((index + 1) % ring_size_) } });
}

QList<SnapInfo *> Backup::getSnapshots(int section_id) const
{
    QList<SnapInfo *> snapshots;
    const int index = positionSlot(section_id);
    for (int i = 0; i < ring_size_; ++i) {
        // Example: with a ring of 10 and next slot 3, this reads slots 2, 1, 0, 9, 8 and so on
        // down to 3, newest first.
        const int slot = (ring_size_ + index - i - 1) % ring_size_;
        const QString text = entry(section_id, slot);
        // An empty slot ends the walk, because addSnapshot fills slots in ring order. An entry
        // that fails to parse is skipped but does not end the walk.
        if (text.isEmpty())
            break;
        if (SnapInfo *info = parseSnapshot(text, section_id, slot)) {
            // The JavaScript engine deletes each returned object once nothing in QML refers to it.
            QQmlEngine::setObjectOwnership(info, QQmlEngine::JavaScriptOwnership);
            snapshots.append(info);
        }
    }
    return snapshots;
}

SnapInfo *Backup::parseSnapshot(const QString &entry, int section_id, int slot) const
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(entry.toUtf8(), &error);
    const char *problem = nullptr;
    std::optional<qint64> time;
    // The checks run in order and keep only the first problem found; `time` is set only when the
    // first two checks pass.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        problem = "not a JSON object";
    else if (!doc.object().value(QLatin1String("text")).isString())
        problem = "\"text\" is not a string";
    else if (!(time = SnapshotTime(doc.object().value(QLatin1String("time")))))
        problem = "\"time\" is not a number of seconds";
    if (problem) {
        qWarning().noquote() << "[Backup] skip snapshot of page" << section_id << "in slot" << slot
                             << "-" << problem;
        return nullptr;
    }
    const QByteArray base64 = doc.object().value(QLatin1String("text")).toString().toUtf8();
    // With its size: the byte array overload ends at the first NUL.
    const QByteArray bytes = QByteArray::fromBase64(base64);
    // The snapshot carries the page id and time but not its slot.
    return new SnapInfo(QString::fromUtf8(bytes.constData(), bytes.size()), *time, section_id);
}
