// Inputs that make parsers of this design quadratic must still be rendered,
// and lose nothing. Their speed is measured by the benchmark, not here.

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "parser/mdhtmlrenderer.h"
#include "parser/mdparser.h"
#include "parser/pagexhtml.h"
#include "pathologicalinputs.h"
#include "xhtmltext.h"

namespace {

using pennaro::markdown::PathologicalInput;
using pennaro::markdown::PathologicalInputs;

std::string RenderXhtml(const std::string &markdown)
{
    return renderPageXhtml(markdown.data(), markdown.size());
}

class Pathological : public testing::TestWithParam<PathologicalInput>
{
};

// Letters are never markup in these inputs: each one typed must be written
// (counted where the editor loads pages from, which writes raw HTML as text).
// The output stays proportional to the input (no quadratic expansion).
TEST_P(Pathological, FinishesAndKeepsEveryLetter)
{
    const std::string input = GetParam().make(20000);
    EXPECT_LT(RenderXhtml(input).size(), 64 * input.size() + (size_t(4) << 20));
    const std::string xhtml = renderEditorPageXhtml(input.data(), input.size());
    EXPECT_LT(xhtml.size(), 64 * input.size() + (size_t(4) << 20));
    const std::string text = pennaro::test::TextBetweenTags(xhtml);
    auto letters = [](const std::string &s, char c) { return std::count(s.begin(), s.end(), c); };
    EXPECT_FALSE(xhtml.empty());
    for (char c : { 'x', 'y' })
        EXPECT_EQ(letters(text, c), letters(input, c)) << "letter " << c;
}

std::string CaseName(const testing::TestParamInfo<PathologicalInput> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Inputs, Pathological, testing::ValuesIn(PathologicalInputs()), CaseName);

} // namespace
