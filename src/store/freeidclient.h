#pragma once

#include <QString>

// What the id pools need of the sync client: asking the server for a batch of
// ids and starting the upload phase of a sync run. Main thread only.
class FreeIdClient
{
public:
    virtual ~FreeIdClient() = default;
    // Asks for `count` ids of the kind "course", "chapter" or "section"; the
    // answer, if any, arrives through FreeIdManager::OnAllocFreeIdReply. Sends
    // nothing while the guest is signed in.
    virtual void AllocFreeId(const QString &kind, int count) = 0;
    virtual void TickSync() = 0;
};
