#pragma once

#include "store/sectiondiffclient.h"

#include <functional>

namespace silk {

// The sync client: the connection state and the requests to the sync server.
// Made by the application manager's constructor, before anything else, and
// never destroyed; starts disconnected. The connection itself runs on
// "TcpThread"; before that thread exists only the state changes. Replies and
// connection events reach the client through the reply sink, which the sync
// state machine installs. Main thread only.
class MainNet : public pennaro::SectionDiffClient
{
public:
    enum class State {
        kDisconnected,
        kConnecting,
        kConnected,
    };

    MainNet();

    // From the disconnected state only: becomes connecting and has the
    // connection started. Otherwise logs "[MainNet] StartNet already
    // connected" or "... already connecting".
    void StartNet();
    // When connected or connecting: becomes disconnected and has the
    // connection closed. Otherwise logs "[MainNet] StartNet already not
    // connect".
    void Disconnect();
    // The log console's "error" command: logs "[Net] send error" and sends
    // the server the test-error command.
    void TestError();

    State GetState() const { return state_; }

    // What the finish step runs around its own request, both on the main
    // thread: `seed` first (the help notebook and the hidden notebook), then,
    // last, `user_ready` (the user's settings). The application manager sets
    // them when it makes the client; an empty function is skipped.
    void SetSyncOverSteps(std::function<void()> seed, std::function<void()> user_ready);

    // The finish step of a sync run, also run 100 ms after a guest signs in:
    // the seed step, a request for the profile unless the guest is signed in
    // (pennaro::IsGuestSession), then the user-ready step.
    void OnSyncOver();

    // The page history requests; the replies reach the diff watcher.
    void GetSectionDiffs(qint64 sectionId) override;
    void AddSectionDiff(qint64 sectionId, const QString &lastMd5, const QString &md5,
        const QString &diffBase64) override;

private:
    State state_ = State::kDisconnected;
    std::function<void()> seed_;
    std::function<void()> user_ready_;
};

} // namespace silk
