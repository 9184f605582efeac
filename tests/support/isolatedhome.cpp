// Runs before main in every test executable: gives the process its own
// temporary home so that Qt's standard locations, leveldb stores and SQLite
// files created by the code under test never touch the real user's files.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

namespace {

std::string g_home;

void RemoveHome()
{
    if (g_home.empty() || std::getenv("PENNARO_TEST_KEEP_HOME"))
        return;
    QDir(QString::fromStdString(g_home)).removeRecursively();
}

void SetupIsolatedHome()
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pennaro-test-XXXXXX";
    if (!mkdtemp(pattern.data())) {
        std::perror("pennaro test: mkdtemp");
        std::abort();
    }
    g_home = pattern;
    const std::string subdirs[] = { "/data", "/config", "/runtime", "/cache" };
    for (const auto &d : subdirs)
        mkdir((g_home + d).c_str(), 0700);
    setenv("HOME", g_home.c_str(), 1);
    setenv("XDG_DATA_HOME", (g_home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_home + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (g_home + "/runtime").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g_home + "/cache").c_str(), 1);
    setenv("PENNARO_TEST_HOME", g_home.c_str(), 1);
    std::atexit(RemoveHome);
}

struct Init
{
    Init() { SetupIsolatedHome(); }
} g_init;

} // namespace

// Qt's platform plugins keep allocations until exit by design; the address
// sanitizer build would report them as leaks in every test process, including
// ctest's test discovery runs, which cannot be given an environment.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
