#pragma once

// The scanners of code languages that have no word tables (XML and HTML,
// INI, tagger script) and the extra steps that follow the word scan of CSS,
// YAML and make. Each takes one line, always moves forward, and is linear in
// the line's length: a search whose answer still lies ahead is not repeated.

namespace silk {

class FormatTable;
class HighlightLine;

void scanXml(HighlightLine &line, const FormatTable &formats);
void scanIni(HighlightLine &line, const FormatTable &formats);
void scanTaggerScript(HighlightLine &line, const FormatTable &formats);

void cssStep(HighlightLine &line, const FormatTable &formats);
void yamlStep(HighlightLine &line, const FormatTable &formats);
void makeStep(HighlightLine &line, const FormatTable &formats);

} // namespace silk
