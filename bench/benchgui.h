#pragma once

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace pennaro::bench {

// Fonts and text documents need a GUI application; benchmarks run without a
// display, so the first caller makes an offscreen one that lives for the
// whole run. False (and the benchmark skipped) when another kind of
// application exists already.
inline bool EnsureGuiApplication(benchmark::State &state)
{
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "pennaro_bench";
        static char *argv[] = { name, nullptr };
        new QGuiApplication(argc, argv);
    }
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        state.SkipWithError("needs a QGuiApplication");
        return false;
    }
    return true;
}

} // namespace pennaro::bench
