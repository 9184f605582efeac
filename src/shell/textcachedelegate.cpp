/*
 * Serves the page editor's cache hooks with files and the shared text cache. Downloaded pictures
 * are files under the cache_image directory named by CacheImageName, so getImage and setImage
 * agree on one name for the same address. Pasted pictures are written to a scratch PNG and renamed
 * to the digest of their bytes, and uploadImage sends such a file to the object store. Text
 * lookups go to the TextCache when one was given. Key presses other than a plain Space, and
 * non-blank double-clicked text, are passed to the script event hook.
 */
#include "textcachedelegate.h"

#include "editor/basetextedit.h"
#include "editor/meventcontext.h"
#include "editor/meventfilter.h"
#include "md5hex.h"
#include "option.h"
#include "pathhelper.h"
#include "quickitems.h"
#include "scripteventhook.h"
#include "textcache.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTextBlock>

namespace {

const QString kImageDir = QStringLiteral("cache_image");
constexpr QChar kIdeographicSpace(0x3000);

// Resolves a name inside the cache directory of the write path without creating anything, so reads
// use it.
QString ImagePath(const QString &name)
{
    return PathHelper::GetWritePath(kImageDir + QLatin1Char('/') + name);
}

// The path of a file about to be written; makes the directory when missing.
QString WritableImagePath(const QString &name)
{
    // Creates the directory only when the write path does not already name a directory.
    if (!QFileInfo(PathHelper::GetWritePath(kImageDir)).isDir())
        PathHelper::CreateWriteDirectory(kImageDir);
    return ImagePath(name);
}

} // namespace

TextCacheDelegate::TextCacheDelegate(TextCache *texts, Option *option, PictureUploadAccess upload,
    QmlWindowServices windows)
    : texts_(texts)
    , option_(option)
    , upload_(std::move(upload))
    , windows_(std::move(windows))
{
}

QString TextCacheDelegate::CacheImageName(const QString &url)
{
    // Built once. The anchors make the whole extension match, so an extension with any other
    // character, or longer than 10, leaves the name as the bare digest.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString trimmed = url.trimmed();
    const QString extension = PathHelper::GetUrlExtension(trimmed);
    // The digest is of the trimmed address, so addresses that differ only in surrounding
    // whitespace share one file.
    const QString digest = Md5Hex(trimmed.toUtf8());
    return plain.match(extension).hasMatch() ? digest + QLatin1Char('.') + extension : digest;
}

QByteArray TextCacheDelegate::getImage(QString url)
{
    QFile file(ImagePath(CacheImageName(url)));
    // A missing file, a directory at that path and an unreadable file all give an empty array.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool TextCacheDelegate::setImage(QString url, QByteArray bytes)
{
    QFile file(WritableImagePath(CacheImageName(url)));
    // A cached picture is never replaced.
    if (QFileInfo(file).isFile())
        return true;
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "[TextCacheDelegate] cannot cache picture:" << file.errorString();
        return false;
    }
    // Flushing inside the check surfaces a write error before the file is closed.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        // A partial file would be taken for the picture from now on.
        qWarning() << "[TextCacheDelegate] cannot cache picture:" << file.errorString();
        file.remove();
        return false;
    }
    return true;
}

QString TextCacheDelegate::getText(QString key)
{
    return texts_ ? texts_->get(key) : QString();
}

void TextCacheDelegate::setText(QString key, QString value)
{
    if (texts_)
        texts_->set(key, value);
}

QString TextCacheDelegate::saveImage(QImage image)
{
    // Every call reuses the same scratch name and then moves the file away under its digest name.
    const QString scratch = WritableImagePath(QStringLiteral("tmp.png"));
    if (!image.save(scratch, "PNG")) {
        qWarning() << "save image error";
        return QString();
    }
    QFile file(scratch);
    // The PNG is read back from disk so the digest covers exactly the bytes that were written.
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    file.close();
    if (bytes.isEmpty()) {
        qWarning() << "save image error: the saved picture cannot be read back";
        return QString();
    }
    const QString path = ImagePath(Md5Hex(bytes) + QStringLiteral(".png"));
    // The name is the content's digest: an existing file holds this picture.
    if (!QFile::rename(scratch, path) && !QFileInfo(path).isFile()) {
        qWarning() << "save image error: cannot name the picture" << path;
        return QString();
    }
    return path;
}

QString TextCacheDelegate::uploadImage(QString path)
{
    if (path.isEmpty())
        return QString();
    QString why;
    // The settings are loaded again on every call. On failure, `why` holds the reason that is
    // logged.
    const auto settings = ObjectStoreSettings::Load(upload_.settingsPath, &why);
    if (!settings) {
        qWarning().noquote() << "[TextCacheDelegate] pictures are not uploaded:" << why;
        return QString();
    }
    ObjectStoreClient client(*settings, upload_.client);
    // Only the file name goes into the key, so a picture from saveImage becomes markdown/ followed
    // by its digest name.
    const QString key = QStringLiteral("markdown/") + QFileInfo(path).fileName();
    // Gives the public address only when the put succeeded, else an empty string.
    return client.PutObject(key, path) ? client.PublicAddress(key) : QString();
}

void TextCacheDelegate::showImage(QImage image)
{
    // Both services are needed to create and then find the viewer, so with either one missing the
    // editor's own window is used.
    if (!windows_.createStandaloneWindow || !windows_.findQmlObject) {
        silk::openPictureViewer(image);
        return;
    }
    if (QObject *earlier = windows_.findQmlObject(QStringLiteral("image_viewer"))) {
        // Out of the way of the lookup below before its deferred deletion.
        earlier->setObjectName(QString());
        earlier->setProperty("visible", false);
        earlier->deleteLater();
    }
    windows_.createStandaloneWindow(QUrl(QStringLiteral("qrc:/qml/app/ImageViewer.qml")));
    // This lookup finds the new viewer because the earlier one lost its object name above.
    QObject *viewer = windows_.findQmlObject(QStringLiteral("image_viewer"));
    auto *item = viewer ? viewer->findChild<MImageItem *>(QStringLiteral("image_viewer_image")) : nullptr;
    if (item)
        item->setImage(image);
    else
        qWarning() << "[TextCacheDelegate] showImage: no picture viewer";
}

bool TextCacheDelegate::onKeyPress(QKeyEvent *event, BaseTextEdit *editor)
{
    if (!option_ || !event)
        return false;
    // A Space with any modifier, and any other key, goes to the scripts as modifier and key
    // numbers and is left to the editor.
    if (event->modifiers() != Qt::NoModifier || event->key() != Qt::Key_Space) {
        pennaro::DispatchScriptEventNumbers(QStringLiteral("document.key.press"),
            { static_cast<qint64>(event->modifiers()), static_cast<qint64>(event->key()) });
        return false;
    }
    // A plain Space is never dispatched to the scripts, whether or not it is replaced.
    if (!option_->isChineseSpace() || !editor)
        return false;
    const int position = editor->cursorPosition();
    // A Space inside a code block stays an ordinary space.
    if (MEventContext::isInCodeBlock(editor->document()->findBlock(position)))
        return false;
    editor->insert(position, QString(kIdeographicSpace));
    // True reports the press as handled by the delegate.
    return true;
}

void TextCacheDelegate::onTextDoubleClick(QString text)
{
    if (text.trimmed().isEmpty())
        return;
    pennaro::DispatchScriptEvent(QStringLiteral("document.text.double_click"), text);
}
