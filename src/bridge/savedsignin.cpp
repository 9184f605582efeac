#include "savedsignin.h"

#include <QDebug>
#include <QEventLoop>

#include <qt5keychain/keychain.h>

#include "settingstore.h"

namespace {

const QString kService = QStringLiteral("pennaro");
const QString kPasswordKey = QStringLiteral("sign-in password");
const QString kPhoneKey = QStringLiteral("phone");
// Earlier builds kept the password here in the clear.
const QString kLegacyKey = QStringLiteral("user_password");

void Configure(QKeychain::Job *job)
{
    job->setKey(kPasswordKey);
    // Never the plain-text file fallback.
    job->setInsecureFallback(false);
}

} // namespace

SavedSignIn::SavedSignIn(std::function<SettingStore *()> settings, QObject *parent)
    : QObject(parent)
    , settings_(std::move(settings))
{
}

void SavedSignIn::save(const QString &phone, const QString &password)
{
    SettingStore *settings = settings_();
    settings->put(kPhoneKey, phone);
    settings->del(kLegacyKey);
    if (password.isEmpty()) {
        auto *job = new QKeychain::DeletePasswordJob(kService, this);
        Configure(job);
        connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *done) {
            if (done->error() != QKeychain::NoError && done->error() != QKeychain::EntryNotFound)
                qInfo() << "[Bridge] saved password not removed:" << done->errorString();
            emit passwordStored(false);
        });
        job->start();
        return;
    }
    auto *job = new QKeychain::WritePasswordJob(kService, this);
    Configure(job);
    job->setTextData(password);
    connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *done) {
        const bool kept = done->error() == QKeychain::NoError;
        if (!kept)
            qWarning() << "[Bridge] no secret service: the password is not kept and will be "
                          "asked for again."
                       << done->errorString();
        emit passwordStored(kept);
    });
    job->start();
}

QString SavedSignIn::load()
{
    const QString phone = settings_()->get(kPhoneKey);
    const QString password = readPassword();
    if (phone.isEmpty() && password.isEmpty())
        return QString();
    return phone + QLatin1Char('\n') + password;
}

QString SavedSignIn::readPassword()
{
    QKeychain::ReadPasswordJob job(kService);
    job.setAutoDelete(false);
    Configure(&job);
    QEventLoop loop;
    bool finished = false;
    connect(&job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    job.start();
    // The answer may come at once; user input meanwhile stays queued.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (job.error() == QKeychain::NoError)
        return job.textData();
    if (job.error() != QKeychain::EntryNotFound)
        qInfo() << "[Bridge] no saved password:" << job.errorString();
    return QString();
}
