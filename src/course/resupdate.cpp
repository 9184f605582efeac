#include "resupdate.h"

#include "appmanager/appmanager.h"
#include "course/section.h"
#include "net/netmessages.h"

namespace pennaro {

namespace {

// sync_time is not part of res_update.
void SendThroughSyncClient(const ResUpdate &r)
{
    if (r.kind == "course")
        net::SendResUpdate(
            net::CourseRecord { r.id, r.name, r.create_time, r.modify_time, 0, r.status });
    else if (r.kind == "chapter")
        net::SendResUpdate(net::ChapterRecord {
            r.id, r.parent_id, r.name, r.sort_id, r.create_time, r.modify_time, 0, r.status });
    else
        net::SendResUpdate(net::SectionRecord { r.id, r.parent_id, r.name, r.content, r.sort_id,
            r.create_time, r.modify_time, 0, r.status });
}

ResUpdateSender &Sender()
{
    static ResUpdateSender sender;
    return sender;
}

} // namespace

void SendResUpdate(ResUpdate record)
{
    if (record.content.size() > Section::kMaxEncodedContent)
        return;
    if (AppManager::GetInstance()->IsGuest())
        return;
    if (Sender())
        Sender()(std::move(record));
    else
        SendThroughSyncClient(record);
}

void SetResUpdateSender(ResUpdateSender sender)
{
    Sender() = std::move(sender);
}

} // namespace pennaro
