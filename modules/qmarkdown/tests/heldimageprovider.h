#pragma once
// A QML image provider whose answers the test releases one by one, so that a
// test decides when a picture arrives.

#include <QImage>
#include <QList>
#include <QMutex>
#include <QQuickAsyncImageProvider>

namespace editortest {

inline QImage redPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    return image;
}

class HeldResponse : public QQuickImageResponse
{
public:
    QQuickTextureFactory *textureFactory() const override
    {
        return QQuickTextureFactory::textureFactoryForImage(redPicture(20, 10));
    }
    void release()
    {
        QMetaObject::invokeMethod(this, [this] { emit finished(); });
    }
};

// Requests may come from Qt Quick's loader thread.
class HeldProvider : public QQuickAsyncImageProvider
{
public:
    QQuickImageResponse *requestImageResponse(const QString &, const QSize &) override
    {
        auto *response = new HeldResponse;
        QMutexLocker lock(&mutex);
        responses.append(response);
        return response;
    }
    int requests()
    {
        QMutexLocker lock(&mutex);
        return responses.size();
    }
    HeldResponse *response(int i)
    {
        QMutexLocker lock(&mutex);
        return responses.at(i);
    }

private:
    QMutex mutex;
    QList<HeldResponse *> responses;
};

} // namespace editortest
