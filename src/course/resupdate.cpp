#include "resupdate.h"

#include <QDebug>

#include "appmanager/appmanager.h"
#include "course/section.h"

namespace pennaro {

namespace {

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
    if (!Sender()) {
        qDebug() << "[Resource] res_update dropped, no sync client:" << record.kind << record.id;
        return;
    }
    Sender()(std::move(record));
}

void SetResUpdateSender(ResUpdateSender sender)
{
    Sender() = std::move(sender);
}

} // namespace pennaro
