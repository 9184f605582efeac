#pragma once

// A plain editor for render tests: its own document, a settable width and
// text id, and counters for every call the render tree and its tasks make.

#include "render/mtextedithost.h"

#include <QObject>
#include <QTextDocument>

namespace pennaro::test {

class FakeEditorHost : public QObject, public silk::MTextEditHost
{
    Q_OBJECT
public:
    explicit FakeEditorHost(qint64 textId = 1, MTextEditCacheDelegate *cache = nullptr);

    qreal width() const override { return width_; }
    QFont font() const override { return document_.defaultFont(); }
    QTextDocument *document() const override { return &document_; }
    MTextEditCacheDelegate *cacheDelegate() const override { return cache_; }
    void beginInsert() override;
    void endInsert() override;
    void increaseLoadingObject() override { ++loadingObjects_; }
    void decreaseLoadingObject() override { --loadingObjects_; }
    void refresh() override { ++refreshes_; }
    QObject *object() override { return this; }

    void setWidth(qreal width) { width_ = width; }
    void setTextId(qint64 textId) { setProperty("text_id", textId); }

    bool inserting() const { return inserting_; }
    int insertCount() const { return insertCount_; }
    int loadingObjects() const { return loadingObjects_; }
    int refreshes() const { return refreshes_; }

private:
    mutable QTextDocument document_;
    MTextEditCacheDelegate *cache_ = nullptr;
    qreal width_ = 800;
    bool inserting_ = false;
    int insertCount_ = 0;
    int loadingObjects_ = 0;
    int refreshes_ = 0;
};

} // namespace pennaro::test
