// md2xhtml: writes the intermediate XHTML of a markdown text, so that any
// input can be checked and timed from outside.
//
//     md2xhtml [file]        reads the file, or standard input without one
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
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [file]\n", argv[0]);
        return 2;
    }
    std::string input;
    std::FILE *in = argc == 2 ? std::fopen(argv[1], "rb") : stdin;
    if (!in || !readAll(in, &input)) {
        std::fprintf(stderr, "[md2xhtml] cannot read %s: %s\n", argc == 2 ? argv[1] : "stdin",
            std::strerror(errno));
        return 1;
    }
    if (in != stdin)
        std::fclose(in);

    const std::string xhtml = renderPageXhtml(input.data(), input.size());
    std::fwrite(xhtml.data(), 1, xhtml.size(), stdout);
    return 0;
}
