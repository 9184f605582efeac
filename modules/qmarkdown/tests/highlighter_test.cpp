// The segmenter holder publishes a segmenter built on another thread; the
// highlighter attaches to its document and carries its switch.
#include <gtest/gtest.h>

#include "jiebaholder.h"
#include "markdownhighlighter.h"

#include <QTextDocument>

#include <cppjieba/Jieba.hpp>

#include <string>
#include <thread>
#include <utility>
#include <vector>

TEST(JiebaHolder, EmptyUntilASegmenterBuiltElsewhereIsPublishedOnce)
{
    // GetJieba returns one holder for the whole process, so this check needs nothing earlier in
    // the binary to have set it.
    JiebaHolder &holder = GetJieba();
    EXPECT_EQ(holder.get(), nullptr);
    // The segmenter is built and set on another thread and only read after join, the cross-thread
    // hand-over the holder serves.
    std::thread loader([&holder] {
        const std::string dir = PENNARO_JIEBA_DICT_DIR;
        EXPECT_TRUE(holder.set(
            std::make_unique<cppjieba::Jieba>(dir + "/jieba.dict.utf8", dir + "/hmm_model.utf8",
                dir + "/user.dict.utf8", dir + "/idf.utf8", dir + "/stop_words.utf8")));
    });
    loader.join();
    cppjieba::Jieba *jieba = holder.get();
    ASSERT_NE(jieba, nullptr);
    std::vector<std::pair<std::string, std::string>> tagged;
    jieba->Tag("北京", tagged);
    ASSERT_FALSE(tagged.empty());
    EXPECT_EQ(tagged.front().first, "北京");

    // A second set is refused and the first segmenter stays in place: the holder publishes once.
    EXPECT_FALSE(holder.set(nullptr));
    EXPECT_EQ(holder.get(), jieba);
}

TEST(MarkdownHighlighter, AttachesToTheDocumentAndForgetsAGoneEditor)
{
    QTextDocument document("# title");
    auto *editor = new QObject;
    // The third argument is the editor. Once that QObject is deleted, editor() reports null
    // instead of the gone object.
    auto *highlighter = new MarkdownHighlighter(&document, 0, editor);
    EXPECT_EQ(highlighter->document(), &document);
    EXPECT_TRUE(highlighter->isChineseHighlight());
    highlighter->setChineseHighlight(false);
    EXPECT_FALSE(highlighter->isChineseHighlight());
    EXPECT_EQ(highlighter->editor(), editor);
    delete editor;
    EXPECT_EQ(highlighter->editor(), nullptr);
    // Deleting through the silk::SpeechHighlighter pointer runs the destructor from the base.
    silk::SpeechHighlighter *base = highlighter;
    delete base;
}
