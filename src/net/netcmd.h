#pragma once

#include <cstddef>

#include <QString>

#include "netdecodecursor.h"

namespace net {

class NetReplySink;

// A handler of one received message name. Handlers hold no state: one
// instance serves every frame of its name, lives as long as the process and
// runs on the main thread only.
class NetCmdBase
{
public:
    // `context` is never null; `cursor` stands just behind the leading atom.
    virtual void OnMessage(NetReplySink *context, NetDecodeCursor *cursor);

protected:
    ~NetCmdBase() = default;
};

// Message name -> handler. Filled once with every reply and notice the client
// understands (Init, any thread, idempotent); read-only afterwards.
class NetCmdRegistry
{
public:
    static void Init();
    // Null for a name that is not registered.
    static NetCmdBase *Lookup(const QString &name);
};

// A received frame ready for its handler.
struct RoutedFrame
{
    QString name;
    NetCmdBase *handler = nullptr;
    NetDecodeCursor cursor;
};

// Checks the payload (bounded walk of the whole term), reads the version byte,
// the tuple header and the leading atom and looks the handler up. False, with
// a warning, when the term is malformed or no handler has its name; the frame
// is then dropped and the connection stays up.
bool RouteFrame(const char *payload, size_t size, RoutedFrame *out);

// Runs the handler when a sink exists; otherwise logs and drops the frame.
void HandleFrame(RoutedFrame *frame, NetReplySink *sink);

} // namespace net
