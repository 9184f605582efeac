#include "windowtray.h"

#include "languagetable.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QWindow>

WindowTray::WindowTray(QWindow *window, std::function<void()> quit)
    : window_(window)
    , menu_(std::make_unique<QMenu>())
    , show_action_(new QAction(silk::LanguageGet(QStringLiteral("menu_show_window")), this))
    , quit_action_(new QAction(silk::LanguageGet(QStringLiteral("menu_quit")), this))
    , icon_(new QSystemTrayIcon(this))
{
    connect(show_action_, &QAction::triggered, this, &WindowTray::bringWindowToFront);
    connect(quit_action_, &QAction::triggered, this, [this, quit = std::move(quit)] {
        // The icon goes before the program does, so no dead icon lingers in
        // the tray while the program shuts down.
        icon_->hide();
        if (quit)
            quit();
    });
    menu_->addAction(show_action_);
    menu_->addSeparator();
    menu_->addAction(quit_action_);
    icon_->setContextMenu(menu_.get());
    icon_->setToolTip(silk::LanguageGet(QStringLiteral("title")));
    connect(icon_, &QSystemTrayIcon::activated, this,
        [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
                bringWindowToFront();
        });
    const QIcon logo(QStringLiteral(":/logo.ico"));
    if (!logo.isNull())
        icon_->setIcon(logo);
    icon_->show();
}

WindowTray::~WindowTray()
{
    icon_->hide();
}

void WindowTray::bringWindowToFront()
{
    // On X11 the desktop raises an activated window; toggling "stay on top"
    // would remap it and flicker.
    window_->show();
    window_->raise();
    window_->requestActivate();
}
