/*
 * Sends record changes to the sync server and keeps each in the user's LevelDB store until
 * acknowledged. SendResUpdate drops oversized content and guest sessions, stores the record as
 * compact JSON under a key per kind and id, then passes it to the installed sender if there is
 * one. unacked::Clear removes an entry, and All reads every entry back with notebooks first, then
 * sections, then pages.
 */
#include "resupdate.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

#include "core/processhooks.h"
#include "course/section.h"
#include "store/leveldbstore.h"
#include "store/storecontext.h"

namespace pennaro {

namespace {

ResUpdateSender &Sender()
{
    // Empty until SetResUpdateSender installs one; changes are still kept for the next run
    // meanwhile.
    static ResUpdateSender sender;
    return sender;
}

int KindOrder(const QByteArray &kind)
{
    // Any kind other than course and chapter sorts as 2, so sections come last.
    return kind == "course" ? 0 : kind == "chapter" ? 1 : 2;
}

// One key per record, so marking it again overwrites and only its latest state is kept.
std::string UnackedKey(const QByteArray &kind, qint64 id)
{
    return (QByteArray(unacked::kUnackedPrefix) + kind + ':' + QByteArray::number(qint32(id)))
        .toStdString();
}

QByteArray ToJson(const ResUpdate &r)
{
    // 64-bit ids and times are written as strings, since a JSON number reads back as a double and
    // loses precision above 2^53; sort and status stay numbers.
    const QJsonObject object { { "kind", QString::fromLatin1(r.kind) },
        { "id", QString::number(r.id) }, { "parent", QString::number(r.parent_id) },
        { "name", r.name }, { "content", QString::fromLatin1(r.content) },
        { "sort", r.sort_id }, { "create", QString::number(r.create_time) },
        { "modify", QString::number(r.modify_time) }, { "status", r.status },
        { "res_id", QString::number(r.res_id) } };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ResUpdate> FromJson(const std::string &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text));
    if (!doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    ResUpdate r;
    // Latin-1 conversion both ways keeps ASCII text such as Base64 byte for byte.
    r.kind = o.value("kind").toString().toLatin1();
    r.id = o.value("id").toString().toLongLong();
    r.parent_id = o.value("parent").toString().toLongLong();
    r.name = o.value("name").toString();
    r.content = o.value("content").toString().toLatin1();
    r.sort_id = o.value("sort").toInt();
    r.create_time = o.value("create").toString().toLongLong();
    r.modify_time = o.value("modify").toString().toLongLong();
    r.status = o.value("status").toInt();
    r.res_id = o.value("res_id").toString().toLongLong();
    // Checked after parsing, so an entry of another kind is reported by All as unreadable.
    if (r.kind != "course" && r.kind != "chapter" && r.kind != "section")
        return std::nullopt;
    return r;
}

} // namespace

namespace unacked {

void Mark(const ResUpdate &record)
{
    LeveldbStore *store = ContextUserStore();
    // Without a user store nothing is kept and nothing is logged; a failed put only warns, and the
    // send still goes ahead.
    if (store && !store->put(UnackedKey(record.kind, record.id).c_str(), ToJson(record).constData()))
        qWarning() << "[ResUpdate] cannot keep the change for the next sync run:" << record.kind
                   << record.id;
}

std::optional<ResUpdate> Find(const QByteArray &kind, qint64 id)
{
    const LeveldbStore *store = ContextUserStore();
    if (!store)
        return std::nullopt;
    const std::string value = store->get(UnackedKey(kind, id).c_str());
    // A missing key reads as an empty string, which gives no record.
    return value.empty() ? std::nullopt : FromJson(value);
}

void Clear(const QByteArray &kind, qint64 id)
{
    if (LeveldbStore *store = ContextUserStore())
        store->del(UnackedKey(kind, id).c_str());
}

std::vector<ResUpdate> All()
{
    std::vector<ResUpdate> records;
    const LeveldbStore *store = ContextUserStore();
    if (!store)
        return records;
    std::vector<std::string> keys;
    store->keysWithPrefix(kUnackedPrefix, keys);
    for (const std::string &key : keys) {
        if (std::optional<ResUpdate> record = FromJson(store->get(key.c_str())))
            records.push_back(std::move(*record));
        else
            qWarning() << "[ResUpdate] unreadable unacknowledged entry skipped:"
                       << QString::fromStdString(key);
    }
    // stable_sort keeps key order within each kind while putting notebooks, then sections, then
    // pages first.
    std::stable_sort(records.begin(), records.end(), [](const ResUpdate &a, const ResUpdate &b) {
        return KindOrder(a.kind) < KindOrder(b.kind);
    });
    return records;
}

} // namespace unacked

void SendResUpdate(ResUpdate record)
{
    // Returns before Mark, so an oversized change is neither kept nor sent.
    if (record.content.size() > Section::kMaxEncodedContent)
        return;
    if (IsGuestSession())
        return;
    // Kept before sending, so the change survives a failed send or an absent sender.
    unacked::Mark(record);
    if (Sender())
        Sender()(std::move(record));
}

ResUpdateSender SetResUpdateSender(ResUpdateSender sender)
{
    // The previous sender is returned so a caller can restore it later.
    ResUpdateSender previous = std::move(Sender());
    Sender() = std::move(sender);
    return previous;
}

} // namespace pennaro
