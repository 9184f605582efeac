/*
 * Writes start-up diagnostics to the log: the working directory, the OpenGL module type, the
 * default surface format, the TLS library's build and runtime versions, and the primary screen's
 * logical DPI.
 */
#include "systeminfo.h"

#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QScreen>
#include <QSslSocket>
#include <QSurfaceFormat>

void LogSystemInfo()
{
    qInfo() << "Current dir:" << QDir::currentPath();
    const bool gles = QOpenGLContext::openGLModuleType() == QOpenGLContext::LibGLES;
    qInfo() << "Use OpenGL:" << (gles ? "OpenGL ES" : "OpenGL");

    // These are the values of the process-wide default format, not those of any context that was
    // actually created.
    const QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    qInfo() << "swap interval:" << format.swapInterval();
    qInfo().nospace() << "OpenGL version: " << format.majorVersion() << "."
                      << format.minorVersion();
    qInfo() << "OpenGL stencil buffer size:" << format.stencilBufferSize();
    qInfo() << "OpenGL stereo buffering:" << format.testOption(QSurfaceFormat::StereoBuffers);
    qInfo() << "OpenGL version:" << format.version();

    qInfo() << "QSslSocket::sslLibraryBuildVersionString():"
            << QSslSocket::sslLibraryBuildVersionString();
    qInfo() << "QSslSocket::sslLibraryVersionString():" << QSslSocket::sslLibraryVersionString();
    qInfo() << "QSslSocket::supportsSsl():" << QSslSocket::supportsSsl();

    // primaryScreen is called only when the application object is a QGuiApplication. Without one,
    // or without a screen, the log says no screen.
    QScreen *screen = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
        ? QGuiApplication::primaryScreen()
        : nullptr;
    if (screen)
        qInfo() << "Screen logicalDotsPerInch:" << screen->logicalDotsPerInch();
    else
        qInfo() << "Screen logicalDotsPerInch: no screen";
}
