// A build without the embedded pinyin table (this test links no resources):
// the failure is logged once and searches keep to literal matches.
#include <gtest/gtest.h>

#include "logcapture.h"
#include "pinyintable.h"

namespace {

TEST(PinyinTableMissing, LoggedOnceAndNeverRetried)
{
    pennaro::test::LogCapture log;
    InitPinyinTable();
    InitPinyinTable();
    EXPECT_EQ(log.count("error init pinyin.txt"), 1) << log.lines().join("\n").toStdString();
    EXPECT_EQ(PublishedPinyinTable(), nullptr);
    EXPECT_EQ(ToPinyin("北京"), "");
    EXPECT_FALSE(MatchPinyin("北京", { "beijing" }));
}

} // namespace
