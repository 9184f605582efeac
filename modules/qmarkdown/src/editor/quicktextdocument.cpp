#include "quicktextdocument.h"

#include <QAbstractTextDocumentLayout>
#include <QPixmap>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlInfo>
#include <QQuickItem>
#include <QTextFormat>
#include <QThread>

#include <utility>
#include <private/qobject_p.h>
#include <private/qquickpixmapcache_p.h>

QSet<QUrl> QuickTextDocumentWithImageResources::errors;

namespace {

QImage imageOfResource(const QVariant &value)
{
    switch (value.userType()) {
    case QMetaType::QImage:
        return value.value<QImage>();
    case QMetaType::QPixmap:
        return value.value<QPixmap>().toImage();
    case QMetaType::QByteArray:
        return QImage::fromData(value.toByteArray());
    default:
        return QImage();
    }
}

// A side of an inline picture counts as given when set and at least half a unit.
int givenSide(const QTextImageFormat &format, int property, bool *given)
{
    const int side = qRound(format.doubleProperty(property));
    *given = format.hasProperty(property) && side > 0;
    return side;
}

} // namespace

QuickTextDocumentWithImageResources::QuickTextDocumentWithImageResources(QQuickItem *parent)
    : QTextDocument(parent)
{
    setUndoRedoEnabled(false);
    documentLayout()->registerHandler(QTextFormat::ImageObject, this);
    // The markdown editor installs a layout of its own.
    connect(this, &QTextDocument::documentLayoutChanged, this,
        [this] { documentLayout()->registerHandler(QTextFormat::ImageObject, this); });
    connect(this, &QTextDocument::baseUrlChanged, this, &QuickTextDocumentWithImageResources::reset);
}

QuickTextDocumentWithImageResources::~QuickTextDocumentWithImageResources()
{
    qDeleteAll(m_resources);
}

QVariant QuickTextDocumentWithImageResources::loadResource(int type, const QUrl &name)
{
    // The scene graph paints on its render thread while we wait: there only
    // what is already here may be read. Pixmaps belong to the GUI thread.
    // Painting on the GUI thread requests nothing either.
    if (lookupOnly || QThread::currentThread() != thread()) {
        const QQuickPixmap *pixmap = m_resources.value(name);
        if (!pixmap)
            noteMissed(type, name);
        return pixmap && pixmap->isReady() ? QVariant(pixmap->image()) : QVariant();
    }
    // QTextDocument::resource resolves names against the base URL, so an
    // empty name arrives as the page's own URL.
    if (!mayFetch(name))
        return QVariant();
    if (name.scheme() == QLatin1String("data")) {
        const QVariant inlineData = QTextDocument::loadResource(type, name);
        if (inlineData.isValid())
            return inlineData;
    }
    if (type != QTextDocument::ImageResource)
        return QVariant();
    QQuickPixmap *pixmap = loadPixmap(name);
    return pixmap ? QVariant(pixmap->image()) : QVariant();
}

// A picture that painting looked for and nobody has asked for yet (its size
// was given, so laying it out did not need it) is asked for afterwards, on
// the GUI thread, once. Runs while the GUI thread waits, if not on it.
void QuickTextDocumentWithImageResources::noteMissed(int type, const QUrl &name)
{
    if (type != QTextDocument::ImageResource || !mayFetch(name) || missed.contains(name))
        return;
    missed.insert(name);
    toRequest.append(name);
    if (toRequest.size() == 1)
        QMetaObject::invokeMethod(this, &QuickTextDocumentWithImageResources::requestMissed, Qt::QueuedConnection);
}

void QuickTextDocumentWithImageResources::requestMissed()
{
    const QList<QUrl> names = std::exchange(toRequest, QList<QUrl>());
    bool arrived = false;
    for (const QUrl &name : names) {
        if (m_resources.contains(name))
            continue;
        const QQuickPixmap *pixmap = loadPixmap(name);
        arrived = arrived || (pixmap && pixmap->isReady());
    }
    // Pictures the pixmap cache already held come at once, without a signal.
    if (arrived)
        markContentsDirty(0, characterCount());
}

