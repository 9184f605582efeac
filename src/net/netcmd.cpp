/*
 * Routes received frames to the handler registered for their leading atom. RouteFrame validates
 * the whole term, decodes the version, tuple header and atom, looks up the name, and gives the
 * handler a cursor placed after the atom. HandleFrame then runs that handler with the reply sink.
 * The registry is a process-wide hash filled once from AllReplyHandlers; Lookup fills it first if
 * needed.
 */
#include "netcmd.h"

#include <mutex>

#include <QDebug>
#include <QHash>

#include <ei.h>

#include "netreplies.h"
#include "netreplysink.h"
#include "termvalidator.h"

namespace net {

namespace {

QHash<QString, NetCmdBase *> &Registry()
{
    // A function-local static, so the hash exists before the first Init call.
    static QHash<QString, NetCmdBase *> registry;
    return registry;
}

NetReplySink *g_sink = nullptr;

} // namespace

void SetReplySink(NetReplySink *sink)
{
    g_sink = sink;
}

NetReplySink *GetReplySink()
{
    return g_sink;
}

void NetCmdBase::OnMessage(NetReplySink *, NetDecodeCursor *)
{
    qDebug() << "net cmd on message empty";
}

void NetCmdRegistry::Init()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const auto &[name, handler] : AllReplyHandlers())
            Registry().insert(QString::fromUtf8(name), handler);
    });
}

NetCmdBase *NetCmdRegistry::Lookup(const QString &name)
{
    Init();
    return Registry().value(name, nullptr);
}

bool RouteFrame(const char *payload, size_t size, RoutedFrame *out)
{
    if (!ValidateTerm(payload, size)) {
        qWarning() << "[Net] malformed term dropped, size" << size;
        return false;
    }
    int index = 0;
    int version = 0;
    int arity = 0;
    // 256 bytes: an atom of up to 255 bytes plus its NUL.
    char atom[256] = {};
    // An atom that cannot be read leaves the name empty.
    if (ei_decode_version(payload, &index, &version) < 0
        || ei_decode_tuple_header(payload, &index, &arity) < 0
        || ei_decode_atom_as(payload, &index, atom, sizeof atom, ERLANG_UTF8, nullptr, nullptr) < 0)
        atom[0] = '\0';
    out->name = QString::fromUtf8(atom);
    // An empty name is never looked up, so a frame whose atom failed to decode is dropped here.
    out->handler = atom[0] ? NetCmdRegistry::Lookup(out->name) : nullptr;
    if (!out->handler) {
        qWarning() << "[Net]new packet not handle:" << out->name;
        return false;
    }
    // The cursor owns a copy of the payload, since the sink's payload bytes are valid only during
    // its call.
    out->cursor = NetDecodeCursor(QByteArray(payload, int(size)), index);
    return true;
}

void HandleFrame(RoutedFrame *frame, NetReplySink *sink)
{
    if (!sink) {
        qDebug() << "[Net] no sync client, frame dropped:" << frame->name;
        return;
    }
    frame->handler->OnMessage(sink, &frame->cursor);
}

} // namespace net
