/*
 * Splits one block's UTF-8 text into words and finds the word under a UTF-16 offset.
 * splitBlockWords uses a splitter installed by a test if there is one. Otherwise it tags the text
 * with the shared segmenter and keeps only the words. segmenterWordAt then walks those words,
 * summing their UTF-16 lengths to find the word under the offset.
 */
#include "quicktextwordsplitter.h"

#include <QString>

#include <cppjieba/Jieba.hpp>

#include "jiebaholder.h"

namespace {

QuickTextWordSplitter &installedSplitter()
{
    // A function-local static, built on first use; while it holds an empty function, the segmenter
    // is used.
    static QuickTextWordSplitter splitter;
    return splitter;
}

std::vector<std::string> splitWithSegmenter(const std::string &utf8)
{
    // Read at each call: the segmenter is published once, from the extension
    // thread, at any moment of the run.
    cppjieba::Jieba *jieba = GetJieba().get();
    std::vector<std::string> words;
    if (!jieba)
        return words;
    std::vector<std::pair<std::string, std::string>> tagged;
    jieba->Tag(utf8, tagged);
    words.reserve(tagged.size());
    for (auto &wordAndTag : tagged)
        words.push_back(std::move(wordAndTag.first));
    return words;
}

// UTF-16 length of a word, or -1 when its bytes are not valid UTF-8.
int utf16Length(const std::string &word)
{
    // This is a round-trip check: invalid bytes decode to replacement characters, so re-encoding
    // them no longer matches the input.
    const QString decoded = QString::fromUtf8(word.data(), int(word.size()));
    if (decoded.toUtf8() != QByteArray::fromRawData(word.data(), int(word.size())))
        return -1;
    return decoded.size();
}

} // namespace

std::vector<std::string> splitBlockWords(const std::string &utf8)
{
    const QuickTextWordSplitter &splitter = installedSplitter();
    return splitter ? splitter(utf8) : splitWithSegmenter(utf8);
}

void setWordSplitterForTesting(QuickTextWordSplitter splitter)
{
    installedSplitter() = std::move(splitter);
}

bool segmenterWordAt(const std::vector<std::string> &words, int offset, int *start, int *end)
{
    int s = 0;
    for (const std::string &word : words) {
        const int length = utf16Length(word);
        if (length < 0)
            return false;
        const int e = s + length;
        // The range is inclusive at both ends, so an offset on a boundary goes to the earlier
        // word. Example: for words of lengths 2 and 3, offset 2 gives [0, 2).
        if (s <= offset && offset <= e) {
            // An empty word at the offset ends the search instead of moving on to the next word.
            if (s == e)
                return false;
            *start = s;
            *end = e;
            return true;
        }
        s = e;
    }
    return false;
}
