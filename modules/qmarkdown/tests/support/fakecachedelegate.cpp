/*
 * Records each request the module makes and answers it from in-memory tables the tests fill and
 * read.
 */
#include "fakecachedelegate.h"

#include <QFileInfo>
#include <QKeyEvent>

namespace pennaro::test {

QByteArray FakeCacheDelegate::getImage(QString url)
{
    imageLookups.append(url);
    // An unknown URL yields an empty byte array.
    return images.value(url);
}

bool FakeCacheDelegate::setImage(QString url, QByteArray bytes)
{
    storedImages.append(url);
    images.insert(url, bytes);
    return true;
}

QString FakeCacheDelegate::saveImage(QImage image)
{
    savedImages.append(image);
    // Numbered by count: the first saved picture gets /tmp/pasted/1.png.
    return QStringLiteral("/tmp/pasted/%1.png").arg(savedImages.size());
}

QString FakeCacheDelegate::uploadImage(QString path)
{
    return QStringLiteral("https://img.example.invalid/") + QFileInfo(path).fileName();
}

bool FakeCacheDelegate::onKeyPress(QKeyEvent *event, BaseTextEdit *)
{
    pressedKeys.append(event->key());
    // Every key is recorded, but only the keys in takenKeys are reported as taken.
    return takenKeys.contains(event->key());
}

} // namespace pennaro::test
