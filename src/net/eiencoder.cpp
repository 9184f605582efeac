/*
 * Builds an Erlang external term through a stack of ei_x buffers: the root holds the version byte,
 * and every element is encoded into the top buffer. Opening a tuple pushes a fresh buffer. Closing
 * it pops that buffer, writes the tuple header with the given arity into the buffer below and
 * appends the popped bytes, so the header comes before its elements. status_ keeps the first ei
 * error, after which Top() returns null and later calls write nothing.
 */
#include "eiencoder.h"

#include <mutex>

#include <QDebug>

namespace eipp {

namespace {

void InitEiOnce()
{
    // ei_init runs at most once per process, whichever thread builds the first encoder.
    static std::once_flag once;
    std::call_once(once, [] {
        if (ei_init() != 0)
            qWarning() << "[EIEncoder] ei_init failed";
    });
}

} // namespace

EIEncoder::EIEncoder()
    : root_(std::make_unique<XBuffWrapper>())
{
    InitEiOnce();
    // On failure the root is never pushed, so Top() stays null and ToString() is empty.
    Check(ei_x_new_with_version(&root_->buff));
    if (ok())
        stack_.push_back(root_.get());
}

EIEncoder::~EIEncoder()
{
    // Scopes still open (an encoder destroyed mid-tuple) own their buffers.
    for (XBuffWrapper *wrapper : stack_) {
        if (wrapper != root_.get()) {
            ei_x_free(&wrapper->buff);
            delete wrapper;
        }
    }
    // Freed only when ei_x_new_with_version allocated it.
    if (root_->buff.buff)
        ei_x_free(&root_->buff);
}

ei_x_buff *EIEncoder::Top()
{
    return ok() && !stack_.empty() ? &stack_.back()->buff : nullptr;
}

void EIEncoder::Check(int result)
{
    // Only the first failure counts: a later success must not make a broken
    // term look whole.
    if (status_ == 0)
        status_ = result;
}

void EIEncoder::EncodeAtom(const std::string &text)
{
    if (ei_x_buff *top = Top())
        Check(ei_x_encode_atom_len(top, text.data(), static_cast<int>(text.size())));
}

void EIEncoder::EncodeLongLong(long long value)
{
    if (ei_x_buff *top = Top())
        Check(ei_x_encode_longlong(top, value));
}

void EIEncoder::EncodeString(const std::string &bytes)
{
    if (ei_x_buff *top = Top())
        Check(ei_x_encode_string_len(top, bytes.data(), static_cast<int>(bytes.size())));
}

bool EIEncoder::OpenTuple()
{
    if (!Top())
        return false;
    auto *wrapper = new XBuffWrapper;
    // The tuple's elements are collected apart so its arity can be written ahead of them when it
    // closes.
    Check(ei_x_new(&wrapper->buff));
    if (!ok()) {
        delete wrapper;
        return false;
    }
    stack_.push_back(wrapper);
    return true;
}

void EIEncoder::CloseTuple(int arity)
{
    XBuffWrapper *inner = stack_.back();
    stack_.pop_back();
    // After an error Top() is null, so the collected bytes are dropped; the inner buffer is freed
    // either way.
    if (ei_x_buff *outer = Top()) {
        Check(ei_x_encode_tuple_header(outer, arity));
        if (ok())
            Check(ei_x_append(outer, &inner->buff));
    }
    ei_x_free(&inner->buff);
    delete inner;
}

std::string EIEncoder::ToString() const
{
    if (!ok() || stack_.empty())
        return {};
    // index is the count of bytes written, which is the term's length.
    return std::string(root_->buff.buff, static_cast<size_t>(root_->buff.index));
}

EIEncoder::TupleScope::TupleScope(EIEncoder &encoder, int arity)
    : encoder_(encoder)
    , arity_(arity)
{
    // A scope that failed to open never closes, so it cannot pop a buffer it did not push.
    opened_ = encoder_.OpenTuple();
}

EIEncoder::TupleScope::~TupleScope()
{
    if (opened_)
        encoder_.CloseTuple(arity_);
}

} // namespace eipp
