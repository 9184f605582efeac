/*
 * Builds a QuickTextEdit whose paint passes are recorded, plus the QML setup that makes it. After
 * the base class builds each pass's scene-graph tree, the override walks the root's direct
 * children and turns them into a PassRecord stored in the item's PassLog. paintedBlocks later
 * reads the latest record on the GUI thread and maps each stored block offset back to a block
 * number through the document layout. registerTestTypes must run before any QML that imports
 * Pennaro.Test, which is why the QmlWindow constructor calls it first.
 */
#include "edititemhelpers.h"

#include "quicktextnode.h"

#include <private/qsgadaptationlayer_p.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QThread>
#include <QtQml>
#include <QtTest/QTest>

namespace editortest {

TestTextEdit::TestTextEdit(QQuickItem *parent)
    : QuickTextEdit(*new QuickTextEditPrivate, parent)
{
}

QSGNode *TestTextEdit::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data)
{
    // The base class builds the whole tree first; the walk below only reads it and returns the
    // root unchanged.
    QSGNode *root = QuickTextEdit::updatePaintNode(oldNode, data);
    PassRecord record;
    for (QSGNode *child = root->firstChild(); child; child = child->nextSibling()) {
        if (auto *marker = dynamic_cast<MarkerNode *>(child)) {
            record.layout << marker->name;
        } else if (auto *node = dynamic_cast<QuickTextNode *>(child)) {
            record.layout << QStringLiteral("node");
            // A node's position comes from mapping the origin through its matrix: a block node
            // translated by (0, 40) gives the offset (0, 40).
            const QVector3D t = node->matrix().map(QVector3D(0, 0, 0));
            record.blockOffsets << QPointF(t.x(), t.y());
            for (QSGNode *grandChild = node->firstChild(); grandChild; grandChild = grandChild->nextSibling()) {
                // Only direct children of each text node are counted.
                record.selectionClips += grandChild->type() == QSGNode::ClipNodeType ? 1 : 0;
                record.pictures += dynamic_cast<QSGInternalImageNode *>(grandChild) ? 1 : 0;
            }
        } else {
            record.layout << QStringLiteral("other");
        }
    }
    // The decoration node is the first child, untranslated.
    if (!record.layout.isEmpty() && record.layout.first() == QLatin1String("node")) {
        record.layout.first() = QStringLiteral("decorations");
        record.blockOffsets.removeFirst();
        record.decorationNodes = root->firstChild()->childCount();
    }
    for (QString &entry : record.layout) {
        if (entry == QLatin1String("node"))
            entry = QStringLiteral("block");
    }
    // This runs on the thread that builds the nodes; PassLog::add takes its lock.
    log_.add(record);
    return root;
}

// A block matches an offset when the top-left corner of its layout rectangle is within 0.01 of it
// on both axes. An offset with no matching block yields -1. The cost is offsets times blocks.
QVector<int> TestTextEdit::paintedBlocks() const
{
    QVector<int> numbers;
    QAbstractTextDocumentLayout *layout = document()->documentLayout();
    const PassRecord record = lastPass();
    for (const QPointF &offset : record.blockOffsets) {
        int found = -1;
        for (QTextBlock b = document()->begin(); b.isValid() && found < 0; b = b.next()) {
            const QPointF at = layout->blockBoundingRect(b).topLeft();
            if (qAbs(at.x() - offset.x()) < 0.01 && qAbs(at.y() - offset.y()) < 0.01)
                found = b.blockNumber();
        }
        numbers << found;
    }
    return numbers;
}

void registerTestTypes()
{
    // A function-local static is initialised only once, so each later QmlWindow skips the
    // registration.
    static const bool registered = [] {
        qmlRegisterType<TestTextEdit>("Pennaro.Test", 1, 0, "TestTextEdit");
        return true;
    }();
    Q_UNUSED(registered);
}

QmlWindow::QmlWindow(const QByteArray &body, QQmlImageProviderBase *provider)
{
    // Registration must come before the QML is built, because the body imports Pennaro.Test.
    registerTestTypes();
    if (provider)
        engine_.addImageProvider(QStringLiteral("held"), provider);
    // The imports are put in front of the body; Focus::Leave is passed through to ScreenWindow.
    screen_ = std::make_unique<pennaro::test::ScreenWindow>(&engine_,
        "import QtQuick 2.15\nimport QtQuick.Window 2.15\nimport Pennaro.Test 1.0\n" + body, QUrl(),
        pennaro::test::ScreenWindow::Focus::Leave);
}

QmlWindow::~QmlWindow() = default;

} // namespace editortest
