#pragma once

#include <QQuickWindow>

// The program's top-level QML window types (module "an.window" 1.0). For now
// they are plain Qt Quick windows; the frameless behaviour (own title bar,
// resize edges, activity signals) is added by the window work of the shell.
class FramelessWindow : public QQuickWindow
{
    Q_OBJECT
public:
    explicit FramelessWindow(QWindow *parent = nullptr);
};

class NativeWindow : public QQuickWindow
{
    Q_OBJECT
public:
    explicit NativeWindow(QWindow *parent = nullptr);
};
