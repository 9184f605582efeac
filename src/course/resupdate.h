#pragma once

#include <functional>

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
};

// The one path from the model to the sync client. Drops a page whose Base64
// content is longer than Section::kMaxEncodedContent and everything while
// the guest is signed in; hands the rest to the sender. Main thread only.
void SendResUpdate(ResUpdate record);

// The receiver of records: the application installs the sync client's
// net::SendResUpdate, tests record them. The function must return at once.
// While none is set (an empty function), records are dropped. Returns the
// receiver it replaces.
using ResUpdateSender = std::function<void(ResUpdate record)>;
ResUpdateSender SetResUpdateSender(ResUpdateSender sender);

} // namespace pennaro
