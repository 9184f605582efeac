#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QString>

#include <uv.h>

#include "net/framecutter.h"
#include "net/netcmd.h"

namespace silk {

// The sync server connection, on "TcpThread" only. It owns a libuv loop of its
// own per connection, which NoteTcpThread polls without waiting (Tick): every
// 10 ms while idle, sooner while data moves (PollPacer). Connect, read and
// write callbacks therefore run inside Tick. Frames received are checked, cut
// and posted to the main thread, where their handlers run; the heartbeat goes
// out from Tick.
//
// State: 0 idle (no loop) -> Start -> 1 connecting -> connect completion ->
// 2 connected; any failure, a drop or Disconnect -> 0. Connection failures and
// drops are reported to the main thread; an explicit Disconnect is not.
//
// Teardown never frees libuv objects inside a libuv callback: the handle is
// closed and the loop marked, and once uv_run has returned the loop is run
// until every close and cancelled write has finished, then closed.
class ThreadNet
{
public:
    enum State { kIdle = 0, kConnecting = 1, kConnected = 2 };

    // Largest payload Send accepts (exactly this size still goes).
    static constexpr size_t kMaxPayload = 0x400000;
    // Received payload bytes posted to the main thread and not handled yet
    // above which the connection stops reading until the main thread caught
    // up (nothing is dropped; the server's writes wait in the socket).
    static constexpr int64_t kMaxQueuedBytes = 16 * 1024 * 1024;

    using Clock = std::function<qint64()>;
    using FrameWriter = std::function<void(const QByteArray &frame)>;

    ThreadNet(QString host, int port);
    ~ThreadNet();
    ThreadNet(const ThreadNet &) = delete;
    ThreadNet &operator=(const ThreadNet &) = delete;

    // Fills the reply handler registry.
    void Init();
    // Resolves the host (blocking) and starts connecting; refused while a
    // connection exists or is being made.
    void Start();
    void Disconnect();
    // Frames and writes one encoded message; dropped with a warning while not
    // connected or when larger than kMaxPayload.
    void Send(const char *payload, size_t size);
    // One poll of the loop, then the heartbeat when it is due. Returns true
    // when the poll moved anything: connected, read (or lost the connection)
    // or finished a write; false without a loop.
    bool Tick();

    int state() const { return state_; }

    // Milliseconds since the epoch; the wall clock unless replaced (tests).
    void SetClock(Clock clock);
    // Where the next Start connects.
    void SetAddress(const QString &host, int port);
    // While set, frames go to the writer instead of the socket, connected or
    // not (tests capture what would be sent).
    void SetFrameWriter(FrameWriter writer);

    // Frames posted to the main thread are dropped there when a teardown or
    // DropQueuedFrames happened after they were posted. Any thread.
    static void DropQueuedFrames();
    // Payload bytes posted to the main thread and not handled yet. Any thread.
    static int64_t QueuedBytes();
    // Whether reading is paused because too much waits for the main thread.
    bool reading_paused() const { return reading_paused_; }

private:
    void Connect(const QString &address);
    void OnConnect(int status);
    void OnRead(ssize_t nread, const char *bytes);
    void OnNewPacket(const char *payload, size_t size);
    // One main-thread task per read, handling its frames in order.
    void PostFrames(std::shared_ptr<std::vector<net::RoutedFrame>> frames, int64_t bytes);
    // Stops reading while too much waits for the main thread, starts again
    // once it caught up. Returns whether reading started again.
    bool PaceReading();
    // Closes the connection; the loop is released by FinishTeardown.
    void Teardown();
    void FinishTeardown();
    void ReportDisconnect();
    void Heartbeat();

    static void OnConnectCallback(uv_connect_t *request, int status);
    static void OnAllocCallback(uv_handle_t *handle, size_t suggested, uv_buf_t *buf);
    static void OnReadCallback(uv_stream_t *stream, ssize_t nread, const uv_buf_t *buf);
    static void OnWriteCallback(uv_write_t *request, int status);

    QString host_;
    int port_ = 0;
    net::FrameCutter cutter_;
    std::vector<net::RoutedFrame> received_;
    int64_t received_bytes_ = 0;
    bool reading_paused_ = false;
    uv_tcp_t *tcp_ = nullptr;
    uv_stream_t *stream_ = nullptr;
    uv_loop_t *loop_ = nullptr;
    bool teardown_pending_ = false;
    // Set by the callbacks of the current Tick.
    bool moved_ = false;
    qint64 last_heartbeat_ = 0;
    int state_ = kIdle;
    Clock clock_;
    FrameWriter writer_;
    // One read area serves every read of the connection.
    std::unique_ptr<char[]> read_area_;
};

} // namespace silk
