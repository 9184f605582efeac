#include "framelesswindow.h"

FramelessWindow::FramelessWindow(QWindow *parent)
    : QQuickWindow(parent)
{
}

NativeWindow::NativeWindow(QWindow *parent)
    : QQuickWindow(parent)
{
}
