#pragma once

#include <benchmark/benchmark.h>

namespace pennaro::bench {

// The process's QGuiApplication, made on first use and kept for the whole
// run (the benchmark main makes none). Its platform is the environment's:
// QT_QPA_PLATFORM when set, else the display's; offscreen when there is no
// display either. Skips the benchmark and returns false when another kind of
// application object exists.
bool EnsureGuiApplication(benchmark::State &state);

// Whether windows can be shown: Qt Quick needs a display for OpenGL.
bool HasWindowingPlatform();

} // namespace pennaro::bench
