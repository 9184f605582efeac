// Fuzz entry for the receive path: the frame cutter fed in chunks, the term
// check and every kind of read the reply handlers make. The first input byte
// sets the chunk size; the rest is the byte stream from the server.

#include <cstddef>
#include <cstdint>

#include "net/framecutter.h"
#include "net/netdecodecursor.h"
#include "net/termvalidator.h"

namespace {

// Reads elements of any kind until none fits, as a handler walking an
// unknown layout would.
void ReadAll(net::NetDecodeCursor *cursor)
{
    for (int step = 0; step < 256; ++step) {
        int n = 0;
        qint64 v = 0;
        QString text;
        QByteArray atom;
        if (!cursor->ReadTupleHeader(&n) && !cursor->ReadListHeader(&n)
            && !cursor->ReadAtom(&atom) && !cursor->ReadInt32(&n) && !cursor->ReadInt64(&v)
            && !cursor->ReadString(&text))
            return;
    }
}

void OnFrame(const char *payload, size_t size)
{
    // The handlers only ever see checked terms, but each read checks its own
    // element too: walk both.
    const bool valid = net::ValidateTerm(payload, size);
    net::NetDecodeCursor cursor(QByteArray(payload, int(size)), 1);
    ReadAll(&cursor);
    if (valid) {
        size_t end = 0;
        (void)net::SkipTerm(payload, size, 1, &end);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t chunk = data[0] ? data[0] : 1;
    net::FrameCutter cutter(&OnFrame);
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    size_t left = size - 1;
    while (left > 0) {
        const size_t n = left < chunk ? left : chunk;
        if (cutter.Feed(bytes, n) != net::FrameCutter::Result::kOk)
            break;
        bytes += n;
        left -= n;
    }
    return 0;
}
