#pragma once

// What a markdown text means, as an independent reader shows it: the HTML
// the cmark-gfm program writes for it (extensions table, strikethrough and
// tasklist; raw HTML kept), without white space between tags and without
// paragraphs that hold only line breaks (an empty line the editor keeps
// saves as one). Two texts mean the same when their meanings are equal.
#include <QString>

namespace pennaro::test {

// The meaning of `markdown`; null, with the reason in `error`, when
// cmark-gfm did not run.
QString MarkdownMeaning(const QString &markdown, QString *error);

} // namespace pennaro::test
