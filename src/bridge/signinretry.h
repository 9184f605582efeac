#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// The sign-in of the login screen while the sync connection may still be
// coming up: attempt k (from 1) sends the login when the connection is up,
// else waits (k / 2) wait units (integer division; 1000 ms each) and tries
// again. After the tenth failed attempt a box says the network is not
// stable and nothing more is tried: waits of 0, 1, 1, 2, 2, 3, 3, 4, 4 and 5
// seconds, about 25 seconds in all.
//
// One sign-in at a time: a newer start, cancel() (logout) or the login being
// sent ends the pending one, so a retry never signs a user back in after a
// logout. The token and password are never logged. Main thread only.
class SignInRetry : public QObject
{
    Q_OBJECT
public:
    struct Login
    {
        QString token;
        int is_register = 0;
        QString phone;
        QString nickname;
    };

    static constexpr int kAttempts = 10;
    static constexpr int kDefaultWaitUnitMs = 1000;

    SignInRetry(std::function<bool()> connected, std::function<void(const Login &login)> send,
        QObject *parent = nullptr);

    // Cancels a pending sign-in and runs attempt 1 of this one now.
    void start(Login login);
    void cancel();
    bool pending() const { return timer_.isActive(); }

    // Tests shorten the wait.
    void setWaitUnitMs(int ms) { wait_unit_ms_ = ms; }

private:
    void attempt();

    std::function<bool()> connected_;
    std::function<void(const Login &login)> send_;
    QTimer timer_;
    Login login_;
    int attempt_ = 0;
    int wait_unit_ms_ = kDefaultWaitUnitMs;
};
