/*
 * Drives a pending sign-in with one single-shot timer. start() resets the login and the attempt
 * counter. attempt() either hands the login to send_ or schedules itself again. cancel() stops the
 * timer and drops the login.
 */
#include "signinretry.h"

#include <QDebug>

#include "core/languagetable.h"
#include "core/notifier.h"

SignInRetry::SignInRetry(
    std::function<bool()> connected, std::function<void(const Login &login)> send, QObject *parent)
    : QObject(parent)
    , connected_(std::move(connected))
    , send_(std::move(send))
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &SignInRetry::attempt);
}

void SignInRetry::start(Login login)
{
    // This stops the previous sign-in's timer, so its pending attempt cannot fire with the new
    // login.
    cancel();
    login_ = std::move(login);
    attempt_ = 1;
    attempt();
}

void SignInRetry::cancel()
{
    if (timer_.isActive())
        qInfo() << "[Bridge] pending sign-in cancelled at attempt" << attempt_;
    timer_.stop();
    login_ = {};
}

void SignInRetry::attempt()
{
    // This is reached on the eleventh run, after attempt 10 failed and scheduled it.
    if (attempt_ > kAttempts) {
        login_ = {};
        qWarning() << "[Bridge] sign-in gave up after" << kAttempts << "attempts";
        pennaro::Notify({ silk::LanguageGet(QStringLiteral("title")),
            QStringLiteral("Network is not stable, can't connect to server.") });
        return;
    }
    if (connected_ && connected_()) {
        const Login login = std::move(login_);
        // This resets every field, is_register included, so nothing of a sent login stays held.
        login_ = {};
        if (send_)
            send_(login);
        return;
    }
    // A zero wait still goes through the timer, so attempt 2 runs from the event loop rather than
    // recursively.
    const int wait_ms = (attempt_ / 2) * wait_unit_ms_;
    qInfo().noquote() << QStringLiteral("[Bridge] sign-in attempt %1: not connected, next in %2 ms")
                             .arg(attempt_)
                             .arg(wait_ms);
    ++attempt_;
    timer_.start(wait_ms);
}
