#include "resupdate.h"

#include "core/processhooks.h"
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
    if (IsGuestSession())
        return;
    if (Sender())
        Sender()(std::move(record));
}

ResUpdateSender SetResUpdateSender(ResUpdateSender sender)
{
    ResUpdateSender previous = std::move(Sender());
    Sender() = std::move(sender);
    return previous;
}

} // namespace pennaro
