#pragma once

#include <utility>
#include <vector>

#include "netcmd.h"

// The handlers of every message the sync server sends. Each reads the
// elements behind the leading atom strictly in its message's layout, ignores
// anything behind the last element it needs, and only then hands the decoded
// values to the sync client (NetReplySink). A read that fails is logged with
// the message name and the frame is abandoned.

namespace net {

#define PENNARO_NET_REPLY(Name)                                                                    \
    class Name : public NetCmdBase                                                                 \
    {                                                                                              \
    public:                                                                                        \
        void OnMessage(NetReplySink *context, NetDecodeCursor *cursor) override;                   \
    };

PENNARO_NET_REPLY(ServerInfoReply)
PENNARO_NET_REPLY(GetMessagesReply)
PENNARO_NET_REPLY(SendMessageReply)
PENNARO_NET_REPLY(LoginReply)
PENNARO_NET_REPLY(SyncPostReply)
PENNARO_NET_REPLY(SyncGetReply)
PENNARO_NET_REPLY(SyncPutReply)
PENNARO_NET_REPLY(SyncGetResReply)
PENNARO_NET_REPLY(GetUserExtReply)
PENNARO_NET_REPLY(HeartBeatReply)
PENNARO_NET_REPLY(ResUpdateReply)
PENNARO_NET_REPLY(AddSectionDiffReply)
PENNARO_NET_REPLY(GetSectionDiffs)
PENNARO_NET_REPLY(AllocFreeIdReply)
PENNARO_NET_REPLY(NewDeviceLoginNotice)
PENNARO_NET_REPLY(DeviceLogoutNotice)
PENNARO_NET_REPLY(SectionUpdateNotice)
PENNARO_NET_REPLY(ChapterUpdateNotice)
PENNARO_NET_REPLY(CourseUpdateNotice)
PENNARO_NET_REPLY(GlobalUpdateNotice)

#undef PENNARO_NET_REPLY

// Every message name with its handler, in registration order.
const std::vector<std::pair<const char *, NetCmdBase *>> &AllReplyHandlers();

} // namespace net
