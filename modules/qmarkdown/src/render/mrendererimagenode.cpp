#include "mrendererimagenode.h"

#include "mpicturedownload.h"
#include "mrenderertree.h"
#include "mtexteditcachedelegate.h"
#include "mtextedithost.h"
#include "mtextformatproperty.h"

#include <QBuffer>
#include <QDebug>
#include <QGuiApplication>
#include <QImageReader>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace {

// Everything a picture's completion needs, copied so that it never touches
// the node. `tree` is set only when tasks are deferred: then the tree lives
// until the last completion has ended.
struct PictureJob
{
    silk::MTextEditHostGuard editor;
    silk::MRendererTree *tree = nullptr;
    QString url;
    QString alt;
    QString title;
    // The link the picture stands in, if any (its address may be empty:
    // "[![a](p)]()" is still a link).
    bool inLink = false;
    QString href;
    QString linkTitle;
    bool linkOdd = false;
    bool linkSpaced = false;
    qint64 textId = 0;
    qint64 placeholderId = 0;
    int position = 0;
};

bool IsPlaceholderAt(QTextDocument *document, int position, qint64 id)
{
    if (position < 0 || position + 1 >= document->characterCount()
        || document->characterAt(position) != QChar::ObjectReplacementCharacter)
        return false;
    QTextCursor cursor(document);
    cursor.setPosition(position + 1);
    return cursor.charFormat().property(silk::PicturePlaceholderProperty).toLongLong() == id;
}

// Where the placeholder is now: at its render position unless text moved
// it; -1 when it was deleted.
int FindPlaceholder(QTextDocument *document, int hint, qint64 id)
{
    if (IsPlaceholderAt(document, hint, id))
        return hint;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().property(silk::PicturePlaceholderProperty).toLongLong() != id)
                continue;
            const int at = fragment.text().indexOf(QChar::ObjectReplacementCharacter);
            if (at >= 0)
                return fragment.position() + at;
        }
    }
    return -1;
}

qreal ScreenRatio()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : 1;
}

// The placeholder at the cursor alone: deleteChar() takes a whole grapheme,
// so a combining mark after the picture would go with it.
void RemovePlaceholder(QTextCursor *cursor)
{
    cursor->setPosition(cursor->position() + 1, QTextCursor::KeepAnchor);
    cursor->removeSelectedText();
}

void ReplaceWithPicture(
    silk::MTextEditHost *editor, QTextCursor *cursor, const PictureJob &job, const QImage &image)
{
    editor->document()->addResource(QTextDocument::ImageResource, QUrl(job.url), image);
    QTextImageFormat format
        = silk::fittedPictureFormat(image.size(), ScreenRatio(), editor->width());
    // The address is kept as written (its percent escapes too, and one Qt
    // cannot read): the save path writes the picture from this name, and the
    // document finds the resource under the same address.
    format.setName(job.url);
    format.setToolTip(job.alt);
    if (!job.title.isEmpty())
        format.setProperty(silk::PictureTitleProperty, job.title);
    if (job.inLink) {
        format.setAnchor(true);
        format.setAnchorHref(job.href);
        if (!job.linkTitle.isEmpty())
            format.setProperty(silk::LinkTitleProperty, job.linkTitle);
        if (job.linkOdd)
            format.setProperty(silk::LinkParityProperty, true);
        if (job.linkSpaced)
            format.setProperty(silk::LinkSpacedProperty, true);
    }
    RemovePlaceholder(cursor);
    cursor->insertImage(format);
}

