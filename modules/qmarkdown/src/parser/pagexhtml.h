#pragma once

#include "mdhtmlrenderer.h"

#include <cstddef>
#include <functional>
#include <string>

// The intermediate XHTML of one page's markdown, rendered in the page dialect
// with a fresh parser and renderer. Safe to call from several threads at once.
std::string renderPageXhtml(const char *utf8, size_t length);

// The XHTML the editor loads a page from. The editor can show and save again
// neither superscripts, footnotes, raw HTML nor comments as what they mean,
// so, unlike renderPageXhtml(), their markdown stays literal text: "x^2",
// "[^1]", "<b>" and "<!-- c -->" are shown as typed and saved back as typed.
// Only "<br/>", the save path's own mark of an empty block, stays a break.
// Addresses stay as written too ("/链接", "a b.png"), not percent-encoded.
// An entity that `knownEntity` refuses stays text too: the HTML reader would
// otherwise decode a legacy prefix ("&not" of "&notanentity;") and lose the
// rest.
std::string renderEditorPageXhtml(
    const char *utf8, size_t length, MdEntityCheck knownEntity = nullptr);

// renderEditorPageXhtml() handing the XHTML to `use` where it was written,
// without a copy, and with escaped characters unmarked (no <samp>): for a
// reader of a large page's characters and formats that keeps nothing.
void readEditorPageXhtml(const char *utf8, size_t length, MdEntityCheck knownEntity,
    const std::function<void(const char *, size_t)> &use);
