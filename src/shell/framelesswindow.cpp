/*
 * Supplies the shell's top-level Qt Quick windows and the free helpers they use. Window services
 * and the compositing probe live in function-local statics that start-up or tests fill through
 * their setters; until then each service is empty and the keys that need it do nothing.
 * ShellWindow turns raw events into activity signals and developer keys, remembering the modifiers
 * held at each press. FramelessWindow gathers its size, border, caption band and visible client
 * items into a WindowHitTest, classifies the point with HitTestWindow, and hands the resulting
 * region to the desktop's move or resize, or to a border cursor.
 */
#include "framelesswindow.h"

#include "scripteventhook.h"
#include "windowtray.h"

#include <QCursor>
#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQuickItem>
#include <QTimer>
#include <QUrl>
#include <QX11Info>

namespace {

// Used only by the plain F2 path, which sends the theme event this long after asking for a script
// reload.
constexpr int kThemeReloadDelayMs = 500;

// Built on first use with every member empty; SetWindowServices replaces the whole set at once.
WindowServices &Services()
{
    static WindowServices services;
    return services;
}

void BroadcastThemeReload()
{
    pennaro::DispatchScriptEvent(QStringLiteral("theme.reload"), QString());
}

// Only border regions reach this from updateBorderCursor; FDiag is the top-left to bottom-right
// diagonal and BDiag the other one.
Qt::CursorShape BorderCursor(WindowRegion region)
{
    switch (region) {
    case WindowRegion::TopLeft:
    case WindowRegion::BottomRight:
        return Qt::SizeFDiagCursor;
    case WindowRegion::TopRight:
    case WindowRegion::BottomLeft:
        return Qt::SizeBDiagCursor;
    case WindowRegion::Top:
    case WindowRegion::Bottom:
        return Qt::SizeVerCursor;
    case WindowRegion::Left:
    case WindowRegion::Right:
        return Qt::SizeHorCursor;
    case WindowRegion::Caption:
    case WindowRegion::Client:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace

void SetWindowServices(WindowServices services)
{
    Services() = std::move(services);
}

namespace {

std::function<bool()> &CompositingProbe()
{
    static std::function<bool()> probe;
    return probe;
}

} // namespace

bool CompositingManagerRunning()
{
    // A probe installed by a test answers instead of the display.
    if (CompositingProbe())
        return CompositingProbe()();
    // False on every platform but X11 (the offscreen one of the logic tests).
    return QX11Info::isPlatformX11() && QX11Info::isCompositingManagerRunning();
}

void SetCompositingProbeForTesting(std::function<bool()> probe)
{
    CompositingProbe() = std::move(probe);
}

// ---- Hit test ---------------------------------------------------------------

WindowRegion HitTestWindow(const WindowHitTest &input, QPoint point)
{
    // Client items are checked before any border, so a title-bar button that overlaps the resize
    // border stays clickable.
    for (const QRectF &rect : input.client_rects) {
        // Edges included, as a point on the item's last pixel row is on it.
        if (point.x() >= rect.left() && point.x() <= rect.right() && point.y() >= rect.top()
            && point.y() <= rect.bottom())
            return WindowRegion::Client;
    }
    const int x = point.x();
    const int y = point.y();
    const int b = input.border;
    const int w = input.size.width();
    const int h = input.size.height();
    // When not resizable, a point in the border band yields Client and never falls through to the
    // caption test below.
    auto border = [&input](WindowRegion region) {
        return input.resizable ? region : WindowRegion::Client;
    };
    // Corners first. With size 800x600 and border 10: (5,5) is TopLeft, (795,5) is TopRight, and
    // (400,5) is Top.
    if (x <= b && y <= b)
        return border(WindowRegion::TopLeft);
    if (y <= b && x >= w - b)
        return border(WindowRegion::TopRight);
    if (y <= b)
        return border(WindowRegion::Top);
    // Left stops where the bottom corner begins; (5,595) fails y < 590 and becomes BottomLeft on
    // the next test.
    if (x <= b && y < h - b)
        return border(WindowRegion::Left);
    if (x <= b)
        return border(WindowRegion::BottomLeft);
    if (x >= w - b && y >= h - b)
        return border(WindowRegion::BottomRight);
    if (x >= w - b)
        return border(WindowRegion::Right);
    if (y >= h - b)
        return border(WindowRegion::Bottom);
    // The caption band is measured from the outer top: with border 10 and move_height 40, y from
    // 11 to 50 moves the window, so (400,30) is Caption and (400,55) is Client.
    if (y <= b + input.move_height)
        return WindowRegion::Caption;
    return WindowRegion::Client;
}

// An empty result also serves as the "not on a border" test in mousePressEvent and
// updateBorderCursor.
Qt::Edges ResizeEdges(WindowRegion region)
{
    switch (region) {
    case WindowRegion::TopLeft:
        return Qt::TopEdge | Qt::LeftEdge;
    case WindowRegion::TopRight:
        return Qt::TopEdge | Qt::RightEdge;
    case WindowRegion::Top:
        return Qt::TopEdge;
    case WindowRegion::Left:
        return Qt::LeftEdge;
    case WindowRegion::BottomLeft:
        return Qt::BottomEdge | Qt::LeftEdge;
    case WindowRegion::BottomRight:
        return Qt::BottomEdge | Qt::RightEdge;
    case WindowRegion::Right:
        return Qt::RightEdge;
    case WindowRegion::Bottom:
        return Qt::BottomEdge;
    case WindowRegion::Caption:
    case WindowRegion::Client:
        break;
    }
    return {};
}

// ---- Shared window ----------------------------------------------------------

ShellWindow::ShellWindow(QWindow *parent)
    : QQuickWindow(parent)
    , compositing_(CompositingManagerRunning())
{
    // The task bar can minimise the window.
    setFlags(flags() | Qt::WindowMinimizeButtonHint);
    // Windows start hidden; QML or the caller shows them.
    setVisible(false);
}

ShellWindow::~ShellWindow() = default;

void ShellWindow::createTrayIcon()
{
    if (tray_)
        return;
    // The tray's quit entry calls back into this window.
    tray_ = std::make_unique<WindowTray>(this, [this] { quitFromTray(); });
}

void ShellWindow::quitFromTray()
{
    // The tray goes after the quit entry's own signal has returned.
    if (tray_)
        tray_.release()->deleteLater();
    // Without an exit service, quitting from the tray only removes the icon and the program keeps
    // running; tray_ is then null, so createTrayIcon can make a new one.
    if (Services().exit)
        Services().exit();
}

bool ShellWindow::event(QEvent *event)
{
    // Emitted before the base class handles the event, for every move and press, auto-repeats
    // included.
    if (event->type() == QEvent::MouseMove)
        emit mouseMoved();
    else if (event->type() == QEvent::KeyPress)
        emit keyboardPressed();
    return QQuickWindow::event(event);
}

void ShellWindow::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeats leave the first press's modifiers in place; the entry is removed again on the
    // key's real release.
    if (!event->isAutoRepeat())
        press_modifiers_.insert(event->key(), event->modifiers());
    QQuickWindow::keyPressEvent(event);
}

void ShellWindow::keyReleaseEvent(QKeyEvent *event)
{
    // Control is often let go before F12: a key counts with the modifiers
    // held when it went down as well.
    const Qt::KeyboardModifiers modifiers = event->modifiers()
        | (event->isAutoRepeat() ? Qt::NoModifier : press_modifiers_.take(event->key()));
    // Example: Ctrl down, F12 down, Ctrl up, F12 up: the release carries no modifiers, but the
    // stored Control is ORed in, so the log viewer opens. A handled key never reaches QML.
    if (runDeveloperKey(event->key(), modifiers)) {
        event->accept();
        return;
    }
    QQuickWindow::keyReleaseEvent(event);
}

bool ShellWindow::runDeveloperKey(int key, Qt::KeyboardModifiers modifiers)
{
    const WindowServices &services = Services();
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    // Back is always consumed and left to QML through the signal.
    if (key == Qt::Key_Back) {
        emit androidBackClicked();
        return true;
    }
    // Consumed even when no window can be made, so the key never reaches QML.
    if (key == Qt::Key_F12 && ctrl) {
        if (services.createStandaloneWindow)
            services.createStandaloneWindow(QUrl(QStringLiteral("qrc:/qml/log/ClientLogViewer.qml")));
        return true;
    }
    // Needs exactly no modifiers: Shift+F2 matches neither F2 branch and falls through to QML.
    if (key == Qt::Key_F2 && modifiers == Qt::NoModifier) {
        if (services.reloadScripts)
            services.reloadScripts();
        // The reloaded extensions hear the theme event once they run again.
        QTimer::singleShot(kThemeReloadDelayMs, &BroadcastThemeReload);
        return true;
    }
    if (key == Qt::Key_F2 && ctrl) {
        BroadcastThemeReload();
        return true;
    }
    // F3 works with any modifiers; P needs Control.
    if (key == Qt::Key_F3 || (key == Qt::Key_P && ctrl)) {
        QObject *loader = services.findQmlObject
            ? services.findQmlObject(QStringLiteral("black_hole_view_loader"))
            : nullptr;
        if (loader)
            loader->setProperty("visible", true);
        return true;
    }
    return false;
}

// ---- Frameless window -------------------------------------------------------

FramelessWindow::FramelessWindow(QWindow *parent)
    : ShellWindow(parent)
{
    // Replaces every flag the ShellWindow constructor set, so the minimise hint is named again
    // here.
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint);
}

FramelessWindow::~FramelessWindow()
{
    qDebug() << "frameless window ~FramelessWindow";
}

void FramelessWindow::setShadowOffset(int offset)
{
    shadow_offset_ = offset;
    emit shadowOffsetChanged();
}

void FramelessWindow::setMovable(bool movable)
{
    if (movable_ == movable)
        return;
    movable_ = movable;
    emit movableChanged();
}

void FramelessWindow::setResizable(bool resizable)
{
    if (resizable_ == resizable)
        return;
    resizable_ = resizable;
    emit resizableChanged();
}

int FramelessWindow::moveHeight() const
{
    // Before layout the height is 0 and the stored value is returned unclamped.
    if (height() <= 0)
        return move_height_;
    // Height 50 and a stored 40 give min(40, 34) = 34; height 10 gives -6, which is raised to 0.
    return qMax(0, qMin(move_height_, height() - kMoveHeightMargin));
}

void FramelessWindow::setMoveHeight(int height)
{
    if (move_height_ == height)
        return;
    move_height_ = height;
    emit moveHeightChanged();
}

void FramelessWindow::addWindowClientItem(QObject *item)
{
    // Objects that are not Quick items are ignored; entries are never removed, and deleted items
    // turn null in their QPointer.
    if (auto *quick = qobject_cast<QQuickItem *>(item))
        client_items_.append(quick);
}

WindowRegion FramelessWindow::hitTest(QPoint point) const
{
    WindowHitTest input;
    input.size = size();
    input.border = shadow_offset_;
    input.move_height = moveHeight();
    input.resizable = resizable_;
    for (const QPointer<QQuickItem> &item : client_items_) {
        // mapToScene gives the item's top-left in window coordinates, the same frame as the mouse
        // event's pos().
        if (item && item->isVisible())
            input.client_rects.append(
                QRectF(item->mapToScene(QPointF(0, 0)), QSizeF(item->width(), item->height())));
    }
    return HitTestWindow(input, point);
}

void FramelessWindow::mousePressEvent(QMouseEvent *event)
{
    // Only the left button is examined; other presses go straight to the base class.
    if (event->button() == Qt::LeftButton) {
        const WindowRegion region = hitTest(event->pos());
        const Qt::Edges edges = ResizeEdges(region);
        // The desktop's window manager runs the move or resize; false where
        // the platform cannot, and then the press is the screens' own.
        const bool started = region == WindowRegion::Caption ? startSystemMove()
            : edges ? startSystemResize(edges)
                    : false;
        if (started) {
            event->accept();
            return;
        }
    }
    QQuickWindow::mousePressEvent(event);
}

void FramelessWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && hitTest(event->pos()) == WindowRegion::Caption) {
        if (windowState() & Qt::WindowMaximized)
            showNormal();
        else
            showMaximized();
        event->accept();
        return;
    }
    QQuickWindow::mouseDoubleClickEvent(event);
}

void FramelessWindow::mouseMoveEvent(QMouseEvent *event)
{
    // Only while no button is held, so the cursor does not change during a drag.
    if (event->buttons() == Qt::NoButton)
        updateBorderCursor(hitTest(event->pos()));
    QQuickWindow::mouseMoveEvent(event);
}

void FramelessWindow::updateBorderCursor(WindowRegion region)
{
    const bool on_border = ResizeEdges(region) != Qt::Edges();
    // border_cursor_ records that this window set the cursor, so leaving the border resets it once
    // instead of on every move over client area.
    if (on_border) {
        setCursor(BorderCursor(region));
        border_cursor_ = true;
    } else if (border_cursor_) {
        // Back to the screens' own cursors.
        unsetCursor();
        border_cursor_ = false;
    }
}

// ---- Native window ----------------------------------------------------------

NativeWindow::NativeWindow(QWindow *parent)
    : ShellWindow(parent)
{
}

NativeWindow::~NativeWindow()
{
    qDebug() << "frameless window ~NativeWindow";
}
