/*
 * Holds the helpers that SendErlangData relies on: copying text arguments into std::string,
 * checking for a guest session, posting tasks to the TCP thread and writing encoded bytes there.
 */
#include "senderlangdata.h"

#include <cstring>

#include <QDebug>

#include "core/processhooks.h"

namespace eipp::detail {

namespace {

// Cuts the copy at the first NUL byte, so "ab\0cd" becomes "ab". A text argument therefore never
// carries a NUL.
std::string UpToFirstNul(const char *data, int size)
{
    const void *nul = std::memchr(data, '\0', static_cast<size_t>(size));
    return std::string(data, nul ? static_cast<const char *>(nul) - data : size);
}

} // namespace

std::string CopyArg(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return UpToFirstNul(utf8.constData(), utf8.size());
}

std::string CopyArg(const QByteArray &bytes)
{
    return UpToFirstNul(bytes.constData(), bytes.size());
}

bool IsGuest()
{
    return pennaro::IsGuestSession();
}

void PostToTcpThread(std::function<void()> task, const std::string &command)
{
    silk::NoteTcpThread *thread = silk::NoteTcpThread::GetInstance();
    // Without a TCP thread the task is dropped. A warning names the command.
    if (!thread) {
        qWarning() << "[Net] no TCP thread, message dropped:" << command.c_str();
        return;
    }
    thread->PostTask(silk::Location("SendErlangData", __FILE__, __LINE__), std::move(task));
}

void SendEncoded(const EIEncoder &encoder, const std::string &command)
{
    const std::string bytes = encoder.ToString();
    // The status the encoder reports is logged alongside the command name.
    if (bytes.empty()) {
        // An empty frame would reach the server as a message it cannot read.
        qWarning() << "[Net] encoding failed, message dropped:" << command.c_str() << "status"
                   << encoder.status();
        return;
    }
    silk::NoteTcpThread::GetInstance()->Send(bytes.data(), bytes.size());
}

} // namespace eipp::detail
