#pragma once

// The application object the document fuzz targets need (fonts, text
// layout, queued calls): made once, on the offscreen platform, with the
// pipeline's own log lines kept out of the fuzzer's output.

namespace mdfuzz {

// Makes the application object when none exists yet. Returns 0, as
// LLVMFuzzerInitialize does.
int MakeApplication(int *argc, char ***argv);

} // namespace mdfuzz
