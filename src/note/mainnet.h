#pragma once

namespace silk {

// The sync client: the connection state and the requests to the sync server.
// Made by the application manager's constructor, before anything else, and
// never destroyed; starts disconnected. The connection itself runs on
// "TcpThread"; before that thread exists only the state changes. Replies and
// connection events reach the client through the reply sink, which the sync
// state machine installs. Main thread only.
class MainNet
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

private:
    State state_ = State::kDisconnected;
};

} // namespace silk
