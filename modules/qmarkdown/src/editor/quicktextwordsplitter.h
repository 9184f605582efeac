#pragma once

#include <functional>
#include <string>
#include <vector>

// The words the double click chooses from. A splitter takes one block's text
// as UTF-8 and returns its words in order; joined they give back the text.
// No words (an empty list) means no word can be selected, as when the word
// segmenter is not loaded yet. GUI thread.
using QuickTextWordSplitter = std::function<std::vector<std::string>(const std::string &utf8)>;

// The splitter in use: the process-wide segmenter (GetJieba) unless a test
// installed its own.
std::vector<std::string> splitBlockWords(const std::string &utf8);

// Replaces the splitter; an empty function restores the segmenter.
void setWordSplitterForTesting(QuickTextWordSplitter splitter);

// The word of `words` that holds `offset` (UTF-16 units from the block's
// start), as [start, end) in UTF-16 units. An offset on the boundary of two
// words picks the earlier one. Returns false, leaving start and end alone,
// when no word holds the offset, the chosen word is empty or a word is not
// valid UTF-8.
bool segmenterWordAt(const std::vector<std::string> &words, int offset, int *start, int *end);
