#pragma once

// Reformats C-family source in memory with Artistic Style: Allman braces
// (so a function written on one line is spread over several), indentation
// of four spaces and tabs turned into spaces; no comment is added.
//
// source is UTF-8 and ends at its first NUL. scratch_path is accepted for
// the callers that pass one and is not used: nothing touches the disk.
// On success *out receives a new NUL-terminated buffer allocated with
// malloc (the caller frees it), *out_length the bytes before the NUL, and 0
// is returned. When the formatter reports an error (or throws, or runs out
// of memory), a non-zero value is returned, *out is null and *out_length 0;
// the error is logged. It never ends the process.
//
// The formatter keeps process-wide state: call it from the GUI thread only.
int FormatCode(const char *source, const char *scratch_path, char **out, int *out_length);

// The allocator the formatter asks for its result buffer; null means "out
// of memory". Tests replace it to make allocation fail; nullptr restores
// malloc.
using FormatCodeAllocator = char *(*)(unsigned long size);
void SetFormatCodeAllocatorForTesting(FormatCodeAllocator allocator);
