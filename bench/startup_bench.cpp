// Start-up and idle memory of the real program beside a bare Qt Quick window
// (Debian's qmlscene on a minimal QML file), each started on the same
// private X server, one at a time:
//   BM_StartUp/<home>                 exec of `pennaro` to its first mapped window
//   BM_ReferenceQmlscene/<home>       the same for qmlscene
//   BM_IdleMemory/<view>              the program's resident set once idle on the
//                                     login view ("login") or on the main view
//                                     after a guest sign-in ("main")
//   BM_ReferenceIdleMemory/<view>     the bare window's, once idle
// <home> is "fresh" (a new home for every start) or "reused" (one home,
// started in once before the timing). Counters of the memory cases:
// `rss_mb` (VmRSS), `pss_mb` (the proportional share) and `idle_cpu_pct`
// (the share of a CPU the settled process still uses). Run with
// --benchmark_repetitions: the runs are interleaved and the ratios printed
// after the run are medians of the pairs.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "privatedisplay.h"
#include "ratioreporter.h"

namespace {

using pennaro::test::PrivateDisplay;

constexpr int kMapTimeoutMs = 30000;
constexpr int kIdleTimeoutMs = 30000;

// A bare window with a line of text: what every Qt Quick program pays.
const char kBareQml[] = "import QtQuick 2.15\n"
                        "Rectangle {\n"
                        "    width: 800; height: 600\n"
                        "    Text { anchors.centerIn: parent; text: \"Pennaro\" }\n"
                        "}\n";

// A home of the program's own: HOME and the XDG directories inside it.
class Home
{
public:
    Home()
    {
        for (const char *sub : { "config", "data", "cache", "runtime" })
            QDir(dir_.path()).mkpath(sub);
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QString path(const QString &sub) const { return dir_.filePath(sub); }
    void apply(QProcessEnvironment &env) const
    {
        env.insert("HOME", dir_.path());
        env.insert("XDG_CONFIG_HOME", path("config"));
        env.insert("XDG_DATA_HOME", path("data"));
        env.insert("XDG_CACHE_HOME", path("cache"));
        env.insert("XDG_RUNTIME_DIR", path("runtime"));
    }

private:
    QTemporaryDir dir_;
};

// The one X server of the run, and a connection of the bench's own that
// watches the root window for windows being mapped.
class Screen
{
public:
    static Screen *Get()
    {
        // Processes and the server's readiness go through Qt's event loop.
        static int argc = 1;
        static char name[] = "pennaro_startup_bench";
        static char *argv[] = { name, nullptr };
        static QCoreApplication app(argc, argv);
        static Screen screen;
        return screen.connection_ ? &screen : nullptr;
    }

    const PrivateDisplay &display() const { return display_; }

    // Forgets the maps seen so far.
    void drain()
    {
        xcb_flush(connection_);
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection_))
            std::free(event);
    }

    // The next top-level window mapped, 0 when none within the time.
    xcb_window_t waitForMap(int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            while (xcb_generic_event_t *event = xcb_poll_for_event(connection_)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window = mapped ? reinterpret_cast<xcb_map_notify_event_t *>(event)->window : 0;
                std::free(event);
                if (mapped)
                    return window;
            }
            pollfd fd { xcb_get_file_descriptor(connection_), POLLIN, 0 };
            ::poll(&fd, 1, 20);
        }
        return 0;
    }

private:
    Screen()
    {
        if (display_.name().isEmpty())
            return;
        qputenv("XAUTHORITY", display_.authority().toLocal8Bit());
        xcb_connection_t *connection = xcb_connect(display_.name().toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(connection)) {
            xcb_disconnect(connection);
            return;
        }
        connection_ = connection;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
    }
    ~Screen()
    {
        if (connection_)
            xcb_disconnect(connection_);
    }

    PrivateDisplay display_;
    xcb_connection_t *connection_ = nullptr;
};

struct Program
{
    QString path;
    QStringList args;
};

