#pragma once

// The editor, picture cache and formula renderer that the round-trip harness
// loads pages into: everything the load path asks of an editor, answered at
// once and the same way every time, so that a load is deterministic and
// needs neither a network, a window nor the formula worker.

#include "render/mtexteditcachedelegate.h"
#include "render/mtextedithost.h"

#include <QObject>
#include <QTextDocument>

#include <memory>
#include <utility>

namespace pennaro::roundtrip {

// Answers every picture address with the same small PNG.
class RoundTripPictureCache : public MTextEditCacheDelegate
{
public:
    RoundTripPictureCache();

    QByteArray getImage(QString url) override;
    bool setImage(QString url, QByteArray bytes) override;
    QString getText(QString) override { return QString(); }
    void setText(QString, QString) override { }
    QString saveImage(QImage) override { return QString(); }
    QString uploadImage(QString path) override { return path; }
    void showImage(QImage) override { }
    bool onKeyPress(QKeyEvent *, BaseTextEdit *) override { return false; }
    void onTextDoubleClick(QString) override { }

private:
    QByteArray png_;
};

// An editor of fixed width owning the document a page is loaded into.
class RoundTripHost : public QObject, public silk::MTextEditHost
{
    Q_OBJECT
public:
    RoundTripHost();

    qreal width() const override { return 800; }
    QFont font() const override { return document_->defaultFont(); }
    QTextDocument *document() const override { return document_.get(); }
    // Hands the loaded page over, as the page loader hands its scratch
    // document to the editor; the host then holds an empty document.
    std::unique_ptr<QTextDocument> takeDocument()
    {
        return std::exchange(document_, std::make_unique<QTextDocument>());
    }
    MTextEditCacheDelegate *cacheDelegate() const override
    {
        return const_cast<RoundTripPictureCache *>(&cache_);
    }
    void beginInsert() override { }
    void endInsert() override { }
    void increaseLoadingObject() override { }
    void decreaseLoadingObject() override { }
    void refresh() override { }
    QObject *object() override { return this; }

private:
    RoundTripPictureCache cache_;
    std::unique_ptr<QTextDocument> document_ = std::make_unique<QTextDocument>();
};

// Stands in for the formula worker: typesets every formula placeholder of a
// document as a small blank picture through the real document writer, except
// a source whose braces do not balance, which "fails" and keeps its
// placeholder as a real failure does.
class StubFormulaRenderer
{
public:
    static bool typesets(const QString &latex);
    // Returns the number of formulas written as pictures.
    static int completeFormulas(QTextDocument *document);
};

} // namespace pennaro::roundtrip
