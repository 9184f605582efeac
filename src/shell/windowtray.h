#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QSystemTrayIcon;
class QWindow;

// The tray icon of a top-level window (the program's icon ":/logo.ico",
// tool tip "title") with its menu: "show window" brings the window to the
// front, "quit" hides the icon first and then runs `quit`. A click or a
// double click on the icon brings the window to the front too. The icon
// shows where the desktop has a tray. Main thread only.
class WindowTray : public QObject
{
    Q_OBJECT
public:
    WindowTray(QWindow *window, std::function<void()> quit);
    // Hides the icon.
    ~WindowTray() override;

    QSystemTrayIcon *icon() const { return icon_; }
    QMenu *menu() const { return menu_.get(); }
    QAction *showAction() const { return show_action_; }
    QAction *quitAction() const { return quit_action_; }

private:
    void bringWindowToFront();

    QWindow *window_;
    std::unique_ptr<QMenu> menu_;
    QAction *show_action_;
    QAction *quit_action_;
    QSystemTrayIcon *icon_;
};