Program Pennaro()
{
    return { PENNARO_EXE, {} };
}

Program Qmlscene()
{
    static QTemporaryDir dir;
    const QString file = dir.filePath("bare.qml");
    QFile out(file);
    if (!out.exists() && out.open(QIODevice::WriteOnly))
        out.write(kBareQml);
    return { "/usr/lib/qt5/bin/qmlscene", { file } };
}

long CpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the command's closing parenthesis; utime and stime
    // are the 12th and 13th of them.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLong() + fields[12].toLong() : -1;
}

// Kilobytes of the field `key` ("VmRSS:", "Pss:") in a /proc file.
double KilobytesIn(const QString &file, const QByteArray &key)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : in.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toDouble();
    }
    return 0;
}

// Waits until the resident set has held within 1% for two seconds (the
// program keeps timers running, so its CPU use never falls to nothing).
// The CPU share of those two seconds, in percent, or a negative number
// when the process ended or never settled.
double WaitIdle(qint64 pid)
{
    const QString status = QStringLiteral("/proc/%1/status").arg(pid);
    QElapsedTimer timer;
    timer.start();
    double low = KilobytesIn(status, "VmRSS:");
    double high = low;
    long ticks = CpuTicks(pid);
    QElapsedTimer steady;
    steady.start();
    while (timer.elapsed() < kIdleTimeoutMs) {
        QThread::msleep(250);
        const double rss = KilobytesIn(status, "VmRSS:");
        if (rss <= 0)
            return -1;
        low = std::min(low, rss);
        high = std::max(high, rss);
        if (high > low * 1.01) {
            low = high = rss;
            ticks = CpuTicks(pid);
            steady.restart();
        } else if (steady.elapsed() >= 2000) {
            const double seconds = steady.elapsed() / 1000.0;
            return 100.0 * (CpuTicks(pid) - ticks) / sysconf(_SC_CLK_TCK) / seconds;
        }
    }
    return -1;
}

class Run
{
public:
    Run(Screen &screen, const Program &program, const Home &home)
        : screen_(screen)
    {
        QProcessEnvironment env = screen.display().environment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        home.apply(env);
        process_.setProcessEnvironment(env);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QProcess::nullDevice());
        screen.drain();
        timer_.start();
        process_.start(program.path, program.args);
        window_ = process_.waitForStarted(10000) ? screen.waitForMap(kMapTimeoutMs) : 0;
        mappedAfter_ = timer_.nsecsElapsed() / 1e9;
    }
    ~Run() { pennaro::test::Stop(process_); }

    xcb_window_t window() const { return window_; }
    double mappedAfter() const { return mappedAfter_; }
    qint64 pid() const { return process_.processId(); }

    // Clicks at a point of the first mapped window, as a user would.
    bool click(int x, int y) const
    {
        QProcess xdotool;
        xdotool.setProcessEnvironment(screen_.display().environment());
        xdotool.start("xdotool",
            { "mousemove", "--window", QString::number(window_), QString::number(x), QString::number(y),
                "click", "1" });
        return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
    }

    // Window geometry through xwininfo: the main view is larger than the login view.
    QSize size() const
    {
        const QString info = screen_.display().Run("xwininfo", { "-id", QString::number(window_) });
        auto field = [&](const QString &name) {
            const int at = info.indexOf(name);
            return at < 0 ? 0 : info.mid(at + name.size()).section('\n', 0, 0).trimmed().toInt();
        };
        return QSize(field("Width:"), field("Height:"));
    }

    void report(benchmark::State &state) const
    {
        const QString proc = QStringLiteral("/proc/%1/").arg(pid());
        state.counters["rss_mb"] = KilobytesIn(proc + "status", "VmRSS:") / 1024;
        state.counters["pss_mb"] = KilobytesIn(proc + "smaps_rollup", "Pss:") / 1024;
    }

private:
    Screen &screen_;
    QProcess process_;
    QElapsedTimer timer_;
    xcb_window_t window_ = 0;
    double mappedAfter_ = 0;
};

