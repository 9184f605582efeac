// md2xhtml: writes the intermediate XHTML of a markdown text, so that any
// input can be checked and timed from outside.
//
//     md2xhtml [--editor] [file]   reads the file, or standard input without one
//
// --editor writes the XHTML the editor loads pages from, which keeps raw HTML,
// comments, superscripts and footnotes as literal text.
//
// Exit status: 0 on success, 1 when the input cannot be read, 2 on bad usage.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "parser/pagexhtml.h"

namespace {

bool readAll(std::FILE *in, std::string *out)
{
    char chunk[1 << 16];
    size_t n = 0;
    while ((n = std::fread(chunk, 1, sizeof(chunk), in)) > 0)
        out->append(chunk, n);
    return !std::ferror(in);
}

} // namespace

int main(int argc, char **argv)
{
    const bool editor = argc > 1 && std::strcmp(argv[1], "--editor") == 0;
    const int first = editor ? 2 : 1;
    if (argc > first + 1) {
        std::fprintf(stderr, "usage: %s [--editor] [file]\n", argv[0]);
        return 2;
    }
    const char *path = argc == first + 1 ? argv[first] : nullptr;
    std::string input;
    std::FILE *in = path ? std::fopen(path, "rb") : stdin;
    if (!in || !readAll(in, &input)) {
        std::fprintf(
            stderr, "[md2xhtml] cannot read %s: %s\n", path ? path : "stdin", std::strerror(errno));
        return 1;
    }
    if (in != stdin)
        std::fclose(in);

    const std::string xhtml = editor ? renderEditorPageXhtml(input.data(), input.size())
                                     : renderPageXhtml(input.data(), input.size());
    std::fwrite(xhtml.data(), 1, xhtml.size(), stdout);
    return 0;
}
