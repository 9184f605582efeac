#pragma once

#include <atomic>
#include <memory>

namespace cppjieba {
class Jieba;
}

// The process-wide word segmenter. It is empty until the segmenter's
// dictionaries have been loaded, which happens once, on the extension
// thread, when an extension asks for it; without that it stays empty for the
// whole run. Readers on any thread see either null or the fully built
// segmenter, which then lives until the process ends.
class JiebaHolder
{
public:
    JiebaHolder();
    ~JiebaHolder();
    JiebaHolder(const JiebaHolder &) = delete;
    JiebaHolder &operator=(const JiebaHolder &) = delete;

    // The segmenter, or null while none is loaded. Any thread.
    cppjieba::Jieba *get() const { return jieba_.load(std::memory_order_acquire); }

    // Publishes a loaded segmenter. Only the first call takes effect; later
    // ones return false and drop theirs. Any thread.
    bool set(std::unique_ptr<cppjieba::Jieba> jieba);

private:
    std::atomic<cppjieba::Jieba *> jieba_ { nullptr };
};

// The holder of the process; never destroyed.
JiebaHolder &GetJieba();