// What a reused home is for: the memory cases sign in there, which the
// start-up case must not see.
enum class Use { StartUp, Memory };

// One home per program and use, started in once.
const Home &ReusedHome(Screen &screen, const Program &program, Use use)
{
    static std::map<std::pair<QString, Use>, std::unique_ptr<Home>> homes;
    std::unique_ptr<Home> &home = homes[{ program.path, use }];
    if (!home) {
        home = std::make_unique<Home>();
        Run first(screen, program, *home);
        if (first.window())
            WaitIdle(first.pid());
    }
    return *home;
}

void StartUp(benchmark::State &state, Program (*program)(), bool reused)
{
    Screen *screen = Screen::Get();
    if (!screen) {
        state.SkipWithError("no private X server (Xvfb)");
        return;
    }
    for (auto _ : state) {
        std::optional<Home> fresh;
        if (!reused)
            fresh.emplace();
        const Home &home = reused ? ReusedHome(*screen, program(), Use::StartUp) : *fresh;
        Run run(*screen, program(), home);
        if (!run.window()) {
            state.SkipWithError("no window was mapped");
            return;
        }
        state.SetIterationTime(run.mappedAfter());
    }
}

// Where the guest sign-in button sits in the login window, as a fraction of
// its size (the login form's layout under the default scale).
constexpr double kGuestButtonX = 0.316;
constexpr double kGuestButtonY = 0.796;

bool SignInAsGuest(const Run &run)
{
    const QSize login = run.size();
    if (!run.click(int(login.width() * kGuestButtonX), int(login.height() * kGuestButtonY)))
        return false;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kMapTimeoutMs) {
        if (run.size().height() > login.height())
            return true;
        QThread::msleep(100);
    }
    return false;
}

void IdleMemory(benchmark::State &state, Program (*program)(), bool mainView)
{
    Screen *screen = Screen::Get();
    if (!screen) {
        state.SkipWithError("no private X server (Xvfb)");
        return;
    }
    for (auto _ : state) {
        const Home &home = ReusedHome(*screen, program(), Use::Memory);
        Run run(*screen, program(), home);
        double cpu = run.window() ? WaitIdle(run.pid()) : -1;
        if (cpu >= 0 && mainView)
            cpu = SignInAsGuest(run) ? WaitIdle(run.pid()) : -1;
        if (cpu < 0) {
            state.SkipWithError(mainView ? "the main view was not reached or never settled"
                                         : "the window was not mapped or never settled");
            return;
        }
        state.SetIterationTime(run.mappedAfter());
        run.report(state);
        state.counters["idle_cpu_pct"] = cpu;
    }
}

using Measure = void (*)(benchmark::State &, Program (*)(), bool);

// One start of the program is one measurement, timed by the run itself.
void RegisterRun(const std::string &name, Measure measure, Program (*program)(), bool flag)
{
    benchmark::RegisterBenchmark(name.c_str(), measure, program, flag)
        ->UseManualTime()
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
}

void Register()
{
    for (bool reused : { false, true }) {
        const std::string home = reused ? "reused" : "fresh";
        RegisterRun("BM_StartUp/" + home, StartUp, Pennaro, reused);
        RegisterRun("BM_ReferenceQmlscene/" + home, StartUp, Qmlscene, reused);
    }
    for (bool mainView : { false, true }) {
        const std::string view = mainView ? "main" : "login";
        RegisterRun("BM_IdleMemory/" + view, IdleMemory, Pennaro, mainView);
        // The bare window has one view: the same figure under both names.
        RegisterRun("BM_ReferenceIdleMemory/" + view, IdleMemory, Qmlscene, false);
    }
    pennaro::bench::CompareWithReference("BM_StartUp", "BM_ReferenceQmlscene");
    pennaro::bench::CompareWithReference("BM_IdleMemory", "BM_ReferenceIdleMemory", { "rss_mb", "pss_mb" });
}

const bool registered = (Register(), true);

} // namespace
