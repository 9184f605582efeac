#pragma once

// How the markdown module reaches the services of the application hosting
// the editor: the picture cache, saving and uploading pasted pictures, the
// picture viewer, and the hooks through which keys and double clicks reach
// the script extensions. The application implements it and hands one
// instance to each editor, which owns it. Every call is made on the UI
// thread. The module works without one.

#include <QByteArray>
#include <QImage>
#include <QString>

class BaseTextEdit;
class QKeyEvent;

class MTextEditCacheDelegate
{
public:
    virtual ~MTextEditCacheDelegate() = default;

    // Exactly the bytes an earlier setImage() stored for the address, or an
    // empty array.
    virtual QByteArray getImage(QString url) = 0;
    // Called after every successful decode of a picture.
    virtual bool setImage(QString url, QByteArray bytes) = 0;
    virtual QString getText(QString key) = 0;
    virtual void setText(QString key, QString value) = 0;
    // Saves a pasted picture; returns a local path that uploadImage() takes.
    virtual QString saveImage(QImage image) = 0;
    // Returns an address that can stand as a markdown picture address.
    virtual QString uploadImage(QString path) = 0;
    virtual void showImage(QImage image) = 0;
    // True when the key was handled; the editor then does nothing with it.
    virtual bool onKeyPress(QKeyEvent *event, BaseTextEdit *editor) = 0;
    // The trimmed, non-empty text selected by a double click.
    virtual void onTextDoubleClick(QString text) = 0;
};
