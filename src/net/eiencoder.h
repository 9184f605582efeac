#pragma once

#include <deque>
#include <memory>
#include <string>

#include <ei.h>

namespace eipp {

namespace detail {

class _Base
{
public:
    virtual ~_Base() = default;
};

// An atom on its way to the encoder: the atom's UTF-8 text.
class SingleType : public _Base
{
public:
    explicit SingleType(std::string text)
        : text_(std::move(text))
    {
    }
    const std::string &text() const { return text_; }
    bool operator==(const SingleType &o) const { return text_ == o.text_; }

private:
    std::string text_;
};

} // namespace detail

// The atom element of a message: SendErlangData(Atom("login"), ...).
inline detail::SingleType Atom(std::string text)
{
    return detail::SingleType(std::move(text));
}

// Builds one Erlang external term (version byte first) with erl_interface.
// Elements go into the innermost open tuple; a TupleScope opens a tuple and
// writes its header into the enclosing buffer when it closes, so the arity is
// only needed at the end. The first failing ei call is kept in status(): the
// encoder then writes nothing more and ToString() is empty. Not thread-safe;
// one encoder per message.
class EIEncoder
{
public:
    struct XBuffWrapper
    {
        ei_x_buff buff {};
    };

    class TupleScope
    {
    public:
        TupleScope(EIEncoder &encoder, int arity);
        ~TupleScope();
        TupleScope(const TupleScope &) = delete;
        TupleScope &operator=(const TupleScope &) = delete;

    private:
        EIEncoder &encoder_;
        int arity_;
        bool opened_ = false;
    };

    EIEncoder();
    ~EIEncoder();
    EIEncoder(const EIEncoder &) = delete;
    EIEncoder &operator=(const EIEncoder &) = delete;

    void EncodeAtom(const std::string &text);
    // Every integer, 32-bit ones sign-extended: ei picks the smallest tag.
    void EncodeLongLong(long long value);
    // Bytes as a string term: empty is NIL, up to 65535 bytes STRING_EXT,
    // longer a list of small integers.
    void EncodeString(const std::string &bytes);

    int status() const { return status_; }
    bool ok() const { return status_ == 0; }
    // The whole term, or empty when any step failed.
    std::string ToString() const;

private:
    ei_x_buff *Top();
    void Check(int result);
    bool OpenTuple();
    void CloseTuple(int arity);

    int status_ = 0;
    std::unique_ptr<XBuffWrapper> root_;
    std::deque<XBuffWrapper *> stack_;
};

} // namespace eipp
