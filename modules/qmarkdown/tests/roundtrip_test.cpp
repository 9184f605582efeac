// The round-trip checks must catch what they are for: each case below gives
// two pages or texts that differ in one property and expects the check to
// report it, or differ only by an allowed normalisation and expects silence.
#include "logcapture.h"
#include "roundtrip.h"
#include "roundtriphost.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <vector>

using namespace pennaro::roundtrip;

namespace {

QStringList StructureOf(const char *markdown)
{
    RoundTripHost host;
    loadMarkdown(QString::fromUtf8(markdown), &host);
    return describeStructure(host.document());
}

struct PairCase
{
    const char *name;
    const char *before;
    const char *after;
    bool same;
};

std::string CaseName(const testing::TestParamInfo<PairCase> &info)
{
    return info.param.name;
}

class StructureCheck : public testing::TestWithParam<PairCase>
{
};

TEST_P(StructureCheck, ReportsExactlyTheStructuralDifferences)
{
    const PairCase &c = GetParam();
    const QStringList before = StructureOf(c.before);
    const QStringList after = StructureOf(c.after);
    ASSERT_FALSE(before.isEmpty());
    const QString difference = checkStructure(before, after);
    EXPECT_EQ(difference.isEmpty(), c.same) << difference.toStdString() << "\nbefore:\n"
                                            << before.join('\n').toStdString() << "\nafter:\n"
                                            << after.join('\n').toStdString();
}

const PairCase kStructureCases[] = {
    { "SetextIsAtx", "Title\n=====\n", "# Title\n", true },
    { "BulletsAreDashes", "* a\n* b\n", "- a\n- b\n", true },
    { "RenumberedList", "1. a\n1. b\n", "1. a\n2. b\n", true },
    { "AutolinkIsInlineLink", "<http://example.com/x>\n",
        "[http://example.com/x](http://example.com/x)\n", true },
    { "BackslashFormulaIsDollar", "\\\\(x+1\\\\)\n", "$x+1$\n", true },
    { "ReferenceIsInlineLink", "[t][r]\n\n[r]: http://example.com/r\n",
        "[t](http://example.com/r)\n", true },
    { "IndentedCodeIsFence", "    code line\n", "```\ncode line\n```\n", true },
    { "EscapeIsPlainText", "a \\* b\n", "a * b\n", true },
    { "SpacesAtBlockEdges", "a<br/> b <br/>c\n", "a\n\nb\n\nc\n", true },
    { "SpacesLeaveTheSpan", "a **&#32;b&#32;** c\n", "a  **b**  c\n", true },
    { "FormulaEdgeSpaces", "$ x $\n", "$x$\n", true },
    { "EmptyHeadingIsAnEmptyBlock", "## <br/>\n\nx\n", "<br/>\n\n<br/>\n\nx\n", true },
    { "HeadingLevel", "# a\n", "## a\n", false },
    { "HeadingToParagraph", "# a\n", "a\n", false },
    { "ListNesting", "- a\n  - b\n", "- a\n- b\n", false },
    { "ListKind", "1. a\n2. b\n", "- a\n- b\n", false },
    { "ListOrder", "- a\n- b\n", "- b\n- a\n", false },
    { "CodeLanguage", "```js\nx\n```\n", "```py\nx\n```\n", false },
    { "CodeTab", "```\n\tx\n```\n", "```\n    x\n```\n", false },
    { "TableCell", "| a | b |\n|---|---|\n| 1 | 2 |\n", "| a | b |\n|---|---|\n| 1 | 3 |\n",
        false },
    { "TableShape", "| a | b |\n|---|---|\n| 1 | 2 |\n", "| a |\n|---|\n| 1 |\n", false },
    { "PictureAlt", "![one](http://example.com/p.png)\n", "![two](http://example.com/p.png)\n",
        false },
    { "PictureSource", "![p](http://example.com/1.png)\n", "![p](http://example.com/2.png)\n",
        false },
    { "FormulaKind", "a $x$ b\n", "a $$x$$ b\n", false },
    { "FormulaSource", "$x$\n", "$y$\n", false },
    { "FormulaThatFails", "$x$\n", "${x$\n", false },
    { "FormulaLineIndent", "$$\na\n|-\n$$\n", "$$\na\n    |-\n$$\n", true },
    { "FormulaLineSpacing", "$$\na b\n$$\n", "$$\na\n    b\n$$\n", false },
    { "BoldFlag", "**a** b\n", "*a* b\n", false },
    { "StrikeFlag", "~~a~~ b\n", "a b\n", false },
    { "InlineCodeFlag", "`a` b\n", "a b\n", false },
    { "SpaceInCode", "`a b`\n", "`a` `b`\n", false },
    { "PictureLink", "[![p](http://example.com/p.png)](http://example.com/1)\n",
        "[![p](http://example.com/p.png)](http://example.com/2)\n", false },
    { "PictureLinkLost", "[![p](http://example.com/p.png)](http://example.com/1)\n",
        "![p](http://example.com/p.png)\n", false },
    { "LinkAddress", "[a](http://example.com/1)\n", "[a](http://example.com/2)\n", false },
    { "QuoteToParagraph", "> a\n", "a\n", false },
    { "NestedQuote", "> > a\n", "> a\n", false },
    { "TextChange", "a caret ^ here\n", "a caret here\n", false },
    { "Rule", "a\n\n---\n\nb\n", "a\n\nb\n", false },
};

INSTANTIATE_TEST_SUITE_P(Pairs, StructureCheck, testing::ValuesIn(kStructureCases), CaseName);

QStringList ContentOf(const char *markdown)
{
    RoundTripHost host;
    loadMarkdown(QString::fromUtf8(markdown), &host);
    return describeContent(host.document());
}

class ContentCheck : public testing::TestWithParam<PairCase>
{
};

TEST_P(ContentCheck, ReportsWhatTheReaderSeesDifferently)
{
    const PairCase &c = GetParam();
    const QStringList before = ContentOf(c.before);
    const QStringList after = ContentOf(c.after);
    const QString difference = checkStructure(before, after);
    EXPECT_EQ(difference.isEmpty(), c.same) << difference.toStdString() << "\nbefore:\n"
                                            << before.join('\n').toStdString() << "\nafter:\n"
                                            << after.join('\n').toStdString();
}

// A save may change how a page is spelled and laid out but not what it
// shows: the first rows read alike, the others show a link, a picture, a
// formula, code or words otherwise.
const PairCase kContentCases[] = {
    { "SetextIsAtx", "Title\n=====\n", "# Title\n", true },
    { "ReferenceIsInlineLink", "[t][r]\n\n[r]: http://example.com/r\n",
        "[t](http://example.com/r)\n", true },
    { "AutolinkIsInlineLink", "<http://example.com/x>\n",
        "[http://example.com/x](http://example.com/x)\n", true },
    { "EscapeIsPlainText", "a \\* b\n", "a * b\n", true },
    { "BackslashFormulaIsDollar", "\\\\(x+1\\\\)\n", "$x+1$\n", true },
    { "IndentedCodeIsFence", "    code line\n", "```\ncode line\n```\n", true },
    { "RenumberedList", "3. a\n3. b\n", "1. a\n2. b\n", true },
    { "WhiteSpaceAndBreaks", "a  b\nc  \nd\n\n\ne\n", "a b c d\n\ne\n", true },
    { "SoftBreakInAHeading", "a\nb\n===\n", "# a b\n", true },
    { "LinkOverABreak", "[a\nb](/u)\n", "[a b](/u)\n", true },
    { "PictureInALink", "[![p](/i.png)](/l)\n", "[![p](/i.png)](/l)\n", true },
    // At the nesting limit an item reads alike in a tight list and a loose one.
    { "ItemSixteenDeepTightOrLoose", ">>>>>>>>>>>>>- `a`\n>>>>>>>>>>>>>- b\n",
        ">>>>>>>>>>>>>- `a`\n>>>>>>>>>>>>>\n>>>>>>>>>>>>>- b\n", true },
    { "LinkLost", "[a](/u) b\n", "a b\n", false },
    { "LinkAddress", "[a](/1)\n", "[a](/2)\n", false },
    { "LinkText", "[ab](/u)c\n", "[a](/u)bc\n", false },
    { "LinkSplit", "[a b](/u)\n", "[a](/u) [b](/u)\n", false },
    { "LinkOfAPictureLost", "[![p](/i.png)](/l)\n", "![p](/i.png)\n", false },
    { "EmphasisMarkersShown", "*a* b\n", "\\*a\\* b\n", false },
    { "FenceTakesTheTextAfterIt", "\\~~~\nb\n", "~~~\nb\n", false },
    { "TextAdded", "a\n", "a b\n", false },
    { "PictureSource", "![p](/1.png)\n", "![p](/2.png)\n", false },
    { "PictureAlt", "![one](/p.png)\n", "![two](/p.png)\n", false },
    { "PictureLost", "a ![p](/p.png)\n", "a p\n", false },
    { "FormulaSource", "$x$\n", "$y$\n", false },
    { "FormulaKind", "a $x$ b\n", "a $$x$$ b\n", false },
    { "FormulaLost", "a $x$ b\n", "a x b\n", false },
    { "CodeLanguage", "```js\nx\n```\n", "```py\nx\n```\n", false },
    { "TableCell", "| a | b |\n|---|---|\n| 1 | 2 |\n", "| a | b |\n|---|---|\n| 1 | 3 |\n",
        false },
};

INSTANTIATE_TEST_SUITE_P(Pairs, ContentCheck, testing::ValuesIn(kContentCases), CaseName);

class NoLossCheck : public testing::TestWithParam<PairCase>
{
};

TEST_P(NoLossCheck, ReportsLostContentOnly)
{
    const PairCase &c = GetParam();
    const QString difference = checkNoLoss(QString::fromUtf8(c.before), QString::fromUtf8(c.after));
    EXPECT_EQ(difference.isEmpty(), c.same) << difference.toStdString();
}

const PairCase kNoLossCases[] = {
    { "Setext", "Title\n=====\n\nSub\n---\n", "# Title\n\n## Sub\n", true },
    { "Bullets", "* a\n+ b\n", "- a\n- b\n", true },
    { "Renumbered", "1. a\n1. b\n1. c\n", "1. a\n2. b\n3. c\n", true },
    { "NestedMarkersOnOneLine", "3. 1. x\n- 2. y\n", "3. \n    1. x\n- \n    1. y\n", true },
    { "ParenNumbers", "1) a\n2) b\n", "1. a\n2. b\n", true },
    { "Autolink", "<http://example.com/x>\n", "[http://example.com/x](http://example.com/x)\n",
        true },
    { "LinkWhoseTextIsItsAddress",
        "[http://e.com/x](http://e.com/x) and [a@b.c](mailto:a@b.c)\n",
        "<http://e.com/x> and <a@b.c>\n", true },
    { "ReferenceWhoseTextIsItsAddress", "[http://e.com/][]\n\n[http://e.com/]: http://e.com/\n",
        "<http://e.com/>\n", true },
    { "LostPathOfAutolink", "[http://e.com/x](http://e.com/x)\n", "<http://e.com/>\n", false },
    { "BackslashFormula", "\\\\(x\\\\) and \\\\[y\\\\]\n", "$x$ and $$y$$\n", true },
    // Opened in a link's text and closing past its "]", a formula leaves no
    // link there ("](" is not in it), whatever its delimiters.
    { "BackslashFormulaOverTheBracketOfNoLink", "[\\\\(]\n(T)\\\\)\n", "[$]\n    (T)$\n", true },
    // A quotation or an emphasis opening in a link's text ends there: the
    // formula after the link is one.
    { "QuoteInALinksTextBeforeABackslashFormula", "[[\"]]()\\\\[\"\\\\]\n", "[[\"]]()$$\"$$\n", true },
    { "StarInALinksTextBeforeABackslashFormula", "[[a*]]()\\\\[*\\\\]\n", "[[a*]]()$$*$$\n", true },
    // The tail of a closing run of three marks opens no emphasis over the
    // formula after it.
    { "FormulaAfterARunOfThreeMarks", "***x***$*\n[$]:s\n$\n",
        "***x***\\\\(*\n    [$]:s\\\\)\n", true },
    // The last mark of a run of three or more opens an emphasis, and the
    // mark closing it opens none over the formula after it.
    { "FormulaAfterAnEmphasisOfARunsLastMark", "***x*$*\n[$]:s\n$\n", "***x*\\\\(*\n    [$]:s\\\\)\n",
        true },
    { "FormulaAfterAnEmphasisOfALongRunsLastMark", "******9*$*\n[$]:s\n$\n",
        "\\******9*\\\\(*\n    [$]:s\\\\)\n", true },
    // When a pair closes them, the last two marks open the emphasis.
    { "FormulaAfterAnEmphasisOfALongRunsLastTwoMarks", "****8*a$\n[$]:*\n$**\n",
        "****8*a**\\\\([$]:*\\\\)\n", true },
    // One over a link's "](" is none: the link's text ends there.
    { "BackslashFormulaOverTheBracketOfALink", "[\\\\[]](u)\\\\]\n", "[\\\\\\[\\]](u)\\\\]\n",
        true },
    { "Reference", "[t][r] and [s]\n\n[r]: http://example.com/r 'T'\n[s]: http://example.com/s\n",
        "[t](http://example.com/r \"T\") and [s](http://example.com/s)\n", true },
    // Angle brackets around blanks make an address; "<" alone makes none.
    { "ReferenceToBlanksInAngleBrackets", "[t] and [s]\n\n[t]: < >\n[s]: < a> \"T\"\n",
        "[t](< >) and [s](< a> \"T\")\n", true },
    // Bracketed text just before a reference does not hide the reference.
    { "ReferenceAfterBracketedText", "[Note: a]\n\n[t][r]\n\n[r]: http://example.com/r\n",
        "[Note: a]\n\n[t](http://example.com/r)\n", true },
    { "LostBracketedTextBeforeReference", "[Note: a]\n\n[t][r]\n\n[r]: http://example.com/r\n",
        "[t](http://example.com/r)\n", false },
    { "DefinitionOverLines", "[t]:\n  /u\n  'T'\n\n[t]\n", "[t](/u \"T\")\n", true },
    { "LostTitleOfDefinitionOverLines", "[t]: /u\n  'T'\n\n[t]\n", "[t](/u)\n", false },
    // A definition's line inside fenced code is code: every character counts.
    { "IndentedDefinitionLineIsCode", "    [a]: /u \"T\"\n", "```\n[a]: /u \"T\"\n```\n", true },
    // Four columns in, a marker opens no item: the line is code, and a fence
    // line four columns in under the paragraph after it is its text.
    { "DefinitionNamedUnderAMarkersCode", "    -\n[a]:b\nx\n    ```\n[a]\n",
        "```\n-\n```\n\nx\n\\`\\`\\`\n[a](b)\n", true },
    // Nor does it open an item's fence there: the definition after it is used.
    { "DefinitionNamedUnderAnItemsFenceInCode", "    - ```\n[a]:x\n[a]\n", "````\n- ```\n````\n\n[a](x)\n",
        true },
    // Under indented code a kept line like a definition opens a paragraph,
    // which a list's number on the next line (other than 1) goes on with,
    // in an item's code as well.
    { "NumberUnderAKeptLineUnderIndentedCode", "\tx\n[]:u\n7.\n", "```\nx\n```\n\n[]:u\n\n7\\.\n", true },
    { "NumberUnderAKeptLineUnderAnItemsIndentedCode", "- a\n\n      b\n[a]: u\n7. c\n",
        "- a\n\n    ```\n    b\n    ```\n\n[a]: u\n\n7\\. c\n", true },
    // Four columns in, a quote marker opens no quote: the line is code,
    // and a number alone under it opens an item.
    { "ItemUnderAQuoteMarkerInIndentedCode", "    >u\n2.\n", "```\n>u\n```\n\n2. \n", true },
    { "LostQuoteOfDefinitionLineInFence", "```\n[a]: /u \"T\"\n```\n", "```\n[a]: /u T\n```\n",
        false },
    // A line opening with code in triple backticks opens no fence: the
    // definition after it is no code.
    { "DefinitionAfterTripleBacktickCode", "```x``` y\n\n[r]: /u\n\n[r]\n", "`x` y\n\n[r](/u)\n",
        true },
    { "LostCaseAfterTripleBacktickCode", "```x``` Again\n", "`x` again\n", false },
    { "InlineTitleQuotes", "[a](u 'T') ![c](w 'P')\n", "[a](u \"T\") ![c](w \"P\")\n", true },
    { "QuotesInASingleQuotedTitle", "[a](u ''') [b](v 'x')\n", "[a](u \"'\") [b](v \"x\")\n",
        true },
    { "EmptyTitles", "[f](\n'') [g](u \"\")\n", "[f]() [g](u)\n", true },
    { "BreakMark", "a<br/>b <br />c\n", "a\n\nb\n\nc\n", true },
    { "TildeFence", "~~~\nc\n~~~\n", "```\nc\n```\n", true },
    { "IndentedCode", "    c\n", "```\nc\n```\n", true },
    // Indented code holds no formula, as the fence md1 writes does not.
    { "FormulaDelimitersInIndentedCode", "\t\\\\[\\\\]\n", "```\n\\\\[\\\\]\n```\n", true },
    { "FormulaDelimitersInAnItemsIndentedCode", "- a\n\n      \\\\(\\\\)\n",
        "- a\n\n    ```\n    \\\\(\\\\)\n    ```\n", true },
    { "Entity", "&amp; &copy;\n", "\\& \xc2\xa9\n", true },
    // The text "&#2;" or "&amp;", its "&" escaped: no entity, every character counts.
    { "EscapedEntitySpelling", "&amp;#2; &amp;amp; \\\\&amp;\n", "\\&#2; \\&amp; \\\\\\&\n", true },
    { "LostTextOfEscapedEntitySpelling", "\\&amp;\n", "&amp;\n", false },
    { "CarriageReturnEndsALine", "| a |\n|:--|\r| 1 |\n", "| a |\n| --- |\n| 1 |\n", true },
    { "EntityQtDoesNotKnow", "a &mp; b\n", "a \xe2\x88\x93 b\n", true },
    { "TableUnderline", "| a |\n|:-:|\n| 1 |\n", "| a |\n| --- |\n| 1 |\n", true },
    // Under a line with no cells, a line of dashes and pipes is text.
    { "PipeLineOpeningAParagraph", "|-<br />s\n", "|-\n\ns\n", true },
    { "LostPipeOfALineUnderText", "a\n|-\n", "a\n-\n", false },
    { "EmptyExtraCell", "| a | b |\n|---|---|\n| 1 | 2 ||\n",
        "| a | b |\n| --- | --- |\n| 1 | 2 |\n", true },
    // Outside a table, a line ending in "||" is text: in a formula, say.
    { "PipesOfADisplayFormula", "$$| f ||\nx$$\n", "$$\n| f ||\nx\n$$\n", true },
    { "LostPipeOfALineOutsideATable", "| a ||\n", "| a |\n", false },
    { "RuleSpelling", "a\n\n***\n\n___\n", "a\n\n---\n\n---\n", true },
    { "MoreEscapes", "a * b < c\n", "a \\* b \\< c\n", true },
    { "LanguageCase", "```Python\nx\n```\n", "```python\nx\n```\n", true },
    { "LostLetter", "hello\n", "hell\n", false },
    { "LostCaret", "x^2\n", "x2\n", false },
    { "LostComment", "a <!-- c --> b\n", "a b\n", false },
    { "LostTagName", "<b>x</b>\n", "x\n", false },
    { "LostPipe", "| a \\| b |\n|---|\n", "| a b |\n| --- |\n", false },
    { "LostExtraCell", "| a |\n|---|\n| 1 | x |\n", "| a |\n| --- |\n| 1 |\n", false },
    { "LostAmpersand", "fish & chips\n", "fish chips\n", false },
    { "LostCjk", "\xe4\xb8\xad\xe6\x96\x87\n", "\xe4\xb8\xad\n", false },
    { "LostEmoji", "ok \xf0\x9f\x91\x8d\n", "ok\n", false },
    { "LostDigit", "version 1.2.3\n", "version 1.2.\n", false },
    { "LostTitle", "[a](http://example.com \"Title\")\n", "[a](http://example.com)\n", false },
    { "LostCaseOutsideFence", "Python\n", "python\n", false },
    // A break mark on a line like a definition's is a break, not an address.
    { "BreakAfterTextLikeADefinition", "[e]:<br/>\"\n[2]:s<br />\n",
        "\\[e]:\n\n\"\n\n\\[2]:s\n\n<br/>\n", true },
    { "LostTextAfterABreakOnADefinitionLine", "[e]:<br/>x\n", "\\[e]:\n\n\n", false },
    // The page finds definitions before it reads break marks: a mark is
    // text of the line it stands on then ("[a]:<br/>a" is no definition,
    // its "[a]" names the one below; "[]:" over "~~~L<br />" has no address).
    { "BreakMarkAfterALabel", "[a]:<br/>a\n[a]:a\n", "[a](a):\n\na\n", true },
    { "BreakMarkAfterALabelsAddress", "[a]:l\n[a]:T<br />\n", "[a](l):T\n\n<br/>\n", true },
    { "BreakMarkAfterAFenceUnderALabel", "[]:\n~~~L<br />\n", "\\[]:\n\n``` L<br />\n```\n", true },
    { "BreakMarkInADefinitionsTitle", "[^0]\r[^0]:e (<br/>)\n", "[^0](e \"<br/>\")\n", true },
    { "BreakMarkInALabelKeptAsText", ".\n[<br/>]:\n~~~L\n", ".\n\\[\\<br/>]:\n\\~\\~\\~L\n", true },
    { "LostBreakMarkOfALabelKeptAsText", ".\n[<br/>]:\n~~~L\n", ".\n\\[]:\n\\~\\~\\~L\n", false },
    // A block after a mark stands in the quotes of the mark's line.
    { "FenceAfterABreakMarkInAQuote", "><br/>~~~\n~~~\n~~~B\n", "> ```\n> ```\n\n```\n~~~B\n```\n",
        true },
    { "LostCaseOfCodeAfterABreakMarkInAQuote", "><br/>~~~\n>X\n>~~~\n", "> ```\n> x\n> ```\n", false },
    // Four blanks past a quote marker open no fence: code, or more of a
    // paragraph ("`" over ">     ~~~L`" is a code span).
    { "FenceLikeLineFourBlanksPastAQuoteMarker", ">`<br/>\n[]:\n~~~L`\n",
        "> `<br/>\n>     []:\n>     ~~~L`\n", true },
    { "LostCaseOfAFenceLikeLineFourBlanksPastAQuoteMarker", ">     ~~~L\n", ">     ~~~l\n", false },
    // A line indented four columns past the text above it continues that
    // text: no fence, no table underline.
    { "FenceLikeLineContinuingText", "`[``\n`D\n", "```[``\n    ```D\n", true },
    { "LostCaseOfFenceLikeLineContinuingText", "a\n    ```X\n", "a\n    ```x\n", false },
    { "ListInQuoteAfterABlankQuoteLine", "> a\n>\n>    1. b\n>    1. c\n",
        "> a\n>\n> 1. b\n> 2. c\n", true },
    { "FenceInItemUnderItsText", "- a\n    ```Js\n    x\n    ```\n",
        "- a\n\n    ``` js\n    x\n    ```\n", true },
    { "UnderlineLikeLinesOfAFormula", "$$|\n|-$$\n", "$$\n    |\n    |-\n$$\n", true },
    { "ItemOfAPipeUnderAnItemWithPipes", "- --| x\n\n- |\n", "- --| x\n- |\n", true },
    { "LostPipeOfUnderlineLikeLineContinuingText", "a|\n    |-\n", "a|\n-\n", false },
    // An item with nothing after its marker has its text on the next line:
    // a fence there opens, four columns further in it is code.
    { "FenceUnderAnItemOfNoText", "-\r    ```Js\n    x\n    ```\n", "- ``` js\n  x\n  ```\n",
        true },
    { "LostCaseOfCodeUnderAnItemOfNoText", "-\n      ```X\n", "-\n      ```x\n", false },
    // Inside a table a line like an underline is a row, its colons text.
    { "UnderlineLikeRowOfATable", "a|b\n-|-\n:-\n", "| a | b |\n| --- | --- |\n| :- |  |\n",
        true },
    { "LostColonOfAnUnderlineLikeRow", "| a |\n|---|\n| :- |\n", "| a |\n| --- |\n| - |\n", false },
    { "EmptyExtraCellOfARowWithoutOuterPipes", "|||\n-|-\n[|||\n",
        "|  |  |\n| --- | --- |\n| [ |  |\n", true },
    // An escaped break mark is text.
    { "EscapedBreakMark", "[5]:<br /&gt;\n", "\\[5\\]:\\<br />\n", true },
    { "LostEscapedBreakMark", "a \\<br/> b\n", "a b\n", false },
    // A break mark ends the block: a fence may open after it.
    { "FenceAfterABreakMark", "<br/>~~~V\n", "``` V\n```\n", true },
    // Only where a block may start: not after other blanks, a marker's
    // character with no blank after it, text and a mark, nor on a line that
    // goes on with the paragraph above; an item that may break into the
    // paragraph starts one ("- ", not "2. ").
    { "BreakMarkAfterBlanks", " <br/>```P\n", "<br/>\\`\\`\\`P\n", true },
    { "BreakMarkAfterADash", "-<br/>```H\n", "\\-\n\n\\`\\`\\`H\n", true },
    { "BreakMarkOnALazyLine", ":\n<br/>~~~A\n", ":\n\n\n\\~\\~\\~A\n", true },
    { "SecondBreakMarkAfterText", "a<br/><br/>~~~V\n", "a\n\n<br/>\\~\\~\\~V\n", true },
    { "BreakMarkInAnItemAfterAParagraph", "a\n- <br/>~~~V\n", "a\n\n- \n- ``` V\n  ```\n", true },
    { "LostCaseOfABreakMarkInAnItemGoingOnAParagraph", "a\n2. <br/>~~~V\n",
        "a\n2.\n\n``` v\n```\n", false },
    { "LostCaseAfterABreakMark", "a<br/>B\n", "a\n\nb\n", false },
    { "TabInATableUnderline", "t|||\n:-\t|-|-\n", "| t |  |  |\n| :-- | --- | --- |\n", true },
    // A label holds no bracket unless escaped: "[[\]:" opens no definition.
    { "BracketsLikeALabel", ":[d<br/>[]:]()\n", ":[d]()\n\n[[\\]:]()\n", true },
    // The page's label runs to the first "]", a bracket or a backslash in
    // it: unused, the definition is text that takes the line after it (a
    // fence-like line there opens no fence).
    { "LabelHoldingABracket", "~\n[[]:\n~~~B\n\n&\n[\\]:\n~~~L\n",
        "~\n\\[\\[]:\n\\~\\~\\~B\n\n&\n\\[\\]:\n\\~\\~\\~L\n", true },
    { "LabelHoldingABackslash", "&\n[\\]:\n~~~L\n", "&\n\\[\\]:\n\\~\\~\\~L\n", true },
    { "LostBracketOfTextLikeALabel", "[[\\]: x\n", "[\\]: x\n", false },
    // Only a definition's delimiters are syntax: parentheses and quotes
    // elsewhere on its line are content.
    { "LinkAddressOverALineLikeADefinition", "[e](h\n[1]:e\n)\n", "[e](h\n[1]:e)\n", true },
    { "EntityAcrossADefinitionsBracket", "x\n[1]:&#<39;\n", "x\n\\[1]:&#\\<39;\n", true },
    { "FenceLikeAddress", "\v\n[1]:```T\n", "\\[1]:\\`\\`\\`T\n", true },
    // White space other than blanks is an address: the page uses such a
    // definition, and the link keeps it.
    { "FormFeedAddress", "[)]\r[)]:\f", "[)](\f)\n", true },
    { "IdeographicSpaceAddressOnTheLineAfter", "[a]\n[a]:\n\xe3\x80\x80\n", "[a](\xe3\x80\x80)\n", true },
    // Past 16 quote markers no span is read; within them one is.
    { "AutolinkLikeTextPastTheNestingLimit", ">>>>>>>>>>>>>>>><hai:>\n",
        "> > > > > > > > > > > > > > > > \\<hai:>\n", true },
    { "LostFormulaWithinTheNestingLimit", ">>>>>>>>>>>>>>>\\\\(x\\\\)\n",
        "> > > > > > > > > > > > > > > \\\\\\(x\\\\)\n", false },
    { "FenceLikeLinePastTheNestingLimit", ">>>>>>>>>>>>>>>>>```E\n",
        "> > > > > > > > > > > > > > > > > \\`\\`\\`E\n", true },
    { "LostCaseOfAFenceLikeLinePastTheNestingLimit", ">>>>>>>>>>>>>>>>>```E\n",
        "> > > > > > > > > > > > > > > > > ```e\n", false },
    // "6)" alone is text for the page, not an item.
    { "NumberAndParenthesisAlone", "6)&#10;\n", "6)\n\n\n", true },
    { "LostNumberAndParenthesisAlone", "6)\n", "6\n", false },
    // A lone "\\)" in an address ends no formula.
    { "BackslashesEndingAnAddress", "[i](t \\\\)\n", "[i](<t \\\\>)\n", true },
    { "BackslashesBeforeTheEndOfAnAddress", "[s](\\\\\n)\n", "[s](\\\\)\n", true },
    { "LostParenthesisAfterBackslashes", "[s](\\\\)\n", "[s](\\\\\n", false },
    // A quote marker indented four columns past the text above continues it.
    { "IndentedQuoteMarkerInAFormula", "$$$$$$$$$$>|\n|-$$\n", "$$ $$$$ $$$$\n    >|\n    |-\n$$\n",
        true },
    { "SingleQuotedTitleOverLines", "[d](\n'\n')\n", "[d]( \"\n\")\n", true },
    { "TitleOverLinesSingleQuoted", "[e]( \"\nn\"\")\n", "[e]( '\nn\"')\n", true },
    // A fence opened in a list item ends with the item.
    { "FenceInAnItemEndsWithIt", "- ```\n```\r[n]:\n", "- ```\n  ```\n\n```\n[n]:\n```\n", true },
    { "DefinitionAfterAnItemsFence", "- i\n  ```\n<i\n[0]:>\n",
        "- i\n\n    ```\n    ```\n\n<i\n[0]:>\n", true },
    { "LostTextOfCodeInAnItem", "- ```\n  [n]: x\n  ```\n", "- ```\n  [n]:\n  ```\n", false },
    // A paragraph's own blanks move no block: four columns in, a line
    // continues it; in an item, four past the item's text.
    { "FenceLikeLineUnderAnIndentedParagraph", " z\n    ```H\n", "z\n\\`\\`\\`H\n", true },
    { "FenceUnderAnItemsParagraph", "- a\n\n  b\n    ```Js\n    x\n    ```\n",
        "- a\n\n  b\n\n  ``` js\n  x\n  ```\n", true },
    // The page takes the line after an item of no text into the item.
    { "FenceUnderTheLineAfterAnEmptyItem", "-\rm\n    ```I\n", "- m\n\n    ``` I\n    ```\n", true },
    // An underline has as many cells as the line above, or is text.
    { "UnderlineOfOtherCells", "e||\n-|\n|||R\n-|-:|-\n",
        "e||\n\\-|\n\n|  |  | R | \n| --- | --- | --- |\n", true },
    { "RuleInAQuote", ">___\n", "> ---\n", true },
    // An address in angle brackets is no autolink.
    { "AddressLikeAnAutolink", "[e](</@v>) [f](<http://a.b/>)\n", "[e](/@v) [f](http://a.b/)\n",
        true },
    { "LostAddressLikeAnAutolink", "[e](<a@v>)\n", "[e]()\n", false },
    // A row's last cell, empty, is no extra one ("|  |  | " of two columns).
    { "EmptyLastCellOfARow", "|||\n-|-\n||||\n", "|  |  | \n| --- | --- |\n|  |  | \n", true },
    { "TwoEmptyExtraCells", "| a |\n|---|\n| 1 |||\n", "| a |\n| --- |\n| 1 |\n", true },
    { "LostPipeOfALastCell", "| a | b |\n|---|---|\n| \\| | |\n", "| a | b |\n| --- | --- |\n|  |  |\n",
        false },
    { "LostParenthesisOfADefinitionsAddress", "[1]: /a(b) (T)\n", "\\[1]: /ab T\n", false },
    // The page takes blanks and line ends into an address.
    { "EmptyTitleAfterAnAddressWithBlanks", "[d](x f \"\") [`](i\nj\n'')\n",
        "[d](<x f>) [`](i\nj)\n", true },
    { "EmptyTitleAfterAnAddressOfAParenthesis", "[d](( \"\") [e]((\n'')\n", "[d](\\() [e](\\()\n",
        true },
    { "TitlesAfterAnAddressOfParentheses", "[d](() \"\") [e](a(b)c 'x')\n",
        "[d](<()>) [e](<a(b)c> \"x\")\n", true },
    { "EmptyTitleAfterNestedParentheses", "[d]((())\n\"\")\n", "[d](<(())>)\n", true },
    { "EmptyTitleAfterParenthesesOverALineEnd", "[~]((\n) \"\")\n", "[~](<(\n)>)\n", true },
    { "LostTitleAfterNestedParentheses", "[d]((()) \"t\")\n", "[d](<(())>)\n", false },
    // An underline has dashes in every cell: "-||" is text.
    { "UnderlineLikeLineWithAnEmptyCell", "f|v\n-||\nC|<\n:-|-\n",
        "f|v\n\\-||\n\n| C | < | \n| :-- | --- |\n", true },
    { "LostColonOfALineWithAnEmptyCell", "a|b|c\n-||:\n", "a|b|c\n-||\n", false },
    // A line that opens a block ends a table; a line of code is no underline.
    { "QuoteAndFenceEndingATable", "|||\n-|-\n>||\n|-\n\ne||\n-|-\n~~~||\n-||\n",
        "|  |  | \n| --- | --- |\n\n> |  | \n> | --- |\n\n| e |  | \n| --- | --- |\n\n``` ||\n-||\n```\n",
        true },
    { "LostPipeOfCodeLikeAnUnderline", "```a|b\n-|-\n```\n", "```a|b\n-\n```\n", false },
    // A header's quote or list marker is its first cell's text, or opens the
    // quote or item the table stands in.
    { "TableUnderAQuoteMarker", ">|R\n-|-:\n", "| > | R | \n| --- | --: |\n", true },
    { "TableInAnItem", "- ||\n-:|\n", "- |  | \n  | --- |\n", true },
    // A pipe in a code span or in a link parts no cells: "`|`" is a header
    // of one column.
    { "PipesInCodeSpansAndLinksOfATable",
        "`|`\n|-\n-:\n\n[](|)|-\n-:|-\n\nx|[](|)|\n|-|-\n\n$`$|`|$\n-|:-\n",
        "| `|` | \n| --- |\n| -: | \n\n| [](&#124;) | - | \n| --: | --- |\n\n"
        "| x | [](&#124;) | \n| --- | --- |\n\n| $`$&#124;` | $ | \n| --- | :-- |\n",
        true },
    // Only spaces come before a header's outer pipe.
    { "HeaderOpeningWithAFormFeed", "\f|||\n:-|-|-\n", "|  |  |  | \n| --- | --- | --- |\n", true },
    { "LostColonUnderAHeaderOfTwoCells", "|||\n:-|-|-\n", "|||\n-|-|-\n", false },
    { "LostColonUnderAHeaderWithAPipeInCode", "`|`\n-|:-\n", "`|`\n-|-\n", false },
    { "LostColonUnderAHeaderWithAPipeInALink", "[](|)\n-|:-\n", "[](|)\n-|-\n", false },
    { "RuleOfTabs", "~~~\n~~~\n__\t_\n", "```\n```\n\n---\n", true },
    // After text a break mark's rest is text of the next block: no fence;
    // nor is a line a fence that holds a backtick past its run.
    { "FenceLikeTextAfterABreakMark", "`<br/>```L\n", "`\n\n\\`\\`\\`L\n", true },
    { "BacktickFenceLineBrokenByAMark", "```U<br/>`\n", "\\`\\`\\`U\n\n`\n", true },
    { "LostCaseAfterTextAndABreakMark", "a<br/>```L\n", "a\n\n```l\n", false },
    // An address in angle brackets after blanks is no autolink either.
    { "AddressLikeAnAutolinkAfterBlanks", "[e]( </@v>) [f](\n<i@v>)\n", "[e](/@v) [f](i@v)\n", true },
    // Nor is one anywhere inside an address, up to its ")"; outside it is.
    { "AutolinkLikeTextInsideAnAddress", "[f](t<i@v>) [e](d <'@v>6)\n",
        "[f](<t\\<i@v\\>>) [e](<d \\<'@v\\>6>)\n", true },
    // The page takes a line end into an address.
    { "AutolinkLikeTextInsideAnAddressOverTwoLines",
        "[n](&lt;tt:&gt;\n) [e](<i@v>\n) [o](tp:>\n<i@v>)\n",
        "[n](&lt;tt:&gt;) [e](i@v) [o](<tp:\\>\n\\<i@v\\>>)\n", true },
    // Nor one that would end past the address's ")", nor one in a
    // definition kept as text (the page reads no spans there).
    { "AutolinkLikeTextAcrossTheEndOfAnAddress", "[d](a <gp:).>\n", "[d](<a \\<gp:>).>\n", true },
    { "AutolinkLikeTextAfterAnEntityInAnAddress", "[n](&lt;<i@v>)\n", "[n](<&lt;\\<i@v\\>>)\n",
        true },
    { "AutolinkLikeTextInADefinitionKeptAsText", "&\n[]:<`@v>\n", "&\n\\[]:\\<\\`@v>\n", true },
    { "FormulaDelimitersInADefinitionKeptAsText", "&\n[]:\\\\[\\\\]\n", "&\n\\[]:\\\\\\[\\\\]\n", true },
    // A "<" spelled as an entity is text, and opens none.
    { "EntitySpelledAngleBracketsAroundAnAddress", "TJ &lt;tj@v-m.ca&gt;\n", "TJ \\<tj@v-m.ca>\n", true },
    // Nor does a scheme of two letters, and a ">" so spelled ends none.
    { "TwoLetterSchemeOpensNoAutolink", "<iz:&gt;\n", "\\<iz:>\n", true },
    { "EntitySpelledAngleBracketEndsNoAutolink", "<abc:&gt;\n", "\\<abc:>\n", true },
    { "LostPartOfAnAutolinkHoldingAnEntity", "<abc:x&gt;y>\n", "<abc:x>y>\n", false },
    // A backslash escapes nothing in a link's address: "\\&amp;" there is
    // the address "&amp;", as md1 writes it.
    { "EscapedEntityInALinksAddress", "[t](\\&amp;)\n", "[t](&amp;)\n", true },
    { "LostEntityInALinksAddress", "[t](\\&amp;)\n", "[t]()\n", false },
    // Brackets in a link's address are its own, escaped or not: they end
    // in no reference ("[a]([][])" links to "[][]").
    { "BracketsInALinksAddress", "[a](\\[][])\n", "[a]([][])\n", true },
    { "BracketsInALinksAddressInAngleBrackets", "[a](<\\[y][] z>)\n", "[a](<[y][] z>)\n", true },
    { "LostTextAfterAnAddressEndingInAutolinkLikeText", "[d](a <gp:).>\n", "[d](<a \\<gp:>)\n",
        false },
    // An address runs over its lines and holds parentheses in pairs.
    { "AutolinkLikeTextInAnAddressOverThreeLines", "[n](,\na\n<i@v>)\n", "[n](<,\na\n\\<i@v\\>>)\n",
        true },
    { "AutolinkLikeTextAfterParenthesesInAnAddress", "[a](()</@v>)\n", "[a](<()\\</@v\\>>)\n", true },
    { "AutolinkLikeTextInParenthesesOfAnAddress", "[c]((<i@v>))\n", "[c](<(\\<i@v\\>)>)\n", true },
    { "AutolinkAfterAnUnclosedAddress", "[f](t [http://a.b/](http://a.b/) x\n",
        "\\[f\\](t <http://a.b/> x\n", true },
    // A "](" opens an address only after a "[" left open before it: alone,
    // or after a link, it is text, and an autolink or quotes may follow it.
    { "AutolinkAfterALinkAfterABracketOfNoLink", "]([n](\n)<i@v>)\n", "]([n]()<i@v>)\n", true },
    { "AutolinkInLinkTextAfterABracketOfNoLink", "]([i](\n)[:<i@v>)](:)\n",
        "]([i]()[:](:)<i@v>[)](:)\n", true },
    { "TitleAfterABracketOfNoLink", "](\n'\n')[d](\n'\n')\n", "](\n'\n')[d]( \"\n\")\n", true },
    { "QuotesBeforeALinkAfterABracketOfNoLink", "]( '[a](h m')\n", "]( '[a](<h m'>)\n", true },
    { "LostQuotesAfterABracketOfNoLink", "]( 'a')\n", "]( \"a\")\n", false },
    // A title opens after a blank or a line end, not another space character.
    { "QuotesAfterAFormFeedInAnAddress", "[a](a \x0c''')\n", "[a](<a \x0c'''>)\n", true },
    { "LostQuotesAfterAFormFeedInAnAddress", "[a](a \x0c'b')\n", "[a](<a \x0c\"b\">)\n", false },
    // A lazy line stays in its item; a line less indented than a nested
    // item's text may still be in the outer one; four blanks alone are code.
    { "FenceInAnItemAfterALazyLine", "- u\rm\n    ```H\n", "- u\n  m\n\n    ``` H\n    ```\n", true },
    { "FenceInTheOuterItem", "-\n  - m\n  ```\n[``0]:``\n",
        "- \n    - m\n\n    ```\n    ```\n\n[`0]:`\n", true },
    { "LazyFenceUnderAnItemIndentedThree", "   - m\n    ```\n\n<w\n[1]:>\n",
        "- m\n\n    ```\n    ```\n\n<w\n[1]:>\n", true },
    { "IndentedCodeLikeAFence", "    ```\n\n<w\n[1]:>\n", "````\n```\n````\n\n<w\n[1]:>\n", true },
    // Four columns past an item's text a run of backticks is code, and
    // opens or closes no fence: the definition after it is read.
    { "CodeLikeAFenceInAnItemOverADefinition", "[a]\n\n- x\n\n      ```\n  [a]: /u\n",
        "[a](/u)\n\n- x\n\n    ````\n    ```\n    ````\n\n", true },
    { "CodeLikeAFenceOnAnItemsMarkerLine", "[a]\n\n-     ```\n  [a]: /u\n",
        "[a](/u)\n\n- ````\n  ```\n  ````\n\n", true },
    // The first reading's guess decides where definitions are: an item's
    // line closes the fence it guesses, though the blocks read it as code.
    { "DefinitionAfterAnItemsLineClosingTheGuessedFence", "[a]\n```\n- ```\n[a]:T\n",
        "[a](T)\n\n````\n- ```\n````\n", true },
    { "LostDefinitionLineOfAFenceInAnItem", "[a]\n\n- ```\n      ```\n  [a]: /u\n  ```\n",
        "[a](/u)\n\n- ````\n      ```\n  ````\n\n", false },
    // A quote's line less indented than its item's text ends the item's
    // fence: a definition there is read, and shown as text when unused.
    { "DefinitionEndingAQuotedItemsFence", "[a]\n\n> - ```\n> [a]: /u\n",
        "[a](/u)\n\n> - ```\n>   ```\n", true },
    { "LostUnusedDefinitionEndingAQuotedItemsFence", "> - ```\n> [a]: /u\n", "> - ```\n>   ```\n",
        false },
    // A quote's item measures the lines of its fence past the quote
    // markers: their code names no definition.
    { "FenceInAQuotesItemNamesNoDefinition", "[a]:]\n>-\t\t[a]\n", "[a]:]\n\n> - ```\n>    [a]\n>   ```\n",
        true },
    { "LostTextOfADefinitionNamedInAQuotesItemsFence", "[a]:]x\n>-\t\t[a]\n",
        "[a]:]\n\n> - ```\n>    [a]\n>   ```\n", false },
    // A lazy line four blanks in continues a quote's paragraph.
    { "LazyFenceLikeLineUnderAQuote", ">m\n    ```P\n", "> m\n> \\`\\`\\`P\n", true },
    // A block opening outside a quote ends the items in it; a lazy line
    // of an empty item in a quote is the item's (its fence here).
    { "FenceAfterAQuotedEmptyItem", ">-\n  ```\n~~~L\n", "> - \n\n```\n~~~L\n```\n", true },
    { "LostCaseOfCodeAfterAQuotedEmptyItem", ">-\n  ```\n~~~L\n", "> - \n\n```\n~~~l\n```\n", false },
    { "FenceOnALazyLineOfAQuotedEmptyItem", ">-\n    ```P\n", "> - ``` P\n>   ```\n", true },
    // A fence opening an item's text ends with the item, and a line after
    // it four blanks in continues the text above; a fence under an item of
    // no text, less indented than its text, is not the item's.
    { "FenceOpeningAnItemsText", "- ```\rm\n    ```H\n\n-\n```\n```\n[1]:n\n",
        "- ```\n  ```\n\nm\n\\`\\`\\`H\n\n<br/>\n\n```\n```\n\n\\[1]:n\n", true },
    // A definition's line is no address of the label above it; the line
    // after "[]:" is its address, no fence.
    { "DefinitionLikeLineUnderALabel", "[^1]\n[0]:\n[^1]: T\n", "[^1](T)\n\\[0]:\n", true },
    // A label alone is the address of the label above it.
    { "LabelAsTheAddressOfALabel", "[a]:\n[b]:\nx\n\n[a] [b]\n", "x\n\n[a]([b]:) [b]\n", true },
    { "EmptyLabelAsTheAddressOfAFootnoteLabel", "[^1]\n[^1]:\n[]:\n", "[^1]([]:)\n", true },
    { "AddressUnderAnEmptyLabel", ".\n[]:\n~~~L\n\n.\n[]:\n~~~\n\n[0]:J\n",
        ".\n\\[]:\n\\~\\~\\~L\n\n.\n\\[]:\n\\~\\~\\~\n\n[0]:J\n", true },
    // An address with more than a title after it is text: the line opens
    // a block of its own.
    { "FenceUnderALabelOverText", "[]:\n~~~ T\n~~~\n\n[a]:\n~~~ \"X\" y\n",
        "\\[]:\n\n``` T\n```\n\n\\[a]:\n\n``` \"X\" y\n```\n", true },
    { "LostCaseOfAnAddressUnderALabel", "[]:\n~~~T\n\n[a]:\n~~~ \"X\"\n",
        "\\[]:\n~~~t\n\n\\[a]:\n~~~ \"x\"\n", false },
    // A tab ends an address as a blank does: "~~~\tF" under a label is no
    // address but a fence's line, saved as one; saved as text it is lost.
    { "TabEndingAnAddress", ".\n[]:\n~~~\tF\n", ".\n\\[]:\n\n``` F\n```\n", true },
    // A title may follow an address in angle brackets with no blank.
    { "TitleRightAfterAnAddressInAngles", "[c]\n[c]:< >\"u\"", "[c](< > \"u\")\n", true },
    // The page drops a ">" ending an address not in angle brackets: no
    // autolink closes there.
    { "AutolinkLikeEndOfADefinitionsAddress", "[c]\n[c]:x<ma-:s>\n[c]", "[c](x<ma-:s)\n[c](x<ma-:s)\n", true },
    { "FenceUnderALabelSavedAsText", ".\n[]:\n~~~\tF\n", ".\n\\[]:\n\\~\\~\\~ F\n", false },
    // Only a line opening fenced code has a language: one like it in code,
    // or read as the address of a label, keeps its case.
    { "FenceLikeLineInCode", "#\n    ```B\n", "````\n```B\n````\n", true },
    { "FenceLikeLineAsTheAddressOfALabel", ">```\n[]:\n~~~B\n", "> ```\n> ```\n\n[]:\n~~~B\n",
        true },
    // Code takes no lazy lines: a fence in a quote ends with it.
    { "FenceInAQuoteEndsWithIt", ">```\nx\n~~~B\n", "> ```\n> ```\n\nx\n\n``` B\n```\n", true },
    { "IndentedFenceLikeLine", "    ```H\n", "````\n```H\n````\n", true },
    // A rule is of one character: "-__" is text.
    { "MixedRuleCharactersAreText", "-__`\n`\n", "-__\n", true },
    { "LostTextOfMixedRuleCharacters", "-__\n", "x\n", false },
    // A line like a rule in code is code: every character counts.
    { "RuleLikeLineOfIndentedCode", "\t___\n", "```\n___\n```\n", true },
    { "LostRuleLikeLineOfCode", "```\n___\n```\n", "```\n\n```\n", false },
    { "LostCaseOfAFenceLikeLineInCode", "````\n```B\n````\n", "````\n```b\n````\n", false },
    { "EntityInFenceInfo", ".\n[]:\n~~~&rArr;\n", ".\n\\[]:\n\\~\\~\\~\xe2\x87\x92\n", true },
    { "LostEntityOfFenceInfo", "~~~&rArr;\nx\n~~~\n", "``` &rarr;\nx\n```\n", false },
    // Formulas are read as the page reads them: a formula of a blank, none
    // across a blank line, a heading or a table's cells.
    { "FormulaOfABlankBeforeBackslashDelimiters", "$ $\\\\($\\\\)\n", "$ $$$$\n", true },
    { "FormulasEndWithTheirParagraph", "$$\\\\(\\\\)\n\n$$\n", "$$$ $\n\n$$\n", true },
    { "FormulasEndWithTheirTextAboveAHeading", "$$\n# \\\\(\\\\)$$\n", "$$\n\n# $ $$$\n", true },
    { "FormulasInTableCells", "t|||\n-|-|-\n\\\\[|\\\\[\\\\]\\\\]\n",
        "| t |  |  |\n| --- | --- | --- |\n| \\\\\\[ | $$ $$\\\\] |  |\n", true },
    // A formula opened in an emphasis or a quotation ends in it.
    { "FormulaDelimitersAcrossAnEmphasis", "*\\\\(*\\\\)\n", "*\\\\\\(*\\\\)\n", true },
    { "FormulaDelimitersAcrossAQuotation", "\"\\\\[\"\\\\]\n", "\"\\\\\\[\"\\\\]\n", true },
    { "QuotedDollarBeforeAFormula", "\"$\"\\\\(\\\\)$\n", "\"$\"$ $$\n", true },
    // A display formula is one written with "$$" or with "\\[", and a
    // definition kept as text reads no formula delimiter.
    { "DefinitionLikeLineInADisplayFormula", "$$\n[]:$$\n$$\n", "\\\\[[]:$$\\\\]\n", true },
    { "LostDisplayOfABackslashFormula", "\\\\[x\\\\]\n", "$x$\n", false },
    { "LostParenthesesOfDelimitersAcrossAnEmphasis", "*\\\\(*\\\\)\n", "*$*$\n", false },
    { "LostParenthesesAcrossABlankLine", "\\\\(a\n\nb\\\\)\n", "$\\\\a\n\nb\\\\$\n", false },
    { "LostDollarOfAFormula", "$a$ \\\\(b\\\\)\n", "$a$ $b\n", false },
    // A U+FEFF is text, but for one opening the page (NoLossCheck.
    // ByteOrderMarkOpeningThePage).
    { "LostByteOrderMarkCharacter", "a\n\xef\xbb\xbf\n", "a\n", false },
    { "LostReferenceOfAByteOrderMark", "&#65279;a\n", "a\n", false },
    // The page looks up only the last definition of an id, and only one a
    // bracket names; it keeps the others as text, every character shown.
    { "UnusedDefinitionIsText", "[$\n]:$\n", "[$]:$\n", true },
    { "LineLikeADefinitionInsideALinksAddress", "[d](h\n[)[]:T\n", "[d](h\n[)\\[]:T\n", true },
    { "EarlierDefinitionOfAnIdIsText", "[x]:a\n[x]:b\n[x]\n", "[x]:a\n\n[x](b)\n", true },
    { "LostLabelOfAnUnusedDefinition", "[x]: y\n", "y\n", false },
    { "LostEarlierDefinitionOfAnId", "[x]:a\n[x]:b\n[x]\n", "[x](b)\n", false },
    // A bracket in code names no definition; nor is a line a definition
    // where the page's first reading guesses code (a definition kept as
    // text opens none).
    { "BracketInCodeNamesNoDefinition", "`\r[^1]:`\n\n[^1]:`\n", "&#10;`[^1]:`\n\n[^1]:`\n", true },
    // The first reading takes a definition's lines out: a code span may
    // open above them and close below.
    { "DefinitionBetweenTheBackticksOfACodeSpan", "`\n[a]:T\n`[a]`\n", "&#10;[a](T)`\n", true },
    // One kept as text is text of the paragraph: a code span may open above
    // it and close below it, or on its backtick (the page keeps first only
    // the definitions no bracket's word can name: "[1]" in code is one).
    { "CodeSpanOverADefinitionKeptAsText", "`\n[]:e\n`[1]`\n[1]:e\n", "`[]:e`[1](e)`\n", true },
    { "CodeSpanClosedOnTheBacktickOfOneKeptAsText", "`\n[1]:`\n[a]:`\n[1]`\n", "&#10;`[a]:`\n[1](`)`\n",
        true },
    { "LostLabelNamedInACodeSpanOverOneKeptAsText", "`\n[]:e\n[a]`\n[a]:T\n", "`[]:e\n[a]`\nT\n", false },
    // A bracket is found as the page finds links: from its "[", past a
    // backtick run nothing closes; an item's text is a text of its own.
    { "BracketAfterAnUnclosedBacktickRun", "[` ``0]:`\n[` ``0]``\n", "[\\` \\`\\`0](`)\\`\\`\n", true },
    { "BracketOpeningAnItemUnderABacktick", "`\n- [``0]`\n[``0]:d\n", "`\n\n- [``0](d)`\n", true },
    // A line four columns in goes on with the text above: a code span may
    // close on it; after a blank line it is code, and the text ends above.
    { "CodeSpanClosedFourColumnsIn", "[]:a\n`\n[]:\n~~~`\n", "[]:a\n\n&#10;`[]:\n    ~~~`\n", true },
    { "LostDefinitionNamedAboveIndentedCode", "`[a]\n\n    ~~~`\n\n[a]: /u\n",
        "`[a]\n\n````\n~~~`\n````\n", false },
    // A backtick line holding a backtick past its run opens no fence: its
    // brackets may name a definition; a fence's language names none.
    { "BracketOnABacktickLineOpeningNoFence", "```[a]`\n[a]:|\n", "```[a](|)`\n", true },
    { "LostDefinitionLikeAFencesLanguage", "```[a]\nx\n```\n\n[a]: /u\n", "```[a]\nx\n```\n", false },
    // A rule or a heading's underline ends the text above: a code span
    // opened there does not hold the brackets under it.
    { "BracketUnderAHeadingsUnderline", "[a]:u\n`\n--\n[a]`\n", "## `\n\n[a](u)`\n", true },
    { "BracketUnderARule", "[a]:u\n`\n***\n[a]`\n", "`\n\n---\n\n[a](u)`\n", true },
    { "LostDefinitionNamedInAHeading", "[a]:u\n`[a]\n--\n`\n", "## `[a]\n\n`\n", false },
    // A bracket of blanks alone names nothing: the page looks up no such
    // label, and keeps its definition as text.
    { "EmptyBracketNamesNoDefinition", "[]:~\n([]\n", "[]:~\n\n([]\n", true },
    { "LostDefinitionOfABlankLabel", "[ ]:u\n\n[ ]\n", "[ ]\n", false },
    // A quote opening under text is a text of its own; a lazy line goes on
    // with the quote's text.
    { "BracketInAQuoteUnderABacktick", "[a]:u\n`\n>[a]`\n", "`\n\n> [a](u)`\n", true },
    { "LostLabelOfADefinitionInCodeOverALazyLine", "[a]:u\n> `\n[a]`\n", "> &#10;`[a]`\nu\n", false },
    // A "[" that opens no link is text to an emphasis's or a quotation's
    // closer search, which goes on right after it: a code span there holds
    // the closer, and its bracket names nothing. A formula or a tag holds a
    // backtick of its own, and no bracket names anything in them.
    { "BracketInAnEmphasisOverACodeSpan", "*[`[a]*`\n[a]:=\n", "*[`[a]*`\n\\[a]:=\n\n", true },
    { "LostColonOfADefinitionAfterABracketInAnEmphasisOverACodeSpan", "*[`[a]*`\n[a]:=\n",
        "*[\\`[a](=)*\\`\n", false },
    { "BracketInAQuotationOverACodeSpan", "\"[`[a]\"`\n[a]:]\n", "\"[`[a]\"`\n\\[a]:]\n\n", true },
    { "BacktickOfAFormula", "$`$``[a]`\n[a]:e\n", "$`$``[a](e)`\n", true },
    { "BacktickOfATag", "[a]:e\n<f`>[a]`\n", "<f`>[a](e)`\n", true },
    { "LostLabelOfADefinitionNamedInAFormula", "[a]:e\n$[a]$\n", "e\n\n$[a]$\n", false },
    { "LostLabelOfADefinitionNamedInATag", "[a]:e\n<b [a]>\n", "e\n\n<b [a]>\n", false },
    // Nor does a bracket in a link's address, nor an outer bracket whose
    // "]" closes a bracket inside it ("[$[]" names no "$[").
    { "DefinitionLikeLinesInALinksAddress", "[~](\n[$[]:(\n[$[]:))\n", "[~](<[$[]:(\n[$[]:)>)\n", true },
    { "LostLabelOfADefinitionNamedInALinksAddress", "[a]:u\n\n[x]([a])\n", "[x]([a])\nu\n", false },
    { "LostLabelOfADefinitionNamedByABracketAroundOne", "[$[]:u\n\n[$[] x\n", "u\n\n[$[] x\n", false },
    // Text of blanks makes no link nor picture: a reference in parentheses
    // after it is one.
    { "ReferenceAfterLinkTextOfBlanks", "[]([^])\r[^]:N\n", "[]([^](N))\n", true },
    { "ReferenceAfterPictureTextOfBlanks", "[a]:u\n![]([a])\n", "![]([a](u))\n", true },
    { "LostLabelNamedInAPicturesAddress", "[a]:u\n![x]([a])\n", "![x]([a])\nu\n", false },
    // A full reference's label runs to the first "]".
    { "FullReferenceWithABracketInItsLabel", "[$[]:)\n[>][$[]\n", "[>](\\))\n", true },
    // A heading is a text of its own line: a code span opened in it ends
    // with it.
    { "BracketsInAHeadingAndUnderIt", "# `[a]\n[a]:u\n[a]`\n", "# `[a](u)\n\n[a](u)`\n", true },
    { "LostLabelOfADefinitionNamedInAHeadingsCode", "[a]:u\n# `[a]`\n", "# `[a]`\nu\n", false },
    // A table's rows are texts of their own: a code span opened in one
    // ends with it.
    { "BracketInATablesRowUnderABacktick", "i|b\n-|-\n`[a]\n[a]:-\n`\n",
        "| i | b |\n| --- | --- |\n| `[a](-) |  |\n| ` |  |\n", true },
    { "LostLabelOfADefinitionNamedInARowsCode", "[a]:u\n\ni|b\n-|-\n`[a]`|x\n",
        "| i | b |\n| --- | --- |\n| `[a]` | x |\nu\n", false },
    // Nor does a bracket in fenced code.
    { "BracketInFencedCodeNamesNothing", "[a]\n\n[a]:T\n[a]:`\n```\n[a]\n",
        "[a](`)\n\n[a]:T\n\n```\n[a]\n```\n", true },
    { "LostLabelOfADefinitionNamedOnlyInFencedCode", "[a]:T\n\n```\n[a]\n```\n", "T\n\n```\n[a]\n```\n",
        false },
    { "LostLabelOfADefinitionNamedOnlyInCode", "``\n[a]:T\n`[a]``\n", "``\n`[a]``\nT\n", false },
    // In a quote the first reading takes a run four columns in for a fence;
    // outside one it is code, and the line after it a definition.
    { "DefinitionLikeLineUnderAnIndentedFence", ">[^0]:m\n>     ```\n>[^0]:T\n",
        "> ````\n> ```\n> ````\n>\n> [^0](m):T\n", true },
    { "DefinitionUnderIndentedCodeLikeAFence", "[^0]:m\n    ```\n[^0]:T\n",
        "[^0]:m\n\n````\n```\n````\n\n[^0]:T\n", true },
    { "LostLabelOfADefinitionUnderIndentedCode", "[^0]:m\n    ```\n[^0]:T\n",
        "````\n```\n````\n\n[^0](m):T\n", false },
    // A definition kept as text shows as typed: a fence-like address of
    // one opens no fence, and the label under it is read again.
    { "EmptyLabelUnderTheFenceLikeAddressOfAKeptOne", ".\n[]:\n~~~\n[]:\n~~~L\n",
        ".\n\\[]:\n\\~\\~\\~\n\\[]:\n\\~\\~\\~L\n", true },
    { "LostTextOfAKeptDefinitionReadAsAFence", "[]:\n~~~\n[]:\n~~~B\n",
        "[]:\n~~~\n\n\\[]:\n\n``` B\n```\n", false },
    // A title left open on its line, an address of nothing or angle
    // brackets with more after them make text of the line: "[1]" in it
    // names the definition above.
    { "TitleLeftOpenOnItsLine", "[^1]:e '\r[^1]:e\n", "[^1](e):e '\n", true },
    { "ParenthesisLeftOpenAfterAnAddress", "[^0]:e\n[^0]:e (\n", "[^0](e):e (\n", true },
    { "AddressOfNothing", "[1]:w\n[1]:>\n", "[1](w):>\n", true },
    { "AngleBracketsWithMoreAfterThem", "[3]:<>~\n[3]:a\n", "[3](a):<>~\n", true },
    { "LostTextAfterAngleBrackets", "[a]:<u>x\n\n[a]\n", "[a]\n", false },
    { "TitleLeftOpenOnTheLineAfter", "[]:T\r'[^]\n[^]:'\n", "[]:T\n\n'[^](')\n", true },
    { "LostTextOfATitleLeftOpen", "[a]: /u 'T\n", "[a]: /u\n", false },
    // A title ends at its line's last quote.
    { "TitleHoldingItsQuote", "[x]\n[x]: h \"a\"b\"\n", "[x](h 'a\"b')\n", true },
    // The label of a full reference follows its "]" at once.
    { "BracketAfterALineEnd", "[^0]]\n[^0]::\n[]\n", "[^0](:)]\n[]\n", true },
    { "LostIdOfAReferenceAfterABlank", "[t] [r]\n\n[r]: /u\n", "[t] (/u)\n", false },
    // Backslash delimiters inside a formula written with dollars are its source.
    { "BackslashFormulaInADollarFormula", "\\\\(\\\\(\\\\)\\\\) \\\\[\\\\(\\\\)\\\\]\n",
        "$\\\\($\\\\) $$\\\\(\\\\)$$\n", true },
    // A link's address opens no formula nor code span: "[~]($)$" opens a
    // formula at its last "$".
    { "FormulaAfterADollarInALinksAddress", "[~]($)$\n[$]:]\n$\n", "[~]($)\\\\([$]:]\\\\)\n", true },
    { "FormulaAfterABacktickInALinksAddress", "[^0]$\n[$]:M\r[^0]:`\n$`\n",
        "[^0](`)\\\\([$]:M\\\\)`\n", true },
    { "LostFormulaAfterALinksAddress", "[~]($)\\\\(x\\\\)\n", "[~]($)\\\\\\(x\\\\\\)\n", false },
    // A character number of more than seven digits, or six hexadecimal
    // ones, is text.
    { "NumbersOfTooManyDigits", "&#77777128; &#x8888889;`\n`a\n",
        "\\&#77777128; \\&#x8888889;`\n    `a\n", true },
    { "LostTextOfANumberOfTooManyDigits", "&#x8888889;\n", "\xef\xbf\xbd\n", false },
    // An HTML block's lines are its own, up to its end or a blank line: no
    // fence opens, no bracket names a definition and no formula goes on in
    // them; a tag alone on its line opens none under a paragraph's line.
    { "FenceLikeLineInAnHtmlBlock", "<r>\n```\n\n~~~\n~~~B\n", "<r>\n```\n\n```\n~~~B\n```\n", true },
    { "FenceLikeLineInAnItemsHtmlBlock", "- m\n\n  <div\n[]:\n~~~L\n", "- m\n\n    <div\n    []:\n    ~~~L\n",
        true },
    { "BracketInAnHtmlBlockNamesNothing", "[a]\n<div\n[a]:T\n[a]:T\n[a]\n", "[a](T)\n\n<div\n[a]:T\n[a]\n",
        true },
    { "LostDefinitionNamedOnlyInAnHtmlBlock", "<div\n[a]\n\n[a]: /u\n", "<div\n[a]\n", false },
    { "FormulaEndingAtAnHtmlBlock", "\\\\(\n<?\\\\)\n", "\\\\\\(\n\n<?\\\\)\n", true },
    { "CaseOfAFenceUnderATagAfterText", "a\n<r>\n~~~X\n~~~\n", "a\n<r>\n\n``` x\n```\n", true },
    // A heading is no table's header; a backtick line whose run opens no
    // fence ("``` ``") is a row; a line opening with a quote marker is a
    // header before it is a quote, and a fence in it.
    { "HeadingOverATableUnderline", "# ||\n-|-\nt||\n|-|-|\n", "# ||\n\n-|-\n\n| t |  | \n| --- | --- |\n", true },
    { "LostPipeUnderAHeading", "# ||\n-|-\n", "# ||\n\n-\n", false },
    { "BacktickLineAsATableRow", "i|b\n-|-\nm\n``` ``\n[``0]:`\n[``0]\n",
        "| i | b | \n| --- | --- |\n| m |  | \n| ``` `` |  | \n| [``0](`) |  | \n", true },
    { "QuotedFenceLikeTableHeader", ">~~~P`A`||`\n-|-|-\n", "| >\\~\\~\\~P`A` |  | ` | \n| --- | --- | --- |\n",
        true },
    { "LostCaseOfAQuotedFenceLikeTableHeader", ">~~~P|x\n-|-\n", "| >\\~\\~\\~p | x |\n| --- | --- |\n", false },
    { "FenceLikeTableHeaderOpeningAnItem", "- ```A|\n|-\n", "| - \\`\\`\\`A | \n| --- |\n", true },
    { "LostCaseOfAFenceLikeTableHeaderOpeningAnItem", "1. ~~~P|x\n-|-\n", "| 1. \\~\\~\\~p | x |\n| --- | --- |\n",
        false },
    // A fence closes in its own quotes.
    { "QuotedFenceLikeLineInAFence", "~~~\n>~~~\n~~~B\n", "```\n>~~~\n~~~B\n```\n", true },
    { "LostCaseOfAQuotedFenceLikeLineInAFence", "~~~\n>~~~\n~~~B\n~~~\n", "~~~\n>~~~\n~~~b\n~~~\n", false },
    // Under a label alone, a label and an address with no blank between
    // them are its address.
    { "LabelAndAddressAsTheAddressOfALabel", "[0]\n[0]:\n[]:n\n\n[a]:\n[]:-\n[a]][a]\n",
        "[0]([]:n)\n\n[a]([]:-)][a]([]:-)\n", true },
    // A definition kept as text may close a bracket or an address opened
    // above it.
    { "LinkTextClosedInADefinitionKeptAsText", "[\n[]:a\n[1]:-\n]([1])\n", "[\n\\[]:a\n]([1](-))\n", true },
    { "AddressClosedInADefinitionKeptAsText", "[e](\n[1]:)\n[1])\n[1]:t\n", "[e]([1]:)\n[1](t))\n", true },
    { "LostDefinitionNamedAfterAnAddressClosedInOneKeptAsText", "[e](\n[1]:)\n[1])\n[1]:t\n",
        "[e]([1]:)\n[1])\n", false },
    // A backslash pair in an address is a backslash: "\\&bull;" after it is text.
    { "BackslashPairBeforeAnEntityInAnAddress", "[;](\\\\\\&bull;)\n", "[;](\\\\&bull;)\n", true },
    { "LostEntityAfterABackslashPairInAnAddress", "[;](\\\\&bull;)\n", "[;](\\\\)\n", false },
    // A lazy line of a paragraph past the nesting limit holds no span.
    { "LazyLinePastTheNestingLimit", ">>>>>>>>>>>>>>>>g\n<hai:x>\n",
        "> > > > > > > > > > > > > > > > g\n> > > > > > > > > > > > > > > > \\<hai:x>\n", true },
    { "LostAutolinkOfALazyLineWithinTheNestingLimit", ">g\n<hai:x>\n", "> g\n> hai:x\n", false },
    // A closing fence stands less than four columns in.
    { "ClosingFenceFourColumnsIn", "```\n    ```\n~~~L\n", "````\n    ```\n~~~L\n````\n", true },
    { "LostCaseOfCodeAfterAFenceLikeLineFourColumnsIn", "```\n    ```\n~~~L\n```\n", "```\n    ```\n~~~l\n```\n",
        false },
    // A deeper quote opens a text of its own, and a tag holds no code span:
    // formulas end, or open, as the page reads them.
    { "FormulaBeforeADeeperQuote", "\\\\(\n>\\\\)\n", "\\\\\\(\n\n> \\\\)\n", true },
    { "FormulaAfterATagHoldingABacktick", "<b`>$\n[$]:)\n$`\n", "<b`>\\\\([$]:)\\\\)`\n", true },
    { "LostFormulaAfterATag", "<b>\\\\(x\\\\)\n", "<b>\\\\\\(x\\\\\\)\n", false },
    // A title stands only where its closing quote ends the text up to the
    // ")" after it, and opens after a blank; text of blanks makes no link.
    { "QuotesOfAnAddressEndingNoTitle", "[a]( ''\")')\n", "[a](''\")')\n", true },
    { "QuoteInParenthesesOfAnAddressBeforeAnEmptyTitle", "[^]((') \"\")\n", "[^](<(')>)\n", true },
    { "TitleLikeLinesAfterLinkTextOfBlanks", "[](\n[$&]:'\n'\n[$&]\n", "[](\n'\n[$&](')\n", true },
    { "LostQuotesOfAnAddressEndingNoTitle", "[a]( ''\")')\n", "[a](\")')\n", false },
    { "QuoteEntityAfterABlankOpeningNoTitle", "[^]( &#39;.')\n", "[^](&#39;.')\n", true },
    { "QuoteEntitiesAroundAnAddress", "[t]( &#39;x&#39;)\n", "[t](&#39;x&#39;)\n", true },
    // Under a paragraph's line "-" underlines a heading, and opens no item.
    { "UnderlineUnderAParagraphOpensNoItem", "|\n-\n    ```A\n", "## |\n\n````\n```A\n````\n", true },
    { "LostCaseOfCodeUnderASetextHeading", "|\n-\n    ```A\n", "## |\n\n    ```a\n", false },
    // An item's lines that open no block at the margin are its own ("   -"
    // over "    ```": a fence in the item, and the lines after it); a block
    // opens up to three columns past the item's text, an HTML block too; an
    // item that opens with a blank line holds nothing after it.
    { "FenceOnALazyLineOfAnEmptyItem", "   -\n    ```\n    ```Z\n", "- ````\n  ```Z\n  ````\n", true },
    { "TextAfterAFenceOfAnEmptyItem", "-\n    ```\na\n    ```A\n", "- ```\n  ```\n\na\n\\`\\`\\`A\n", true },
    { "LostCaseOfTextAfterAFenceOfAnEmptyItem", "-\n    ```\na\n    ```A\n",
        "- ```\n  ```\n\na\n\\`\\`\\`a\n", false },
    { "HtmlBlockAfterAnEmptyItem", "-\n<?\n~~~L\n", "- \n\n<?\n~~~L\n", true },
    { "IndentedCodeAfterAnEmptyItemAndABlankLine", "-\n\n    ```P\n", "- \n\n````\n```P\n````\n", true },
    { "LostCaseOfIndentedCodeAfterAnEmptyItemAndABlankLine", "-\n\n    ```P\n", "- \n\n````\n```p\n````\n",
        false },
    // In a quote a label alone takes no address from the line after it.
    { "LabelInAQuoteTakesNoAddressFromTheLineAfter", ">[&]:\n~\n[&]:a\n", "> [&](a):\n> ~\n", true },
    { "LostColonAfterALabelInAQuote", ">[&]:\n~\n[&]:a\n", "> [&](a)\n> ~\n", false },
    // A full reference whose label is left open is text, and names nothing.
    { "FullReferenceOfAnOpenLabelNamesNothing", "[a][\n\n[a]:]\n[a]\n[a]:(\n", "[a][\n\n[a]:]\n\n[a](\\()\n",
        true },
    { "FullReferenceAfterTextOfBlanks", "[][a]\n\n[a]:`\n[a]:)\n", "[][a](\\))\n\n[a]:`\n", true },
    { "LostDefinitionAfterALinkAfterTextOfBlanks", "[][a](u)\n\n[a]: /x\n", "[][a](u)\n", false },
    // A defined reference is read before the spans in its text.
    { "DefinedReferenceHoldingADollar", "[$&]i[^0]\r[^0]:h\n$\n[$&]:d\n", "[$&](d)i[^0](h)\n$\n", true },
    { "LostDefinitionNamedAfterAReferenceHoldingADollar", "[$&] [a] $\n\n[$&]: d\n[a]: /u\n", "[$&](d) [a] $\n",
        false },
    // An address's escapes are read; "](" after no "[" opens no address.
    { "EscapedSemicolonOfAnEntityInAnAddress", "[n](&#9\\;)\n", "[n](&#9;)\n", true },
    { "EntityAfterABackslashPairOutsideALink", "](\\\\&gt;)\n", "](\\\\>)\n", true },
    // A tab in the indentation reaches the next column of four; indented
    // code names no definition.
    { "TabIndentedCodeNamesNothing", "\t``\n[``0]:`\n[``0]\n", "```\n``\n```\n\n[``0](`)\n", true },
    { "FenceAfterATabUnderAnEmptyItem", "-\n\t~~~J\n", "- ``` J\n  ```\n", true },
    { "FenceAfterATabPastAQuoteMarker", ">\t~~~ x\t#EE\n", "> ``` x #EE\n> ```\n", true },
    { "LostDefinitionNamedOnlyInIndentedCode", "    [a]\n\n[a]: /u\n", "    [a]\n", false },
    // Indented code keeps its list numbers; the backticks of a definition
    // kept as text open no code span; a blank line ends a link's address;
    // a closing fence takes only blanks after its run.
    { "ListNumberOfIndentedCode", "#\n    1.\n", "```\n1.\n```\n", true },
    { "LostListNumberOfIndentedCode", "#\n\n    1. a\n", "```\na\n```\n", false },
    { "BacktickOfADefinitionKeptAsTextOpensNoCodeSpan", "[]:``\n``\\\\[``\\\\]\n", "[]:``\n\n`\\\\[`\\\\]\n", true },
    { "AddressEndsAtABlankLine", "[~](\n[$&]:'\n\n'[$&]\n", "[~](\n\n'[$&](')\n", true },
    { "ClosingFenceFollowedByAVerticalTab", "~~~\n~~~\x0b\n~~~\n~~~B\n",
        "```\n~~~\xef\xbf\xbd\n```\n\n``` B\n```\n", true },
    { "LostCaseOfCodeAfterALineLikeAClosingFence", "~~~\n~~~\x0b\n~~~B\n~~~\n", "~~~\n~~~\x0b\n~~~b\n~~~\n", false },
    // A blank line ends a paragraph and the brackets left open in it; a
    // title in parentheses on the line after an address stands alone when
    // its line ends with ")", else the line is also text (a break mark on it
    // is a break).
    { "BracketLeftOpenAboveABlankLine", "[\n\n*]( \"[*]( \"\")\n", "[\n\n*]( \"[*]()\n", true },
    { "LostQuoteAfterABracketLeftOpenAboveABlankLine", "[\n\n*]( \"[*]( \"\")\n", "[\n\n*]( [*]()\n",
        false },
    { "BreakMarkOnATitleLineLeftOpen", "[]:a\n(<br/>\n", "[]:a\n\n(\n\n<br/>\n", true },
    { "LostTextOfATitleLineLeftOpen", "[]:a\n(t x\n", "[]:a\n", false },
    // A label alone in a quote takes no address from the line after it; a
    // code span holds no bracket opening a link; a fence opened on a lazy
    // line of an item ends where a line opens a block.
    { "FenceUnderAQuotedLabel", ">[]:\n~~~\n~~~L\n", "> \\[]:\n\n```\n~~~L\n```\n", true },
    { "LostCaseOfCodeUnderAQuotedLabel", ">[]:\n~~~\n~~~L\n~~~\n", "> \\[]:\n\n```\n~~~l\n```\n", false },
    { "BracketInACodeSpanOpensNoAddress", "`[d](`\\\\&bull;)\n", "`[d](`\\\\\xe2\x80\xa2)\n", true },
    { "LostTextAfterACodeSpanHoldingABracket", "`[d](`&bull;)\n", "`[d](`)\n", false },
    { "ItemEndingAFenceOnALazyLine", "777.\n    ```\n7.\n", "777. ```\n     ```\n\n778. \n", true },
    { "LostCaseOfALazyLineOfAFence", "777.\n    ```\nA\n", "777. ```\n     a\n     ```\n", false },
    // In a quote, four blanks make code past the text of the item open
    // there, not past the quote marker.
    { "FenceInAQuotedItem", ">-\n&\r    ```O\n", "> - &\n>\n>     ``` O\n>     ```\n", true },
    { "FenceOfANestedItemInAQuote", ">- - ```N\n", "> - \n>     - ``` N\n>       ```\n", true },
    { "LostCaseOfCodeInAQuotedItem", "> - a\n>\n>         ```O\n", "> - a\n>\n>     ```\n>     ```o\n>     ```\n",
        false },
    // A backtick run opens a fence only with no backtick after it ("```[`"
    // is text of the item above it; "````A" a fence).
    { "BacktickLineOfAnEmptyItemOpensNoBlock", "-\n```[`\n  ```\n```B\n",
        "- ```[`\n\n    ```\n    ```\n\n``` B\n```\n", true },
    { "LongerFenceEndingAFenceOnALazyLine", "777.\n    ```\n````A\n", "777. ```\n     ```\n\n``` A\n```\n", true },
    // Five blanks or more after an item's marker make code of the rest.
    { "CodeOnAnItemsMarkerLine", "-      ```H\n", "- ````\n   ```H\n  ````\n", true },
    { "CodeAfterTabsOnAnItemsMarkerLine", "-\t\t```H\n", "- ````\n    ```H\n  ````\n", true },
    { "LostCaseOfCodeOnAnItemsMarkerLine", "-      ```H\n", "- ````\n   ```h\n  ````\n", false },
    // A break mark ends an address in angle brackets too.
    { "BreakMarkInAnAddressInAngleBrackets", "[]:<<br />\n", "\\[]:<\n\n<br/>\n", true },
    // Brackets around a link are text: their label names no definition.
    { "LabelOfBracketsAroundALink", "[[a]][a]\n\n[a]:]\n[a]:a", "[[a](a)][a](a)\n\n[a]:]\n", true },
    { "LostDefinitionNamedByBracketsAroundALink", "[[a](/u)][a](/v)\n\n[a]: /x\n",
        "[[a](/u)][a](/v)\n", false },
    // A line like a definition's, and the text after a break mark, stay in
    // the quotes and items of their line: a fence after them is the item's,
    // a row the table's.
    { "FenceAfterAKeptLabelInAnItem", "- :\n\n  []:-\n  ```IC\n", "- :\n\n  []:-\n\n    ``` IC\n    ```\n", true },
    { "LostInfoOfAFenceAfterAKeptLabelInAnItem", "- :\n\n  []:-\n  ```IC\n", "- :\n\n  []:-\n\n    ``` I\n    ```\n",
        false },
    { "FenceEndingWithTheItemOfAKeptLabel", "- i\n\n  []:A\n  ```\n~~~A\n",
        "- i\n\n  []:A\n\n    ```\n    ```\n\n``` A\n```\n", true },
    { "FenceAfterABreakMarkInAnItem", "-\n-`\n<br/>`\n  ~~~G\n", "- \\-`\n      <br/>`\n\n    ``` G\n    ```\n", true },
    // On the line of an item's fence, indented from the item's text, a
    // break mark is the fence's info.
    { "BreakMarkAsTheInfoOfAnItemsFence", "- i\n  ```<br/>\n", "- i\n\n    ``` <br/>\n    ```\n", true },
    // Five blanks after an item's marker make code of the rest: "<4" opens
    // no tag there that a break mark after it would be the text of.
    // A break mark alone on its line opens an HTML block, no fence: it is
    // a break, which the save may write before the text of the next line.
    { "BreakMarkAloneOnItsLineBeforeText", "<br/>\n\nText.\n", "<br/>Text.\n", true },
    { "BreakMarkInCodeAfterAnItemsMarker", "-     <4<br/>\n", "- ```\n  <4<br/>\n  ```\n", true },
    // An empty title is markup, which md1 leaves out: the link holding it
    // must be found. A formula whose "](" belongs to a bracket of its own
    // with an address past the formula is read whole, and its "]" after it
    // ends the link's text.
    { "EmptyTitleAfterAFormulaHoldingBrackets", "[$[]($]( \"\")\n", "[$[]($]()\n", true },
    // An escape opening a line of an address keeps that line from reading
    // as a heading or an item, which would end the paragraph before the
    // link's title.
    { "EmptyTitleUnderAnEscapedHeadingMark", "[a](\n\\#\n\"\")\n", "[a](#)\n", true },
    { "EmptyTitleUnderAnEscapedItemMark", "[a](\n1\\. b\n'')\n", "[a](<1. b>)\n", true },
    // A bracket in indented code opens no link: the quotes on the
    // paragraph's line under it are text, not a title's.
    { "QuotesUnderABracketInCode", "\t[a](\n'x')\n", "```\n[a](\n```\n\n'x')\n", true },
    // Nor does it take the link under it into its address: that link's
    // empty title is markup still, with a ")" after the link or none.
    { "EmptyTitleUnderABracketInCode", "    [n](\n[a]( '')\n", "```\n[n](\n```\n\n[a]()\n", true },
    // A rule ends a paragraph: quotes above and under it make no title.
    { "QuotesOverARule", "[e]( '\n***\n')\n", "[e]( '\n\n---\n\n')\n", true },
    // A tab may stand after a title, before its ")".
    { "SingleQuotedTitleBeforeATab", "[e]( 'a'\t)\n", "[e]( \"a\")\n", true },
    // md1 writes a backslash ending a title escaped: the quote after the
    // pair still closes the title.
    // A definition the page takes out of a link's address ends no link at
    // its parenthesis: the link keeps its empty title.
    { "EmptyTitleUnderATakenDefinitionOfAParenthesis", "[b]\n[a](\n[b]:)\n\"\")\n", "[b](\\))\n[a]()\n",
        true },
    // A line kept as text that ends in an escaped backtick opens no code
    // span: the link under it keeps its title.
    { "TitleUnderAKeptLineEndingInAnEscapedBacktick", "[a](x\n[]:)`\n[`y`](d\n\"\"\n\")\n",
        "[a](x\n[]:)\\`\n[`y`](d '\"\n')\n", true },
    // md1 writes a formula holding a dollar in backslash delimiters: that
    // dollar ends no formula, and the link after it keeps its title.
    { "TitleAfterAFormulaHoldingADollar", "$\n[$]:s\n$[~](\n\"\n[\")$\n", "\\\\([$]:s\\\\)[~]( '\n[')$\n",
        true },
    { "TitleClosedAfterAnEscapedBackslash", "[a](h \"x\"\\\")\n", "[a](h 'x\"\\\\')\n", true },
    // A table's row is read on its own: a tag opened in the row above ends
    // there, and the link under it keeps its empty title.
    { "EmptyTitleUnderATagOpenedInARowAbove", "a|b\n-|-\n<m\n[>]( '')\n",
        "| a | b | \n| --- | --- |\n| <m |  | \n| [>]() |  | \n", true },
    { "EmptyTitleUnderABracketInCodeBeforeAParenthesis", "    [n](\n[a]( \"\") x)\n",
        "```\n[n](\n```\n\n[a]() x)\n", true },
    { "RowsAfterABreakMarkInAQuotedTable", ">||\n|-\n<br/>\nm\n:-\n",
        "> |  | \n> | --- |\n> | <br/> | \n> | m | \n> | :- | \n", true },
    { "LostRowAfterABreakMarkInAQuotedTable", ">||\n|-\n<br/>\nm\n:-\n", "> |  | \n> | --- |\n> | <br/> | \n> | m | \n",
        false },
    // Deeper than the page follows before it reads blocks, a fence still
    // ends with its outermost quote: the label after it is no code.
    { "LabelAfterAFenceNineQuotesDeep", ">>>>>>>>>```\n[]:\n~~~L\n",
        "> > > > > > > > > ```\n> > > > > > > > > ```\n> > > > > > > >\n> > > > > > > > \\[]:\n"
        "> > > > > > > > \\~\\~\\~L\n",
        true },
    // A lazy line past the nesting limit opens no block.
    { "FenceLikeLazyLinePastTheNestingLimit", ">>>>>>>>>>>>>>>>g\n<~~~K\n",
        "> > > > > > > > > > > > > > > > g\n> > > > > > > > > > > > > > > > <~~~K\n", true },
    { "LostCaseOfALazyLinePastTheNestingLimit", ">>>>>>>>>>>>>>>>g\n<~~~K\n",
        "> > > > > > > > > > > > > > > > g\n> > > > > > > > > > > > > > > > <~~~k\n", false },
    // A tab after an item's marker goes on to its column: with the blanks
    // after it, five columns make code of the rest, in the item's lines too.
    { "CodeAfterATabOnAnItemsMarkerLine", "-\t   l\n\t\t```H\n", "- ````\n   l\n    ```H\n  ````\n", true },
    { "LostCaseOfCodeAfterATabOnAnItemsMarkerLine", "-\t   l\n\t\t```H\n", "- ````\n   l\n    ```h\n  ````\n",
        false },
    // The page reads a line four blanks in under a quote's item, with no
    // quote marker, in the item: a paragraph after it takes such a line as
    // text.
    { "LineLikeAFenceUnderAParagraphAfterAQuotesItem", ">-\n\t~~~\n]\n\t~~~F\n",
        "> - ```\n>   ```\n>\n> ]\n> \\~\\~\\~F\n", true },
    { "LineLikeAFenceUnderAParagraphAfterAQuotesItemOfText", ">- '\n\t~~~\n]\n\t~~~F\n",
        "> - '\n>\n>     ```\n>     ```\n>\n> ]\n> \\~\\~\\~F\n", true },
    { "LostCaseOfALineUnderAParagraphAfterAQuotesItem", ">-\n\t~~~\n]\n\t~~~F\n",
        "> - ```\n>   ```\n>\n> ]\n> \\~\\~\\~f\n", false },
    // A quote's line like a definition under the quote's paragraph is more
    // of the paragraph: its break mark is a break.
    { "BreakMarkInAQuotedParagraphsLineLikeADefinition", ">~\n>[<br/>]:x\n", "> ~\n> [\n>\n> ]:x\n", true },
    { "LostTextAfterABreakMarkInAQuotedLineLikeADefinition", ">~\n>[<br/>]:x\n", "> ~\n> [\n>\n> ]:\n", false },
    // A break mark in a table's cell leaves the row whole: the table's rows
    // are read under it, an underline-like row as a row.
    { "BreakMarkInATablesHeaderCell", "t||<br/>\n-|-|-\nc\n-|:-|-\n",
        "| t |  | <br/> | \n| --- | --- | --- |\n| c |  |  | \n| - | :- | - | \n", true },
    { "LostColonOfARowUnderABreakMarkInAHeaderCell", "t||<br/>\n-|-|-\nc\n-|:-|-\n",
        "| t |  | <br/> | \n| --- | --- | --- |\n| c |  |  | \n| - | - | - | \n", false },
    // A blank line ends a quote and the items in it: a line four blanks in
    // after it is code.
    { "IndentedCodeAfterAQuotesItem", ">- ~\n\n\t~~~F\n", "> - ~\n\n```\n~~~F\n```\n", true },
    { "LostCaseOfIndentedCodeAfterAQuotesItem", ">- ~\n\n\t~~~F\n", "> - ~\n\n```\n~~~f\n```\n", false },
    // A line like a label that the page takes for no definition (a label
    // of none, or one inside what its first reading takes for fenced code)
    // leaves the line under it to open a fence.
    { "FenceUnderALineLikeALabelOfNone", "[][]:\n~~~\n~~~L\n", "[][]:\n\n```\n~~~L\n```\n", true },
    { "FenceUnderALabelTheFirstReadingTakesForCode", ">\n    ```\n[]:\n~~~\n~~~L\n",
        ">\n\n````\n```\n````\n\n\\[]:\n\n```\n~~~L\n```\n", true },
    { "LostCaseOfCodeUnderALineLikeALabelOfNone", "[][]:\n~~~\n~~~L\n", "[][]:\n\n```\n~~~l\n```\n", false },
    // A break mark after the run of a fence's line is text of that line.
    { "BreakMarkAfterTheRunOfALineInAFence", "~~~\n~~~<br/>\n~~~B\n", "```\n~~~<br/>\n~~~B\n```\n", true },
    { "LostCaseOfALineAfterABreakMarkInAFence", "~~~\n~~~<br/>\n~~~B\n", "```\n~~~<br/>\n~~~b\n```\n", false },
    // A quote's line under a lazy line of the quote's paragraph goes on
    // with it: its break mark opens no block.
    { "BreakMarkOnAQuotesLineUnderALazyLine", "><\n:\n><br/>~~~B\n", "> <\n> :\n>\n> \\~\\~\\~B\n", true },
    { "LostCaseOfTextAfterABreakMarkUnderALazyLine", "><\n:\n><br/>~~~B\n", "> <\n> :\n>\n> \\~\\~\\~b\n",
        false },
    // An item nests three levels deep for the page: nine quotes, an item
    // and five quotes are past its limit, and a fence there is text.
    { "FenceLikeTextPastTheNestingLimitInAnItem", ">>>>>>>>>2. >>>>>```X\n",
        "> > > > > > > > > 2. > > > > > \\`\\`\\`X\n", true },
    { "LostCaseOfTextPastTheNestingLimitInAnItem", ">>>>>>>>>2. >>>>>```X\n",
        "> > > > > > > > > 2. > > > > > \\`\\`\\`x\n", false },
    // Thirteen quotes and an item are 16 levels: the item's text reads spans.
    { "AutolinkForALinkInAnItemSixteenDeep", ">>>>>>>>>>>>>- [hai:x](hai:x)\n",
        "> > > > > > > > > > > > > - <hai:x>\n", true },
    { "LostAutolinkInAnItemSixteenDeep", ">>>>>>>>>>>>>- <hai:x>\n",
        "> > > > > > > > > > > > > - hai:x\n", false },
    // Indented code is no paragraph: an item under it opens, whatever its
    // number, in a quote or an item too.
    { "OrderedItemUnderIndentedCode", "\tx\n4. a", "```\nx\n```\n\n4. a\n\n", true },
    { "OrderedItemUnderIndentedCodeInAQuote", ">     x\n> 4. a\n",
        "> ```\n> x\n> ```\n>\n> 4. a\n\n", true },
    // A tab after a quote's marker counts to its column: the line is code,
    // and the number under it opens an item after the quote.
    // A tag alone on a quote's line opens an HTML block, which takes no lazy
    // line, nor does a heading: the number under either opens an item
    // after the quote, in a quote opened on an item's line too.
    { "OrderedItemAfterAQuotesTagAlone", "><d>\n0.\n", "> <d>\n\n0. \n", true },
    { "OrderedItemAfterAQuotedTagInAnItem", "- ><d>\n  0.\n", "- > <d>\n\n    0. \n", true },
    { "OrderedItemAfterAQuotedHeadingInAnItem", "- > # h\n  0.\n", "- > # h\n\n    0. \n", true },
    { "OrderedItemAfterAQuotesCodeOfTabs", ">\t\tx\n0.\n", "> ```\n>   x\n> ```\n\n0. \n", true },
    { "OrderedItemUnderIndentedCodeInAnItem", "- a\n\n      x\n  4. b\n",
        "- a\n\n    ```\n    x\n    ```\n\n    4. b\n\n", true },
    // An underline ends the text it makes a heading of: no formula runs on
    // past it.
    { "FormulaLikeTextOverAnUnderline", "\\\\(\n--\n\\\\)", "## \\\\\\(\n\n\\\\)\n\n", true },
    { "FormulaLikeTextOverAnUnderlineInAQuote", "> \\\\(\n> --\n> \\\\)\n",
        "> ## \\\\\\(\n>\n> \\\\)\n\n", true },
    // Under a paragraph's line an item that breaks no paragraph (numbered
    // other than 1, or empty) is more of its text: a fence on it is text,
    // the lines under it go on with the paragraph.
    { "NumberedItemUnderAParagraph", "t\n0. ```E\n", "t\n0\\. ```E\n", true },
    { "EmptyItemUnderAParagraph", "a\n+\na\n    ```P\n", "a\n\\+\na\n\\`\\`\\`P\n", true },
    { "NumberedItemOverAnUnderline", "o\n7.\n-\n    ```J\n", "o\n7\\.\n---\n\n````\n```J\n````\n", true },
    { "LostCaseOfAFenceOnANumberedItemUnderAParagraph", "t\n0. ```E\n", "t\n0\\. ```e\n", false },
    { "LostCaseOfALineUnderAnEmptyItemUnderAParagraph", "a\n+\na\n    ```P\n", "a\n\\+\na\n\\`\\`\\`p\n", false },
    // A quote ends the empty item above it: a line four blanks in after a
    // blank line is code.
    { "IndentedCodeAfterAQuoteUnderAnEmptyItem", "-\n>|\n\n    ```P\n", "- \n\n> |\n\n````\n```P\n````\n", true },
    { "LostCaseOfIndentedCodeAfterAQuoteUnderAnEmptyItem", "-\n>|\n\n    ```P\n",
        "- \n\n> |\n\n````\n```p\n````\n", false },
    // Code takes no lazy line: a line under an item's marker line of code
    // ends the item, and the line four blanks in under it goes on with it.
    { "LineUnderAnItemsMarkerLineOfCode", "-\t\ta\rl\n    ```H\n", "- ```\n    a\n  ```\n\nl\n\\`\\`\\`H\n", true },
    { "LostCaseOfALineUnderAnItemsMarkerLineOfCode", "-\t\ta\rl\n    ```H\n", "- ```\n    a\n  ```\n\nl\n\\`\\`\\`h\n",
        false },
    // A quote indented into an item is the item's: a fence in it is no code.
    { "FenceInAQuoteInAnItem", "- l\n  >```I\n", "- l\n\n    > ``` I\n    > ```\n", true },
    { "LostLanguageOfAFenceInAQuoteInAnItem", "- l\n  >```I\n", "- l\n\n    >     ```I\n", false },
    // A lazy line under a quote's empty item is the item's text, in the
    // quote: a line four blanks in under it opens the item's fence.
    { "FenceUnderALazyLineOfAQuotesEmptyItem", ">-\n'\n\t~~~\n]\n\t~~~F\n",
        "> - '\n>\n>     ```\n>     ```\n>\n> ]\n> \\~\\~\\~F\n", true },
    { "LostCaseOfALineUnderALazyLineOfAQuotesEmptyItem", ">-\n'\n\t~~~\n]\n\t~~~F\n",
        "> - '\n>\n>     ```\n>     ```\n>\n> ]\n> \\~\\~\\~f\n", false },
    // The page reads a link's address up to a title's closing quote, so one
    // left open leaves the reference under it; a formula opened before a
    // bracket holds the link, a formula opened in a link's text ends there,
    // and a label in a formula names nothing; a picture leaves the link
    // around it; a line of a form feed, or of an empty item, goes on with
    // the paragraph above it.
    { "ReferenceUnderAnAddressWhoseTitleStaysOpen", "[~](\r[^]:e\r'[^])\n",
        "[~](\n'[^](e))\n", true },
    { "LostAddressOfAReferenceUnderAnAddressWhoseTitleStaysOpen", "[~](\n[^]: /uvw\n'[^])\n",
        "[~](\n'[^]\n", false },
    { "LabelInABackslashFormulaNamesNothing", "[$$]:(\n$\n[$$]:(\n$\n",
        "[$$]:(\n\n\\\\([$$]:(\\\\)\n", true },
    { "LostDefinitionNamedOnlyInABackslashFormula", "\\\\([a]\\\\)\n\n[a]: /xyz\n",
        "$[a]$\n", false },
    { "FormulaInALinksTextEndsThere", "[$]$\n[$]:(\n[$]:T\n$\n", "[$](T)\\\\([$]:(\\\\)\n", true },
    { "LostFormulaAfterALinkHoldingADollar", "[$](T) $xy$\n", "[$](T) $$\n", false },
    { "FormulaOverTheEndOfALinksTextHoldingBrackets", "[[$\n[$[]:]](\n$]:\n",
        "\\[[\\\\([$[]:]](\\\\)]:\n", true },
    { "FormulaHoldingTheBracketsOfALink", "$[[]](\r'$\r[^]:'\r[^]\n",
        "$[[]](\n    '$\n[^](')\n", true },
    { "LostTitleOfALinkAfterAFormula", "$a$ [b](u 'T')\n", "$a$ [b](u)\n", false },
    { "AutolinkAddressOfALinkAroundAPicture", "[![]()](<i@v>)\n", "[![]()](i@v)\n", true },
    { "LostAddressOfALinkAroundAPicture", "[![a](p)](<i@v>)\n", "[![a](p)]()\n", false },
    // A link is found as the page finds it: blanks and a line end may stand
    // between its "]" and "(", a picture's text may hold a link, and a
    // backtick run that nothing closes ends no bracket's search.
    { "LinkWithBlanksBeforeItsAddress", "[(] (\r'')\n", "[(]()\n", true },
    { "AutolinkAddressOfALinkWithBlanksBeforeIt", "[:] (<O@v>)\n", "[:](O@v)\n", true },
    { "LostTitleOfALinkWithBlanksBeforeItsAddress", "[a] (u 'T')\n", "[a](u)\n", false },
    { "TextAfterAReferenceWithBlanksBeforeAParenthesis", "[a] (u 'T')\n\n[a]: /w\n",
        "[a](/w) (u 'T')\n", true },
    { "LostTextAfterAReferenceWithBlanksBeforeAParenthesis", "[a] (u 'T')\n\n[a]: /w\n",
        "[a](/w) (u)\n", false },
    { "PictureWhoseTextHoldsALink", "![[i]()](! \"\")\n", "![[i]()](!)\n", true },
    { "LostTitleOfAPictureWhoseTextHoldsALink", "![[i]()](p \"T\")\n", "![[i]()](p)\n", false },
    { "LinkWhoseTextHoldsABacktickRunLeftOpen", "[``a`](` \"\")\n", "[``a`](`)\n", true },
    { "LinkAroundBracketsAndABacktickRunLeftOpen", "[[`]``](`\n'')\n", "[[`]``](`)\n", true },
    { "LostTitleOfALinkWhoseTextHoldsABacktickRunLeftOpen", "[``a`](` \"T\")\n", "[``a`](`)\n",
        false },
    // An emphasis bounds the code spans of its text; a fence's run opens
    // none.
    { "LinkInAnEmphasisBeforeABacktick", "*[`]( \"\")*`\n", "[*\\`*]()\\`\n", true },
    { "LostTitleOfALinkInAnEmphasisBeforeABacktick", "*[`](u \"T\")*`\n", "[*\\`*](u)\\`\n", false },
    { "LinkInTheInfoOfAFence", "~~~[M]( '\"')\n", "``` [M]( '\"')\n```\n", true },
    { "LostTitleOfALinkInTheInfoOfAFence", "~~~[M](u 'T')\n", "``` [M](u)\n```\n", false },
    // A tag ends at no quote's marker.
    { "LabelAfterAQuotesLineOpeningATag", "><B``-`\n>`[a]`\n[a]:B\n", "> \\<B\\`\\`-`\n>     `[a](B)\\`\n",
        true },
    { "LabelInATagOverAQuotesLines", "[1]:`\n><w\n[1]>\n", "[1]:`\n\n> <w\n>     [1]>\n", true },
    // Indented code under a heading names nothing.
    { "LabelUnderIndentedCodeAfterAHeading", "#\r\t`\n[` ``0]``\n[` ``0]:`\n",
        "```\n`\n```\n\n[\\` \\`\\`0](`)\\`\\`\n", true },
    { "LostDefinitionNamedOnlyInIndentedCodeAfterAHeading", "# h\n    [a]\n\n[a]: /xyz\n",
        "# h\n\n```\n[a]\n```\n", false },
    // A break mark in a link's title is the title's text.
    { "BreakMarkInALinksTitle", "[-]( \"\n<br/>\"\")\n", "[-]( '\n<br/>\"')\n", true },
    { "BreakMarkInAnAddressOverAnUnderline", "[a](<br/>\n-\n)\n", "## [a](\n\n<br/>)\n", true },
    { "BreakMarkAfterQuotesThatMakeNoTitle", "[n]( \"\"<br/>-)\n", "[n](\"\"<br/>-)\n", true },
    { "BreakMarkInAQuoteAfterQuotesThatMakeNoTitle", "[!]( ''\n><br/>)\n", "[!]( ''\n\n> )\n", true },
    { "LostBreakMarkInALinksTitle", "[-](u \"a\n<br/>b\")\n", "[-](u 'a\nb')\n", false },
    // So is one in an address on the line of its link's "[".
    { "BreakMarkInAnAddressOfADefinitionUnderATag", "<b[x]\n[x]:|<br/>a\n", "\\<b[x](|<br/>a)\n", true },
    { "LostBreakMarkInAnAddress", "[x](a<br/>b)\n", "[x](ab)\n", false },
    // Unless a line before the title's closing quote ends the paragraph:
    // the link's brackets and quotes are text, and the mark a break.
    { "BreakMarkBeforeAnItemEndingTheParagraph", "[e]( '<br/>\n+ ')", "[e]( '\n\n<br/>\n\n- ')\n",
        true },
    { "BreakMarkBeforeAHeadingEndingTheParagraph", "[e]( '<br/>\n# ')", "[e]( '\n\n<br/>\n\n# ')\n",
        true },
    // A number other than 1 opens no item under a paragraph's line: the
    // code span over it holds the mark.
    { "LostBreakMarkInACodeSpanOverANumberedLine", "`a\n2. <br/>`\n", "`a\n    2. `\n", false },
    // An autolink's scheme is followed by more than its colon.
    { "SchemeAndColonAloneInAngleBrackets", "<umm:>\n", "\\<umm:>\n", true },
    { "LostTextOfAnAutolinkOfASchemeOpeningWithADigit", "<3ab:x>\n", "\\<3ab:>\n", false },
    // A quotation's closer search passes a "[" that opens no link as text:
    // the code span after it holds the quote.
    { "QuotationClosingInsideBracketsOverACodeSpan", "\"[``:``0```[``0]`\"` ```\n[``0]:`\n]\n",
        "\"[`:`0```[``0]`\"` ```\n\\[\\`\\`0]:\\`\n]\n\n", true },
    { "LostAddressOfAReferenceInAQuotationClosingInsideBrackets", "\"[``:``0```[``0]`\"` ```\n[``0]:xyz\n]\n",
        "\"\\[`:`0\\`\\`\\`[\\`\\`0]\\`\"\\` \\`\\`\\`\n]\n", false },
    { "LostDefinitionNamedAfterAQuotesLineOpeningATag", "><B\n>[a]\n\n[a]: /xyz\n", "> \\<B\n> [a]\n",
        false },
    { "FormulaOverALineOfAFormFeed", "\\\\[\n\x0c\n\\\\]\n", "$$ $$\n", true },
    { "LostTextOfAFormulaOverALineOfAFormFeed", "\\\\[x\n\x0c\n\\\\]\n", "$$ $$\n", false },
    { "FormulaOverAnEmptyItemOfAStar", "$\\\\[\\\\]\n*\n$\n", "$\\\\[\\\\]\n    *$\n", true },
    { "LostFormulaUnderAnEmptyItem", "*\n\\\\[x\\\\]\n", "- \n\n$$$$\n", false },
    // An item's marker line of code names no definition.
    { "LabelUnderAnItemsLineOfCode", "[` `@C00]:`\n-\t\t`\n[` `@C00]\n",
        "- ```\n    `\n  ```\n\n    [` `@C00](`)\n", true },
    { "LostDefinitionNamedOnlyInAnItemsLineOfCode", "-\t\t[a]\n\n[a]: /xyz\n",
        "- ```\n    [a]\n  ```\n", false },
    // Nor does indented code opening with a list marker.
    { "LabelUnderIndentedCodeOfAListMarker", "\t- `\n[` ``00]\n[` ``00]:[\n",
        "```\n- `\n```\n\n[` ``00]([)\n", true },
    { "LostDefinitionNamedOnlyInIndentedCodeOfAListMarker", "    - [a]\n\n[a]: /xyz\n",
        "```\n- [a]\n```\n", false },
    // A heading in an item is a text of its own, as one outside an item.
    { "LabelUnderAHeadingInAnItem", "[` ``0]:`\n- #\t`\n[` ``0]\n",
        "- # `\n\n    [\\` \\`\\`0](`)\n", true },
    { "LostAddressNamedInAHeadingInAnItem", "- # [a]\n\n[a]: /xyz\n", "- # [a]\n", false },
    // A link or a code span ends with its block: an item under a paragraph
    // opens a text of its own.
    { "LinkOfAnItemUnderACodeSpanLeftOpen", "`\n- [`]( '')\n", "`\n\n- [`]()\n", true },
    { "LostTitleOfALinkOfAnItemUnderAParagraph", "`a\n- [b](u 'T')\n", "`a\n\n- [b](u)\n", false },
    // A span's closer search passes a link only where its address closes;
    // a tag holds its backtick; an empty item of a star is more text.
    { "EmphasisClosingInAnAddressThatStaysOpen", "*[]([e](*\n[1]:h\n[1])\n",
        "*[]([e](*\n\\[1]:h\n[1])\n\n", true },
    { "QuotationClosingBeforeAnAddressThatStaysOpen", "\"[$\"$](\n[$]:(\n$\n",
        "\"[$\"\\\\(](\n    [$]:(\\\\)\n", true },
    { "LostTextAfterAnEmphasisClosingInAnAddress", "*[]([e](*\nfoo)\n", "*[]([e](*\n)\n", false },
    // An inner "[" may open a link that an outer bracket's closer search
    // passes: the quote in its address closes no quotation, and the formula
    // that opens at that "[" holds the rest.
    { "QuoteInTheAddressOfABracketOpeningAFormula", "\"[\\\\[](\")\\\\]\n", "\\\"\\[$$](\")$$\n", true },
    { "LostQuoteOfAFormulaOpeningAtABracket", "\"[\\\\[](\")\\\\]\n", "\\\"\\[$$]()$$\n", false },
    // A definition kept as text opens no link: its "[" is text, and so are
    // the address and the title that would follow.
    { "KeptDefinitionOpeningNoLinkOverATitle", "[[]:](\n'a')\n", "[[]:](\n\n'a')\n\n", true },
    { "KeptDefinitionOpeningNoLinkOverAnEntity", "[[]:](\\\\&lt;\n)\n", "[[]:](\\\\&lt;\n\n)\n\n", true },
    { "LostLetterOfATitleLikeLineUnderAKeptDefinition", "[[]:](\n'a')\n", "[[]:](\n\n'')\n\n", false },
    { "TagHoldingTheBacktickBeforeALink", "<H`>[d]( \"\")`\n", "<H`>[d]()`\n", true },
    { "LostTitleOfALinkAfterATag", "<b>[d](u \"T\")\n", "<b>[d](u)\n", false },
    { "EmptyItemOfAStarInACodeSpan", "``\n[0``0]:`\n*\n``[0``0]\n", "`*`[0``0](`)\n", true },
    { "LostDefinitionNamedUnderAnEmptyItemOfAStar", "``\n*\n``[a]\n\n[a]: /xyz\n",
        "`*`[a]\n", false },
    // A quote's blank line ends the text above it; an emphasis mark next to
    // a no-break space or a form feed opens or closes as next to a letter;
    // a definition kept as text opens and closes no span, and no span
    // reaches into the address of one used; an empty line leaves the quote
    // of the line above it the last, so a quoted line under a paragraph
    // after it is no definition.
    { "FormulaAfterAQuotesBlankLineUnderAnEmphasisMark", ">[]:*:\n$*\n[$]:(\n$\n",
        "> []:*:\n>\n> \\\\(*\n>     [$]:(\\\\)\n", true },
    { "FormulaAfterAQuotesBlankLineUnderAnOpenAddress", ">[]:[:](\n$\n[$]:)\n$\n",
        "> []:[:](\n>\n> \\\\([$]:)\\\\)\n", true },
    { "LostFormulaAfterAQuotesBlankLine", "> a\n>\n> \\\\(x\\\\)\n", "> a\n>\n> $$\n", false },
    { "EmphasisOfANoBreakSpaceBeforeAFormula", "*&nbsp;*$\n[]:*$\n$\n", "*\xc2\xa0*\\\\([]:*$\\\\)\n", true },
    { "EmphasisClosingAfterAFormFeed", "*$[^0]\x0c*$\r[^0]:)\n", "*$[^0](\\))\x0c*$\n", true },
    { "LostDefinitionNamedInAnEmphasisClosingAfterAFormFeed", "*$[a]\x0c*$\n\n[a]: /xyz\n", "*$[a]\x0c*$\n",
        false },
    { "QuotationOverADefinitionKeptAsText", "\"$\n[]:\"\n\\\\($\\\\)\n", "\\\"$[]:\"\n\\\\($\\\\)\n", true },
    { "LostFormulaAfterAnEmphasisOverADefinitionKeptAsText", "*a\n[]:*\nb*$x$\n", "*a\n[]:*\nb*$$\n", false },
    { "CodeSpanAfterTheAddressOfAUsedDefinition", "[a]:`\n\\\\(\\\\)\\\\(\\\\)`[a]\n", "$ $$ $\\`[a](`)\n",
        true },
    { "LostFormulaAfterTheAddressOfAUsedDefinition", "[a]: `\n\\\\(x\\\\)`[a]\n", "$$\\`[a](`)\n", false },
    { "QuotedLineLikeADefinitionUnderAParagraphAfterAQuote", ">\n\n.\n>[^0]:B\n[^0]:g\n",
        ">\n\n.\n\n> [^0](g):B\n", true },
    { "LostAddressNamedUnderAParagraphAfterAQuote", ">\n\n.\n>[a]:B\n[a]: /xyz\n", ">\n\n.\n\n> [a]():B\n",
        false },
    // Each marker of a run opens an item; "-" under an item's line, or under
    // a table, opens an item rather than underlining a heading; an item's
    // HTML block takes its lazy lines and ends with the item, as does a
    // fence on a lazy line.
    { "ItemsOfARunOfMarkersEndTheirHtmlBlock", "- -\n  <div\n-\n[1]:`\n[1]\n",
        "- \n    - \n\n    <div\n\n- [1](`)\n", true },
    { "LostAddressUnderAnHtmlBlockOfANestedItem", "- -\n  <div\n-\n[1]:`xyz\n[1]\n",
        "- \n    - \n\n    <div\n\n- [1](`)\n", false },
    { "DashUnderAnItemsLineOpensAnItem", "- 2\n-\nm\n  <div\n-\n[1]:w\n[1]\n",
        "- 2\n- m\n\n    <div\n\n- [1](w)\n", true },
    { "LostAddressUnderAnItemUnderAnItemsLine", "- 2\n-\nm\n  <div\n-\n[1]:wxy\n[1]\n",
        "- 2\n- m\n\n    <div\n\n- [1](w)\n", false },
    { "DashUnderATableOpensAnItem", "t||i\n-|-|-\n-\nm\n  ```\n```E\n",
        "| t |  | i |\n| --- | --- | --- |\n\n- m\n\n    ```\n    ```\n\n``` E\n```\n", true },
    { "LostInfoOfAFenceAfterAnItemUnderATable", "t||i\n-|-|-\n-\nm\n  ```\n```E\n",
        "| t |  | i |\n| --- | --- | --- |\n\n- m\n\n    ```\n    ```\n\n```\n```\n", false },
    { "HtmlBlockInAnItemTakesALazyLine", "-\n  <div\n7\n  <div\n~~~B\n",
        "- <div\n  7\n  <div\n\n``` B\n```\n", true },
    { "LostInfoOfAFenceEndingAnItemsHtmlBlock", "-\n  <div\n7\n  <div\n~~~B\n",
        "- <div\n  7\n  <div\n\n```\n```\n", false },
    { "HtmlBlockOnAnItemsMarkerLineTakesLazyLines", "*\n  <?\na||`\n-|-|-\n", "- <?\n  a||`\n  -|-|-\n",
        true },
    { "LostTextOfAnHtmlBlockOnAnItemsMarkerLine", "*\n  <?\na||`x\n-|-|-\n", "- <?\n  a||`\n  -|-|-\n",
        false },
    { "HtmlBlockOnALineAQuotesItemTakes", ">*\n    <?\na||`\n-|-|-\n", "> -   <?\n>   a||`\n>   -|-|-\n",
        true },
    { "TableAfterAnItemsHtmlBlockLeftOpen", "- -\n  <?\n\nt||\n|-|-\n",
        "- \n    - \n\n    <?\n\n| t |  |\n| --- | --- |\n", true },
    { "LostCellAfterAnItemsHtmlBlockLeftOpen", "- -\n  <?\n\nt|u|\n|-|-\n",
        "- \n    - \n\n    <?\n\n| t |  |\n| --- | --- |\n", false },
    { "TableAfterAFenceOnALazyLine", "   -\n    ```\n\ny|`\n-|-:\n",
        "- ```\n  ```\n\n| y | ` |\n| --- | --: |\n", true },
    { "LostColonOfAHeaderAfterAFenceOnALazyLine", "   -\n    ```\n\ny|`:\n-|-:\n",
        "- ```\n  ```\n\n| y | ` |\n| --- | --: |\n", false },
    // A rule after list markers is syntax, as one alone.
    { "RuleInAnItem", "- ___\n", "- ***\n", true },
    { "LostUnderscoresOfAnItemsText", "- ___a\n", "- a\n", false },
    // Text before a break mark reads as no table underline; a definition
    // kept as text is no table header; under a paragraph's line one is
    // more of the paragraph: a rule after it is one.
    { "TableUnderlineLikeTextBeforeABreakMark", "n|`\n-|-<br/>\nr|-\n-|-:\n",
        "n|`\n\\-|-\n\n<br/>\n\n| r | - |\n| --- | --: |\n", true },
    { "LostTextAfterABreakMarkAfterUnderlineLikeText", "n|`\n-|-<br/>x:\n", "n|`\n\\-|-\n\n<br/>x\n",
        false },
    { "KeptDefinitionOverATableUnderline", "[]:|R\n-|-\n-|:-\n", "[]:|R\n\n| - | - |\n| --- | :-- |\n",
        true },
    { "LostRowOfATableUnderAKeptDefinition", "[]:|R\n-|-\n-|:-\nx|y\n",
        "[]:|R\n\n| - | - |\n| --- | :-- |\n", false },
    { "RuleUnderAKeptDefinitionInAParagraph", ":\n[]:\n___\n", ":\n\\[]:\n\n---\n", true },
    { "LostAddressOfAKeptDefinitionInAParagraph", ":\n[]:\n___x\n", ":\n\\[]:\n\n---\n", false },
    // A break mark in a code span or a tag over a line end of its
    // paragraph is the span's text.
    { "BreakMarkInACodeSpanOverALineEnd", "`\n[<br/>]:`\n", "`\n    [<br/>]:`\n", true },
    { "LostTextAfterACodeSpanHoldingABreakMark", "`\n[<br/>]:`x\n", "`\n    [<br/>]:`\n", false },
    { "BreakMarkInATagOverALineEnd", "<r\n[<br/>]:-\n", "<r\n    [<br/>]:-\n", true },
    { "LostAddressOfAKeptDefinitionInATag", "<r\n[<br/>]:-x\n", "<r\n    [<br/>\\]:-\n", false },
    // A quotation's text, and a link's text and address, are read on
    // their own: a "<" there opens no tag over a break mark after them.
    { "BreakMarkAfterAQuotationHoldingALessThan", "\"<r\"<br/>\n", "\"<r\"\n\n<br/>\n", true },
    { "BreakMarkAfterALinksAddressHoldingALessThan", "[t](<i)<br/>\n", "[t](i)\n\n<br/>\n", true },
    { "BreakMarkAfterALinksTitleHoldingALessThan", "[t](a '<r')<br/>\n", "[t](a \"<r\")\n\n<br/>\n", true },
    { "BreakMarkAfterAQuotationAfterALinkWhoseTextHoldsAQuote", "[a\"](u)\"<r\"<br/>\n",
        "[a\"](u)\"<r\"\n\n<br/>\n", true },
    // A quote's line ends the paragraph above: a "$" there opens no
    // formula over its link, whose address holds a backtick.
    { "BreakMarkAfterAQuotedLinkUnderADollar", "$\n>[n](`)$<br/>`\n", "$\n\n> [n](`)$\n>\n> `\n", true },
    // A line of break marks alone is more of the paragraph where a span
    // above holds it: a code span, a link's title.
    { "BreakMarkAloneInAQuotesCodeSpanOverLazyLines", ">`\n<br/>\na`<br/>`\n", "> `\n>     <br/>\n> a`\n>\n> `\n",
        true },
    { "BreakMarkAloneInAQuotedLinksTitle", ">[e]( '\n<br/>\n')\n", "> [e]( \"\n> <br/>\n> \")\n", true },
    // A table's header ends the paragraph above it: a backtick there opens
    // no code span over a break mark before the table.
    { "BreakMarkBeforeATablesHeaderHoldingABacktick", "`<br/>\n`|v\n-|-\n",
        "`\n\n<br/>\n\n| ` | v | \n| --- | --- |\n", true },
    // The page reads each cell on its own: a break mark in a code span of
    // a cell is code.
    { "BreakMarkInACodeSpanOfACell", ">``\nf|v\n-|-\n]\n>`<br/>`\n",
        "> ``\n>\n> | f | v | \n> | --- | --- |\n> | ] |  | \n> | `<br/>` |  | \n", true },
    // A formula's text is its source: a break mark there is text, as on a
    // line like a definition that the formula passes over.
    { "BreakMarkInAFormulaOverALineLikeADefinition", "$\n[]:[<br/>\n$\n", "$[]:[<br/>$\n", true },
    // A formula is read before a code span that would open in it: its
    // backtick opens none over a break mark after it.
    // A code span opened in an item closes on a lazy line under it: the
    // mark after it is a break, not the text of a tag opening in the span.
    { "BreakMarkAfterACodeSpanOverALazyLineOfAnItem", " - `\n<g`<br/>", "- `<g`\n- \n\n", true },
    { "BreakMarkAfterACodeSpanOpeningInAQuoteOnAnItemsLine", "1. >`\n`<br/>`", "1. > `\n\n", true },
    // Four blanks past a quote's marker, backticks are more of the
    // paragraph, which opens no fence: the tag goes on, and the line like a
    // definition is one.
    { "BreakMarkInATagPastBackticksIndentedInAQuote", ">`4``\n`<d\n<br/>",
        "> ```4``\n>     ```<d\n>     <br/>\n\n", true },
    { "BreakMarkInALineLikeADefinitionPastBackticksIndentedInAQuote", ">`$``\n`-\n-\n[]:<br/>",
        "> ```$``\n>     ```-\n> ---\n>\n> []:<br/>\n\n", true },
    // A table of an item, written four blanks in: the formula of its cell
    // holds the mark, none over the rows.
    { "BreakMarkInAFormulaOfACellOfATableInAnItem", "- a\n--\ne|;|\n-|-\n$a\n$<br/>t$\n",
        "- ## a\n\n    | e | ; | \n    | --- | --- |\n    | $a |  | \n    | $<br/>t$ |  | \n\n", true },
    { "BreakMarkAfterAFormulaHoldingABacktick", "$`$<br/>`\n", "$`$\n\n`\n", true },
    { "BreakMarkAfterAFormulaInBracketsHoldingABacktick", "[$`]($<br/>`[]]()\n", "[$`]($\n\n`[]]()\n",
        true },
    // An emphasis or quotation ends at the first closer past a backtick
    // run that nothing closes, inside what would be a code span after it:
    // that span is cut there.
    { "BreakMarkInAStrikeClosingInsideACodeSpan", "~~``;`<br/>~~`\n", "~~``;`~~\n\n`\n", true },
    { "BreakMarkAfterAQuotationClosingInsideACodeSpan", "\"``~`\"<br/>`\n", "\"``~`\"\n\n`\n", true },
    { "LostBreakMarkInATagAfterAStrikeClosingInsideACodeSpan", "~~``a`b~~<x`<br/>>\n", "~~``a`b~~<x`\n\n>\n",
        false },
    // A star or tilde in a tag closes no emphasis or strike, and the
    // backticks there open no code span over the mark after the tag.
    { "BreakMarkAfterATagHoldingAStar", "*<b*``><br/>``\n", "\\*<b*``>\n\n``\n", true },
    { "BreakMarkAfterATagHoldingTildes", "~~<b~~``><br/>``\n", "~~<b~~``>\n\n``\n", true },
    // A line opening with three backticks and holding one more after them
    // is a paragraph's, and its code span may close on the next line.
    { "BreakMarkInACodeSpanOpenedByAFenceLikeRun", "`<br/>``\n`\n", "```<br/>``\n    ```\n", true },
    { "BreakMarkInACodeSpanOverACarriageReturn", "`=``<br/>\r`", "```=``<br/>\n    ```\n", true },
    // The page takes a definition it uses out of its paragraph first: a
    // code span opened above closes nowhere in it.
    { "BreakMarkBeforeATakenDefinitionHoldingABacktick", "[a]`<br/>\n[a]:`\n", "[a](`)`\n\n<br/>\n", true },
    { "BreakMarkBeforeATakenDefinitionTitledWithABacktick", "[a]x`<br/>\n[a]: u '`'\n",
        "[a](u \"`\")x`\n\n<br/>\n", true },
    // Four blanks in, a fence's run under a paragraph's line is its text,
    // and the line after goes on with the paragraph.
    { "BreakMarkInATagOverAFenceLikeLine", "<b\n[]:\n~~~\n<br/>\n", "<b\n    []:\n    ~~~\n    <br/>\n", true },
    { "BreakMarkInATagOverABacktickRun", "<b\n[]:\n```\n<br/>\n", "<b\n    []:\n    ```\n    <br/>\n", true },
    // "[]" after a "]" that closes no bracket is text, in a code span too.
    { "EmptyBracketsAfterAnUnopenedBracketInACodeSpan", "``\n[]:][]\n``\n", "`[]:][]`\n", true },
    // "[]" after brackets that name no definition is text: a formula's
    // "[" (its line end dropped), an address's brackets.
    { "EmptyBracketsAfterAFormulasBracket", "$[\n$][]\n", "$[$][]\n", true },
    { "EmptyBracketsInALinksAddress", "[a](\\[][])\n", "[a]([][])\n", true },
    { "LostEmptyBracketsAfterBracketsNamingNothing", "[a][]\n", "[a]\n", false },
    { "BreakMarkInATagOverAFenceLikeLineInAnItem", "- <b\n  []:\n  ~~~\n  <br/>\n",
        "- <b\n      []:\n      ~~~\n      <br/>\n", true },
    // Under an item, a paragraph after a blank line may stand up to three
    // blanks past the item's text.
    { "BreakMarkInACodeSpanOfAnItemsLaterParagraph", "- a\n\n  `<br/>`\n", "- a\n\n    `<br/>`\n", true },
    { "LostBreakMarkInACodeSpanOfAnItemsLaterParagraph", "- a\n\n    `<br/>x`\n", "- a\n\n    `x`\n", false },
    { "BreakMarkInACodeSpanOfAQuotedItemsLaterParagraph", "> - a\n>\n>   `<br/>`\n", "> - a\n>\n>     `<br/>`\n",
        true },
    // One kept as text that opens a block is a block of its own: the line
    // after it opens the next block, but for an item that may not interrupt
    // a paragraph ("0."), which goes on with the paragraph the definition
    // opens. Under an item's lazy text its later line that ends the item
    // opens a block after the item.
    { "NumberUnderAKeptDefinitionOfItsOwn", "[]:-\n0.\n", "[]:-\n\n0\\.\n", true },
    { "NumberUnderAdjacentKeptDefinitions", "[a]:u\n[b]:v\n0.\n", "[a]:u\n[b]:v\n\n0\\.\n", true },
    { "ItemUnderKeptDefinitionsInAQuote", ">[a]:u\n>[b]:v\n7.\n", "> [a]:u\n> [b]:v\n>\n> 7. \n", true },
    { "LostAddressOfAKeptDefinitionOverAnItem", "[]:u\n0.\n", "[]:\n\n0. \n", false },
    { "LostNumberUnderAKeptDefinitionInAParagraph", ":\n[]:-\n0.\n", ":\n\\[]:-\n\n0. \n", false },
    { "ItemEndingTheItemOfAKeptDefinition", "-\n[]:\n0.\n", "- \\[]:\n\n0. \n", true },
    { "NumberUnderAKeptDefinitionOpeningAnEmptyItem", "-\n[a]: u\n  0.\n", "- \n  [a]: u\n\n    0\\.\n", true },
    { "LostNumberOfAKeptDefinitionInAnItem", "-\n[]:\n  0.\n", "- \n  []:\n\n  0. \n", false },
    // The lines under such a marker go on with that paragraph too: a fence
    // four columns in is text, its language not folded.
    { "FenceLikeLineUnderAnEmptyItemUnderAKeptDefinition", "[]:[\n-\n\t~~~J\n", "[]:[\n\n\\-\n\\~\\~\\~J\n",
        true },
    { "LostLetterOfAFenceLikeLineUnderAnEmptyItemUnderAKeptDefinition", "[]:[\n-\n\t~~~J\n",
        "[]:[\n\n\\-\n\\~\\~\\~j\n", false },
    // Under an item of nothing such a block is the item's first, and a
    // lazy line after it opens the item's next: the fence under it is the
    // item's, its language folded in both.
    { "FenceInAnItemUnderAKeptDefinitionAndALazyLine", "-\n[]:-\n:\n\t~~~J\n",
        "- \n  []:-\n\n    :\n\n    ``` J\n    ```\n", true },
    // A line of an item's fenced code is no paragraph's: a line under it
    // less indented leaves the item, and what is four blanks in under that
    // is text, no fence's.
    { "FenceLikeTextUnderALineLeavingAnItemsCode", "- ```\n  ap\nm\n    ```H\n",
        "- ```\n  ap\n  ```\n\nm\n\\`\\`\\`H\n", true },
    { "LostLetterOfFenceLikeTextUnderALineLeavingAnItemsCode", "- ```\n  ap\nm\n    ```H\n",
        "- ```\n  ap\n  ```\n\nm\n\\`\\`\\`h\n", false },
    { "FenceInAnItemUnderAdjacentKeptDefinitions", "-\n[]:-\n[c]:x\n\t~~~J\n",
        "- \n  []:-\n  [c]:x\n\n    ``` J\n    ```\n", true },
    // An empty item leaving the item above opens an item of its own: no
    // code span of the item above reaches over it into the formula.
    { "EmptyItemLeavingAnItemEndsItsText", "-\n`\n*\n$`\\\\($\\\\)\n",
        "- `\n\n* $`\\\\($\\\\)\n", true },
    // A quote takes a line with fewer quote markers as more of its
    // paragraph, which that line may underline.
    { "ItemAfterALazyUnderlineInAQuote", "><\n-\n7.\n", "> ## <\n>\n> 7. \n", true },
    { "ItemAfterALazyUnderlineInANestedQuote", ">>a\n>=\n7.\n", "> > # a\n> >\n> > 7. \n", true },
    // An item opening in a quote in an item's text ("- > - a"): a line of
    // the quote counts its blanks from the quote's marker, up to the inner
    // item's text, and is more of that item's, no code.
    { "CodeSpanOfAnItemInAQuoteOpeningInAnItem", "- > - a\n  >\n  >   `<br/>`\n",
        "- > - a\n  >\n  >     `<br/>`\n", true },
    { "LostNumberUnderALazyLineFourBlanksIn", ">a\n    -\n7.\n", "> a -\n>\n> 7. \n", false },
    // A break mark after blanks alone leaves the paragraph going on.
    { "FormulaOverABreakMarkAfterBlanks", "$\n[$]:(\n<br/>$\n", "\\\\([$]:(\n    <br/>\\\\)\n", true },
    { "LostTextOfAFormulaOverABreakMarkAfterBlanks", "$a\n    <br/>b$\n", "$a\n    <br/>$\n", false },
    // A "$" escaped in a definition kept as text opens no formula: the
    // next line's formula keeps its dollars.
    { "FormulaUnderAKeptDefinitionHoldingAnEscapedDollar", "[.](;\n[)$]:s\n$\n[$]:s\n$\n",
        "[.](;\n[)\\$]:s\n\\\\([$]:s\\\\)\n", true },
    // A "<" in a definition kept as text closes no tag opened above it: the
    // formula between them stays one.
    { "FormulaBetweenATagsOpeningAndAKeptDefinitionsAngleBracket", "(&lt;h[$\n[]:$\n$](;\n[)]:s<\n",
        "(<h[\\\\([]:$\\\\)](;\n[)]:s\\<\n", true },
    // In a quote the markers after a line end are no text between a link's
    // "]" and its "(": the quotation mark in its text closes no quotation.
    { "FormulaAfterAQuotationMarkInAQuotedLinksText", ">\"$\n[]:[\"$]\n($",
        "> \"\\\\([]:[\"$]\n>     (\\\\)\n", true },
    // A link's text holding brackets is read on its own: a formula or a
    // quotation that opens in it ends in it.
    { "FormulaAfterADollarInALinksTextHoldingBrackets", "[[$]]()$\n[$_]:s\n$", "[[$]]()\\\\([$_]:s\\\\)\n",
        true },
    { "FormulaAfterAQuotationMarkInALinksTextHoldingBrackets", "[[]\"]()$\n[$]:\"\n$",
        "[[]\"]()\\\\([$]:\"\\\\)\n", true },
};

INSTANTIATE_TEST_SUITE_P(Pairs, NoLossCheck, testing::ValuesIn(kNoLossCases), CaseName);

TEST(NoLossCheck, NamesTheLostCharacter)
{
    const QString difference = checkNoLoss("x^2 ^\n", "x2 ^\n");
    EXPECT_NE(difference.indexOf("1 of 2 \"^\" (U+005E)"), -1) << difference.toStdString();
}

// The load reads it as a byte order mark (fromUtf8 would drop it here).
TEST(NoLossCheck, ByteOrderMarkOpeningThePage)
{
    EXPECT_TRUE(checkNoLoss(QChar(0xFEFF) + QStringLiteral("a\n"), "a\n").isEmpty());
    EXPECT_FALSE(checkNoLoss(QStringLiteral("a\n") + QChar(0xFEFF), "a\n").isEmpty());
}

class CommonMarkCheck : public testing::TestWithParam<PairCase>
{
};

TEST_P(CommonMarkCheck, ReportsWhatAnotherReaderWouldShowDifferently)
{
    const PairCase &c = GetParam();
    const QString difference
        = checkCommonMarkStructure(QString::fromUtf8(c.before), QString::fromUtf8(c.after));
    EXPECT_EQ(difference.isEmpty(), c.same)
        << difference.toStdString() << "\nbefore:\n"
        << describeCommonMarkBlocks(QString::fromUtf8(c.before)).join('\n').toStdString()
        << "\nafter:\n"
        << describeCommonMarkBlocks(QString::fromUtf8(c.after)).join('\n').toStdString();
}

const PairCase kCommonMarkCases[] = {
    { "SetextIsAtx", "Title\n=====\n", "# Title\n", true },
    { "BulletCharacter", "* a\n* b\n", "- a\n- b\n", true },
    { "EmphasisMarkers", "_a_ and __b__\n", "*a* and **b**\n", true },
    { "EscapeIsTheCharacter", "a \\* b \\# c\n", "a * b # c\n", true },
    { "IndentedCodeIsFence", "    code\n", "```\ncode\n```\n", true },
    { "ReferenceIsInlineLink", "[t][r]\n\n[r]: http://example.com/r\n",
        "[t](http://example.com/r)\n", true },
    { "AutolinkIsInlineLink", "<http://example.com/x>\n",
        "[http://example.com/x](http://example.com/x)\n", true },
    { "LanguageCase", "```Python\nx\n```\n", "```python\nx\n```\n", true },
    { "WhiteSpaceCollapsed", "a\nb  c\n", "a b\n   c\n", true },
    { "HardBreakSpelling", "a  \nb\n", "a\\\nb\n", true },
    { "LooseList", "- a\n- b\n", "- a\n\n- b\n", true },
    { "SplitItem", "* an item that is\n  wrapped too\n* second\n",
        "- an item that is\n- wrapped too\n- second\n", false },
    { "SplitParagraph", "a paragraph\nwrapped\n", "a paragraph\n\nwrapped\n", false },
    { "RenumberedList", "3. third\n4. fourth\n", "1. third\n2. fourth\n", false },
    { "MovedCodeBlock", "- item\n\n  ```json\n  \"glob\": 1\n  ```\n",
        "- item\n\n```json\n\"glob\": 1\n```\n", false },
    { "LostWord", "a quick fox\n", "a fox\n", false },
    { "HeadingLevel", "# a\n", "## a\n", false },
    { "TableAlignment", "| a | b |\n|:--|--:|\n| 1 | 2 |\n",
        "| a | b |\n| --- | --- |\n| 1 | 2 |\n", false },
    { "InventedLanguage", "    x\n", "``` c++\nx\n```\n", false },
    { "CodeIndentation", "```\n\tx\n```\n", "```\n    x\n```\n", false },
    { "EscapedComment", "<!-- x -->\n", "\\<!-- x -->\n", false },
    { "FrontMatterSplit", "---\ntitle: A\norder: 5\n---\n\ntext\n",
        "---\n\ntitle: A\n\n## order: 5\n\ntext\n", false },
    { "TwoQuotesJoined", "> a\n\n> b\n", "> a\n>\n> b\n", false },
    { "PriceSpacesLost", "costs $5 and $10\n", "costs $5 and$10\n", false },
    { "HashKeptInHeading", "# C#\n", "# C\n", false },
    // The page dialect's empty blocks and formula spellings.
    { "EmptyBlockIsABreak", "<br/>\n\ntext\n", "<br/>text\n", true },
    { "EmptyHeadingIsAnEmptyBlock", "#\n\ntext\n", "<br/>\n\ntext\n", true },
    { "BackslashFormulaIsDollar", "a \\\\(x\\\\) b \\\\[y\\\\]\n", "a $x$ b $$y$$\n", true },
    { "DisplayFormulaBlanks", "$$ x $$\n", "$$x$$\n", true },
    { "AutolinkIsInlineLinkToo", "<http://a.b/c>\n", "[http://a.b/c](http://a.b/c)\n", true },
    // A control character, which XML cannot hold, is shown as U+FFFD.
    { "ControlCharacterIsReplacement", "a&#3;b\n", "a\xEF\xBF\xBD"
                                                  "b\n", true },
};

INSTANTIATE_TEST_SUITE_P(Pairs, CommonMarkCheck, testing::ValuesIn(kCommonMarkCases), CaseName);

TEST(CommonMarkCheck, DescribesEveryKindOfBlock)
{
    const QStringList expected {
        "h2 \"Title\"",
        "quote",
        "  p \"quoted words\"",
        "ol start=3 items=2",
        "  item",
        "    p \"three\"",
        "  item",
        "    ul items=1",
        "      item",
        "        code js \"x = 1;\\n\"",
        "html \"<div> a </div>\"",
        "rule",
        "table align=lc-r",
        "  row",
        "    cell \"a\"",
        "    cell \"b\"",
        "    cell \"\"",
        "    cell \"d e\"",
    };
    EXPECT_EQ(describeCommonMarkBlocks("Title\n---\n\n> quoted *words*\n\n3. three\n4. - ```JS x\n"
                                       "     x = 1;\n     ```\n\n<div>\na\n</div>\n\n***\n\n"
                                       "| a | b | | d `e` |\n|:-|:-:|-|--:|\n"),
        expected);
}

TEST(FixedPointCheck, ReportsTheFirstDifferingLine)
{
    EXPECT_TRUE(checkFixedPoint("a\nb\n", "a\nb\n").isEmpty());
    const QString difference = checkFixedPoint("a\nb\n", "a\nc\n");
    EXPECT_TRUE(difference.startsWith("md2 differs from md1 at line 2"))
        << difference.toStdString();
    EXPECT_FALSE(checkFixedPoint("a\n", "a\n\n").isEmpty());
}

TEST(CodeCheck, EveryStageMustEqualTheFirstByteForByte)
{
    const QStringList code { "\tint x;\n    y" };
    EXPECT_TRUE(checkCode({ { "md0", code }, { "load(md0)", code } }).isEmpty());
    const QString spaces = checkCode({ { "md0", code }, { "load(md1)", { "    int x;\n    y" } } });
    EXPECT_TRUE(spaces.startsWith("code block 1 differs in load(md1)")) << spaces.toStdString();
    EXPECT_FALSE(checkCode({ { "md0", code }, { "md1", { "\tint x;\n    y " } } }).isEmpty());
    EXPECT_FALSE(checkCode({ { "md0", code }, { "md1", {} } }).isEmpty());
}

TEST(CodeCheck, CodeBlocksAreReadAlikeFromMarkdownAndDocument)
{
    const char *markdown = "```go\n\tif x {\n\n  y\n\t}\n```\n\n    indented\n";
    RoundTripHost host;
    loadMarkdown(markdown, &host);
    const QStringList expected { "\tif x {\n\n  y\n\t}", "indented" };
    EXPECT_EQ(codeBlocksOfMarkdown(markdown), expected);
    EXPECT_EQ(codeBlocksOfDocument(host.document()), expected);
}

TEST(StubFormulaRenderer, FailsOnlyUnbalancedBraces)
{
    EXPECT_TRUE(StubFormulaRenderer::typesets("\\frac{1}{2}"));
    EXPECT_TRUE(StubFormulaRenderer::typesets("\\{ x \\}"));
    EXPECT_FALSE(StubFormulaRenderer::typesets("\\frac{1}{"));
    EXPECT_FALSE(StubFormulaRenderer::typesets("x}{"));
    const QStringList structure = StructureOf("$a$ and $\\frac{1}{$\n");
    ASSERT_EQ(structure.size(), 1);
    EXPECT_EQ(
        structure.first(), "p [math span \"a\"] \" and \" [math-failed span \"\\\\frac{1}{\"]");
}

// The stand-in typesets the formulas: none is sent to a formula worker,
// which the harness does not run (each was dropped with a warning).
TEST(StubFormulaRenderer, LoadSendsNoFormulaToAWorker)
{
    pennaro::test::LogCapture log;
    const QStringList structure = StructureOf("$a$ and $b$\n");
    ASSERT_EQ(structure.size(), 1);
    EXPECT_EQ(structure.first(), "p [math span \"a\"] \" and \" [math span \"b\"]");
    EXPECT_EQ(log.count("[NoteThread]"), 0) << log.lines().join('\n').toStdString();
}

// A page load is no edit: nothing of it can be undone, and the document
// records the edits after it, as an editor's does (the formulas the worker
// writes back are such edits).
TEST(RoundTripHost, LoadRecordsNoUndoButEditsAfterItDo)
{
    RoundTripHost host;
    loadMarkdown("# Title\n\n- a\n- b\n\n| x |\n| - |\n| y |\n", &host);
    QTextDocument *document = host.document();
    EXPECT_TRUE(document->isUndoRedoEnabled());
    EXPECT_EQ(document->availableUndoSteps(), 0);
    QTextCursor(document).insertText("z");
    EXPECT_EQ(document->availableUndoSteps(), 1);
}

// A save whose answers the test scripts: md1, then md2.
SaveFunction Scripted(std::vector<QString> answers)
{
    auto calls = std::make_shared<size_t>(0);
    return [answers, calls](const QTextDocument *) { return answers.at((*calls)++); };
}

TEST(RoundTrip, PassesAPageThatSavesAsItself)
{
    const QString page = "# Title\n\ntext with x^2 and **bold**\n";
    const auto result = runRoundTrip(page, Scripted({ page, page }));
    EXPECT_TRUE(result.passed()) << result.difference.toStdString();
}

TEST(RoundTrip, ReportsASaveThatKeepsChanging)
{
    const auto result = runRoundTrip("a\n", Scripted({ "a\n", "a\n\n<br/>\n" }));
    EXPECT_EQ(result.failedRule, 1);
}

TEST(RoundTrip, ReportsASaveThatChangesAHeadingLevel)
{
    const auto result = runRoundTrip("# T\n\nx\n", Scripted({ "## T\n\nx\n", "## T\n\nx\n" }));
    EXPECT_EQ(result.failedRule, 2);
    EXPECT_NE(result.difference.indexOf("h1"), -1) << result.difference.toStdString();
}

TEST(RoundTrip, ReportsASaveThatAnotherReaderReadsOtherwise)
{
    const QString aligned = "| a |\n|:-:|\n| 1 |\n";
    const QString plain = "| a |\n| --- |\n| 1 |\n";
    const auto result = runRoundTrip(aligned, Scripted({ plain, plain }));
    EXPECT_EQ(result.failedRule, 5) << result.difference.toStdString();
    EXPECT_NE(result.difference.indexOf("align=c"), -1) << result.difference.toStdString();
}

TEST(RoundTrip, ReportsASaveThatLosesText)
{
    const auto result = runRoundTrip("a ^ b\n", Scripted({ "a b\n", "a b\n" }));
    EXPECT_EQ(result.failedRule, 2);
    EXPECT_TRUE(checkNoLoss("a ^ b\n", result.md1).contains("U+005E"));
}

// Pages as users write them, through the real load and save: saved as
// given, and read back alike by both parsers (R1-R5).
struct SavedPageCase
{
    const char *name;
    const char *page;
    const char *saved;
};

std::string SavedPageName(const testing::TestParamInfo<SavedPageCase> &info)
{
    return info.param.name;
}

class SavedPage : public testing::TestWithParam<SavedPageCase>
{
};

TEST_P(SavedPage, KeepsItsStructureThroughBothParsers)
{
    const SavedPageCase &c = GetParam();
    const auto result = runRoundTrip(QString::fromUtf8(c.page));
    EXPECT_EQ(result.md1.toStdString(), c.saved);
    EXPECT_TRUE(result.passed()) << "R" << result.failedRule << ": "
                                 << result.difference.toStdString();
}

// An item whose first block is code, a quote, a rule or a table: the block
// starts on the item's marker line, as it was written.
const SavedPageCase kItemFirstBlockCases[] = {
    { "FenceInNumberedItem", "1. ```sh\n   npm install\n   ```\n2. Run it.\n",
        "1. ``` sh\n   npm install\n   ```\n\n2. Run it.\n\n" },
    { "FenceWithBlankLinesInLaterItem", "- a\n- ```\n  b\n\n\n  ```\n- c\n",
        "- a\n- ```\n  b\n\n\n  ```\n\n- c\n\n" },
    { "FenceThenParagraph", "- a\n\n- ```\n  x\n  ```\n\n  more\n- c\n",
        "- a\n- ```\n  x\n  ```\n\n    more\n\n- c\n\n" },
    { "FenceOnTheLineAfterTheMarker", "-\n  ```\n  x\n  ```\n", "- ```\n  x\n  ```\n\n" },
    { "FenceInNestedItem", "- a\n    - ```js\n      x\n      ```\n    - b\n",
        "- a\n\n    - ``` js\n      x\n      ```\n\n    - b\n\n" },
    { "IndentedCodeInItem", "1.     indented code\n\n   paragraph\n",
        "1. ```\n   indented code\n   ```\n\n    paragraph\n\n" },
    { "QuoteInItem", "- a\n- > quote\n- c\n", "- a\n- > quote\n\n- c\n\n" },
    { "QuoteInItemInQuote", "> 1. > Blockquote\n> continued here.\n",
        "> 1. > Blockquote\n>    > continued here.\n\n" },
    // An empty quote on an item's marker line in a quote: the outer quote's
    // marker is not written again on that line, and the blank line after
    // the inner quote keeps it (the item's next block stays in the item).
    { "EmptyQuoteInItemInQuote", "> - >\n>\n>   b\n", "> - >\n>\n>     b\n\n" },
    // "- ---" would be a rule, not an item.
    { "RuleInDashItem", "- Foo\n- * * *\n", "- Foo\n- ***\n\n" },
    { "RuleInNumberedItem", "1. ---\n2. b\n", "1. ---\n\n2. b\n\n" },
    { "TableInItem", "- | a | b |\n  | - | - |\n  | 1 | 2 |\n- c\n",
        "- | a | b | \n  | --- | --- |\n  | 1 | 2 | \n\n- c\n\n" },
};

INSTANTIATE_TEST_SUITE_P(
    ItemFirstBlock, SavedPage, testing::ValuesIn(kItemFirstBlockCases), SavedPageName);

// The pages that lost their structure on save before: each keeps its
// blocks, its numbers, its code where it was and its columns' alignment.
const SavedPageCase kWrittenElsewhereCases[] = {
    { "WrappedParagraph", "A paragraph that is\nwrapped over three\nlines by its author.\n",
        "A paragraph that is\nwrapped over three\nlines by its author.\n\n" },
    { "WrappedItem", "* an item that is\n  wrapped too\n* second\n",
        "- an item that is\n  wrapped too\n- second\n\n" },
    { "ListStart", "3. third\n4. fourth\n", "3. third\n4. fourth\n\n" },
    { "FenceInItem", "- item\n\n  ```json\n  \"glob\": 1\n  ```\n",
        "- item\n\n    ``` json\n    \"glob\": 1\n    ```\n\n" },
    // Indented code in an item becomes a fence with no language; its own
    // indentation beyond the item's code column stays in the code.
    { "IndentedCodeInItem", "- item\n\n        indented code\n",
        "- item\n\n    ```\n      indented code\n    ```\n\n" },
    { "EmptyItem", "1. one\n2.\n3. three\n", "1. one\n2. \n3. three\n\n" },
    // An empty item that ends the page stays an item in its list.
    { "EmptyItemEndingThePage", "- a\n-\n", "- a\n- \n\n" },
    { "EmptyItemAlone", "*\n", "- \n\n" },
    // One just before code or a rule stays an item too (the frame's
    // insertion took its block, and the export dropped it).
    { "EmptyItemBeforeCode", "-\n```\nx\n```\n", "- \n\n```\nx\n```\n\n" },
    { "EmptyLaterItemBeforeCode", "- a\n-\n```\nx\n```\n", "- a\n- \n\n```\nx\n```\n\n" },
    { "EmptyItemBeforeARule", "1.\n\n---\n", "1. \n\n---\n\n" },
    // An empty item nested in an empty one follows it on the next line: a
    // blank line between would end the outer item.
    { "NestedEmptyItems", "1. - 2. foo\n", "1. \n    - \n        2. foo\n\n" },
    { "NestedEmptyItemsInQuote", "> - - - c\n", "> - \n>     - \n>         - c\n\n" },
    // A fence of one blank line and an empty one both load as an empty
    // frame; each is saved as it was.
    { "FenceOfOneBlankLine", "```{note}\n\n```\ntext\n", "``` {note}\n\n```\n\ntext\n\n" },
    { "EmptyFence", "```{note}\n```\ntext\n", "``` {note}\n```\n\ntext\n\n" },
    { "FenceOfOneBlankLineInItem", "- a\n\n  ```\n\n  ```\n",
        "- a\n\n    ```\n\n    ```\n\n" },
    // A second list after code in the first one's last item stays a list
    // of its own: its bullet differs.
    { "ListAfterCodeInNestedItem",
        "1. First step\n    * ~~~~~\n\n            indented inside\n    - next nested item\n"
        "2. Second step\n",
        "1. First step\n\n    - ```\n\n            indented inside\n      ```\n\n"
        "    * next nested item\n2. Second step\n\n" },
    // A tab in indented code is the code's, at the start of a line and
    // inside it; the leading one up to the code's column is indentation.
    { "TabsInIndentedCode", "Go:\n\n\tfunc main() {\n\t\tprint(\"a\tb\")\n\t}\n",
        "Go:\n\n```\nfunc main() {\n\tprint(\"a\tb\")\n}\n```\n\n" },
    { "TabIndentedNestedList", "- a\n\n\t- b\n\n\t\t- c\n",
        "- a\n    - b\n        - c\n\n" },
    // An HTML block in an item reads back as it was, at whatever column.
    { "CommentBeforeCodeInItem", "* a\n\n  <!-- lint -->\n\n  ```js\n  x\n  ```\n* b\n",
        "- a\n\n    <!-- lint -->\n\n    ``` js\n    x\n    ```\n\n- b\n\n" },
    // One whose lines keep blanks of their own stands at the item's content
    // column: four columns in, they made its lines code.
    { "HtmlBlockKeepingItsBlanksInItem", "-     B\n    <r>\n    <br/>\n  0.\n",
        "- ```\n  B\n  ```\n\n    <r>\n    <br/>\n  0.\n\n" },
    // A used definition between two lists leaves no block, but the lists
    // stay two: the second takes the other bullet.
    { "DefinitionBetweenLists", "* a\n  * b\n\n[x]: /u\n\n* c\n\nsee [x]\n",
        "- a\n    - b\n\n* c\n\nsee [x](/u)\n\n" },
    // After blanks or a line feed a "[...]" is no label of the text before.
    { "ReferenceOnTheNextLine", "See [x]\n[r] and [r] [y].\n\n[r]: /r\n",
        "See [x]\n[r](/r) and [r](/r) [y].\n\n" },
    { "ParenthesizedWordsAfterReference", "Fixed [r] (a note).\n\n[r]: /r\n",
        "Fixed [r](/r) (a note).\n\n" },
    // White space other than blanks at the edges of an item or a cell is
    // text: a form feed is a link's text, and a no-break space fills a cell.
    { "FormFeedLinkInItem", "- [\f](u)\n", "- [\f](u)\n\n" },
    { "NoBreakSpaceFillingACell", "| a | b |\n|-|-|\n| &nbsp; | x |\n",
        "| a | b | \n| --- | --- |\n| \u00a0 | x | \n\n" },
    // Link text of blanks only is text: what follows stays on the page.
    { "TaskBoxBeforeParentheses", "- [ ] (not yet automatic) post it\n",
        "- [ ] (not yet automatic) post it\n\n" },
    // Text in brackets before text in parentheses is a link to this
    // reader, and the page's text to others: saved as written, it shows the
    // same everywhere (without the blank the brackets vanished elsewhere).
    { "BracketsBeforeParentheses", "Try msvs-version: [2016, 2019, 2022] (#2700) (68b5b5b)\n",
        "Try msvs-version: [2016, 2019, 2022] (#2700) (68b5b5b)\n\n" },
    { "BracketsBeforeParenthesesInItem", "- a [b] (c) [f](g)\n  [d] (e)\n",
        "- a [b] (c) [f](g)\n  [d] (e)\n\n" },
    // A line without quote markers that opens a block, or follows one that
    // closed the quote's paragraph, stands after the quote.
    { "RuleAfterQuote", "> Foo\n---\n", "> Foo\n\n---\n\n" },
    { "ListAfterQuote", "> - foo\n- bar\n", "> - foo\n\n- bar\n\n" },
    { "TextAfterQuotedEmptyLine", "> bar\n>\nbaz\n", "> bar\n\nbaz\n\n" },
    { "FenceAfterQuoteInItem", "- a\n  > b\n  ```\n  c\n  ```\n- d\n",
        "- a\n\n    > b\n\n    ```\n    c\n    ```\n\n- d\n\n" },
    { "TableAlignment", "| left | centre | right | none |\n|:--|:-:|--:|---|\n| a | b | c | d |\n",
        "| left | centre | right | none | \n| :-- | :-: | --: | --- |\n| a | b | c | d | \n\n" },
    { "TableAlignmentUnderEmptyHeaderCells", "| a |  |  |  |\n|---|:--|:-:|--:|\n| 1 | 2 | 3 | 4 |\n",
        "| a |  |  |  | \n| --- | :-- | :-: | --: |\n| 1 | 2 | 3 | 4 | \n\n" },
};

INSTANTIATE_TEST_SUITE_P(
    WrittenElsewhere, SavedPage, testing::ValuesIn(kWrittenElsewhereCases), SavedPageName);

// Forms other readers take otherwise unless written just so.
const SavedPageCase kReadAlikeCases[] = {
    // Of two definitions of one id this reader uses the last, others the
    // first: the unused one stays a definition in its quote.
    { "DuplicateDefinitionInQuote", "[a]\n\n> x\n>\n> [a]: /one\n\n> y\n>\n> [a]: /two\n",
        "[a](/two)\n\n> x\n>\n> [a]: /one\n\n> y\n\n" },
    { "UnusedDefinitionsInNestedQuotes", "> note\n>\n> [u]: /u\n> > [v]: /v\n",
        "> note\n>\n> [u]: /u\n> > [v]: /v\n\n" },
    // In a list item an unused definition stays a definition at the item's
    // content column (at most three in, where one is read).
    { "UnusedDefinitionInItem", "- a\n- b\n\n  [ref]: /url\n- d\n",
        "- a\n- b\n\n  [ref]: /url\n\n- d\n\n" },
    { "UnusedDefinitionsInNumberedItem", "1. a\n\n   [u]: /u\n   [v]: /v 'T'\n\n   b\n2. c\n",
        "1. a\n\n   [u]: /u\n   [v]: /v 'T'\n\n    b\n\n2. c\n\n" },
    { "UnusedDefinitionOpeningItem", "- a\n-\n  [r]: /u\n- c\n", "- a\n- \n  [r]: /u\n\n- c\n\n" },
    { "UnusedDefinitionInItemInQuote", "> - a\n>\n>   [r]: /u\n", "> - a\n>\n>   [r]: /u\n\n" },
    // A number or an empty item right under a definition is more of the
    // paragraph the definition's lines open, used or not: it is saved as text.
    { "NumberUnderAUsedDefinition", "[a]:\\\n3.\n[a]\n", "3\\.\n[a](\\\\)\n\n" },
    { "EmptyItemUnderAnUnusedDefinition", "[b]: /v\n-\nc\n", "[b]: /v\n\n\\-\nc\n\n" },
    // An item's text after its marker is no rule: "- --" would be one.
    { "DashesOpeningAnItem", "* --\nm\n", "- \\--\n  m\n\n" },
    { "DashesOpeningAQuotedItem", "> * --\n", "> - \\--\n\n" },
    // Also where the item's text holds what only the full escaping may
    // escape, written apart from the marker and read back before it goes on
    // the marker's line.
    { "DashesOpeningAnItemWithMoreToEscape", "* --\n[a `b`\n", "- \\--\n  [a `b`\n\n" },
    { "IndentedCodeBlankLineWithBlanks", "    chunk1\n      \n      chunk2\n",
        "```\nchunk1\n  \n  chunk2\n```\n\n" },
    { "UnpairedParenthesesInAddress", "[l](foo\\(and\\(bar\\))\n", "[l](foo\\(and\\(bar\\))\n\n" },
    { "LinkWithEmptyAddress", "[link]() and [other](<>)\n", "[link]() and [other]()\n\n" },
    { "TitleWithDoubleQuotes", "[m](/u 'say \"hi\"')\n", "[m](/u 'say \"hi\"')\n\n" },
    // A title holding both quotes is written in those it reads back in: in
    // double quotes the ")" after its own ended it there.
    { "TitleHoldingBothQuotesAndAParenthesis", "[e](/u '\"a\") b'')\n",
        "[e](/u '\"a\") b'')\n\n" },
    // The indent written before a later line of code or raw HTML is
    // layout, dropped as the page drops it: quotes and brackets around them
    // read back as typed, with no escape. (In the second paragraph the "["
    // makes no link, its "]" being the tag's: the quotation closes at the
    // tag's quote, and no tag is left.)
    { "QuotesAroundCodeOrATagOverALineEnd",
        "\"*[\"][`\n`]*\n\n\"[<a\"[~]()\n'>\n\n[<a\"[~]()\n'>\n",
        "\"*[\"][`\n    `]*\n\n\"[<a\"[~]()\n'>\n\n[<a\"[~]()\n    '>\n\n" },
    // A star before a link holding brackets: the closer search skips the
    // link to the "]" its text ends at (not to an escaped one, nor to the
    // first), so the star in the address closes nothing.
    { "StarBeforeALinkWithEscapedBrackets", "*)[[]](\n*)\n\n*w[[\n[]:](*)\n",
        "*)[[]](*)\n\n*w[[\n\\[]:](*)\n\n" },
    // Code or a formula holding the "]:" that would end a definition's
    // "[id]:" on the line a link opens goes over a line feed, which the
    // reader takes off; a line that reads as no definition is written as
    // it was.
    { "CodeOrFormulaEndingADefinitionHeadInALink",
        "[`\n]:\n`](/u)\n\n[$\nx[i]:$](/v)\n\n[`key]: value` is the form](/w)\n",
        "[`\n]: `](/u)\n\n[$\nx[i]:$](/v)\n\n[`key]: value` is the form](/w)\n\n" },
    // Code in a link opening a line of "[]:" that the page keeps as typed:
    // its escapes are dropped again inside the code, so the code goes over
    // the line feed as above.
    { "CodeOpeningALineOfNoLabelInALink", "[`\n[]:T\n`](/u)\n", "[`\n[]:T `](/u)\n\n" },
    // So does code whose first line is a definition's, label and all: the
    // reader takes no definition inside the code opened above it.
    { "CodeOpeningALineOfADefinitionInALink", "[`\n[J]:T\n `]()\n", "[`\n[J]:T\n     `]()\n\n" },
    // A "[" of a formula in a link's text pairs with no "]" after the
    // formula: the outer brackets are text, and the save escapes them.
    { "BracketOfAFormulaInLinkText", "(&lt;h[$[]()[$]]()>\n", "(\\<h\\[$[]()[$]\\]()>\n\n" },
    // An address written with a bar in a table cell after an unclosed code
    // span: the bar is escaped, or the row split there.
    { "BarsOfAddressesInCellsAfterABacktick", "`[x](\\|)|c\n-|-\n`![y](a\\|b)|d\n",
        "| `[x](\\|) | c | \n| --- | --- |\n| `![y](a\\|b) | d | \n\n" },
    // A title ending in a backslash: one more keeps the closing quote
    // unescaped, or the link read back as text.
    { "TitleEndingInABackslash", "[a]\n\n[a]: /u \"x\\\"\n", "[a](/u \"x\\\\\")\n\n" },
    // A line after a definition that opens a title and does not close it
    // is the page's text, not the link's title too (whose written title,
    // closed by an escaped quote, ended no link).
    { "DefinitionFollowedByAnUnclosedTitle", "See [a].\n\n[a]: /u\n\"quoted \\\n",
        "See [a](/u).\n\n\"quoted \\\n\n" },
    // A title ends with its own quote: these quotes are the address's.
    { "AddressOfQuotes", "[e]( ''\")\n", "[e](''\")\n\n" },
    // Nor is a definition's: the line is no definition, kept as text.
    { "DefinitionTitleClosedByAnotherQuote", "[b]\n\n[b]: v (y'\n", "[b]\n\n\\[b]: v (y'\n\n" },
    // A backslash ending a line inside emphasis stays as typed: others read
    // a line break there, this reader the backslash.
    { "BackslashEndingLineInEmphasis", "*foo\\\nbar*\n", "*foo\\\nbar*\n\n" },
    // An autolink holds no escapes: the backslash before ">" is its last
    // character.
    { "AutolinkEndingInBackslash", "<https://example.com/\\[\\>\n",
        "<https://example.com/\\[\\>\n\n" },
    // The info string stands in an attribute of the export: its quote and
    // its entity stay as written.
    { "FenceInfoWithQuoteAndEntity", "```a\"b c\nx\n```\n\n```a&amp;b\ny\n```\n",
        "``` a\"b c\nx\n```\n\n``` a&amp;b\ny\n```\n\n" },
    // A form feed opening the info string is part of the language's word.
    { "FenceInfoOpeningWithAFormFeed", "~~~\f .\nx\n~~~\n",
        "``` \f .\nx\n```\n\n" },
    // A character the save cannot write as itself is written as its
    // reference: a tab (the load reads one as spaces) and a line feed that
    // would leave an empty line. A single line feed, carriage return or
    // paragraph separator is a line feed inside the paragraph.
    { "TabReference", "a&#9;b *c*&#9;d\n", "a&#9;b *c*&#9;d\n\n" },
    { "LineFeedReferences", "foo&#10;&#10;bar\n", "foo\n&#10;bar\n\n" },
    { "LineFeedReferenceAfterHardBreak", "a  \n&#10;b\n", "a  \n&#10;b\n\n" },
    { "LineFeedReferencesInItem", "- a&#10;&#10;&#10;b\n", "- a\n  &#10;\n  b\n\n" },
    { "LineEndReferences", "a&#10;b&#13;c&#x2029;d\n", "a\nb\nc\nd\n\n" },
    // Past the nesting limit the text is plain, yet its escapes and
    // entities are read: the save's escapes read back as they were meant.
    { "EntityAndEscapesBeyondQuoteLimit", ">>>>>>>>>>>>>>>>&deg; d<r>](\n",
        "> > > > > > > > > > > > > > > > \xC2\xB0 d\\<r>\\](\n\n" },
    // An escaped "]" or "*" after an unclosed code span closes nothing.
    { "EscapedCloserAfterUnclosedCode", "[`\\]() and *a `b\\* c* d\n",
        "[`\\]() and *a `b\\* c* d\n\n" },
    // A numeric reference of more digits than any is text, for every reader.
    { "LongNumericReferences", "&#12345678; and &#x1234567; stay, &#1234; is read\n",
        "&#12345678; and &#x1234567; stay, \xD3\x92 is read\n\n" },
    // "[]:" defines nothing: its entity is its character.
    { "EntityAfterEmptyLabel", "x\n[]:&bull;\n", "x\n\\[]:\xE2\x80\xA2\n\n" },
    // Nor does its escape show its backslash: each save would add one.
    { "EscapesAfterEmptyLabel", "x\n[]: a\\[b\\\\c\n", "x\n\\[]: a\\[b\\\\c\n\n" },
    // U+FFFC, which the document uses for pictures and formulas, is text
    // where the page has it.
    { "ObjectReplacementCharacter", "a \xef\xbf\xbc *\xef\xbf\xbc* ![p](u)\n",
        "a \xef\xbf\xbc *\xef\xbf\xbc* ![p](u)\n\n" },
    // U+FEFF is text wherever it stands; opening the page, the load reads
    // it as a byte order mark, so the save writes its reference there.
    { "ByteOrderMarkCharacters", "x *\xef\xbb\xbf* y\n\n```\n\xef\xbb\xbfx\n```\n",
        "x *\xef\xbb\xbf* y\n\n```\n\xef\xbb\xbfx\n```\n\n" },
    { "ByteOrderMarkOpeningTheSavedPage", "\n\xef\xbb\xbf" "a\n", "&#65279;a\n\n" },
    // An unused definition's line in code, a formula or HTML is as typed;
    // a line that reads as a definition with its code is escaped.
    { "UnusedDefinitionInCode", "x `a\n[1]: *x*\nb`\n", "x `a\n    [1]: *x*\nb`\n\n" },
    { "UnusedDefinitionInAFormula", "$$\n[1]: *x*\n$$\n", "$$[1]: *x*$$\n\n" },
    // Its "$" too, where a closing backslash delimiter in the formula rules
    // those out: the line stays a definition line, and the closing dollars
    // go on a line of their own.
    { "UnusedDefinitionHoldingADollarInAFormula", "$\\\\)\n[$]:`\n$", "$\\\\)\n[$]:`\n$\n\n" },
    { "UnusedDefinitionHoldingDollarsInADisplayFormula", "$$\\\\]\n[$$]:`\n$$",
        "$$\n\\\\]\n[$$]:`\n$$\n\n" },
    { "UnusedDefinitionInHtml", "<div>\n[1]: *x*\n</div>\n\nx <!-- a\n[2]: `y`\n-->\n",
        "<div>\n[1]: *x*\n</div>\n\nx <!-- a\n    [2]: `y`\n    -->\n\n" },
    { "CodeMakingADefinitionLine", "[;``\r[1]:~\n``", "\\[;`[1]:~`\n\n" },
    { "TabInFenceInfoAfterAnUnclosedFence", "- ```\n- ```e\t^ 4\n",
        "- ```\n  ```\n\n- ``` e  ^ 4\n  ```\n\n" },
    // Code takes no lazy lines: a fence in an item or a quote ends with it,
    // and a definition's line in the fence opened after is code.
    { "DefinitionLineInTheFenceAfterAnItemsFence", "[a]\n\n- ```\n```\n[a]:T\n```\n",
        "[a]\n\n- ```\n  ```\n\n```\n[a]:T\n```\n\n" },
    { "FootnoteLineInTheFenceAfterAnItemsFence", "[^1]\n- ```\n```\n[^1]:T",
        "[^1]\n\n- ```\n  ```\n\n```\n[^1]:T\n```\n\n" },
    { "UnusedDefinitionLineInTheFenceAfterAnItemsFence", "- ```\n```\nq\n[a]:T\n",
        "- ```\n  ```\n\n```\nq\n[a]:T\n```\n\n" },
    { "DefinitionLineInTheFenceAfterAFenceInAnItem", "[a]\n\n-\n  ```\n```\n[a]:T\n```\n",
        "[a]\n\n- ```\n  ```\n\n```\n[a]:T\n```\n\n" },
    { "DefinitionLineInTheFenceAfterAQuotesFence", "[a]\n\n> ```\n```\n[a]:T\n```\n",
        "[a]\n\n> ```\n> ```\n\n```\n[a]:T\n```\n\n" },
    { "DefinitionLineInTheFenceAfterAQuotedItemsFence", "[a]\n\n> - ```\n```\n[a]:T\n```\n",
        "[a]\n\n> - ```\n>   ```\n\n```\n[a]:T\n```\n\n" },
    { "DefinitionLineInTheFenceAfterAQuoteInAnItemsFence", "[a]\n\n- > ```\n```\n[a]:T\n```\n",
        "[a]\n\n- > ```\n  > ```\n\n```\n[a]:T\n```\n\n" },
    // A code span closed past a line end is closed at four columns in: that
    // line opens no fence, so the definition's line stays in the one after.
    { "CodeSpanClosedUnderAFenceLikeLine", "[Z0]`[``\n`\n```\n[Z0]:",
        "[Z0]```[``\n    ```\n\n```\n[Z0]:\n```\n\n" },
    { "TabbedFenceInfoAfterALongerClosingRun", "```\n````\n```\tf (\nx\n```\n",
        "```\n```\n\n``` f (\nx\n```\n\n" },
    // A heading whose formula or picture description holds lines is
    // written over lines, in a list item too.
    { "HeadingOfAFormulaOverLines", "$$a\nb$$\n---\n", "$$\na\nb\n$$\n---\n\n" },
    { "HeadingsOverLinesInItems", "- $$x\ny$$\n  ---\n- ![p\nq](u)\n  ===\n",
        "- $$\n  x\n  y\n  $$\n  ---\n- ![p\n  q](u)\n  ===\n\n" },
    // A formula keeps the blanks at its edges: a "$" that reads as a
    // price to others closes a formula here, and the text around it stays
    // as typed.
    { "FormulaClosingBeforeAWord", "Export $CC and $CXX to the shell.\n",
        "Export $CC and $CXX to the shell.\n\n" },
    { "DisplayFormulaOpeningAfterAWord", "(note the double$$). Unfortunately it is $$x$$ here.\n",
        "(note the double$$). Unfortunately it is $$x$$ here.\n\n" },
    // A display formula over lines after text on its line stays in the
    // paragraph's lines; on lines of its own it would change the page.
    { "DisplayFormulaOverLinesAfterText", "The area is $$A = \\pi\nr^2$$ for a circle.\n",
        "The area is $$A = \\pi\nr^2$$ for a circle.\n\n" },
    { "FormulaOpeningWithABlank", "a $ b$ c\n", "a $ b$ c\n\n" },
    // A formula's source holding dollars that would end it early is saved
    // between backslash delimiters.
    { "FormulaSourceHoldingADollar", "\\\\(2$\\\\(\\\\)\\\\)\n", "\\\\(2$\\\\(\\\\)\\\\)\n\n" },
    { "FormulasSourcesHoldingDollars", "$a$\\\\($\\\\)$\\\\($\\\\) and \\\\[$$\\\\(\\\\)\\\\]\n",
        "$a$\\\\($\\\\)$\\\\($\\\\) and \\\\[$$\\\\(\\\\)\\\\]\n\n" },
    { "DollarBeforeAFormulaHoldingOne", "\\$5 and \\\\(x$y\\\\)\n", "\\$5 and \\\\(x$y\\\\)\n\n" },
    // Between backslash delimiters, a formula's parentheses after a "["
    // would pair up into a link's address: the "[" is escaped.
    { "BracketBeforeAFormulaBetweenBackslashDelimiters", "[$](((\n[a]: $\n)$)",
        "\\[\\\\(](((\n    [a]: $\n    )\\\\))\n\n" },
    // A code span may open or end with a line feed: it is written inside.
    { "CodeSpansOpeningAndEndingWithALineFeed", "a `\nb` c\n\nd `e\n` f\n\ng `\n` h\n",
        "a `\nb` c\n\nd `e\n    ` f\n\ng `\n    ` h\n\n" },
    { "CodeSpanOpeningAParagraphWithALineFeed", "x\n\n`\nb` c\n", "x\n\n`\nb` c\n\n" },
    // A marker closed at a line's start closes nothing: one that the next
    // line's runs do not keep is closed before the line feed.
    // Brackets before code over lines that holds brackets read back as
    // typed: only a line that would be a definition is escaped.
    { "BracketsBeforeCodeHoldingBrackets", "[][`a\n]](`\n[]:)\n[]",
        "[][`a\n    ]](`\n\\[]:)\n[]\n\n" },
    { "BracketsBeforeCodeHoldingAReference", "[a]:`\n[][`[a]](\n`)",
        "[a]:`\n\n[][`[a]](\n    `)\n\n" },
    // Code in a strike over a line end reads back as written, its markers
    // where they stand (the fixed-order writing's are tested on their own).
    { "StrikeAroundCodeOverALineEnd", "~~`a`\n[b](u)~~\n", "~~`a`\n[b](u)~~\n\n" },
    // The page's search for a formula's closing "$" skips nothing: a "$" of
    // the text before an address or code holding one is escaped.
    { "DollarBeforeAnAddressHoldingOne", "$[~](\n[$]:)", "\\$[~]([$]:)\n\n" },
    { "DollarBeforeCodeHoldingOne", "$`\n[]:$`", "\\$`\n    []:$`\n\n" },
    // A "<" of the text before a digit or a mail address would open a tag
    // or a link.
    { "LessThanOpeningATagOrAMailAddress", "&lt;4[a](()) &lt;-@a>",
        "\\<4[a](<()>) \\<-@a>\n\n" },
    // Tabs around an address under a line the preparation takes for a
    // fence are blanks there too: the address keeps none of them.
    { "TabsAroundAnAddressUnderAFenceLikeLine", "x\n\t~~~\n[b](\n\tc\n\t)",
        "x\n\\~\\~\\~\n[b](c)\n\n" },
    // A link's text over a hard break stays one link: its break is linked.
    { "LinkTextOverAHardBreak", "[a *b*  \nc](/u) d\n\n[*  \n[]]()",
        "[a *b*  \nc](/u) d\n\n[*  \n[]]()\n\n" },
    // So does one over a line end inside an emphasis or a strike that
    // opened before it: the line feed is the link's too.
    { "LinkTextOverALineEndInEmphasis",
        "*a [b\nc](/u) d*\n\n~~e [f\ng](/v)~~\n\n**h *i [j\nk](/w)* l**\n\n*x[a\na]()*\n",
        "*a [b\nc](/u) d*\n\n~~e [f\ng](/v)~~\n\n**h *i [j\nk](/w)* l**\n\n*x[a\na]()*\n\n" },
    // And over a hard break there: the emphasis goes on over it with the
    // link, as the link opened inside it.
    { "LinkTextOverAHardBreakInEmphasis", "*a [b  \nc](/u) d*\n\n~~*x[a  \na]()*~~\n",
        "*a [b  \nc](/u) d*\n\n~~*x[a  \na]()*~~\n\n" },
    // A label named by brackets around a link (text) uses no definition:
    // the definition stays.
    { "DefinitionNamedByBracketsAroundALink", "[[a]][a]\n\n[a]:]\n[a]:a",
        "[[a](a)][a](a)\n\n[a]:]\n\n" },
    // Blanks opening a source block's first line that would put it into
    // the list before it: the list's last item stands further in.
    { "SourceBlockWithBlanksAfterAList", " - m\n  <dir\n>", " - m\n\n  <dir\n>\n\n" },
    { "SourceBlockWithBlanksAfterANumberedList", "1. a\n  2. b\n   <dl\n>\n",
        "1. a\n 2. b\n\n   <dl\n>\n\n" },
    // A nested list numbered from other than 1 cannot break into the text
    // of the item it is nested in: a blank line goes first.
    { "NestedListNumberedFromThree", "- a\n\n    3. c\n", "- a\n\n    3. c\n\n" },
    // Lists nested in the last item are written inside it, before the block.
    { "SourceBlockWithBlanksAfterANestedList", "-  a\n\n    - b\n  <?x\n- ?>\n",
        " - a\n    - b\n\n  <?x\n- ?>\n\n" },
    // So are the last item's frames: a quote, an HTML block of its own.
    { "SourceBlockWithBlanksAfterAnItemsQuote", " - >\n  <?\n-", " - >\n\n  <?\n-\n\n" },
    { "SourceBlockWithBlanksAfterAnItemsHtmlBlock", "-  <div\n  <div\n-",
        " - <div\n\n  <div\n-\n\n" },
    // An empty item's first block whose first line keeps blanks (one before
    // a break tag, or its own) starts on the line after the marker: on the
    // marker line they would be the item's, in a quote and a nested item
    // too.
    { "HtmlBlockOfABreakTagFirstInAnEmptyItem", "-\n   <br/>\n\n> -\n>    <br />\n>    x\n",
        "- \n   <br/>\n\n> - \n>    <br />\n>    x\n\n" },
    { "HtmlBlockOpeningWithBlanksFirstInAnEmptyItem",
        "1.\n    <div\n   x\n\n- a\n\n  -\n       <div\n    x\n",
        "1. \n    <div\n   x\n\n- a\n\n    - \n         <div\n      x\n\n" },
    // Lines of an HTML block in an item, like a nested empty item and a
    // fence, put the definition after the item in no fence.
    { "DefinitionAfterAnItemsHtmlBlockLikeAFence", "- W\n  <?\n  -\n  ```\n[a]:b",
        "- W\n\n    <?\n    -\n    ```\n\n[a]:b\n\n" },
    // An HTML block of a break tag: a blank before the tag keeps it the
    // block ("<br/>" opening a line marks an empty block), in a quote too.
    { "HtmlBlockOpeningWithABreakTag", " <br/>\n\n>  <br />\n\n <br/>\n foo\n",
        " <br/>\n\n>  <br />\n\n <br/>\n foo\n\n" },
    // A link's address is written with its line feeds: a heading holding
    // one stays underlined, in an item too (a hash heading is one line).
    // Brackets in a link's text after code over lines read back as typed.
    { "BracketsInLinkTextAfterCodeOverALineEnd", "`Z\n`[[]]()\n\n`Z\n`[a [b] c](/u)\n",
        "`Z\n    `[[]]()\n\n`Z\n    `[a [b] c](/u)\n\n" },
    // An item numbered from 100 on has its content five columns in or more:
    // its later blocks and nested items stand there too.
    { "ItemNumberedFromAHundredKeepsItsBlocks", "100. a\n\n     b\n\n101. c\n     - d\n\n       e\n",
        "100. a\n\n     b\n\n101. c\n     - d\n\n        e\n\n" },
    // A later block of an item in a quote that an item holds: the levels
    // count from the quote's first list (eight columns in, it was code).
    { "LaterBlocksOfAnItemInAQuoteInAnItem",
        "- > - a\n  >\n  >   b\n  >\n  >   | c | d |\n  >   | - | - |\n",
        "- > - a\n  >\n  >     b\n  >\n  >     | c | d | \n  >     | --- | --- |\n\n" },
    { "HeadingWithAnAddressOverLines", "See [the guide](/g\nuide)\n===\n\n- [a](/b\nc \"t\")\n  ---\n",
        "See [the guide](/g\nuide)\n===\n\n- [a](/b\n  c \"t\")\n  ---\n\n" },
    // The blanks before an address's or an alt text's later lines past the
    // item's content column are read as theirs: a later block of the item
    // holding one stands at the content column.
    { "AddressAndAltOverLinesInALaterBlockOfAnItem", "- a\n\n  [n](h\n  v)\n\n  ![x\n  y](p)\n",
        "- a\n\n  [n](h\n  v)\n\n  ![x\n  y](p)\n\n" },
    { "PictureSourceOverLinesInALaterBlockOfAnItem", "- a\n\n  ![t](h\n  i)\n",
        "- a\n\n  ![t](h\n  i)\n\n" },
    // An item's heading holding one is written underlined (a hash heading
    // is one line).
    { "PictureSourceOverLinesInAnItemsHeading", "- ![t](h\n  i)\n  ===\n",
        "- ![t](h\n  i)\n  ===\n\n" },
    { "AddressOverLinesInALaterBlockOfAQuotedItem", "> 1. a\n>\n>    [n](h\n>    v)\n",
        "> 1. a\n>\n>    [n](h\n>    v)\n\n" },
    // A nested item's block stands at that item's content column.
    { "AddressOverLinesInALaterBlockOfANestedItem", "- a\n  - b\n\n    [n](h\n    v)\n",
        "- a\n    - b\n\n      [n](h\n      v)\n\n" },
    { "PictureSourceOverLinesInALaterBlockOfAQuotedNestedItem",
        "> - a\n>   - b\n>\n>     ![n](h\n>     v)\n",
        "> - a\n>     - b\n>\n>       ![n](h\n>       v)\n\n" },
    // A heading's text that begins like its marker keeps it, the "#" escaped.
    { "HeadingTextBeginningLikeItsMarker", "# # o\n\n## ## p\n\n## # q\n",
        "# \\# o\n\n## \\## p\n\n## # q\n\n" },
    // Empty headings of an item lead its next heading as breaks, inside the
    // item: written apart, at the margin, they ended the list and the
    // heading after them read as code.
    { "EmptyHeadingsBeforeAHeadingInAnItem", "- a\n\n  #\n  # b\n- c\n\n  #\n  # # d\n",
        "- a\n\n    # <br/>b\n\n- c\n\n    # <br/>\\# d\n\n" },
    { "EmptyHeadingsBeforeAHeadingInAnEmptyItem", "-\n  #\n  # <br/>c\n", "- # \n\n    # <br/>c\n\n" },
    { "EmptyHeadingsBeforeAHeadingInANestedItem", "1. a\n   - b\n\n     #\n     #\n     # c\n",
        "1. a\n    - b\n\n        # <br/><br/>c\n\n" },
    { "EmptyHeadingsBeforeAHeadingAfterAQuoteInAnItem", "- > q\n  # <br/>b\n",
        "- > q\n\n    # <br/>b\n\n" },
    // A picture kept as its source is written as typed: a code span after
    // it takes a fence of another length than the source's backticks, or
    // the two pair.
    { "PictureSourceHoldingABacktickBeforeCode", "![`]()``a`` ``b``\n\n![``]()`c`\n",
        "![`]()``a`` ``b``\n\n![``]()`c`\n\n" },
    // A picture's description is written as it stands: a "<" in it that
    // opens a tag no ">" of it closes would take the ">" of an address in
    // angle brackets for its end, and the picture would be lost. The
    // address is written without them then.
    { "PictureDescriptionLeavingATagOpen", "![<e](())\n\n![a</b](c(d) e \"t\")\n",
        "![<e](\\(\\))\n\n![a</b](c\\(d\\) e \"t\")\n\n" },
    // Nor does the block write a ">" after such a picture where it can
    // help it: a text's is a reference, a link to its own text no
    // autolink, a later address in no angle brackets.
    { "GreaterThanAfterAPictureLeavingATagOpen", "![<e](x) f &gt; g\n&gt; h\n",
        "![<e](x) f &gt; g\n&gt; h\n\n" },
    { "AutolinkAfterAPictureLeavingATagOpen", "![<e](x) [http://x](http://x)\n",
        "![<e](x) [http://x](http://x)\n\n" },
    { "AddressesAfterAPictureLeavingATagOpen", "![<e](x) [a](b c) ![y](d(e))\n",
        "![<e](x) [a](b c) ![y](d\\(e\\))\n\n" },
    // Text that looks like a picture's source is written as it stands (a
    // picture that could not be loaded is one again): where the page read
    // it as text, the text's brackets before it took its "]" ("[" pairs
    // with the "]" of "[d]" over the "[](" whose address never closes, and
    // holds a link), and are written as typed, or it reads as a picture.
    { "PictureLikeTextAfterBracketsThatTookItsBracket", "[[i]()[](&lt;t&gt;![d](;)\n",
        "[[i]()[](\\<t>![d](;)\n\n" },
    { "PictureLikeTextAfterBracketsThatTookItsBracketBeforeEmphasis",
        "[*[i]()*[](&lt;t&gt;![d](;) *e*\n", "[[*i*]()[](\\<t>![d](;) *e*\n\n" },
    // Code in an emphasis is written as the page holds it, its markers
    // shared: the fixed order closed an italic and a bold as "***" (read
    // as a bold holding a star).
    { "CodeInEmphasisInBold", "**(*`c`* *c[n]()*a**\n\n**(*`c`* *`[n]()*a**\n",
        "**(*`c`* *c[n]()*a**\n\n**(*`c`* *`[n]()*a**\n\n" },
    // Over a line end too: the indent written before the code's later line
    // is layout, which the page drops (compared with it, no writing read
    // back alike, and the fixed order closed "*'***").
    { "CodeOverALineEndInEmphasisInBold", "**(*`\n`* *`[n]()*a**\n\n**[`\n`*'* *`[[]]()*a**\n",
        "**(*`\n    `* *`[n]()*a**\n\n**[`\n    `*'* *`[[]]()*a**\n\n" },
    // A link in an emphasis around a formula or a picture, which has no
    // emphasis of its own, stays one link: the emphasis goes inside it.
    { "LinkAroundAFormulaOrPictureInEmphasis", "*c [a $x$ b](/u)*\n\n*i[e ![d](g)](-)*\n",
        "*c* [*a* $x$ *b*](/u)\n\n*i*[*e* ![d](g)](-)\n\n" },
    // A link whose text opens with a line feed keeps it: the link opens
    // before it (after it, the text lost it, and the link before it of the
    // same address was taken for one with it).
    { "LinkTextOpeningWithALineFeed", "[r](a)[\ns](a)\n\n*x [\ny](b)*\n",
        "[r](a)[\ns](a)\n\n*x [\ny](b)*\n\n" },
    // So does one whose text ends with a line feed before a link to the
    // same address: the link closes after it.
    { "LinkTextEndingWithALineFeedBeforeALinkOfTheSameAddress",
        "[a\n](u)[b](u)\n\n*[c\n](v)*[d](v)\n", "[a\n](u)[b](u)\n\n[*c*\n](v)[d](v)\n\n" },
    // Also where that link's text opens with a line feed of its own.
    { "LinkTextEndingWithALineFeedBeforeALinkOfTheSameAddressOpeningWithOne",
        "[a\n](u)[\nb](u)\n", "[a\n](u)[\nb](u)\n\n" },
    // So are the blanks ending a link's text before a link to the same
    // address (the emphasis inside closes before them).
    { "LinkTextEndingWithBlanksBeforeALinkOfTheSameAddress", "[a ](u)[b](u) [*c* ](v)[d](v)\n",
        "[a ](u)[b](u) [*c* ](v)[d](v)\n\n" },
    // An address's last line opening with "[" and no "]" is escaped where
    // the block goes on: the "]:" after the link made the line one the
    // page keeps as typed, the italic's star with it.
    { "AddressLineOpeningABracketBeforeAColon", "*[a](x\n[)]:b\nc*\n",
        "[*a*](x\n\\[)*\\]:b\nc*\n\n" },
    // A title's such line takes no escape: the title is in single quotes,
    // as the page kept the line as text with its double quotes escaped,
    // and the link was text.
    { "TitleLineOpeningABracketBeforeAColon", "[^](\r'\r[')]:e\n",
        "[^]( '\n[')]:e\n\n" },
    // Code in a link opening the line, whose "]" a ":" follows, is padded
    // where the blank before its closing backtick ends the address there:
    // written close, the line was a definition.
    { "CodeEndingADefinitionHeadInALinkOpeningTheLine", "[`\n[a]:T\n`]()\n",
        "[` [a]:T `]()\n\n" },
    // So is it with code over a line feed right after the link: that code
    // is a span of its own, which leaves the link's code on its line.
    { "CodeEndingADefinitionHeadInALinkBeforeCodeOverALineEnd", "[`\n[a]:T\n`]()`\n`\n",
        "[` [a]:T `]()`\n    `\n\n" },
    // The same with text and a bracket in that code.
    { "CodeEndingADefinitionHeadInALinkBeforeBracketedCodeOverALineEnd", "[`\n[J]:T\n`](/u)`x\n[`\n",
        "[` [J]:T `](/u)`x\n    [`\n\n" },
    // Code in a quote takes no lazy line: a number under it opens a list
    // after the quote.
    { "NumberAfterAQuotedTable", "> | a | b |\n> | - | - |\n7.\n", "> | a | b | \n> | --- | --- |\n\n7. \n\n" },
    { "NumberAfterAQuotedTagInAnItem", "- ><d>\n  0.\n", "- > <d>\n\n    0. \n\n" },
    { "NumberAfterAQuotesIndentedCode", "> a\n>\n>     c\n7.\n", "> a\n>\n> ```\n> c\n> ```\n\n7. \n\n" },
};

INSTANTIATE_TEST_SUITE_P(ReadAlike, SavedPage, testing::ValuesIn(kReadAlikeCases), SavedPageName);

// Empty blocks of an item that no markdown keeps in their place: they lead
// the item's next paragraph or heading, so that the list and what the page
// shows stay (the next load leaves out empty blocks before an item's
// paragraph, as it leaves out those it makes itself). Before the item's
// code, quote, rule or table they stand at its content column.
class ItemEmptyBlocksPage : public testing::TestWithParam<SavedPageCase>
{
};

TEST_P(ItemEmptyBlocksPage, KeepsTheListAndWhatItShows)
{
    const SavedPageCase &c = GetParam();
    const auto result = runRoundTrip(QString::fromUtf8(c.page));
    EXPECT_EQ(result.md1.toStdString(), c.saved);
    const QStringList before = ContentOf(c.page);
    const QStringList after = ContentOf(c.saved);
    EXPECT_EQ(checkStructure(before, after).toStdString(), "")
        << "before:\n" << before.join('\n').toStdString() << "\nafter:\n"
        << after.join('\n').toStdString();
}

const SavedPageCase kItemEmptyBlocksCases[] = {
    { "EmptyHeadingBeforeTextInAnItem", "- m\n\n  #\n  x\n", "- m\n\n    <br/>x\n\n" },
    { "EmptyHeadingBeforeADefinitionInAnItem", "- a\n\n  #\n\n  []:x\n\n  b\n",
        "- a\n\n  []:x\n\n    <br/>b\n\n" },
    { "EmptyBlockBeforeCodeInAnItem", "- #\n\n  <br/>\n\n  ```\n  x\n  ```\n",
        "- # \n\n  <br/>\n\n    ```\n    x\n    ```\n\n" },
    { "EmptyBlockBeforeAQuoteInANestedItem", "- a\n  - ## b\n\n    <br/>\n\n    > q\n",
        "- a\n    - ## b\n\n      <br/>\n\n        > q\n\n" },
    { "EmptyBlockBeforeATableInAQuotedItem", "> 1. #\n>    <br/>\n>    | a |\n>    | - |\n",
        "> 1. # \n>\n>    <br/>\n>\n>     | a | \n>     | --- |\n\n" },
    { "EmptyBlockAfterANestedEmptyItemBeforeARule", "- \n    - \n\n  <br/>\n\n  ---\n",
        "- \n    - \n\n  <br/>\n\n    ---\n\n" },
    // After an item's heading the load puts them at the margin, the item's
    // next paragraph still in the item: leading it at the item's content
    // column, they read back so, and the item's code after them stays its.
    { "EmptyBlockAfterAnItemsHeadingBeforeTextAndCode", "- a\n--\n<br/>F\n\t~~~\n",
        "- ## a\n\n  <br/>F\n\n    ```\n    ```\n\n" },
    { "EmptyBlocksAfterAnItemsHeadingBeforeText", "- # a\n\n  <br/><br/>F\n\n  G\n",
        "- # a\n\n  <br/><br/>F\n\n    G\n\n" },
};

INSTANTIATE_TEST_SUITE_P(Pairs, ItemEmptyBlocksPage, testing::ValuesIn(kItemEmptyBlocksCases),
    SavedPageName);

// Text of a nested item after a definition that ended the item where it
// stands (a blank quote line before it): no markdown puts the text back in
// the nested item, so it stands in the first-level item (nested deeper it
// would read as code).
const SavedPageCase kEndedNestedItemCases[] = {
    { "TextAfterAnUnusedDefinitionOpeningAnEmptyNestedItemInAQuote", ">+ -\n[]:.\na\n",
        "> - \n>     - \n>\n>   []:.\n>\n>     a\n\n" },
};

INSTANTIATE_TEST_SUITE_P(EndedNestedItem, ItemEmptyBlocksPage,
    testing::ValuesIn(kEndedNestedItemCases), SavedPageName);

// Pages another reader reads otherwise (R5): the save still reads back as
// itself and keeps what the page shows (R1 to R4).
class DialectPage : public testing::TestWithParam<SavedPageCase>
{
};

TEST_P(DialectPage, SavesAsItself)
{
    const SavedPageCase &c = GetParam();
    const auto result = runRoundTrip(QString::fromUtf8(c.page));
    EXPECT_EQ(result.md1.toStdString(), c.saved);
    EXPECT_EQ(result.md2.toStdString(), c.saved);
    EXPECT_TRUE(result.passed() || result.failedRule == 5)
        << "R" << result.failedRule << ": " << result.difference.toStdString();
}

const SavedPageCase kDialectPageCases[] = {
    // A definition line the page keeps as typed, opening a block of an
    // item whose text stands four columns in (under a table-like line's
    // header, or a heading): no definition is read there, so the save
    // writes the code it shows as.
    { "KeptDefinitionInAnItemFourColumnsIn", "77.\n`\n[`]:||`\n-|-|-",
        "77. `\n\n    ``` html\n    [`]:||`\n    ```\n\n    -|-|-\n\n" },
    { "KeptDefinitionUnderAnItemsHeading", "10. a\n===\n[b]:c\n",
        "10. # a\n\n    ``` html\n    [b]:c\n    ```\n\n" },
    { "KeptDefinitionInAnItemRenumberedToTen", "9. a\n9. b\n[c]:|d\n-|-\n",
        "9. a\n10. b\n\n    ``` html\n    [c]:|d\n    ```\n\n    -|-\n\n" },
    // A link's text is read over raw HTML: a backtick or "]" in a tag
    // neither opens code nor ends the text.
    { "TagsHoldingBackticksInLinkText", "[<l``]>``]()`\n`m\n\n[[<d`\n[>]]()`\n",
        "[<l``]>``]()`\n    `m\n\n[[<d`\n    [>]]()`\n\n" },
    // A definition line the page keeps as typed under a quote's line: the
    // save writes it in the quote, where it is the quote's text and its
    // backticks pair with those before unless these are escaped.
    { "KeptDefinitionLineUnderAQuotesLine", "> ``a [n](/u\n[``)]: b\n",
        "> \\`\\`a [n](/u\n> [``)\\]: b\n\n" },
    // An address's last line opening with "[" is written as it stands
    // where no "]:" follows the link on it: the page keeps no such line as
    // typed.
    { "AddressLineOpeningABracketBeforeNoColon", "&#96;&#96;a [n](</u\n[``>) b\nc\n",
        "\\`\\`a [n](/u\n[``) b\nc\n\n" },
    // A formula after the link on that line is written as its source,
    // whose "]:" makes the line a definition's as well: escaped, the line
    // is no definition, and the formula stays one.
    { "AddressLineOpeningABracketBeforeAFormulaHoldingAColon", "[n](;\n\\[``)_x$]:s$\n",
        "[n](;\n\\[``)_x$]:s$\n\n" },
    // A title over a line of "[]:" is written without the escapes the load
    // keeps that line's marks with (one closed the title: no link).
    { "TitleOverALineOfNoLabel", "[a](/u\n\"\"\n[]: b\")\n", "[a](/u '\"\n[]: b')\n\n" },
    { "TitleClosedOnALineOfNoLabel", "[e]( \"\n[]:'\")\n", "[e]( \"\n[]:'\")\n\n" },
    // An address over lines holding a definition's line: the escape after
    // it stays one escape.
    { "UnusedDefinitionInALinkAddress", "[d](x\n[]:)[\n", "[d](x\n[]:)\\[\n\n" },
    // One that would be a definition in the saved page, once the code
    // span after it no longer ends its line, is escaped.
    { "DefinitionLineInALinkAddress", "[e](h\n[1]:) `\n`[1]",
        "[e](h\n\\[1]:) `\n    `[1]\n\n" },
    // A header's columns are its cells as read: pipes in its code split
    // none, so a header of code over a wider underline is no table, and a
    // table's code cell holding a pipe reads back as one cell.
    { "PipesInCodeOverAnUnderline", "`||`\n-|-|-\n-:\n", "`||`\n\\-|-|-\n-:\n\n" },
    // A title ends with its own quote: the address runs to the ")" (its
    // quote after a blank written escaped).
    { "TitleEndingInTheOtherQuote", "[b](u 'c' d\")\n", "[b](<u \\'c' d\">)\n\n" },
    { "TableHeaderCodeHoldingAPipe", "| `a|b` | c |\n|---|---|\n| d | e |\n",
        "| `a|b` | c | \n| --- | --- |\n| d | e | \n\n" },
    // A formula's source holding dollars is saved between backslash
    // delimiters, over lines too; one ending in a backslash or a dollar
    // keeps a blank after it (the backslash would escape either closing
    // delimiter, the dollar close the formula early).
    { "DisplayFormulaOverLinesHoldingDollars", "x \\\\[a$$b\n$c\\\\] z\n",
        "x \\\\[a$$b\n    $c\\\\] z\n\n" },
    { "FormulaSourceEndingInABackslash", "$a\\ $ and \\\\(b\\\\ \\\\)\n", "$a\\ $ and $b\\\\ $\n\n" },
    { "FormulaSourceEndingInADollar", "$$$ $$\n", "$$$ $$\n\n" },
    // Cells past a row's columns join its last cell here (others drop
    // them): a formula there may hold their pipes.
    { "FormulaInBackslashesOverASurplusCellsPipe", "| a |\n|-|\n| \\\\[|\\\\] |\n",
        "| a | \n| --- |\n| $$|$$ | \n\n" },
    // An address's quote after a blank is escaped: this reader would take
    // it for a title's, the address cut there.
    { "QuoteAfterABlankInAnAddress", "[f]( 'a 'b)", "[f](<'a \\'b>)\n\n" },
    // An empty quote takes no lazy lines: the definition under it, unused,
    // is shown and saved as typed after the quote.
    { "UnusedDefinitionOverLazyLinesOfAQuote", "[x]: /a\n\n>>\n[x]:\n/b\n",
        "[x]: /a\n\n> >\n\n[x]:\n/b\n\n" },
    // The line feed before an address is dropped: its line like a table's
    // underline, now under the paragraph's first line, is escaped.
    { "AddressOverTableLikeLines", "[t](\n||\n-|-\ng)", "[t](||\n\\-|-\ng)\n\n" },
    // An address's line that would open a block at a line start (an item,
    // a heading, a first numbered item, a fence) keeps a backslash, which the
    // address loses on the load; a line four columns in carries on the block.
    { "AddressLinesOpeningBlocks", "[~](\n\t~~~\n\\-\tb)\n\n[a](x\n\\# y\n1\\. z\n\\```\n    - w)\n",
        "[~](<~~~\n\\-  b>)\n\n[a](<x\n\\# y\n1\\. z\n\\```\n    - w>)\n\n" },
    // A break mark opening a line under text ends the block there, in
    // emphasis and in an item too (whose next block is a later paragraph of
    // the item): the line feed before it is no part of the text, nor the
    // rest a fence.
    { "BreakMarkOpeningASecondLine", "x\n<br />~~~B", "x\n\n\\~\\~\\~B\n\n" },
    { "BreakMarksOpeningLinesInEmphasisAndAnItem", "*a\n<br/>b*\n\n- c\n  <br/>d\n",
        "*a*\n\n*b*\n\n- c\n\n    d\n\n" },
    { "BreakMarkInAnItemsText", "- t<br/>u\n- v\n", "- t\n\n    u\n\n- v\n\n" },
    // A paragraph after an empty item keeps a break mark before it on the
    // marker line: alone there it would be the item's text.
    { "BreakMarkOpeningAnItemsText", "- a\n- <br/>b\n", "- a\n- <br/>b\n\n" },
    // Code over lines opening a link's text at a line start: the "["
    // opens the line, so the code's backticks open no fence there and the
    // code stays one span, past a "]:" that on the link's line made it a
    // definition's.
    { "CodeOverLinesOpeningLinkTextAfterABreakMark", ":[<br/>`]:\n``\n`]()",
        ":\n\n[```\n]:\n    ``\n     ```]()\n\n" },
    // A definition's tabs read as the page's other tabs (an inline address
    // or title never holds one): a tab alone after the colon is no address,
    // inside "<...>" or a title it is the spaces the line shows.
    { "TabsInDefinitions", "[a]\n[a]:\t\n\n[b] [c]\n\n[b]:\te\t\n[c]: <v\tw> \"t\tu\"\n",
        "[a]\n\\[a]:    \n\n[b](e) [c](<v w> \"t   u\")\n\n" },
    // A "[" before a formula is escaped where the formula's source would
    // make it a link's: the page looks for the link's "]" past code spans,
    // not formulas (this formula's backtick pairs with an escaped one).
    { "BracketBeforeAFormulaHoldingABacktick", "[$`$[``a](u)` ``` ```",
        "\\[$`$[\\`\\`a](u)\\` ` `\n\n" },
    // The page takes the outer "[" for this link: the "[" of its text is
    // escaped, or it would pair with the link's "]" and take the address.
    { "BracketInLinkText", "[``[](\n[]:``\n[]:)", "[\\`\\`\\[]([]:``\n[]:)\n\n" },
    // An address ending in a quote after an escaped ")" (from a definition):
    // the quote of the page before the link is no quotation it closes.
    { "EscapedParenthesisAndAQuoteEndingAnAddress", "\"``\n[a]:<>`\n[a]:)\"",
        "\"\\`\\`\n[a](\\)\"):<>\\`\n\n" },
    // An italic opened inside a bold and closed with it: "***" would close
    // the bold at its first two stars.
    { "ItalicClosingWithItsBold", "**b*[<br/>```-`[a]``*o**`\n[a]:o",
        "**b*****[***\n\n***```-`[a](o)``*****o**`\n\n" },
    // Blanks or a line feed write nothing before the markers the next run
    // closes: an italic dropped there closes with the bold that run drops.
    // A bold and an italic opened as one "***" close as one too, the bold
    // opened again after them ("***a*" read as a star and the bold "a*").
    { "ItalicClosingWithItsBoldOverBlanksOrALineEnd",
        "**a*n* $x$**\n\n**o*$a$~*\nd**\n\n**b*c  \nd*\ne**\n",
        "**a*****n*** $x$\n\n**o**$a$***~***\n**d**\n\n**b*****c***  \n***d***\n**e**\n\n" },
    // Over a line end too: the bold closes before it, as a marker after it
    // closes nothing.
    { "ItalicClosingWithItsBoldAfterALineEnd", "**a\n*h$p$*e**\n", "**a**\n***h***$p$**e**\n\n" },
    // An italic after blanks or a line end, opening one that closes with
    // the bold: the bold is closed and opened again before it, and so it
    // is before the italic ending there ("*b***" read as the bold "a*b"
    // and a star).
    { "ItalicsApartByBlanksClosingWithTheirBold",
        "**(*`* *[$$$$*a**\n\n**a *b* *c* *d*$x$**\n\n**a *b*\n*c*$x$ e**\n",
        "**(*****`*** ***[***$$ $$**a**\n\n**a** ***b*** ***c*** ***d***$x$\n\n**a** "
        "***b***\n***c***$x$ **e**\n\n" },
    // A bold in a link inside an italic opens in the link's text, which is
    // read on its own: the link stays whole (closed before the bold with the
    // italic, it was two links).
    { "BoldInALinkInsideAnItalic", "*x [a **n** b](/u) c*\n\n*)[*\n**n**]()*\n",
        "*x [a **n** b](/u) c*\n\n*)[*\n**n**]()*\n\n" },
    // A backtick of the text after a picture whose description holds one
    // is written as its reference: escaped, it still closed the code span
    // that the picture's backtick opened.
    { "BacktickAfterAPictureHoldingOne", "*![`](p)*&#96;\n", "![`](p)&#96;\n\n" },
    // Where the text's backtick closes the description's, the brackets
    // make no picture: the star closes no italic over them.
    { "BacktickClosingTheOneOfAPictureInAnItalic", "*![`](p)*`>z`\n", "*![`](p)*`>z`\n\n" },
    // Code after it takes a fence of another length than the picture's
    // backticks, or the two pair.
    { "CodeAfterAPictureHoldingABacktick", "![`](p)``*``\n", "![`](p)``*``\n\n" },
    // Brackets whose "]" a code span holds make no picture: the text and
    // code save as they stand.
    { "CodeHoldingTheBracketsOfAPicture", "![[``]`](``) [a](u)\n", "![[``]`](``) [a](u)\n\n" },
    // So are the backticks of its address.
    { "BackticksInTheAddressOfAPictureHoldingOne", "![``](\n[]:``)\n", "![``]([]:\\`\\`)\n\n" },
    // An address line of "[]:" is escaped, or the emphasis after the
    // picture on that line showed as typed.
    { "PictureAddressLineOfNoLabelBeforeAnItalic", "![a](x\n[]:b )*c*\n", "![a](x\n\\[]:b)*c*\n\n" },
    // Escaped, they make single backticks, which close one of the
    // description as well: a run is written whole where the description
    // has none as long, else parted in two runs it has none as long.
    { "BackticksInTheAddressOfAPictureHoldingASingleOne", "![`](``)\n", "![`](``)\n\n" },
    { "BackticksInTheAddressOfAPictureHoldingRunsAsLong", "![` ````][a]\n\n[a]: ````\n",
        "![` ````](``\\``)\n\n" },
    // Where no writing keeps a run apart from every run of the description,
    // the one the description leaves open is what it must not close: a
    // single backtick left open, the run is written whole.
    { "BackticksInTheAddressOfAPictureLeavingASingleOneOpen", "![`a``](``)\n",
        "![`a``](``)\n\n" },
    // The page's searches for a closing quote or star skip code and links,
    // not formulas: one of the text before a formula holding one is
    // escaped.
    { "QuoteBeforeAFormulaHoldingOne", "\"$\n[]:\"\n$", "\\\"$[]:\"$\n\n" },
    { "StarBeforeAFormulaHoldingOne", "*a $\n[]:b*\n$", "\\*a $[]:b*$\n\n" },
    // The page keeps a line of "[]:" as text, its marks as typed: an
    // address's one is escaped where more of the block follows the link.
    // Quotes of the text before an italic holding one would pair with it
    // into a quotation over the italic's opening star: every double quote
    // is escaped.
    { "QuotesBeforeAnItalicHoldingOne", "\"\"*\"<br/>*\"\"", "\\\"\\\"*\\\"*\n\n\"\"\n\n" },
    { "LineOfNoLabelInAnAddressBeforeCode", "[n](&\n[]:a\n)`a`", "[n](&\n\\[]:a)`a`\n\n" },
    // A link opening a line, whose first "]" (escaped or not) a ":"
    // follows, would be a definition: the ":" is escaped.
    { "LinkTextLikeADefinitionOpeningALine", ":[<br/>[]:]()\n\nSee [<br/>[]: notes](/n)",
        ":\n\n[[]\\:]()\n\nSee \n\n[[]\\: notes](/n)\n\n" },
    // An empty item of a quote leaves no paragraph: a definition after it
    // is read, kept as the item's source block.
    { "UnusedDefinitionAfterAnEmptyQuotedItem", ">-\n[]:(", "> - \n>   []:(\n\n" },
    // After a blank line a quote's line opens a block: a definition there
    // is read.
    { "UnusedDefinitionInAQuoteAfterABlankLine", ">\n-\n]\n>[`]:`", ">\n\n- ]\n\n> [`]:`\n\n" },
    // A definition opening an empty nested item is its lazy line, written
    // where a definition is read.
    { "UnusedDefinitionOpeningAnEmptyNestedItem", "- -\n[]:\n~~~", "- \n    - \n  []:\n  ~~~\n\n" },
    // After the nested item's code it is no lazy line: it stands after the
    // list, and so does its "~~~" line (eight columns in it opened a fence).
    { "UnusedDefinitionAfterANestedItemsCode", "- \n    - ```\n      x\n      ```\n[]:\n~~~",
        "- \n    - ```\n      x\n      ```\n\n[]:\n~~~\n\n" },
    // Past three columns no definition is read: one opening an empty item
    // numbered from 10 on stays its lazy line.
    { "UnusedDefinitionOpeningAnEmptyItemNumberedFromTen", "15.\n[]:`a`\n", "15. \n[]:`a`\n\n" },
    // A definition's line after a nested item's code ends the list: the
    // blocks after it stand after the list too (eight columns in, code).
    { "BlocksAfterAnUnusedDefinitionOfANestedItem", "- -     x\n[]:[\n        y\n",
        "- \n    - ```\n      x\n      ```\n\n[]:[\n\n```\n    y\n```\n\n" },
    // In a quote, after a nested empty item's marker line, a definition
    // follows a blank quote line (the line right after is the item's text).
    { "UnusedDefinitionOpeningAnEmptyNestedItemInAQuote", ">- -\n[]:a\n",
        "> - \n>     - \n>\n>   []:a\n\n" },
    // Dashes opening an item's underlined heading would make its marker
    // line a rule: they are escaped.
    { "DashesOpeningAnItemsUnderlinedHeading", "-\n--\n[a](b\nc)\n  ---\n",
        "- \\--\n  [a](b\n  c)\n  ---\n\n" },
    // A formula holding a "](" whose address never closes is read whole in
    // a link's text: the code after it is the link's, whatever its fence.
    { "FormulaOverAnUnclosedAddressInLinkText", "[$`]($`[``]`]()\n",
        "[$`]($```[``]```]()\n\n" },
    // A formula whose text holds a "$" is saved in backslashes: its "]"
    // ends no link text there either, and the link stays one.
    { "FormulaInBackslashesInLinkText", "[$]\n[$]:s\n$[]]()\n", "[\\\\(]\n    [$]:s\\\\)[]]()\n\n" },
    // A formula of "[]:" in a link opening a line goes on the next line,
    // indented so that the line is the paragraph's (no definition), where
    // written as typed it would read as one: under indented code. One with
    // its closing blank reads as typed, and is saved so.
    { "FormulaOpeningALineOfNoLabelInALink", "[$[]:! $](/u)\n\n\t~~~\n[$[]:$](/v)\n",
        "[$[]:! $](/u)\n\n```\n~~~\n```\n\n[$\n    []:$](/v)\n\n" },
    // Taken out, the definition left the fence in the item and the brackets
    // in code, where they name nothing; kept as text, it ends the item, and
    // the brackets stand after the fence. They stay text, escaped: saved
    // as they stand they named it once the save read it as a definition.
    { "BracketsNamingADefinitionKeptAsText", "- a\n\n [b]:u\n  ```\n```\n[x][b] ![b]\n",
        "- a\n\n [b]:u\n\n```\n```\n\n\\[x]\\[b] !\\[b]\n\n" },
    // A star between blanks in an italic is escaped: it ended the page's
    // search for the closing star, and the italic read as text.
    { "LoneStarInAnItalicAfterAHardBreak", "*[  \n]( * )*\n",
        "*\\[*  \n*\\]( \\* )*\n\n" },
    // A break mark in a reference's text, whose label another reader
    // takes for a definition's: the part after the mark, a tab's blanks,
    // keeps its address.
    { "TabAfterABreakMarkInAReference", "[<br/>\t][a]\n[a]:a", "<br/>\n\n[&#32; ](a)\n\n" },
    // A backslash ending a link's text on its line stays as typed only
    // where the line feed follows it; where the link closes before the line
    // feed, its "]" follows, which the backslash would escape: it is
    // escaped itself, or the link read back as text.
    { "BackslashEndingLinkTextBeforeItsLineFeed", "[a\\\n](u)b\n", "[a\\\\](u)\nb\n\n" },
    { "BackslashAloneInLinkTextBeforeItsLineFeed", "x [\\\n](u)*y*\n",
        "x [\\\\](u)\n*y*\n\n" },
    // A formula over a definition line holding a "$", with a "\\)" after
    // it: the formula's "$" closes it on a line of its own.
    { "DollarInAnUnusedDefinitionInAFormulaBeforeABackslashParenthesis",
        "$x\n[a]: $\n\\\\)$\n", "$x\n[a]: $\n\\\\)\n$\n\n" },
    // In a quote that line is a definition only at the margin, a lazy line
    // of the quote's paragraph, as the page had it.
    { "DollarInAnUnusedDefinitionInAQuotedFormulaBeforeABackslashParenthesis",
        "> $x\n[a]: $\n\\\\)$\n", "> $x\n[a]: $\n> \\\\)\n> $\n\n" },
    // A formula's backtick opens code for the page's search for an
    // italic's closing star, which then takes a star inside the code that
    // follows: the star before is escaped (the line of "[]:" kept the
    // page's own star as typed).
    { "StarBeforeAFormulaHoldingABacktickAndCodeHoldingAStar", "*x $`$`\n[]:*`\n",
        "\\*x $`$`\n    []:*`\n\n" },
    // Brackets around break marks alone are text: as a link they held no
    // character once the load split the block at each mark, and the link
    // and its address vanished from the page. Another reader reads the
    // marks as breaks in a link.
    { "BreakMarkAloneInLinkText", "x [<br/>](a) y\n", "x [\n\n](a) y\n\n" },
    { "BreakMarkInAnItalicAloneInLinkText", "[*<br/>*](a \"t\")\n", "[\n\n](a \"t\")\n\n" },
    { "BreakMarkAndLineFeedAloneInLinkText", "[\n<br/>\n<br />](a)\n", "[\n\n<br/>\n\n](a)\n\n" },
    // Link text of a break mark alone would part its block with no
    // character left to hold the address: the brackets stay text.
    { "LinkTextOfABreakMarkAlone", ":[<br/>](u)\n", ":[\n\n](u)\n\n" },
    // Blanks between two links of one address stay in the link they end or
    // open: written between the links, they parted what reads as one link.
    { "BlanksBetweenTwoLinksOfOneAddress", "[a ](/u)[b](/u) [c](/u)[ d](/u \"t\")\n",
        "[a ](/u)[b](/u) [c](/u)[ d](/u \"t\")\n\n" },
    // So do blanks before a link of the same address opening with a line
    // feed.
    { "BlanksBeforeALinkOfOneAddressOpeningWithALineFeed", "[a ](/u)[\nb](/u)\n",
        "[a ](/u)[\nb](/u)\n\n" },
};

INSTANTIATE_TEST_SUITE_P(
    Dialect, DialectPage, testing::ValuesIn(kDialectPageCases), SavedPageName);

// A line of code, of a formula or of raw HTML cannot be escaped: one that
// would read as block syntax, or make the line above a heading or a table,
// is indented past where blocks start.
const SavedPageCase kUnescapableLineCases[] = {
    { "CodeClosingAtALineStart", "`[``\n`D\n", "```[``\n    ```D\n\n" },
    { "TextAfterCodeClosingAtALineStart", "x ``a\n`` b``` c\n",
        "x `a\n    ` b``` c\n\n" },
    { "CodeLineLikeAHeading", "x `a\n    # b` c\n", "x `a\n    # b` c\n\n" },
    // The fence suits the code's every line.
    { "BacktickOnALaterLineOfCode", "x ``a\n` b`` c\n", "x ``a\n    ` b`` c\n\n" },
    { "FormulaLinesLikeATable", "$$|\n|-$$\n", "$$\n    |\n    |-\n$$\n\n" },
    { "RawHtmlLineLikeAFence", "<Q\n    ```>Q\n", "<Q\n    ```>Q\n\n" },
    { "RawHtmlLineLikeAnItem", "x <a\n    - b>\n", "x <a\n    - b>\n\n" },
};

INSTANTIATE_TEST_SUITE_P(
    UnescapableLine, SavedPage, testing::ValuesIn(kUnescapableLineCases), SavedPageName);

// A link in link text: the inner link stands, and the outer brackets and
// address stay on the page as text, as every reader shows them.
const SavedPageCase kLinkInLinkTextCases[] = {
    { "LinkIsAllOfTheText", "I [[a](u)](v)\n", "I [[a](u)](v)\n\n" },
    { "EmptyAddresses", "[[*]()]()", "[[*]()]()\n\n" },
    { "TextAroundTheInnerLink", "See [the guide, [part two](/p2) and more](/g) first.\n",
        "See [the guide, [part two](/p2) and more](/g) first.\n\n" },
    { "InsideStrongText", "[**the [log](/l) linked**](/n)\n", "[**the [log](/l) linked**](/n)\n\n" },
    { "ThreeDeep", "[[[a](u)](v)](w)\n", "[[[a](u)](v)](w)\n\n" },
    // The reference after the outer text is a link of its own, saved inline.
    { "InsideReferenceLinkText", "[a [b](/u)][r]\n\n[r]: /r\n", "[a [b](/u)][r](/r)\n\n" },
    { "PictureInLinkText", "[![a](p.png) b](/v)\n", "[![a](p.png) b](/v)\n\n" },
    // A picture that is all of a link's text keeps the link, one of no
    // address too.
    { "PictureInALinkOfNoAddress", "[![a](p.png)]()\n", "[![a](p.png)]()\n\n" },
    { "LinkInPictureDescription", "![a [b](/u)](p.png)\n", "![a [b](/u)](p.png)\n\n" },
};

INSTANTIATE_TEST_SUITE_P(
    LinkInLinkText, SavedPage, testing::ValuesIn(kLinkInLinkTextCases), SavedPageName);

// Links to one address side by side stay as many links (they were saved as
// one, their texts joined).
const SavedPageCase kLinksSideBySideCases[] = {
    { "Two", "[a](u)[b](u)\n", "[a](u)[b](u)\n\n" },
    { "Three", "[a](u)[b](u)[c](u)\n", "[a](u)[b](u)[c](u)\n\n" },
    { "EmphasisEndingTheFirst", "[*a*](u)[b](u)\n", "[*a*](u)[b](u)\n\n" },
    { "SameTitle", "[a](u \"t\")[b](u \"t\")\n", "[a](u \"t\")[b](u \"t\")\n\n" },
    { "PictureAsTheFirst", "[![a](p.png)](u)[b](u)\n", "[![a](p.png)](u)[b](u)\n\n" },
    { "FormulaAsTheSecond", "[a](u)[$x$](u)\n", "[a](u)[$x$](u)\n\n" },
    { "Autolinks", "<http://h.org><http://h.org>\n", "<http://h.org><http://h.org>\n\n" },
    { "MarkerAsTheFirstText", "[*](u)[b](u)", "[*](u)[b](u)\n\n" },
};

INSTANTIATE_TEST_SUITE_P(
    LinksSideBySide, SavedPage, testing::ValuesIn(kLinksSideBySideCases), SavedPageName);

// A link whose text is blanks alone keeps its address: brackets around
// blanks read as text, so its first blank is written as a reference.
const SavedPageCase kLinkOfBlanksCases[] = {
    { "BlankAsAReference", "x [&#32;](a) y\n", "x [&#32;](a) y\n\n" },
    { "TabThenBlankWithATitle", "x [&#9;&#32;](a \"t\") y\n", "x [&#9; ](a \"t\") y\n\n" },
    // A break mark in a link's text parts it in two blocks: the part after
    // the mark holds the blanks of a tab alone, and the part before nothing.
    { "TabAfterABreakMark", "[<br/>\t](a)\n", "<br/>\n\n[&#32; ](a)\n\n" },
    { "BlankAfterABreakMark", "[y<br/> ](a)\n", "[y](a)\n\n[&#32;](a)\n\n" },
    { "BreakMarkInAReferencesText", "x [ <br/>\t][r]\n\n[r]: /u\n",
        "x [&#32;](/u)\n\n[&#32;  ](/u)\n\n" },
    // Outside a paragraph the blanks at a block's edges are layout: not
    // those that are all of a link's text.
    { "AllOfAHeading", "# [&#32;](a)\n", "# [&#32;](a)\n\n" },
    { "AllOfAnItem", "- [&#32;&#9;](a)\n- b\n", "- [&#32;&#9;](a)\n- b\n\n" },
    { "AllOfACell", "| a |\n|-|\n| [&#32;](a) |\n", "| a | \n| --- |\n| [&#32;](a) | \n\n" },
    // A line feed alone (a soft break) is such a link's text as well: the
    // reference keeps the line too, and a link that opens a line.
    { "LineFeedAsAReference", "x [&#10;](a) y\n", "x [&#10;](a) y\n\n" },
    { "LineFeedOpeningALine", "x\n[&#10;](a)\n", "x\n[&#10;](a)\n\n" },
    { "LineFeedBeforeAnAutolink", "[\n<i@v>[]]()\n", "[&#10;]()<i@v>[[]]()\n\n" },
    { "LineFeedInAnItalic", "*[&#10;](a)*\n", "[*&#10;*](a)\n\n" },
    { "LineFeedAllOfACell", "| a |\n|-|\n| [&#10;](a) |\n",
        "| a | \n| --- |\n| [&#10;](a) | \n\n" },
};

INSTANTIATE_TEST_SUITE_P(
    LinkOfBlanks, SavedPage, testing::ValuesIn(kLinkOfBlanksCases), SavedPageName);

} // namespace
