/*
 * Provides the editor test fixtures. A BaseTextEdit subclass logs every paste and, after each
 * paint pass, the text labels in the scene-graph tree it returns. A helper loads a markdown page
 * into an editor, and a QML window holds one editor inside a Flickable. EditorWindow registers the
 * QML types before its QML is built, and MarkdownEditorTest owns one window at a time, replacing
 * it on each open.
 */
#include "markdowneditorhelpers.h"

#include "qsgtextnode.h"
#include "render/mrenderertree.h"
#include "theme/mtheme_p.h"

#include <QtQml>
#include <QtTest/QTest>

namespace editortest {

RecordingTextEdit::RecordingTextEdit(QQuickItem *parent)
    : BaseTextEdit(parent)
{
}

void RecordingTextEdit::pasteText(QString text)
{
    // The text is recorded first, then handed on unchanged, so the editor still pastes it.
    pastedTexts << text;
    BaseTextEdit::pasteText(text);
}

namespace {

// Walks the subtree depth first and keeps each silk::QSGTextNode in tree order. A QuickTextNode is
// neither kept nor descended into, so the editor's own text nodes add no labels.
void collectLabels(QSGNode *node, QVector<PaintedLabel> *labels)
{
    for (QSGNode *child = node->firstChild(); child; child = child->nextSibling()) {
        if (auto *label = dynamic_cast<silk::QSGTextNode *>(child))
            labels->append({ label->text(), label->rect(), label->color() });
        else if (!dynamic_cast<QuickTextNode *>(child))
            collectLabels(child, labels);
    }
}

} // namespace

QSGNode *RecordingTextEdit::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data)
{
    // The base builds or updates the tree first, and the labels are read from the tree it
    // returned, so each log entry matches what that pass produced.
    QSGNode *root = BaseTextEdit::updatePaintNode(oldNode, data);
    QVector<PaintedLabel> labels;
    collectLabels(root, &labels);
    log_.add(labels);
    return root;
}

void renderPage(BaseTextEdit *edit, const QString &markdown)
{
    // The scale is pinned before insertion so that rendered sizes do not depend on the current
    // theme scale.
    MThemePrivate::setScale(1);
    QTextCursor cursor(edit->document());
    MRendererTreeOptions options;
    options.deletePrevious = true;
    // The object returned by insertMarkdown is destroyed at once; the test only needs what it put
    // into the document.
    insertMarkdown(edit->currentTextId(), edit, &cursor, markdown, options)->destroy();
}

RecordingTextEdit *MarkdownEditorTest::open(const QByteArray &extra)
{
    window_ = std::make_unique<EditorWindow>(extra);
    EXPECT_TRUE(window_->ok()) << window_->errors().toStdString();
    return window_->edit();
}

void MarkdownEditorTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers, int times)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(window_->window(), key, modifiers);
}

void registerMarkdownEditorTypes()
{
    // A function-local static runs the registration once per process, however many windows or
    // tests call this.
    static const bool registered = [] {
        qmlRegisterType<BaseTextEdit>("com.corvane", 1, 0, "MarkdownTextEdit");
        qmlRegisterType<RecordingTextEdit>("Pennaro.EditorTest", 1, 0, "RecordingTextEdit");
        return true;
    }();
    Q_UNUSED(registered);
}

EditorWindow::EditorWindow(const QByteArray &extra)
{
    registerMarkdownEditorTypes();
    window_ = std::make_unique<QmlWindow>("import Pennaro.EditorTest 1.0\n"
                                          "Window { width: 400; height: 300\n"
                                          "  Flickable { objectName: 'flick'; anchors.fill: parent;"
                                          " contentWidth: 400; contentHeight: edit.height\n"
                                          "    RecordingTextEdit { id: edit; objectName: 'edit'; width: 380;"
                                          " wrapMode: TextEdit.Wrap; font.pixelSize: 14\n"
        + extra + "\n} } }");
    edit_ = window_->find<RecordingTextEdit>(QStringLiteral("edit"));
}

} // namespace editortest
