/*
 * Builds a fixed, named list of markdown input generators, each taking a byte target n and
 * returning a string of roughly that size shaped to push a parser into its worst-case paths. The
 * list is a function-local static, so it is built once on the first call and every caller then
 * shares the same vector. Most generators repeat one short unit through RepeatTo, and the rest
 * build their text in small loops that stop once the target is reached.
 */
#pragma once

// Inputs that drive a parser of this design into its quadratic corners.
// Shared by the tests (which check that they finish and lose nothing) and
// the benchmark (which measures how time grows from n to 10n bytes).

#include <string>
#include <vector>

namespace pennaro::markdown {

// One named case; make returns about n bytes.
struct PathologicalInput
{
    const char *name;
    std::string (*make)(size_t n); // about n bytes
};

// Appends whole units until the size reaches n, so it can overshoot by up to unit.size() - 1
// bytes: "*a" with n = 5 gives "*a*a*a", six bytes, and n = 0 gives an empty string. The reserve
// covers that overshoot.
inline std::string RepeatTo(const std::string &unit, size_t n)
{
    std::string s;
    s.reserve(n + unit.size());
    while (s.size() < n)
        s += unit;
    return s;
}

inline const std::vector<PathologicalInput> &PathologicalInputs()
{
    static const std::vector<PathologicalInput> inputs = {
        { "NestedBrackets",
            [](size_t n) { return std::string(n / 2, '[') + "a" + std::string(n / 2, ']'); } },
        { "StarA", [](size_t n) { return RepeatTo("*a", n); } },
        { "Quotes", [](size_t n) { return std::string(n, '>') + " a\n"; } },
        { "Backticks", [](size_t n) { return "a " + std::string(n, '`'); } },
        { "OpenLinks", [](size_t n) { return RepeatTo("[a](", n); } },
        { "DeeperListItems",
            [](size_t n) {
                // Each line is indented one space more than the one before it, so the list nests
                // deeper on every line.
                std::string s;
                for (size_t depth = 0; s.size() < n; ++depth)
                    s += std::string(depth, ' ') + "- a\n";
                return s;
            } },
        { "PipeLine", [](size_t n) { return std::string(n, '|') + "\n"; } },
        { "BracketStarPairs", [](size_t n) { return RepeatTo("[*]", n); } },
        { "DoubleOpeners", [](size_t n) { return "**x " + RepeatTo("*y ", n); } },
        { "UnclosedStrong", [](size_t n) { return RepeatTo("**x ", n); } },
        { "TildeRuns", [](size_t n) { return RepeatTo("~~x ", n); } },
        { "QuotationMarks", [](size_t n) { return std::string(n, '"'); } },
        { "BacktickStairs",
            [](size_t n) {
                // Runs of 1, 2, 3 … backticks, each length used only once, so no run has a closer
                // of the same length later on.
                std::string s;
                for (size_t k = 1; s.size() < n; ++k)
                    s += std::string(k, '`') + " ";
                return s;
            } },
        { "OpenTitles", [](size_t n) { return RepeatTo("[a]( 'x' ", n); } },
        { "EscapedParens", [](size_t n) { return "[a](b" + RepeatTo("\\)", n); } },
        { "UrlCandidates", [](size_t n) { return RepeatTo("<abc:", n); } },
        { "OpenComments", [](size_t n) { return RepeatTo("<!--x", n); } },
        { "OpenFormulas", [](size_t n) { return RepeatTo("\\\\(x", n); } },
        { "DisplayFormulas", [](size_t n) { return RepeatTo("$$x $", n); } },
        { "OpenHtmlBlocks", [](size_t n) { return RepeatTo("<div>\n\n", n); } },
        { "OpenHrBlocks", [](size_t n) { return RepeatTo("<hr\n\n", n); } },
        { "ManyReferences",
            [](size_t n) {
                // Every use comes before its definition, with the definitions after a blank line.
                // The loop stops once the two parts together reach n.
                std::string defs;
                std::string uses;
                for (size_t i = 0; defs.size() + uses.size() < n; ++i) {
                    const std::string id = std::to_string(i);
                    uses += "[" + id + "] ";
                    defs += "[" + id + "]: /u" + id + "\n";
                }
                return uses + "\n\n" + defs;
            } },
        { "UnusedReferences",
            [](size_t n) {
                // Definitions only, none of them ever used.
                std::string s;
                for (size_t i = 0; s.size() < n; ++i)
                    s += "[" + std::to_string(i) + "]: /u\n";
                return s;
            } },
        { "NestedSuperscripts", [](size_t n) { return RepeatTo("^a", n); } },
        { "EmphasisInLinks", [](size_t n) { return RepeatTo("[*a](", n); } },
        // Openers inside failed references, each chasing the same candidates.
        { "HiddenDoubleOpeners",
            [](size_t n) { return RepeatTo("[**][x] ", n / 2) + RepeatTo("*y ", n / 2); } },
        { "HiddenQuotationOpeners",
            [](size_t n) { return RepeatTo("[\"\"][x] ", n / 2) + RepeatTo("\"y ", n / 2); } },
        // Output that grows faster than the input: empty cells padding many
        // short rows of a wide table, one long link copied by many uses.
        { "WideTableShortRows",
            [](size_t n) {
                // RepeatTo counts bytes, so both the header and the delimiter row get `columns`
                // cells, followed by about n/8 one-cell rows. For n = 160 that is 10 columns and
                // 20 rows, each of which the output pads out to 10 cells.
                const size_t columns = n / 16;
                return "|" + RepeatTo("x|", 2 * columns) + "\n|" + RepeatTo("---|", 4 * columns)
                    + "\n" + RepeatTo("|y|\n", n / 2);
            } },
        { "HtmlTagOpeners", [](size_t n) { return RepeatTo("<a ", n); } },
        { "StarUnderscores", [](size_t n) { return RepeatTo("*_", n); } },
        { "LongReferenceManyUses",
            [](size_t n) {
                // One URL of n/2 bytes used about n/6 times, so copying it into every link makes
                // the output grow with the square of n.
                return "[r]: /" + std::string(n / 2, 'u') + "\n\n" + RepeatTo("[r]", n / 2);
            } },
    };
    return inputs;
}

} // namespace pennaro::markdown
