#include "launchatlogin.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// The desktop entry format quotes a command argument in double quotes with
// '"', '`', '$' and '\' escaped by a backslash; the string value escapes each
// backslash once more, and a literal '%' is doubled so that it is not taken
// for a field code.
QString QuotedExec(const QString &path)
{
    QString quoted;
    for (const QChar c : path) {
        if (c == '"' || c == '`' || c == '$')
            quoted += QStringLiteral("\\\\");
        else if (c == '\\')
            quoted += QStringLiteral("\\\\\\");
        else if (c == '%')
            quoted += '%';
        quoted += c;
    }
    return '"' + quoted + '"';
}

} // namespace

QString LaunchAtLoginEntryPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config + "/autostart/" + QCoreApplication::applicationName() + ".desktop";
}

QString LaunchAtLoginEntryText(const QString &program)
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(QCoreApplication::applicationName(), QuotedExec(program));
}

bool GetLaunchAtLoginStatus()
{
    const bool on = QFile::exists(LaunchAtLoginEntryPath());
    qDebug() << "GetLaunchAtLoginStatus:" << QCoreApplication::applicationName() << on;
    return on;
}

void SetLaunchAtLoginStatus(bool on)
{
    const QString entry = LaunchAtLoginEntryPath();
    if (!on) {
        QFile::remove(entry);
        return;
    }
    const QString program = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    qDebug() << "SetLaunchAtLoginStatus:" << QCoreApplication::applicationName() << program;
    QDir().mkpath(QFileInfo(entry).absolutePath());
    QSaveFile file(entry);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(LaunchAtLoginEntryText(program).toUtf8());
    file.commit();
}
