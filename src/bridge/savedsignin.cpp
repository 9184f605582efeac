/*
 * Keeps the login screen's phone in the settings store and the password in the secret service
 * through QtKeychain jobs, whose answers arrive later through their finished signal. save() and
 * fetch() share generation_: each save bumps it, so a read started earlier drops its answer.
 * takeAnswer() records the known password and marks it loaded. load() then joins that password
 * with the phone for the screen.
 */
#include "savedsignin.h"

#include <QDebug>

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
    // The write, delete and read jobs all go through Configure, so they address one entry: service
    // kService, key kPasswordKey.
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
    // The clear-text password under the legacy key is dropped on every save, whatever the new
    // password is.
    settings->del(kLegacyKey);
    // The bump makes any read still under way discard its answer, and clearing fetching_ lets a
    // later fetch() start a fresh read.
    ++generation_;
    fetching_ = false;
    if (password.isEmpty()) {
        // An empty password is known at once to be none, so load() gives just the phone without
        // waiting for the delete job.
        takeAnswer(QString());
        auto *job = new QKeychain::DeletePasswordJob(kService, this);
        Configure(job);
        connect(job, &QKeychain::Job::finished, this, [this](QKeychain::Job *done) {
            // A missing entry means there was nothing to remove, so it is not reported.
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
    // Captured so that this write's answer does not overwrite the password of a newer save that
    // finishes first.
    const int generation = generation_;
    connect(job, &QKeychain::Job::finished, this, [this, password, generation](QKeychain::Job *done) {
        const bool kept = done->error() == QKeychain::NoError;
        if (!kept)
            qWarning() << "[Bridge] no secret service: the password is not kept and will be "
                          "asked for again."
                       << done->errorString();
        if (generation == generation_)
            takeAnswer(kept ? password : QString());
        emit passwordStored(kept);
    });
    job->start();
}

void SavedSignIn::fetch()
{
    // Queued rather than emitted here, so a caller that connects to loaded() after fetch() returns
    // still receives it.
    if (loaded_) {
        QMetaObject::invokeMethod(this, &SavedSignIn::loaded, Qt::QueuedConnection);
        return;
    }
    // The read already under way will emit loaded() for this caller too.
    if (fetching_)
        return;
    fetching_ = true;
    auto *job = new QKeychain::ReadPasswordJob(kService, this);
    Configure(job);
    const int generation = generation_;
    connect(job, &QKeychain::Job::finished, this, [this, generation](QKeychain::Job *done) {
        // A save since this read began holds the newer answer and has already cleared fetching_.
        if (generation != generation_)
            return;
        fetching_ = false;
        if (done->error() != QKeychain::NoError && done->error() != QKeychain::EntryNotFound)
            qInfo() << "[Bridge] no saved password:" << done->errorString();
        auto *read = static_cast<QKeychain::ReadPasswordJob *>(done);
        // An error or a missing entry still counts as loaded, with an empty password, so later
        // fetch() calls do not ask again.
        takeAnswer(done->error() == QKeychain::NoError ? read->textData() : QString());
        emit loaded();
    });
    job->start();
}

void SavedSignIn::takeAnswer(const QString &password)
{
    password_ = password;
    loaded_ = true;
}

QString SavedSignIn::load() const
{
    const QString phone = settings_()->get(kPhoneKey);
    // For example, phone "123" with no password gives "123\n", while both empty give "" rather
    // than "\n".
    if (phone.isEmpty() && password_.isEmpty())
        return QString();
    return phone + QLatin1Char('\n') + password_;
}
