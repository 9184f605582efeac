#pragma once
// The markdown editor item in real windows: its QML type registered as the
// program registers it, a subclass that records the clipboard text handed to
// it, and a window holding one inside a Flickable.

#include "basetextedit.h"
#include "edititemhelpers.h"

#include <QColor>
#include <QRectF>
#include <QStringList>
#include <QVector>

#include <gtest/gtest.h>

#include <memory>

namespace editortest {

// A label a painter drew in a paint pass.
struct PaintedLabel
{
    QString text;
    QRectF rect;
    QColor color;
};

// Records the clipboard texts handed to pasteText and the labels of each
// paint pass.
class RecordingTextEdit : public BaseTextEdit
{
    Q_OBJECT
public:
    explicit RecordingTextEdit(QQuickItem *parent = nullptr);

    QStringList pastedTexts;

    // Requests a pass and waits until one has run.
    bool repaintAndWait(int timeoutMs = 5000) { return log_.repaintAndWait(this, timeoutMs); }
    QVector<PaintedLabel> lastLabels() const { return log_.last(); }

protected:
    void pasteText(QString text) override;
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    PassLog<QVector<PaintedLabel>> log_;
};

// Renders a whole page of markdown into the editor as the page loader does,
// at scale 1, the last empty block deleted.
void renderPage(BaseTextEdit *edit, const QString &markdown);

// "com.corvane" 1.0 MarkdownTextEdit and "Pennaro.EditorTest" 1.0
// RecordingTextEdit (once).
void registerMarkdownEditorTypes();

// A 400 x 300 window with a Flickable holding a RecordingTextEdit named
// "edit", 380 wide, wrapping, 14 px font; extra is QML put inside the editor
// (popups, properties).
class EditorWindow
{
public:
    explicit EditorWindow(const QByteArray &extra = QByteArray());
    bool ok() const { return window_->ok() && edit_; }
    QString errors() const { return window_->errors(); }
    QQuickWindow *window() const { return window_->window(); }
    RecordingTextEdit *edit() const { return edit_; }
    template <typename T = QQuickItem>
    T *find(const QString &name) const
    {
        return window_->find<T>(name);
    }

private:
    std::unique_ptr<QmlWindow> window_;
    RecordingTextEdit *edit_ = nullptr;
};

// Cases on one editor window at a time.
class MarkdownEditorTest : public testing::Test
{
protected:
    // A new window (the previous one goes); null when it failed.
    RecordingTextEdit *open(const QByteArray &extra = QByteArray());
    // Presses the key `times` times in the window.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, int times = 1);

    std::unique_ptr<EditorWindow> window_;
};

} // namespace editortest
