#pragma once
// A shown window holding one text edit item, 800 wide in a Flickable, that
// the typing benchmarks load a page into and type in. The item is any QML
// type with TextEdit's interface: ours, the markdown editor or Qt's own.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtQml>

#include <memory>

#include <benchmark/benchmark.h>

#include "basetextedit.h"
#include "benchtextedit.h"

namespace pennaro::bench {

class TypingWindow
{
public:
    explicit TypingWindow(const char *type)
    {
        static const bool registered
            = qmlRegisterType<pennaro::bench::BenchTextEdit>("Pennaro.Bench", 1, 0, "BenchTextEdit")
                >= 0
            && qmlRegisterType<BaseTextEdit>("com.corvane", 1, 0, "MarkdownTextEdit") >= 0;
        Q_UNUSED(registered);
        QQmlComponent component(&engine_);
        component.setData(
            QByteArray("import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport Pennaro.Bench 1.0\n"
                       "import com.corvane 1.0\n"
                       "Window { width: 800; height: 600; visible: true\n"
                       "  Flickable { objectName: 'flick'; anchors.fill: parent;"
                       " contentWidth: 800; contentHeight: edit.height\n    ")
                + type
                + " { id: edit; objectName: 'edit'; width: 800; wrapMode: TextEdit.Wrap;"
                  " cursorDelegate: Component { Item { width: 1 } } } } }",
            QUrl());
        root_.reset(component.create());
        window_ = qobject_cast<QQuickWindow *>(root_.get());
        if (window_) {
            edit_ = window_->findChild<QQuickItem *>("edit");
            flick_ = window_->findChild<QQuickItem *>("flick");
        }
    }

    // Shown and exposed: only then can the window be grabbed.
    bool ok() const
    {
        if (!window_ || !edit_ || !flick_)
            return false;
        QElapsedTimer waited;
        waited.start();
        while (!window_->isExposed() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return window_->isExposed();
    }

    // Inserts the page, scrolls to its middle and puts the cursor in view.
    void load(QTextDocument *document, const QTextDocumentFragment &page)
    {
        QTextCursor(document).insertFragment(page);
        window_->grabWindow();
        placeCursorInTheMiddle();
    }

    // Scrolls to the middle of the page, puts the cursor there and focuses
    // the item.
    void placeCursorInTheMiddle()
    {
        const qreal middle = (flick_->property("contentHeight").toReal() - flick_->height()) / 2;
        flick_->setProperty("contentY", middle);
        int position = 0;
        QMetaObject::invokeMethod(edit_, "positionAt", Q_RETURN_ARG(int, position),
            Q_ARG(qreal, 200), Q_ARG(qreal, middle + flick_->height() / 2));
        edit_->setProperty("cursorPosition", position);
        edit_->forceActiveFocus();
        window_->grabWindow();
    }

    void typeAndRender()
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(window_, &press);
        QCoreApplication::sendEvent(window_, &release);
        benchmark::DoNotOptimize(window_->grabWindow());
    }

    QQuickItem *edit() const { return edit_; }
    QQuickWindow *window() const { return window_; }

private:
    QQmlEngine engine_;
    std::unique_ptr<QObject> root_;
    QQuickWindow *window_ = nullptr;
    QQuickItem *edit_ = nullptr;
    QQuickItem *flick_ = nullptr;
};

} // namespace pennaro::bench
