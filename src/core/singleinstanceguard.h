#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

namespace Core {

// One running instance per key: the first guard made with a key holds a lock
// file and listens on a local socket beside it; a later guard with the same
// key, in this or another process, is secondary and can hand the primary a
// message. Lock and socket live in a directory private to the user, so the
// socket is reachable only by that user. A lock left by a dead process is
// taken over. Main thread only.
class SingleInstanceGuard : public QObject
{
    Q_OBJECT
public:
    // Largest message the primary accepts; longer ones are dropped.
    static constexpr quint32 kMaxMessage = 64 * 1024;

    // `directory` holds "<key>.lock" and "<key>.socket" and must exist.
    SingleInstanceGuard(const QString &directory, const QString &key, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // The key for this program and operating-system user.
    static QString DefaultKey();
    // The user's runtime directory (XDG_RUNTIME_DIR), made when missing.
    static QString DefaultDirectory();
    // The operating-system user name.
    static QString UserName();

    bool IsSecondary() const { return !primary_; }
    // The user the primary runs as. One guard serves one user, so this is the
    // caller's own user name.
    QString PrimaryUser() const { return UserName(); }

    // Secondary only: delivers the message to the primary, waiting for a
    // primary that is still starting up to listen. False when none listens
    // or the write does not finish within the time-out.
    bool SendMessage(const QByteArray &message, int timeout_ms);

signals:
    // Primary: a secondary's message; instances are numbered from 1 in the
    // order they connected.
    void receivedMessage(quint32 instanceId, QByteArray message);

private:
    void Listen();
    void OnNewConnection();

    std::unique_ptr<QLockFile> lock_;
    QLocalServer *server_ = nullptr;
    QString socket_path_;
    quint32 next_instance_ = 1;
    bool primary_ = false;
};

} // namespace Core
