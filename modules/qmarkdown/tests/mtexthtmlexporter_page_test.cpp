// The export of documents the render tree made from markdown: every
// structure the save path recognises must reach the HTML in the form the
// HTML-to-markdown converter reads.
#include "export/mtexthtmlexporter.h"
#include "fakeeditorhost.h"
#include "mmathrenderer.h"
#include "render/mrenderertree.h"
#include "theme/mtheme.h"
#include "theme/mtheme_p.h"

#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using pennaro::test::FakeEditorHost;

namespace {

// Formula tasks are deferred and never run here, so every formula stays
// the placeholder that a formula failing to typeset leaves as well.
void RenderPage(FakeEditorHost *host, const char *markdown)
{
    QTextCursor cursor(host->document());
    MThemePrivate::setScale(1);
    MRendererTreeOptions options;
    options.deletePrevious = true;
    options.deferTasks = true;
    insertMarkdown(host->currentTextId(), host, &cursor, QString::fromUtf8(markdown), options)
        ->destroy();
}

QString ExportPage(const char *markdown)
{
    FakeEditorHost host;
    RenderPage(&host, markdown);
    return MTextHtmlExporter(host.document()).toHtml("utf-8", 0);
}

struct PageCase
{
    const char *name;
    const char *markdown;
    const char *html;
};

void PrintTo(const PageCase &pageCase, std::ostream *out)
{
    *out << pageCase.name;
}

class ExportedPage : public testing::TestWithParam<PageCase>
{
};

TEST_P(ExportedPage, HoldsTheStructure)
{
    const QString html = ExportPage(GetParam().markdown);
    EXPECT_TRUE(html.contains(QString::fromUtf8(GetParam().html))) << html.toStdString();
}

const PageCase kPageCases[] = {
    { "UntypesetSpanFormula", "text $x^2 < 1$ more",
        ">text <img type=\"math\" alt=\"x^2 &lt; 1\" mathtype=\"span\" /> more</p>" },
    { "UntypesetBlockFormula", "$$\n\\frac{1}{2}\n$$",
        "><img type=\"math\" alt=\"\n\\frac{1}{2}\n\" mathtype=\"block\" /></p>" },
    { "CodeFrameWithLanguage", "```js\nlet a;\n\tb\n```",
        "<table style=\"-qt-table-type: frame;language: js; margin-top:" },
    { "CodeTextKeepsTabs", "```\n\tb\n```", "px;\">\tb</span></p></td></tr></table>" },
    { "CodeKeepsItsEmptyFirstLine", "```\n\nfoo\n```",
        "<td style=\"border: none;\">\n<p style=\"-qt-paragraph-type:empty;" },
    // The save path's heading markers are its own business: text is exported
    // as it stands.
    { "HashesInCodeStay", "```\n# not a heading\n```", "px;\"># not a heading</span></p>" },
    { "QuoteFrame", "> q", "<table style=\"-qt-table-type: frame; margin-top:" },
    { "TextRightAboveATable", "above\n\n| a | b |\n|---|---|\n| 1 | 2 |",
        "line-distance;\">above</p>\n<table border=\"1\"" },
};

INSTANTIATE_TEST_SUITE_P(Cases, ExportedPage, testing::ValuesIn(kPageCases),
    [](const testing::TestParamInfo<PageCase> &info) { return std::string(info.param.name); });

TEST(MTextHtmlExporterPage, TypesetFormulaIsAMathPicture)
{
    FakeEditorHost host;
    RenderPage(&host, "a $ y_1 $");
    QImage picture(14, 9, QImage::Format_ARGB32);
    picture.fill(Qt::black);
    ASSERT_TRUE(silk::MMathRenderer::writeFormulaImage(host.document(),
        MTheme::markdownCharFormat(), 2, host.document()->firstBlock(), 7, QStringLiteral("span"),
        QStringLiteral(" y_1 "), picture));
    const QString html = MTextHtmlExporter(host.document()).toHtml("utf-8", 0);
    EXPECT_TRUE(html.contains(QLatin1String(
        ">a <img src=\"file://img_mathjax_7\" type=\"math\" alt=\" y_1 \" mathtype=\"span\""
        " width=\"14\" height=\"9\" style=\"vertical-align: middle;\" /></p>")))
        << html.toStdString();
}

} // namespace