void InsertFetchedPicture(const PictureJob &job, const QByteArray &bytes)
{
    silk::MTextEditHost *editor = job.editor.get();
    if (!editor)
        return;
    const qint64 current = editor->currentTextId();
    if (job.textId != current) {
        qWarning() << "insert image text id changed " << job.textId << " " << current;
        return;
    }
    QTextDocument *document = editor->document();
    const int position = FindPlaceholder(document, job.position, job.placeholderId);
    if (position < 0) {
        qDebug() << "[MRendererImageNode] placeholder gone:" << job.url.left(200);
        editor->decreaseLoadingObject();
        return;
    }
    QTextCursor cursor(document);
    cursor.setPosition(position);
    const QImage image = silk::decodePicture(bytes);
    if (image.isNull()) {
        RemovePlaceholder(&cursor);
        const QString title
            = job.title.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(job.title);
        cursor.insertText(QStringLiteral("![%1](%2%3)").arg(job.alt, job.url, title));
        editor->decreaseLoadingObject();
        return;
    }
    ReplaceWithPicture(editor, &cursor, job, image);
    editor->decreaseLoadingObject();
    editor->refresh();
    if (MTextEditCacheDelegate *cache = editor->cacheDelegate())
        cache->setImage(job.url, bytes);
}

void EndTask(const PictureJob &job)
{
    if (job.tree)
        job.tree->endQueueTask();
}

void FetchPicture(silk::MRendererTree *owner, const PictureJob &job)
{
    owner->beginQueueTask();
    silk::MTextEditHost *editor = job.editor.get();
    if (!editor) {
        EndTask(job);
        return;
    }
    // A superseded page's task must not raise the counter of the page that
    // replaced it: that page could then never be saved.
    if (job.textId != editor->currentTextId()) {
        qWarning() << "insert image text id changed " << job.textId << " "
                   << editor->currentTextId();
        EndTask(job);
        return;
    }
    editor->increaseLoadingObject();
    MTextEditCacheDelegate *cache = editor->cacheDelegate();
    const QByteArray cached = cache ? cache->getImage(job.url) : QByteArray();
    if (!cached.isEmpty()) {
        InsertFetchedPicture(job, cached);
        owner->endQueueTask();
        return;
    }
    silk::MPictureDownload::getData(job.url, [job](const QByteArray &bytes) {
        InsertFetchedPicture(job, bytes);
        EndTask(job);
    });
}

} // namespace

void MRendererImageNode::render(QTextCursor *cursor)
{
    PictureJob job;
    job.editor = silk::MTextEditHostGuard(tree()->editor());
    job.tree = tree()->options().deferTasks ? tree() : nullptr;
    job.url = property("src").toString();
    job.alt = property("alt").toString();
    job.title = property("title").toString();
    job.textId = tree()->textId();
    job.placeholderId = serial();
    job.position = cursor->position();

    const QTextCharFormat flow = cursor->charFormat();
    if (flow.isAnchor()) {
        job.inLink = true;
        job.href = flow.anchorHref();
        job.linkTitle = flow.stringProperty(silk::LinkTitleProperty);
        job.linkOdd = flow.boolProperty(silk::LinkParityProperty);
        job.linkSpaced = flow.boolProperty(silk::LinkSpacedProperty);
    }
    QTextImageFormat placeholder;
    // As text: Qt files a format under a hash of its properties, and every
    // 64-bit integer hashes alike, so a page of pictures would make each new
    // placeholder compare itself with every one before it.
    placeholder.setProperty(silk::PicturePlaceholderProperty, QString::number(serial()));
    cursor->insertText(QString(QChar::ObjectReplacementCharacter), placeholder);
    cursor->setCharFormat(flow);

    silk::MRendererTree *owner = tree();
    runOrQueueTask([owner, job] { FetchPicture(owner, job); });
}

namespace silk {

QImage decodePicture(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QImage();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (!size.isValid())
        return QImage();
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide
        || qint64(size.width()) * size.height() > kMaxPicturePixels) {
        qWarning() << "[MRendererImageNode] picture refused, size:" << size;
        return QImage();
    }
    return reader.read();
}

QTextImageFormat fittedPictureFormat(QSize pixels, qreal ratio, qreal editorWidth)
{
    const qreal width = pixels.width() / ratio;
    const qreal height = pixels.height() / ratio;
    QTextImageFormat format;
    format.setWidth(width);
    format.setHeight(height);
    format.setProperty(ImageOriginWidthProperty, width);
    format.setProperty(ImageOriginHeightProperty, height);
    if (editorWidth < width) {
        format.setWidth(editorWidth);
        format.setHeight(editorWidth / width * height);
    }
    return format;
}

} // namespace silk
