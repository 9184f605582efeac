#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace pennaro {

// One res_update record: the fields of a notebook, section or page copied on
// the main thread, so the sending thread never touches the model.
struct ResUpdate
{
    QByteArray kind; // "course", "chapter" or "section"
    qint64 id = 0;
    qint64 parent_id = 0; // a section's notebook id, a page's section id
    QString name;
    QByteArray content; // a page's Base64 content
    int sort_id = 0;
    qint64 create_time = 0;
    qint64 modify_time = 0;
    int status = 0;
    // The server's id when the record was handed out (not sent: the server
    // finds a record by kind and id).
    qint64 res_id = 0;
};

// The one path from the model to the sync client. Drops a page whose Base64
// content is longer than Section::kMaxEncodedContent and everything while
// the guest is signed in; marks the rest as not acknowledged (below) and
// hands it to the sender. Main thread only.
void SendResUpdate(ResUpdate record);

// Records whose latest res_update the server has not acknowledged: one entry
// per record (the version last handed out) in the signed-in user's key-value
// store under kUnackedPrefix, so that they survive restarts and reach the
// server at the next sync run. Only the sync client clears them, when the
// server answered the record's last send. Nothing without a user store.
namespace unacked {

constexpr char kUnackedPrefix[] = "res_update_unacked:";

void Mark(const ResUpdate &record);
// The record's entry, if it has one. `id` is compared as its low 32 bits,
// which is what travels.
std::optional<ResUpdate> Find(const QByteArray &kind, qint64 id);
void Clear(const QByteArray &kind, qint64 id);
// Every entry, notebooks first, then sections, then pages.
std::vector<ResUpdate> All();

} // namespace unacked

// The receiver of records: the application installs the sync client's
// net::SendResUpdate, tests record them. The function must return at once.
// While none is set (an empty function), records are dropped. Returns the
// receiver it replaces.
using ResUpdateSender = std::function<void(ResUpdate record)>;
ResUpdateSender SetResUpdateSender(ResUpdateSender sender);

} // namespace pennaro
