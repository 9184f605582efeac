#pragma once
// A text edit item QML can make (the item itself is not registered), which
// records the shape of every paint pass, and a window holding it.

#include "quicktextedit.h"
#include "quicktextdocument.h"
#include "quicktextedit_p.h"
#include "quicktexteditpainter.h"
#include "screentest.h"

#include <QMutex>
#include <QPointF>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStringList>
#include <QVector>
#include <QtTest/QTest>

#include <atomic>
#include <memory>

namespace editortest {

// What one paint pass built, read off the root it returned.
struct PassRecord
{
    // Root's children in order: "decorations", "block", or a marker's name.
    QStringList layout;
    // Translation of each block node, in document coordinates.
    QVector<QPointF> blockOffsets;
    // Nodes under the decoration node.
    int decorationNodes = 0;
    // Clip nodes under the block nodes: one per selected stretch of a line.
    int selectionClips = 0;
    // Picture nodes under the block nodes.
    int pictures = 0;
};

// What the paint passes of an item recorded: written where the scene graph
// builds the item's nodes, read on the GUI thread.
template <typename Record> class PassLog
{
public:
    void add(Record record)
    {
        {
            QMutexLocker lock(&mutex_);
            last_ = std::move(record);
        }
        ++passes_;
    }
    Record last() const
    {
        QMutexLocker lock(&mutex_);
        return last_;
    }
    int count() const { return passes_.load(); }
    // Requests a pass of the item and waits until one has run.
    bool repaintAndWait(QQuickItem *item, int timeoutMs)
    {
        const int before = count();
        item->update();
        return QTest::qWaitFor([&] { return count() > before; }, timeoutMs);
    }

private:
    mutable QMutex mutex_;
    Record last_;
    std::atomic<int> passes_ { 0 };
};

class TestTextEdit : public QuickTextEdit
{
    Q_OBJECT
public:
    explicit TestTextEdit(QQuickItem *parent = nullptr);

    QTextDocument *document() const { return QuickTextEditPrivate::get(this)->document; }
    int passCount() const { return log_.count(); }
    PassRecord lastPass() const { return log_.last(); }
    // Requests a pass and waits until one has run.
    bool repaintAndWait(int timeoutMs = 5000) { return log_.repaintAndWait(this, timeoutMs); }
    // Numbers of the blocks the last pass drew.
    QVector<int> paintedBlocks() const;

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    PassLog<PassRecord> log_;
};

// A scene-graph node a test painter leaves behind, by name.
class MarkerNode : public QSGNode
{
public:
    explicit MarkerNode(const QString &name)
        : name(name)
    {
    }
    QString name;
};

// Adds one marker per layer: "<name>:below", "<name>:above", "<name>:top".
class MarkerPainter : public silk::QuickTextEditPainter
{
public:
    explicit MarkerPainter(const QString &name)
        : name_(name)
    {
    }
    void clear() override { prepared_ = 0; }
    void prepare(QQuickItem *) override { ++prepared_; }
    void paintBelowText(QSGContext *, QSGNode *root) override { root->appendChildNode(new MarkerNode(name_ + ":below")); }
    void paintAboveText(QSGContext *, QSGNode *root) override { root->appendChildNode(new MarkerNode(name_ + ":above")); }
    void paintOnTop(QSGContext *, QSGNode *root) override { root->appendChildNode(new MarkerNode(name_ + ":top")); }
    int prepared() const { return prepared_; }

private:
    QString name_;
    int prepared_ = 0;
};

// Registers TestTextEdit as "Pennaro.Test" 1.0 "TestTextEdit" (once).
void registerTestTypes();

// A window made from QML (imports QtQuick 2.15, QtQuick.Window 2.15 and
// Pennaro.Test 1.0 are added) on an engine of its own, shown and exposed.
class QmlWindow
{
public:
    // The engine takes the provider, if any, as image provider "held".
    explicit QmlWindow(const QByteArray &body, QQmlImageProviderBase *provider = nullptr);
    ~QmlWindow();
    bool ok() const { return screen_->ok(); }
    QString errors() const { return screen_->errors(); }
    QQuickWindow *window() const { return screen_->window(); }
    QQmlEngine *engine() { return &engine_; }
    template <typename T = QQuickItem>
    T *find(const QString &name) const
    {
        return screen_->find<T>(name);
    }

private:
    QQmlEngine engine_;
    std::unique_ptr<pennaro::test::ScreenWindow> screen_;
};

} // namespace editortest
