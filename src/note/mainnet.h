#pragma once

namespace silk {

// The sync client: the connection state and the requests to the sync server.
// Made by the application manager's constructor, before anything else, and
// never destroyed; starts disconnected. The connection itself runs on
// "TcpThread" and is plugged in by the sync client's connection work; until
// then the state changes below are all that happens. Main thread only.
class MainNet
{
public:
    enum class State {
        kDisconnected,
        kConnecting,
        kConnected,
    };

    MainNet();

    // From the disconnected state only: becomes connecting. Otherwise logs
    // "[MainNet] StartNet already connected" or "... already connecting".
    void StartNet();
    // When connected or connecting: becomes disconnected. Otherwise logs
    // "[MainNet] StartNet already not connect".
    void Disconnect();
    // The log console's "error" command: logs "[Net] send error".
    void TestError();

    State GetState() const { return state_; }

private:
    State state_ = State::kDisconnected;
};

} // namespace silk
