/*
 * Makes the process's one QGuiApplication on first call and reports whether its platform can show
 * windows; HasWindowingPlatform reads the platform of an existing application, so
 * EnsureGuiApplication comes first.
 */
#include "benchapp.h"

#include <QGuiApplication>

namespace pennaro::bench {

bool EnsureGuiApplication(benchmark::State &state)
{
    if (!QCoreApplication::instance()) {
        // Offscreen only when no platform and no X11 or Wayland display is named.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
            && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static: the application keeps references to argc and argv while it lives.
        static int argc = 1;
        static char name[] = "pennaro_bench";
        static char *argv[] = { name, nullptr };
        new QGuiApplication(argc, argv); // lives for the whole run
    }
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        state.SkipWithError("needs a QGuiApplication");
        return false;
    }
    return true;
}

bool HasWindowingPlatform()
{
    return QGuiApplication::platformName() != QLatin1String("offscreen")
        && QGuiApplication::platformName() != QLatin1String("minimal");
}

} // namespace pennaro::bench
