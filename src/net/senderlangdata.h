#pragma once

#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include <QByteArray>
#include <QString>

#include "net/eiencoder.h"
#include "note/notetcpthread.h"

// SendErlangData(Atom("command"), elements...) sends the tuple
// {command, elements...} to the sync server. Each element is an atom
// (eipp::Atom), an integer (int for 32-bit, qint64 for 64-bit), a text
// (QString or QByteArray, sent as its bytes up to the first NUL) or a record
// given as a std::tuple of elements. Call it on any thread: the arguments are
// copied before it returns, and encoding and writing happen on "TcpThread" in
// posting order. In guest mode it does nothing at all.

namespace eipp::detail {

// The copies a send task carries: long long, std::string, SingleType and
// tuples of them.
template <typename T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>, int> = 0>
long long CopyArg(T value)
{
    return value;
}

std::string CopyArg(const QString &text);
std::string CopyArg(const QByteArray &bytes);

inline SingleType CopyArg(const SingleType &atom)
{
    return atom;
}

template <typename... Ts> auto CopyArg(const std::tuple<Ts...> &record)
{
    return std::apply([](const auto &...e) { return std::make_tuple(CopyArg(e)...); }, record);
}

inline void Encode(EIEncoder &encoder, long long value)
{
    encoder.EncodeLongLong(value);
}

inline void Encode(EIEncoder &encoder, const std::string &text)
{
    encoder.EncodeString(text);
}

inline void Encode(EIEncoder &encoder, const SingleType &atom)
{
    encoder.EncodeAtom(atom.text());
}

template <typename... Ts> void Encode(EIEncoder &encoder, const std::tuple<Ts...> &record)
{
    EIEncoder::TupleScope scope(encoder, sizeof...(Ts));
    std::apply([&encoder](const auto &...e) { (Encode(encoder, e), ...); }, record);
}

// For the log line of a message that could not be encoded.
template <typename First, typename... Rest>
std::string CommandName(const std::tuple<First, Rest...> &message)
{
    if constexpr (std::is_same_v<First, SingleType>)
        return std::get<0>(message).text();
    else
        return std::string();
}

bool IsGuest();
// Hands the encoded term to the TCP thread's Send, or logs and drops it when
// the encoder failed. TCP thread.
void SendEncoded(const EIEncoder &encoder, const std::string &command);
void PostToTcpThread(std::function<void()> task, const std::string &command);

} // namespace eipp::detail

template <typename... Args> void SendErlangData(const Args &...args)
{
    static_assert(sizeof...(Args) > 0, "a message needs at least its command atom");
    if (eipp::detail::IsGuest())
        return;
    auto message = std::make_tuple(eipp::detail::CopyArg(args)...);
    std::string command = eipp::detail::CommandName(message);
    eipp::detail::PostToTcpThread(
        [message = std::move(message), command]() {
            eipp::EIEncoder encoder;
            eipp::detail::Encode(encoder, message);
            eipp::detail::SendEncoded(encoder, command);
        },
        command);
}
