// The first sync of an account whose server holds N pages of about 2 KB, into
// a new user database: from login to the end of the run, over the real TCP
// thread to the fake sync server on 127.0.0.1. Beside it, the reference: a
// bare client on its own socket making the same requests (login, sync_get,
// every sync_get_res with ten in flight) and discarding the replies.
//
// Counter peak_kb: how far the process's resident high-water mark rose over
// the run (the mark is reset before it through /proc/self/clear_refs).
#include <future>
#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <ei.h>

#include "backup.h"
#include "core/languagetable.h"
#include "core/pathhelper.h"
#include "core/processhooks.h"
#include "course/coursemanager.h"
#include "fakesyncserver.h"
#include "note/browsermainloop.h"
#include "note/mainnet.h"
#include "note/notetcpthread.h"
#include "ratioreporter.h"
#include "recordingsink.h"
#include "store/sqlconnection.h"
#include "store/sqlquery.h"
#include "storetestsession.h"
#include "termbuilder.h"
#include "testhome.h"
#include "tcpthreadtask.h"

namespace {

using pennaro::test::FakeSyncServer;
using pennaro::test::TermBuilder;
using pennaro::test::TestSyncClient;

constexpr int kPageBytes = 2000;
constexpr qint64 kUserId = 1001;

long ReadStatusKb(const char *field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

void ResetPeak()
{
    QFile refs("/proc/self/clear_refs");
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}

// One seeded server per page count, kept for the process.
FakeSyncServer *ServerWith(int pages)
{
    static std::map<int, std::unique_ptr<FakeSyncServer>> servers;
    auto &server = servers[pages];
    if (!server) {
        server = std::make_unique<FakeSyncServer>();
        if (!server->Start())
            qFatal("fake sync server: %s", qPrintable(server->error()));
        server->Command(QString("seed {10, 100, %1, %2}").arg(pages).arg(kPageBytes), 120000);
        // The server answers the seed command before it seeds; the next
        // answer comes once it has, so no run pays for it.
        if (!server->Command("count", 600000).startsWith("count"))
            qFatal("fake sync server: the seed did not finish");
    }
    return server.get();
}

// A new user's database and store, as a sign-in makes them.
class NewUser
{
public:
    explicit NewUser(int serial)
        : path_(pennaro::test::TestHomePath() + QString("/bench_sync_%1.sqlite").arg(serial))
    {
        db_ = SqlConnection::addDatabase("QSQLITE", "note");
        db_.setDatabaseName(path_);
        if (!db_.open())
            qFatal("cannot open %s", qPrintable(path_));
        QFile schema(":/assets/main.sql");
        schema.open(QIODevice::ReadOnly | QIODevice::Text);
        SqlQuery(db_).exec(QString::fromUtf8(schema.readAll()));
        pennaro::test::StoreTestSession &session = pennaro::test::StoreTestSession::Get();
        session.db = db_;
        PathHelper::CreateWriteDirectory("data");
        session.SetBackup(new Backup(kUserId));
        model_.Load();
        session.model = &model_;
    }
    ~NewUser()
    {
        pennaro::test::StoreTestSession &session = pennaro::test::StoreTestSession::Get();
        session.model = nullptr;
        session.SetBackup(nullptr);
        QFile::remove(path_);
        QDir(PathHelper::GetWritePath(QString("data/%1.leveldb").arg(kUserId))).removeRecursively();
    }

private:
    QString path_;
    SqlConnection db_;
    pennaro::CourseManager model_;
};

// The sync client on the TCP thread, pointed at a server.
class Client
{
public:
    Client()
    {
        net_.SetSessionHooks({ [](const net::LoginData &) { return true; }, nullptr, nullptr,
            nullptr, [this] {
                over_ = true;
                if (waiting_)
                    waiting_->quit();
            } });
        net::SetReplySink(&net_);
    }

    void ConnectTo(FakeSyncServer *server)
    {
        const QString table = pennaro::test::TestHomePath() + "/language.txt";
        QFile file(table);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(QString("server_ip=localhost\nserver_port=%1\n").arg(server->port()).toUtf8());
        file.close();
        silk::LanguageInit(table);
        const bool created = silk::NoteTcpThread::Create();
        // Closes an earlier connection first; the state then waits for the
        // connect event of this one.
        net_.Disconnect();
        const int port = server->port();
        pennaro::test::RunOnTcpThread([created, port](silk::ThreadNet *tcp) {
            tcp->SetClock([] { return qint64(1); });
            if (!created) {
                tcp->SetAddress("localhost", port);
                tcp->Start();
            }
        });
        server->WaitClient();
        pennaro::test::WaitUntil([this] { return net_.IsConnected(); });
        connected_ = true;
    }

    // Leaves the server to another client. Before the first ConnectTo there
    // is no connection and not yet a TCP thread to wait for.
    void Disconnect()
    {
        if (!connected_)
            return;
        connected_ = false;
        net_.Disconnect();
        pennaro::test::RunOnTcpThread([](silk::ThreadNet *) {});
    }

    // Login to the end of the first run, in an event loop that sleeps only
    // while no event is there, as the program's own does (a polling wait
    // would add its naps to every round trip).
    bool FirstSync()
    {
        over_ = false;
        net_.SignOut();
        QEventLoop loop;
        waiting_ = &loop;
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        net_.Login("bench-token", 0, "", "bench");
        loop.exec();
        waiting_ = nullptr;
        return over_;
    }

private:
    silk::MainNet net_;
    bool over_ = false;
    bool connected_ = false;
    QEventLoop *waiting_ = nullptr;
};

Client &TheClient()
{
    static Client client;
    return client;
}

void BM_FirstSync(benchmark::State &state)
{
    const int pages = int(state.range(0));
    FakeSyncServer *server = ServerWith(pages);
    Client &client = TheClient();
    client.ConnectTo(server);
    static int serial = 0;
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto user = std::make_unique<NewUser>(++serial);
        ResetPeak();
        const long before = ReadStatusKb("VmRSS:");
        state.ResumeTiming();
        if (!client.FirstSync())
            state.SkipWithError("the run did not finish");
        state.PauseTiming();
        peak = std::max(peak, ReadStatusKb("VmHWM:") - before);
        user.reset();
        state.ResumeTiming();
    }
    state.counters["peak_kb"] = double(peak);
}

// The ids a sync_get_reply payload announces: {sync_get_reply, [{T, R, S}]}.
std::vector<std::pair<long, long>> Announced(const QByteArray &payload)
{
    std::vector<std::pair<long, long>> items;
    int index = 0;
    int version = 0, arity = 0, count = 0;
    char atom[MAXATOMLEN] = {};
    const char *buf = payload.constData();
    if (ei_decode_version(buf, &index, &version) || ei_decode_tuple_header(buf, &index, &arity)
        || ei_decode_atom(buf, &index, atom) || ei_decode_list_header(buf, &index, &count))
        return items;
    for (int i = 0; i < count; ++i) {
        long type = 0, res_id = 0, time = 0;
        if (ei_decode_tuple_header(buf, &index, &arity) || ei_decode_long(buf, &index, &type)
            || ei_decode_long(buf, &index, &res_id) || ei_decode_long(buf, &index, &time))
            break;
        items.emplace_back(type, res_id);
    }
    return items;
}

void BM_ReferenceBareClient(benchmark::State &state)
{
    const int pages = int(state.range(0));
    FakeSyncServer *server = ServerWith(pages);
    TheClient().Disconnect();
    long peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeak();
        const long before = ReadStatusKb("VmRSS:");
        state.ResumeTiming();
        TestSyncClient client;
        client.Connect(server->port());
        server->WaitClient();
        client.Write(TermBuilder()
                         .Tuple(5)
                         .Atom("login")
                         .String("bench-token")
                         .Int(0)
                         .String("")
                         .String("bench")
                         .Frame());
        client.ReadFrame();
        client.Write(TermBuilder().Tuple(2).Atom("sync_get").Int(0).Frame());
        const std::vector<std::pair<long, long>> items = Announced(client.ReadFrame());
        size_t sent = 0;
        auto send_next = [&] {
            const auto &[type, res_id] = items[sent++];
            client.Write(TermBuilder().Tuple(3).Atom("sync_get_res").Int(type).Int(res_id).Frame());
        };
        while (sent < items.size() && sent < 10)
            send_next();
        for (size_t answered = 0; answered < items.size(); ++answered) {
            if (client.ReadFrame().isEmpty()) {
                state.SkipWithError("a reply did not come");
                break;
            }
            if (sent < items.size())
                send_next();
        }
        state.PauseTiming();
        peak = std::max(peak, ReadStatusKb("VmHWM:") - before);
        state.ResumeTiming();
    }
    state.counters["peak_kb"] = double(peak);
}

BENCHMARK(BM_FirstSync)->Arg(2500)->Arg(5000)->Arg(10000)->Iterations(1)->Repetitions(2)
    ->ComputeStatistics("min", pennaro::bench::MinimumOf)->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_ReferenceBareClient)->Arg(2500)->Arg(5000)->Arg(10000)->Iterations(1)
    ->Repetitions(2)->ComputeStatistics("min", pennaro::bench::MinimumOf)
    ->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    pennaro::SetGuestSession(false);
    BrowserMainLoop::GetInstance()->CreateThreads();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    pennaro::bench::CompareWithReference("BM_FirstSync", "BM_ReferenceBareClient", { "peak_kb" });
    pennaro::bench::CompareGrowth("BM_FirstSync", "10000", "2500");
    pennaro::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    net::SetReplySink(nullptr);
    BrowserMainLoop::GetInstance()->ShutdownThreads();
    return 0;
}
