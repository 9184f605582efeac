#pragma once

#include <QObject>
#include <QString>

namespace pennaro {

// The signed-in user's profile as the server last sent it; empty until then.
// No parent: the application manager owns it. Main thread only.
class UserExt : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString real_name READ real_name WRITE setRealName)
    Q_PROPERTY(int sex READ sex WRITE setSex)
    Q_PROPERTY(int age READ age WRITE setAge)
    Q_PROPERTY(QString sig READ sig WRITE setSig)
    Q_PROPERTY(QString head_image READ head_image WRITE setHeadImage)
    Q_PROPERTY(QString phone READ phone WRITE setPhone)
    // Sent by the server and kept; nothing reads it.
    Q_PROPERTY(QString extra READ extra WRITE setExtra)

public:
    UserExt() = default;

    const QString &real_name() const { return real_name_; }
    void setRealName(const QString &value) { real_name_ = value; }
    int sex() const { return sex_; }
    void setSex(int value) { sex_ = value; }
    int age() const { return age_; }
    void setAge(int value) { age_ = value; }
    const QString &sig() const { return sig_; }
    void setSig(const QString &value) { sig_ = value; }
    const QString &head_image() const { return head_image_; }
    void setHeadImage(const QString &value) { head_image_ = value; }
    const QString &phone() const { return phone_; }
    void setPhone(const QString &value) { phone_ = value; }
    const QString &extra() const { return extra_; }
    void setExtra(const QString &value) { extra_ = value; }

private:
    QString real_name_;
    QString sig_;
    QString head_image_;
    QString phone_;
    QString extra_;
    int sex_ = 0;
    int age_ = 0;
};

} // namespace pennaro
