#pragma once

#include "mdbuffer.h"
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

class MdParser;

// Renders one text after another with one parser and renderer, for a caller
// that renders many small texts (the save reads every block back): the
// parser, its work buffers and the output are made once. Each text is
// rendered as by a fresh parser. One thread at a time.
class XhtmlRenderer
{
public:
    XhtmlRenderer(unsigned flags, unsigned extensions, MdEntityCheck knownEntity);
    ~XhtmlRenderer();
    XhtmlRenderer(const XhtmlRenderer &) = delete;
    XhtmlRenderer &operator=(const XhtmlRenderer &) = delete;

    // Renders the text into the output, which holds nothing else then.
    void render(const char *utf8, size_t length);
    // The output of the last render(), now the caller's to free
    // (freeBuffer()); the next render() starts a new one.
    MdBuffer *takeOutput();
    // render(), then hands the XHTML to `use` where it was written.
    void read(const char *utf8, size_t length, const std::function<void(const char *, size_t)> &use);

private:
    // An output grown past this is freed after its read(), not kept.
    static constexpr size_t kKeptOutputBytes = 1 << 20;

    MdRenderer *renderer_;
    MdParser *parser_ = nullptr;
    MdBuffer *out_ = nullptr;
};

// An XhtmlRenderer of the XHTML the editor loads pages from, as
// readEditorPageXhtml() renders it.
class EditorPageXhtmlRenderer : public XhtmlRenderer
{
public:
    explicit EditorPageXhtmlRenderer(MdEntityCheck knownEntity = nullptr);
};
