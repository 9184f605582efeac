/*
 * Runs one TCP connection to the sync server on its own libuv loop, polled without blocking by
 * Tick, which also sends the heartbeat when it is due. Start resolves an IPv4 address and
 * connects, and each callback sets moved_ so the caller can pace its polls. Received bytes pass
 * through cutter_ into OnNewPacket, are batched per read and posted to the main thread under the
 * current generation. g_queued_bytes counts what waits there, so PaceReading can stop and resume
 * reading. Callbacks only call Teardown; FinishTeardown, run once uv_run has returned, drains and
 * frees the loop.
 */
#include "threadnet.h"

#include <atomic>
#include <cstring>

#include <QDateTime>
#include <QDebug>
#include <QHostAddress>
#include <QHostInfo>

#include "core/location.h"
#include "net/netcmd.h"
#include "net/netmessages.h"
#include "net/netpacket.h"
#include "net/netreplysink.h"
#include "note/notethread.h"

namespace silk {

namespace {

constexpr size_t kReadAreaSize = 64 * 1024;

// Bumped by every teardown and by DropQueuedFrames; a frame task compares it
// with the value it was posted under.
std::atomic<uint64_t> g_generation { 1 };
// Payload bytes posted to the main thread and not yet handled there.
std::atomic<int64_t> g_queued_bytes { 0 };

// Keeps the encoded frame alive together with its libuv request until the write callback, which
// frees both through request.data.
struct WriteRequest
{
    uv_write_t request;
    QByteArray frame;
};

void PostToMain(const char *label, std::function<void()> task)
{
    NoteThread::PostTask(NoteThread::UI, Location(label, __FILE__, __LINE__), std::move(task));
}

// Close callback of the connection handle: frees the uv_tcp_t allocated in Connect, only once
// libuv has finished with it.
void OnHandleClosed(uv_handle_t *handle)
{
    delete reinterpret_cast<uv_tcp_t *>(handle);
}

// The first IPv4 address of the host; an address given as IPv4 text is used
// as it is, and "localhost" may list ::1 first.
QString FirstIpv4(const QString &host)
{
    // An IPv6 literal gives an empty string, which Start treats as an unusable address.
    QHostAddress literal;
    if (literal.setAddress(host))
        return literal.protocol() == QAbstractSocket::IPv4Protocol ? literal.toString() : QString();
    for (const QHostAddress &address : QHostInfo::fromName(host).addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return QString();
}

} // namespace

ThreadNet::ThreadNet(QString host, int port)
    : host_(std::move(host))
    , port_(port)
    , cutter_([this](const char *payload, size_t size) { OnNewPacket(payload, size); })
    , clock_([] { return QDateTime::currentMSecsSinceEpoch(); })
    , read_area_(new char[kReadAreaSize])
{
}

// Drains and frees the loop on the spot, without reporting a disconnect to the main thread.
ThreadNet::~ThreadNet()
{
    if (loop_) {
        Teardown();
        FinishTeardown();
    }
}

void ThreadNet::Init()
{
    net::NetCmdRegistry::Init();
}

void ThreadNet::SetClock(Clock clock)
{
    clock_ = std::move(clock);
}

void ThreadNet::SetAddress(const QString &host, int port)
{
    host_ = host;
    port_ = port;
}

void ThreadNet::SetFrameWriter(FrameWriter writer)
{
    writer_ = std::move(writer);
}

void ThreadNet::DropQueuedFrames()
{
    // Frame tasks already posted carry the old value, so their remaining frames are skipped on the
    // main thread.
    ++g_generation;
}

int64_t ThreadNet::QueuedBytes()
{
    return g_queued_bytes.load();
}

void ThreadNet::Start()
{
    qDebug() << "[ThreadNet] net start";
    // A loop exists while connecting, while connected and until a pending teardown is finished, so
    // Start is refused through all of these.
    if (loop_) {
        qWarning() << "[ThreadNet] net started";
        return;
    }
    const QString address = FirstIpv4(host_);
    // Port 65535 still passes; 65536 or -1 is refused and reported as a disconnect without
    // creating a loop.
    if (address.isEmpty() || port_ < 0 || port_ > 65535) {
        qWarning().noquote() << "[ThreadNet] error ip address:" << host_;
        ReportDisconnect();
        return;
    }
    Connect(address);
}

void ThreadNet::Connect(const QString &address)
{
    loop_ = new uv_loop_t;
    int rc = uv_loop_init(loop_);
    if (rc < 0) {
        qWarning() << "server connected failed:" << uv_strerror(rc);
        delete loop_;
        loop_ = nullptr;
        ReportDisconnect();
        return;
    }
    tcp_ = new uv_tcp_t;
    uv_tcp_init(loop_, tcp_);
    tcp_->data = this;
    uv_tcp_nodelay(tcp_, 1);
    sockaddr_in socket_address {};
    uv_ip4_addr(address.toLatin1().constData(), port_, &socket_address);
    qDebug().noquote() << "[Net] uv_tcp_connect:" << address << port_;
    auto *request = new uv_connect_t;
    request->data = this;
    // Set before connecting, so a failure below passes through Teardown, which returns the state
    // to idle.
    state_ = kConnecting;
    rc = uv_tcp_connect(request, tcp_, reinterpret_cast<const sockaddr *>(&socket_address),
        &ThreadNet::OnConnectCallback);
    if (rc < 0) {
        delete request;
        qWarning() << "server connected failed:" << uv_strerror(rc);
        // This is not inside a callback, so the handle close can be run to completion at once.
        Teardown();
        FinishTeardown();
        ReportDisconnect();
    }
}

void ThreadNet::OnConnectCallback(uv_connect_t *request, int status)
{
    auto *self = static_cast<ThreadNet *>(request->data);
    // Read before the request is freed: a closing handle means Teardown already ran, so the
    // outcome must not be acted on.
    const bool closing = uv_is_closing(reinterpret_cast<uv_handle_t *>(request->handle));
    delete request;
    // A connection torn down before it completed ends with ECANCELED here.
    if (closing)
        return;
    self->OnConnect(status);
}

void ThreadNet::OnConnect(int status)
{
    moved_ = true;
    if (status < 0) {
        qWarning() << "server connected failed:" << uv_strerror(status);
        // Inside a callback: FinishTeardown is left for Tick to run after uv_run has returned.
        Teardown();
        ReportDisconnect();
        return;
    }
    qDebug().noquote() << "Server connected:" << host_;
    stream_ = reinterpret_cast<uv_stream_t *>(tcp_);
    const int rc = uv_read_start(stream_, &ThreadNet::OnAllocCallback, &ThreadNet::OnReadCallback);
    if (rc < 0) {
        qWarning() << "server read start failed:" << uv_strerror(rc);
        Teardown();
        ReportDisconnect();
        return;
    }
    state_ = kConnected;
    qDebug() << "[ThreadNet] OnConnect";
    PostToMain("silk::ThreadNet::OnConnect", [] {
        if (net::NetReplySink *sink = net::GetReplySink())
            sink->OnConnect();
    });
}

void ThreadNet::OnAllocCallback(uv_handle_t *handle, size_t, uv_buf_t *buf)
{
    auto *self = static_cast<ThreadNet *>(handle->data);
    // The whole area is offered whatever size libuv suggests, and it is cleared before each read.
    std::memset(self->read_area_.get(), 0, kReadAreaSize);
    *buf = uv_buf_init(self->read_area_.get(), kReadAreaSize);
}

void ThreadNet::OnReadCallback(uv_stream_t *stream, ssize_t nread, const uv_buf_t *buf)
{
    static_cast<ThreadNet *>(stream->data)->OnRead(nread, buf->base);
}

void ThreadNet::OnRead(ssize_t nread, const char *bytes)
{
    moved_ = true;
    // A negative count also covers the peer closing the connection, so errors and orderly ends
    // both tear down.
    if (nread < 0) {
        qWarning() << "tcp recv error: " << uv_strerror(int(nread)) << nread;
        Teardown();
        ReportDisconnect();
        return;
    }
    // The cutter hands each complete frame to OnNewPacket, which keeps it in
    // received_ until the whole read has been checked.
    const auto result = cutter_.Feed(bytes, size_t(nread));
    // Moved into a shared vector because the posted closure must be copyable; received_ is cleared
    // because a moved-from vector has no guaranteed state.
    auto frames = std::make_shared<std::vector<net::RoutedFrame>>(std::move(received_));
    received_.clear();
    const int64_t frame_bytes = received_bytes_;
    received_bytes_ = 0;
    // A read that completed no frame posts nothing, but PaceReading still runs.
    if (result == net::FrameCutter::Result::kOk) {
        PostFrames(std::move(frames), frame_bytes);
        PaceReading();
        return;
    }
    if (result == net::FrameCutter::Result::kBadLength)
        qWarning() << "[ThreadNet] bad frame length, connection closed:" << cutter_.bad_length();
    else
        qWarning() << "[ThreadNet] out of memory for received data, connection closed";
    // The stream is out of step: nothing of this read is trusted.
    if (!frames->empty())
        qWarning() << "[ThreadNet] frames of the closed connection dropped:" << frames->size();
    Teardown();
    ReportDisconnect();
}

void ThreadNet::OnNewPacket(const char *payload, size_t size)
{
    net::RoutedFrame frame;
    // Frames that RouteFrame rejects are dropped here without a warning and are not counted in the
    // queued bytes.
    if (net::RouteFrame(payload, size, &frame)) {
        received_.push_back(std::move(frame));
        received_bytes_ += int64_t(size);
    }
}

bool ThreadNet::PaceReading()
{
    if (!stream_)
        return false;
    // Example: with 17 MiB waiting, reading stops; once the main thread brings it to 16 MiB or
    // less, the next Tick restarts reading and reports that as movement.
    const bool too_much = g_queued_bytes.load() > kMaxQueuedBytes;
    if (too_much && !reading_paused_) {
        qDebug() << "[ThreadNet] reading paused until the main thread handled what waits:"
                 << g_queued_bytes.load();
        // Marked paused only when the stop succeeded, so a failed stop is tried again on the next
        // poll.
        reading_paused_ = uv_read_stop(stream_) == 0;
        return false;
    }
    if (too_much || !reading_paused_)
        return false;
    const int rc = uv_read_start(stream_, &ThreadNet::OnAllocCallback, &ThreadNet::OnReadCallback);
    if (rc < 0) {
        qWarning() << "server read start failed:" << uv_strerror(rc);
        Teardown();
        ReportDisconnect();
        return true;
    }
    reading_paused_ = false;
    return true;
}

void ThreadNet::PostFrames(std::shared_ptr<std::vector<net::RoutedFrame>> frames, int64_t bytes)
{
    if (frames->empty())
        return;
    // Added before posting and subtracted after all frames have run, skipped ones included, so the
    // count balances.
    const uint64_t generation = g_generation.load();
    g_queued_bytes += bytes;
    PostToMain("silk::ThreadNet::OnNewPacket", [frames, generation, bytes] {
        for (net::RoutedFrame &frame : *frames) {
            // Checked per frame: a handler may run a local event loop in
            // which the connection is closed.
            if (generation != g_generation.load()) {
                qDebug() << "[ThreadNet] frame of a closed connection dropped:" << frame.name;
                continue;
            }
            net::HandleFrame(&frame, net::GetReplySink());
        }
        g_queued_bytes -= bytes;
    });
}

void ThreadNet::Send(const char *payload, size_t size)
{
    // A frame writer lets Send work without any connection.
    if (!stream_ && !writer_) {
        qWarning() << "server is not connected, send packet failed.";
        return;
    }
    if (size > kMaxPayload) {
        qWarning() << "message is too big." << size;
        return;
    }
    QByteArray frame = net::NetPacket(payload, size).Serialize();
    if (writer_) {
        writer_(frame);
        return;
    }
    // The frame's bytes stay in the request until OnWriteCallback, because libuv writes from this
    // buffer later.
    auto *write = new WriteRequest { {}, std::move(frame) };
    write->request.data = write;
    uv_buf_t buf = uv_buf_init(write->frame.data(), unsigned(write->frame.size()));
    const int rc = uv_write(&write->request, stream_, &buf, 1, &ThreadNet::OnWriteCallback);
    if (rc < 0) {
        qWarning() << "[ThreadNet] write failed:" << uv_strerror(rc);
        // A refused write never reaches the callback, so it is freed here.
        delete write;
    }
}

// Runs for finished and cancelled writes alike; the status is not looked at.
void ThreadNet::OnWriteCallback(uv_write_t *request, int)
{
    // The handle outlives its writes: they finish before its close does.
    static_cast<ThreadNet *>(request->handle->data)->moved_ = true;
    delete static_cast<WriteRequest *>(request->data);
}

void ThreadNet::Disconnect()
{
    if (!loop_)
        return;
    qWarning() << "[ThreadNet] Disconnect";
    // Finishes the teardown at once, so that a following Start can build a new loop.
    Teardown();
    FinishTeardown();
}

void ThreadNet::Teardown()
{
    if (tcp_ && !uv_is_closing(reinterpret_cast<uv_handle_t *>(tcp_)))
        uv_close(reinterpret_cast<uv_handle_t *>(tcp_), &OnHandleClosed);
    tcp_ = nullptr;
    stream_ = nullptr;
    reading_paused_ = false;
    received_bytes_ = 0;
    cutter_.Reset();
    teardown_pending_ = true;
    // Every frame task posted by this connection sees a newer generation and drops what it has not
    // yet handled.
    ++g_generation;
    state_ = kIdle;
}

void ThreadNet::FinishTeardown()
{
    if (!teardown_pending_ || !loop_)
        return;
    teardown_pending_ = false;
    // Runs the close callback and the cancelled connect and writes, which
    // free what they own; nothing else lives on this loop.
    while (uv_run(loop_, UV_RUN_DEFAULT) != 0) { }
    const int rc = uv_loop_close(loop_);
    if (rc < 0) {
        // Still busy: leaking the loop beats freeing memory libuv uses.
        qWarning() << "[ThreadNet] loop close failed:" << uv_strerror(rc);
    } else {
        delete loop_;
    }
    loop_ = nullptr;
}

void ThreadNet::ReportDisconnect()
{
    qDebug() << "[ThreadNet] not implement";
    state_ = kIdle;
    PostToMain("silk::ThreadNet::OnDisconnect", [] {
        if (net::NetReplySink *sink = net::GetReplySink())
            sink->OnDisconnect();
    });
}

bool ThreadNet::Tick()
{
    if (!loop_)
        return false;
    // Resets moved_ to whether reading resumed; callbacks in the following uv_run can only set it
    // to true.
    moved_ = PaceReading();
    uv_run(loop_, UV_RUN_NOWAIT);
    // Completes any teardown that a callback started during this poll, before the heartbeat checks
    // for a loop.
    FinishTeardown();
    if (loop_)
        Heartbeat();
    return moved_;
}

void ThreadNet::Heartbeat()
{
    const qint64 now = clock_();
    // The first call only sets the baseline. Example: with a baseline of 5000, a time of 6000
    // sends nothing, while 6001 sends and becomes the new baseline.
    if (last_heartbeat_ == 0)
        last_heartbeat_ = now;
    if (now - last_heartbeat_ > 1000) {
        last_heartbeat_ = now;
        net::SendHeartBeat(now);
        net::SendServerInfo();
    }
}

} // namespace silk
