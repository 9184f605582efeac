#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QTextDocument>
#include <QTextObjectInterface>
#include <QUrl>

class QQuickItem;
class QQuickPixmap;
class QTextImageFormat;
class QuickTextDocumentPrivate;

// The text edit item's document. Pictures that nobody added as a resource are
// fetched through Qt Quick's pixmap cache, and only from http(s), data: and
// QML image providers: a page's text never makes us read a local path.
// Owned by its item (QObject parent); GUI thread, except that the scene graph
// may ask loadResource from its render thread while the GUI thread waits.
class QuickTextDocumentWithImageResources : public QTextDocument, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit QuickTextDocumentWithImageResources(QQuickItem *parent = nullptr);
    ~QuickTextDocumentWithImageResources() override;

    // Natural size of an inline picture: the format's width and height where
    // given, the rest from the picture (16 for each missing side when it
    // cannot be had). Serves every layout the document is given.
    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    // Draws nothing: the node engine draws pictures itself.
    void drawObject(QPainter *p, const QRectF &rect, QTextDocument *doc, int posInDocument,
        const QTextFormat &format) override;

    // The picture the format names, or a null image while it is missing or
    // still loading.
    QImage image(const QTextImageFormat &format) const;

    // While on, resources are only looked up among those already loaded:
    // nothing is requested. The item's paint pass turns it on.
    void setLookupOnly(bool on) { lookupOnly = on; }

Q_SIGNALS:
    // A batch of pictures that were loading has finished, failed ones included.
    void imagesLoaded();

public Q_SLOTS:
    void clearResources();
    void reset();

protected:
    QVariant loadResource(int type, const QUrl &name) override;

private Q_SLOTS:
    void requestFinished();
    void requestMissed();

private:
    QQuickPixmap *loadPixmap(const QUrl &url);
    bool mayFetch(const QUrl &url) const;
    void noteMissed(int type, const QUrl &name);

    QHash<QUrl, QQuickPixmap *> m_resources;
    int outstanding = 0;
    bool lookupOnly = false;
    // Pictures looked for while only looking up, and those of them still to
    // be requested.
    QSet<QUrl> missed;
    QList<QUrl> toRequest;
    // URLs whose failure was reported, so that each is reported once a process.
    static QSet<QUrl> errors;
};

// What QML sees as the item's `textDocument`: a handle on the item's document
// that turns null once the document is gone.
class QuickTextDocument : public QObject
{
    Q_OBJECT
    Q_DECLARE_PRIVATE(QuickTextDocument)
public:
    // REQUIRES: item is a text edit item, which holds its document as a
    // direct QObject child. The item becomes the parent.
    explicit QuickTextDocument(QQuickItem *item);
    ~QuickTextDocument() override;

    QTextDocument *textDocument() const;

private:
    Q_DISABLE_COPY(QuickTextDocument)
};
