#pragma once

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace pennaro::bench {

// Fonts and text documents need a GUI application; the benchmark main makes
// none, so the first caller makes one that lives for the whole run. Its
// platform is the environment's (QT_QPA_PLATFORM, else the display's);
// without a display either it is offscreen. False (and the benchmark
// skipped) when another kind of application exists already.
inline bool EnsureGuiApplication(benchmark::State &state)
{
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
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

// Whether windows can be shown: Qt Quick needs a display for OpenGL.
inline bool HasWindowingPlatform()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal");
}

} // namespace pennaro::bench
