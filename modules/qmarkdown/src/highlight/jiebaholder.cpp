#include "jiebaholder.h"

#include <cppjieba/Jieba.hpp>

JiebaHolder::JiebaHolder() = default;

JiebaHolder::~JiebaHolder()
{
    delete jieba_.load(std::memory_order_acquire);
}

bool JiebaHolder::set(std::unique_ptr<cppjieba::Jieba> jieba)
{
    cppjieba::Jieba *expected = nullptr;
    if (!jieba || !jieba_.compare_exchange_strong(expected, jieba.get(), std::memory_order_acq_rel))
        return false;
    jieba.release();
    return true;
}

JiebaHolder &GetJieba()
{
    // Readers may run during process teardown; the holder is never destroyed.
    static JiebaHolder *holder = new JiebaHolder;
    return *holder;
}
