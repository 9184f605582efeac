#pragma once

#include "objectstoreclient.h"
#include "qmlwindowservices.h"
#include "render/mtexteditcachedelegate.h"

#include <QPointer>
#include <QString>

class Option;
class TextCache;

// Where pasted pictures are uploaded: the settings file and how the client
// connects (the defaults suit the real store).
struct PictureUploadAccess
{
    QString settingsPath = ObjectStoreSettings::DefaultPath();
    ObjectStoreClientOptions client;
};

// The application's services for the page editor (MTextEditCacheDelegate):
// downloaded pictures cached as files under "cache_image/" of the
// application data directory, named by the MD5 of their address; the shared
// text cache; pasted pictures saved as "cache_image/<MD5 of the PNG>.png"
// and uploaded to the configured object store as "markdown/<that name>";
// key presses and double-clicked words broadcast to the extensions; Space
// typed as the ideographic space U+3000 when the setting asks for it; an
// opened picture shown in the full-screen viewer "qrc:/qml/app/ImageViewer.qml"
// (one at a time). The editor item owns it. Main thread.
class TextCacheDelegate : public MTextEditCacheDelegate
{
public:
    // `texts` outlives the delegate. The settings object may go away first.
    TextCacheDelegate(TextCache *texts, Option *option, PictureUploadAccess upload = {},
        QmlWindowServices windows = {});

    // The cache file name of a picture address: the MD5 of the trimmed
    // address, then "." and its extension when that is 1-10 ASCII letters or
    // digits (anything else could reach outside the name).
    static QString CacheImageName(const QString &url);

    QByteArray getImage(QString url) override;
    bool setImage(QString url, QByteArray bytes) override;
    QString getText(QString key) override;
    void setText(QString key, QString value) override;
    QString saveImage(QImage image) override;
    QString uploadImage(QString path) override;
    // Replaces an open viewer with a new one showing the picture; without
    // the window services, the editor's own picture window shows it.
    void showImage(QImage image) override;
    bool onKeyPress(QKeyEvent *event, BaseTextEdit *editor) override;
    void onTextDoubleClick(QString text) override;

private:
    TextCache *texts_;
    QPointer<Option> option_;
    PictureUploadAccess upload_;
    QmlWindowServices windows_;
};
