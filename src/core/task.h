#pragma once

#include <QObject>
#include <QString>

namespace silk {

// A background task that QML lists through the TaskManager: a name, a
// description and a progress from 0 to 1. Ids are unique in the process and
// never reused; the first task is 1. Main thread only.
class Task : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qlonglong id READ id CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString desc READ desc WRITE setDesc NOTIFY descChanged)
    Q_PROPERTY(float progress READ progress WRITE setProgress NOTIFY progressChanged)
public:
    // A new task with progress 0 and the next id; the caller owns it until it
    // hands it to a TaskManager.
    static Task *Create(const QString &name, const QString &desc);

    qint64 id() const { return id_; }
    QString name() const { return name_; }
    QString desc() const { return desc_; }
    float progress() const { return progress_; }

    // Each setter emits only when the value changes; progress counts as
    // changed when it moves by more than FLT_EPSILON.
    void setName(const QString &name);
    void setDesc(const QString &desc);
    void setProgress(float progress);

signals:
    void nameChanged(QString name);
    void descChanged(QString desc);
    void progressChanged(float progress);

private:
    Task(qint64 id, const QString &name, const QString &desc);

    const qint64 id_;
    QString name_;
    QString desc_;
    float progress_ = 0;
};

} // namespace silk
