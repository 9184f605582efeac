#pragma once

// An in-memory cache delegate that records what the module asked of it.

#include "render/mtexteditcachedelegate.h"

#include <QHash>
#include <QStringList>

namespace pennaro::test {

class FakeCacheDelegate : public MTextEditCacheDelegate
{
public:
    QByteArray getImage(QString url) override;
    bool setImage(QString url, QByteArray bytes) override;
    QString getText(QString key) override { return texts.value(key); }
    void setText(QString key, QString value) override { texts.insert(key, value); }
    // Remembers the picture and answers a path under /tmp/pasted/.
    QString saveImage(QImage image) override;
    // Answers "https://img.example.invalid/<file name>".
    QString uploadImage(QString path) override;
    void showImage(QImage image) override { shownImages.append(image); }
    // Takes the keys listed in takenKeys.
    bool onKeyPress(QKeyEvent *event, BaseTextEdit *editor) override;
    void onTextDoubleClick(QString text) override { doubleClicked.append(text); }

    QHash<QString, QByteArray> images;
    QHash<QString, QString> texts;
    QStringList imageLookups;
    QStringList storedImages;
    QList<QImage> savedImages;
    QList<QImage> shownImages;
    QList<int> takenKeys;
    QList<int> pressedKeys;
    QStringList doubleClicked;
};

} // namespace pennaro::test
