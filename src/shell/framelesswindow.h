#pragma once

#include <QHash>
#include <QPointer>
#include <QQuickWindow>
#include <QRectF>
#include <QVector>

#include <functional>
#include <memory>

class QQuickItem;
class WindowTray;

// What the top-level windows need of the application manager, which fills
// it at start-up (the windows are made by QML, so it cannot reach them
// through a constructor). Each member may be empty; the key or menu entry
// that needs it then does nothing.
struct WindowServices
{
    // Opens a top-level window from an embedded QML file.
    std::function<void(const QUrl &url)> createStandaloneWindow;
    // A QML object of the current screens by object name; null when none.
    std::function<QObject *(const QString &name)> findQmlObject;
    // Reads the script extensions anew.
    std::function<void()> reloadScripts;
    // Ends the program normally.
    std::function<void()> exit;
};
void SetWindowServices(WindowServices services);

// Whether a compositing manager runs on the display, so that translucent
// window margins show what lies behind them rather than black. A test may
// answer in its place (an empty function restores the display's answer).
bool CompositingManagerRunning();
void SetCompositingProbeForTesting(std::function<bool()> probe);

// Where a point of a frameless window lies, for the desktop's window
// manager: a resize edge or corner, the caption band that moves the window,
// or client area that the screens handle themselves.
enum class WindowRegion {
    Client,
    TopLeft,
    TopRight,
    Top,
    Left,
    BottomLeft,
    BottomRight,
    Right,
    Bottom,
    Caption
};

struct WindowHitTest
{
    QSize size;
    // The invisible border around the drawn window; its width is the
    // resize border.
    int border = 0;
    // The caption band below the top border, already clamped to the window.
    int move_height = 0;
    bool resizable = true;
    // The scene rectangles of the visible registered client items.
    QVector<QRectF> client_rects;
};

// Classifies `point` (relative to the window's outer corner); first match
// wins, edges and corners before the caption band. Without `resizable` the
// border is client area but the caption still moves the window.
WindowRegion HitTestWindow(const WindowHitTest &input, QPoint point);

// The window edges a resize from `region` moves; none for the caption and
// client area.
Qt::Edges ResizeEdges(WindowRegion region);

// What both top-level window types share: the activity signals the screens
// use to notice the user, the developer keys and the tray icon.
class ShellWindow : public QQuickWindow
{
    Q_OBJECT
    // Whether the desktop composes this window's transparent parts; the
    // screens draw no shadow margin without it. Read when the window is made.
    Q_PROPERTY(bool compositing READ compositing CONSTANT)
public:
    explicit ShellWindow(QWindow *parent = nullptr);
    ~ShellWindow() override;

    bool compositing() const { return compositing_; }

    // Makes the tray icon with its menu ("show window", "quit"); a second
    // call does nothing.
    Q_INVOKABLE void createTrayIcon();
    // The tray of this window; null before createTrayIcon.
    WindowTray *tray() const { return tray_.get(); }

signals:
    void buttonCloseClicked();
    void movableChanged();
    void resizableChanged();
    void moveHeightChanged();
    void androidBackClicked();
    void showButtonMinChanged();
    void showButtonMaxChanged();
    void showButtonCloseChanged();
    void shadowOffsetChanged();
    // Any mouse move and key press in the window (user activity).
    void mouseMoved();
    void keyboardPressed();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    // Runs the developer key; false when it is none.
    bool runDeveloperKey(int key, Qt::KeyboardModifiers modifiers);
    void quitFromTray();

    std::unique_ptr<WindowTray> tray_;
    // The modifiers held when each key now down was pressed.
    QHash<int, Qt::KeyboardModifiers> press_modifiers_;
    bool compositing_ = false;
};

// A Qt Quick window without the system frame: the screens draw its caption
// and shadow, and the window hands moves and resizes to the desktop's window
// manager (a left press on the caption band or a border), maximises on a
// double click on the caption and shows resize cursors on the border.
class FramelessWindow : public ShellWindow
{
    Q_OBJECT
    Q_PROPERTY(int shadowOffset READ shadowOffset WRITE setShadowOffset NOTIFY shadowOffsetChanged)
    Q_PROPERTY(bool movable READ movable WRITE setMovable NOTIFY movableChanged)
    Q_PROPERTY(bool resizable READ resizable WRITE setResizable NOTIFY resizableChanged)
    Q_PROPERTY(int moveHeight READ moveHeight WRITE setMoveHeight NOTIFY moveHeightChanged)
    Q_PROPERTY(bool showButtonMin READ showButtonMin WRITE setShowButtonMin NOTIFY showButtonMinChanged)
    Q_PROPERTY(bool showButtonMax READ showButtonMax WRITE setShowButtonMax NOTIFY showButtonMaxChanged)
    Q_PROPERTY(bool showButtonClose READ showButtonClose WRITE setShowButtonClose NOTIFY
            showButtonCloseChanged)
public:
    // The caption band never reaches closer than this to the bottom edge.
    static constexpr int kMoveHeightMargin = 16;

    explicit FramelessWindow(QWindow *parent = nullptr);
    ~FramelessWindow() override;

    int shadowOffset() const { return shadow_offset_; }
    // Stores the value and always emits its change signal.
    void setShadowOffset(int offset);
    bool movable() const { return movable_; }
    void setMovable(bool movable);
    bool resizable() const { return resizable_; }
    void setResizable(bool resizable);
    // The caption band as the hit test uses it: the value set, clamped to
    // the window height less kMoveHeightMargin once the window has a height.
    int moveHeight() const;
    // Keeps the value as given (a window without a height yet would clamp
    // it below zero); emits when it differs from the value set before.
    void setMoveHeight(int height);
    bool showButtonMin() const { return show_button_min_; }
    void setShowButtonMin(bool show) { show_button_min_ = show; }
    bool showButtonMax() const { return show_button_max_; }
    void setShowButtonMax(bool show) { show_button_max_ = show; }
    // The close button is always shown; a written value is ignored.
    bool showButtonClose() const { return true; }
    void setShowButtonClose(bool) {}

    // Points on the item (while it is visible and alive) are client area
    // even in the caption band: the title-bar buttons.
    Q_INVOKABLE void addWindowClientItem(QObject *item);

    // The region of a point relative to the window's corner.
    WindowRegion hitTest(QPoint point) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void updateBorderCursor(WindowRegion region);

    int shadow_offset_ = 0;
    bool movable_ = true;
    bool resizable_ = true;
    int move_height_ = 40;
    bool show_button_min_ = true;
    bool show_button_max_ = true;
    bool border_cursor_ = false;
    QVector<QPointer<QQuickItem>> client_items_;
};

// A Qt Quick window with the system frame that offers only the activity
// signals, the developer keys and the tray icon.
class NativeWindow : public ShellWindow
{
    Q_OBJECT
public:
    explicit NativeWindow(QWindow *parent = nullptr);
    ~NativeWindow() override;
};
