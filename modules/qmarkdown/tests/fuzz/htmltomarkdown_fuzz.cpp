// Fuzz entry of HTML to markdown as a paste and a save read it: the DOM
// adapter over the HTML5 parser, the nesting pass in front of it, and the
// markdown writers. The first byte chooses the reading (a fragment, one
// block, or a whole exported document with a position mark to carry); the
// rest is the HTML, as UTF-8. Any bytes must convert without a crash or a
// sanitizer report, and the same way twice (mark included).

#include "fuzzapp.h"
#include "h2m/htmltomarkdown.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return mdfuzz::MakeApplication(argc, argv);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t mode = data[0];
    const QString html = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));
    if (mode % 3 == 0) {
        if (htmlFragmentToMarkdown(html) != htmlFragmentToMarkdown(html))
            std::abort();
        return 0;
    }
    const int flags = mode % 3 == 1 ? 1 : 2;
    const int start = html.isEmpty() ? 0 : (mode >> 2) % html.size();
    int mark = start;
    const QString markdown = htmlToMarkdown(html, &mark, flags);
    int again = start;
    if (htmlToMarkdown(html, &again, flags) != markdown || again != mark)
        std::abort();
    return 0;
}
