#pragma once

// The five dictionary files the word segmenter is built from, and the check
// that they are whole before it reads them: the segmenter ends the process
// on a file it cannot open or parse, so a broken installation must be caught
// first and reported as a failed load instead.

#include <QString>

#include <string>

namespace silk {

struct JiebaDictionaryPaths
{
    // Absolute paths, UTF-8 encoded, in the order the segmenter takes them.
    std::string dictionary;
    std::string hmmModel;
    std::string userDictionary;
    std::string idf;
    std::string stopWords;
};

// The files under "dict/" of `directory`, which must be absolute.
JiebaDictionaryPaths JiebaDictionaryPathsIn(const QString &directory);

// Empty when the segmenter can be built from the files; otherwise the reason
// it cannot, naming the file and line but never quoting the file's content.
// Checks that every file opens, is not empty and ends with a line break (a
// cut file ends inside a line); that each main-dictionary line is a word, a
// positive frequency and a tag; that the HMM model holds its start line,
// four transition lines of four numbers and four emission lines of
// `character:number` pairs; that each IDF line is a word and a number and
// that the numbers sum above 0; and that the user dictionary's path holds no
// '|' or ';' (the segmenter splits it there into several paths). Any thread.
QString CheckJiebaDictionaries(const JiebaDictionaryPaths &paths);

} // namespace silk
