/*
 * Reformats source text through the astyle library's C entry point, in C mode with Allman style
 * and four-space indentation; the second argument of FormatCode is ignored. FormatCode clears the
 * error flag and runs the library with a fixed option string. A null result, an error reported
 * through the callback, or a thrown exception makes it return 1 with out left null. On success it
 * hands the library's buffer and its length to the caller and returns 0. The buffer comes from the
 * allocator, which is malloc unless a test replaces it, and it is released with free on failure.
 */
#include "formatcode.h"

#include <QDebug>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>

// libastyle exports this entry point, but its header does not declare it.
extern "C" char *AStyleMain(const char *source, const char *options,
    void (*error_handler)(int number, const char *message), char *(*allocate)(unsigned long size));

namespace {

// One option per line, as the library reads them.
constexpr const char kOptions[] = "mode=c\n"
                                  "style=allman\n"
                                  "indent=spaces=4\n"
                                  "convert-tabs\n";

char *mallocBuffer(unsigned long size)
{
    return static_cast<char *>(std::malloc(size));
}

// The library allocates through this pointer, so tests can swap the allocation.
FormatCodeAllocator allocator = &mallocBuffer;

char *allocate(unsigned long size)
{
    return allocator(size);
}

// The library's error callback carries no context; calls never overlap.
bool errorReported = false;

void onError(int number, const char *message)
{
    errorReported = true;
    qWarning() << "[FormatCode] astyle error" << number << (message ? message : "");
}

char *runFormatter(const char *source)
{
    try {
        return AStyleMain(source, kOptions, &onError, &allocate);
    } catch (const std::exception &e) {
        qWarning() << "[FormatCode] astyle failed:" << e.what();
    } catch (...) {
        qWarning() << "[FormatCode] astyle failed";
    }
    // Reached only after an exception, so the caller treats it as a failure.
    errorReported = true;
    return nullptr;
}

} // namespace

int FormatCode(const char *source, const char *, char **out, int *out_length)
{
    *out = nullptr;
    *out_length = 0;
    errorReported = false;
    char *result = runFormatter(source ? source : "");
    // An error raised by the callback fails the call even when text came back, and that text is
    // freed.
    if (!result || errorReported) {
        if (!result && !errorReported)
            qWarning() << "[FormatCode] astyle returned no text";
        std::free(result);
        return 1;
    }
    const size_t length = std::strlen(result);
    // The length has to fit the int out parameter.
    if (length > size_t(std::numeric_limits<int>::max())) {
        qWarning() << "[FormatCode] formatted text too long:" << length;
        std::free(result);
        return 1;
    }
    *out = result;
    *out_length = int(length);
    return 0;
}

void SetFormatCodeAllocatorForTesting(FormatCodeAllocator replacement)
{
    // A null replacement restores malloc.
    allocator = replacement ? replacement : &mallocBuffer;
}
