// The display scale buckets and the markdown formats built on the scale.
#include "theme/mtheme.h"
#include "theme/mtheme_p.h"

#include <QBrush>
#include <QSet>
#include <QTextCharFormat>

#include <gtest/gtest.h>

namespace {

// One logical DPI paired with the scale bucket that scaleForDpi must return for it.
struct ScaleCase
{
    double dpi;
    double scale;
};

class ScaleBucket : public testing::TestWithParam<ScaleCase>
{
};

// Against 96 dpi, 105.6 is a ratio of 1.1 and already rounds up to 1.25 while 105.5 stays at 1;
// 172.8 is 1.8 and already reaches 2, and 288 still gives 2.
TEST_P(ScaleBucket, FromLogicalDpi)
{
    EXPECT_DOUBLE_EQ(MTheme::scaleForDpi(GetParam().dpi), GetParam().scale);
}

// The name generator swaps '.' for '_' so each fractional DPI gives a valid, unique test name.
INSTANTIATE_TEST_SUITE_P(Dpi, ScaleBucket,
    testing::Values(ScaleCase { 72, 1 }, ScaleCase { 96, 1 }, ScaleCase { 105.5, 1 },
        ScaleCase { 105.6, 1.25 }, ScaleCase { 120, 1.25 }, ScaleCase { 144, 1.5 },
        ScaleCase { 168, 1.75 }, ScaleCase { 172.8, 2 }, ScaleCase { 192, 2 },
        ScaleCase { 288, 2 }),
    [](const testing::TestParamInfo<ScaleCase> &info) {
        // "Dpi105_5" for 105.5 dots per inch.
        return "Dpi" + QString::number(info.param.dpi).replace('.', '_').toStdString();
    });

// Forces the shared scale to 1.5 through the private setter before each test, so every expected
// size below is a base value times 1.5.
class ThemeAtScale : public testing::Test
{
protected:
    void SetUp() override { MThemePrivate::setScale(1.5); }
};

TEST_F(ThemeAtScale, SizesFollowTheScale)
{
    EXPECT_DOUBLE_EQ(MTheme::scale(), 1.5);
    EXPECT_DOUBLE_EQ(MTheme::pixelRelative(10), 15);
    EXPECT_DOUBLE_EQ(MTheme::fontPixelSize(12), 18);
    EXPECT_DOUBLE_EQ(MTheme::fontSize(12), 24);
    EXPECT_DOUBLE_EQ(MTheme::defaultFontPixelSize(), 24);
    EXPECT_DOUBLE_EQ(MTheme::headerMarginUnit(), 7.5);
    EXPECT_DOUBLE_EQ(MTheme::codeCharFormat().doubleProperty(QTextFormat::FontPixelSize), 21);
    EXPECT_DOUBLE_EQ(MTheme::headerCharFormat(1).doubleProperty(QTextFormat::FontPixelSize), 38.4);
    EXPECT_DOUBLE_EQ(MTheme::headerCharFormat(6).doubleProperty(QTextFormat::FontPixelSize), 26.4);
    EXPECT_EQ(MTheme::headerCharFormat(3).intProperty(QTextFormat::FontWeight), 75);
    const QTextTableFormat table = MTheme::markdownTableFormat();
    EXPECT_DOUBLE_EQ(table.cellPadding(), 15);
    EXPECT_DOUBLE_EQ(table.cellSpacing(), 0);
    EXPECT_DOUBLE_EQ(table.border(), 1.5);
    EXPECT_EQ(table.borderStyle(), QTextFrameFormat::BorderStyle_Solid);
    EXPECT_EQ(table.borderBrush().color(), QColor("#dfe2e5"));
}

// Factor 10 at scale 1.5 gives a 15 px line height, and factor 0 gives 0.
TEST_F(ThemeAtScale, LineHeightFactor)
{
    MTheme::setLineHeightFactor(10);
    QTextBlockFormat block = MTheme::markdownBlockFormat();
    EXPECT_DOUBLE_EQ(block.lineHeight(), 15);
    EXPECT_EQ(block.lineHeightType(), QTextBlockFormat::LineDistanceHeight);
    MTheme::setLineHeightFactor(0);
    EXPECT_DOUBLE_EQ(MTheme::markdownBlockFormat().lineHeight(), 0);
    // The factor is static state, so it is put back to 10 for the tests that run after this one.
    MTheme::setLineHeightFactor(10);
}

// Inline code and link colours differ only in their last hex digit; the set must still hold five
// distinct RGB values, and the plain markdown format must set no properties.
TEST(Theme, StructureColoursStayDistinct)
{
    const QColor inlineCode = MTheme::inlineCodeCharFormat().foreground().color();
    const QColor link = MTheme::linkCharFormat().foreground().color();
    EXPECT_EQ(inlineCode, QColor("#1e6bb9"));
    EXPECT_EQ(MTheme::inlineCodeCharFormat().background().color(), QColor("#fafafa"));
    EXPECT_EQ(link, QColor("#1e6bb8"));
    const QSet<QRgb> colours = { inlineCode.rgb(), link.rgb(), MTheme::codeBackgroundColor().rgb(),
        MTheme::quoteBackgroundColor().rgb(), MTheme::escapeBackgroundColor().rgb() };
    EXPECT_EQ(colours.size(), 5);
    EXPECT_TRUE(MTheme::markdownCharFormat().properties().isEmpty());
}

// The code format keeps "Consolas" as its family name and carries the Linux fallbacks in the
// FontFamilies list.
TEST(Theme, FontsKeepTheirNamesWithLinuxFallbacks)
{
    const QTextCharFormat code = MTheme::codeCharFormat();
    EXPECT_EQ(code.fontFamily(), "Consolas");
    EXPECT_TRUE(
        code.property(QTextFormat::FontFamilies).toStringList().contains("DejaVu Sans Mono"));
    EXPECT_TRUE(MTheme::defaultCodeFamily().startsWith("Consolas, "));
    EXPECT_TRUE(MTheme::defaultCodeFamily().contains("Microsoft YaHei"));
    EXPECT_TRUE(MTheme::defaultFontFamily().startsWith("Helvetica, "));
    EXPECT_TRUE(MTheme::defaultFontFamily().contains("Noto Sans CJK"));
}

// A scale of 0 marks it as not yet set; the first initScale gives a positive value, and a second
// call must leave it unchanged. This test leaves that value in place for later tests.
TEST(Theme, ScaleIsFixedAtFirstUse)
{
    MThemePrivate::setScale(0);
    MTheme::initScale();
    const double first = MTheme::scale();
    EXPECT_GT(first, 0);
    MTheme::initScale();
    EXPECT_DOUBLE_EQ(MTheme::scale(), first);
}

} // namespace
