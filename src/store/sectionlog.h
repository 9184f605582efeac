#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace pennaro {

// One link of a page's history as the sync server keeps it: when it was
// made, its patch text and the MD5 the server files it under. The history
// window reads the links and fills `content` with the page text after each.
// Main thread only. Owned by the list that holds it (never by QML).
class SectionLog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qint64 time READ getTime WRITE setTime)
    Q_PROPERTY(QString diff READ getDiff WRITE setDiff)
    Q_PROPERTY(QString md5 READ getMd5 WRITE setMd5)
    Q_PROPERTY(QString content READ getContent WRITE setContent)

public:
    SectionLog(qint64 time, const QString &diff, const QString &md5);

    qint64 getTime() const { return time_; }
    void setTime(qint64 time) { time_ = time; }
    // The patch text, decoded (not Base64).
    QString getDiff() const { return diff_; }
    void setDiff(const QString &diff) { diff_ = diff; }
    QString getMd5() const { return md5_; }
    void setMd5(const QString &md5) { md5_ = md5; }
    QString getContent() const { return content_; }
    void setContent(const QString &content) { content_ = content; }

private:
    qint64 time_ = 0;
    QString diff_;
    QString md5_;
    QString content_;
};

using SectionLogList = QList<SectionLog *>;

} // namespace pennaro
