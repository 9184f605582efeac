// The segmenter's dictionaries, fetched at set-up, load and tag Chinese text.
#include <string>
#include <utility>
#include <vector>

#include <cppjieba/Jieba.hpp>

#include <gtest/gtest.h>

TEST(Segmenter, DictionariesLoadAndTagWords)
{
    const std::string dir = PENNARO_JIEBA_DICT_DIR;
    // The five paths go in the order cppjieba's constructor takes them: main dictionary, HMM
    // model, user dictionary, IDF table, stop words.
    cppjieba::Jieba jieba(dir + "/jieba.dict.utf8", dir + "/hmm_model.utf8",
        dir + "/user.dict.utf8", dir + "/idf.utf8", dir + "/stop_words.utf8");
    std::vector<std::pair<std::string, std::string>> tagged;
    jieba.Tag("我来到北京清华大学", tagged);
    // All word/tag pairs go into one string, so a failed expectation prints the whole tagging.
    std::string joined;
    for (const auto &[word, tag] : tagged)
        joined += word + "/" + tag + " ";
    EXPECT_NE(joined.find("北京/ns"), std::string::npos) << joined;
    EXPECT_NE(joined.find("清华大学/nt"), std::string::npos) << joined;
}