bool QuickTextDocumentWithImageResources::mayFetch(const QUrl &url) const
{
    if (url.isEmpty() || url == baseUrl().resolved(QUrl()))
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https")
        || scheme == QLatin1String("data") || scheme == QLatin1String("image");
}

QQuickPixmap *QuickTextDocumentWithImageResources::loadPixmap(const QUrl &url)
{
    // Without a QML engine there is no pixmap cache to ask (tests, documents
    // used outside QML): such pictures stay missing.
    QQmlContext *context = qmlContext(parent());
    if (!context || !context->engine())
        return nullptr;
    QQuickPixmap *pixmap = m_resources.value(url);
    if (!pixmap) {
        pixmap = new QQuickPixmap(context->engine(), url);
        m_resources.insert(url, pixmap);
        if (pixmap->isLoading()) {
            pixmap->connectFinished(this, SLOT(requestFinished()));
            ++outstanding;
        }
    }
    if (pixmap->isError() && !errors.contains(url)) {
        errors.insert(url);
        qmlWarning(parent()) << pixmap->error();
    }
    return pixmap;
}

void QuickTextDocumentWithImageResources::requestFinished()
{
    if (--outstanding > 0)
        return;
    outstanding = 0;
    markContentsDirty(0, characterCount());
    emit imagesLoaded();
}

void QuickTextDocumentWithImageResources::clearResources()
{
    for (QQuickPixmap *pixmap : qAsConst(m_resources)) {
        pixmap->clear(this);
        delete pixmap;
    }
    m_resources.clear();
    outstanding = 0;
    missed.clear();
    toRequest.clear();
}

void QuickTextDocumentWithImageResources::reset()
{
    clearResources();
    markContentsDirty(0, characterCount());
}

QImage QuickTextDocumentWithImageResources::image(const QTextImageFormat &format) const
{
    return imageOfResource(resource(QTextDocument::ImageResource, QUrl(format.name())));
}

QSizeF QuickTextDocumentWithImageResources::intrinsicSize(
    QTextDocument *, int, const QTextFormat &format)
{
    if (!format.isImageFormat())
        return QSizeF();
    const QTextImageFormat imageFormat = format.toImageFormat();
    bool hasWidth = false;
    bool hasHeight = false;
    const int width = givenSide(imageFormat, QTextFormat::ImageWidth, &hasWidth);
    const int height = givenSide(imageFormat, QTextFormat::ImageHeight, &hasHeight);
    QSizeF size(width, height);
    if (hasWidth && hasHeight)
        return size;
    const QImage picture = image(imageFormat);
    if (picture.isNull()) {
        if (!hasWidth)
            size.setWidth(16);
        if (!hasHeight)
            size.setHeight(16);
        return size;
    }
    if (!hasWidth && !hasHeight)
        return QSizeF(picture.size());
    if (hasWidth)
        size.setHeight(qRound(width * qreal(picture.height()) / picture.width()));
    else
        size.setWidth(qRound(height * qreal(picture.width()) / picture.height()));
    return size;
}

void QuickTextDocumentWithImageResources::drawObject(
    QPainter *, const QRectF &, QTextDocument *, int, const QTextFormat &)
{
}

class QuickTextDocumentPrivate : public QObjectPrivate
{
public:
    QPointer<QTextDocument> document;
};

QuickTextDocument::QuickTextDocument(QQuickItem *item)
    : QObject(*new QuickTextDocumentPrivate, item)
{
    Q_D(QuickTextDocument);
    d->document = item->findChild<QuickTextDocumentWithImageResources *>(
        QString(), Qt::FindDirectChildrenOnly);
    Q_ASSERT(d->document);
}

QuickTextDocument::~QuickTextDocument() = default;

QTextDocument *QuickTextDocument::textDocument() const
{
    Q_D(const QuickTextDocument);
    return d->document;
}
