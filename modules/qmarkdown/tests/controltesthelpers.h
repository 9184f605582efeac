#pragma once
// Small helpers for driving a text control with real events in its own
// coordinates (no item: the events go straight to processEvent).
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "quicktextcontrol.h"

namespace editortest {

// A point over the character at pos: fraction 0.25 lands in its left half
// (a fuzzy hit gives pos), 0.75 in its right half (gives pos + 1).
inline QPointF pointAt(const QuickTextControl &control, int pos, qreal fraction = 0.25)
{
    QTextCursor c(control.document());
    c.setPosition(pos);
    const QRectF left = control.cursorRect(c);
    qreal right = left.x() + 8;
    if (pos + 1 < control.document()->characterCount()
        && control.document()->findBlock(pos + 1) == c.block()) {
        c.setPosition(pos + 1);
        right = control.cursorRect(c).x();
    }
    return QPointF(left.x() + (right - left.x()) * fraction, left.center().y());
}

inline void mouse(QuickTextControl &control, QEvent::Type type, QPointF at,
    Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
    ulong timestamp = 0)
{
    const Qt::MouseButtons buttons
        = (type == QEvent::MouseButtonRelease) ? Qt::MouseButtons() : Qt::MouseButtons(button);
    QMouseEvent event(type, at, at, at, type == QEvent::MouseMove ? Qt::NoButton : button,
        type == QEvent::MouseMove ? Qt::MouseButtons(Qt::LeftButton) : buttons, modifiers);
    event.setTimestamp(timestamp);
    control.processEvent(&event, QPointF());
}

// The clicks before a double click: press, release, press at one point; the
// last press at `timestamp`.
inline void pressTwice(QuickTextControl &control, QPointF at, ulong timestamp)
{
    mouse(control, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier, timestamp - 100);
    mouse(control, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoModifier, timestamp - 90);
    mouse(control, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::NoModifier, timestamp);
}

// A whole double click as a window delivers it; the double click's time is
// `timestamp`.
inline void doubleClick(QuickTextControl &control, QPointF at, ulong timestamp = 1000)
{
    pressTwice(control, at, timestamp);
    mouse(control, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::NoModifier, timestamp);
    mouse(control, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoModifier, timestamp + 10);
}

// Fixed platform hints, so clicks and blinking do not depend on the desktop.
inline void pinStyleHints()
{
    QStyleHints *hints = QGuiApplication::styleHints();
    hints->setMouseDoubleClickInterval(400);
    hints->setStartDragDistance(10);
    hints->setCursorFlashTime(1000);
}

inline QPair<int, int> selection(const QuickTextControl &control)
{
    const QTextCursor c = control.textCursor();
    return { c.selectionStart(), c.selectionEnd() };
}

} // namespace editortest
