#pragma once

// Pages for the page benchmarks, each at least `bytes` long and cut at a
// block boundary. Deterministic: the same size gives the same page.

#include <cstddef>
#include <string>
#include <vector>

namespace pennaro::bench {

// Everything a page holds, mixed: headings, paragraphs with emphasis,
// links, pictures and formulas, nested lists, code, tables, quotes, display
// formulas and CJK text.
std::string MixedPage(size_t bytes);

// Frames one after another: code blocks, quotes and tables with little
// text between them.
std::string FrameDensePage(size_t bytes);

// Real-world markdown written by others: the documentation pages of
// third_party/corpus/docs, in path order, repeated as needed. Empty when
// the corpus has not been fetched (scripts/fetch-corpus.sh).
std::string RealWorldPage(size_t bytes);

// The contents of every regular file named *.md under `directory`, in path
// order; empty when there is none.
std::vector<std::string> MarkdownFilesUnder(const std::string &directory);

} // namespace pennaro::bench
