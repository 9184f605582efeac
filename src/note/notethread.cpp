#include "notethread.h"

#include "notethreadimpl.h"

#include <QCoreApplication>
#include <QDebug>
#include <deque>
#include <memory>
#include <mutex>

namespace silk {

// Runs the oldest queued closure, once per queued call. The closures wait in
// our own locked queue rather than inside Qt's event: Qt only carries the
// call by name, so every byte a closure holds crosses threads under our
// mutex, which thread checkers see.
class MainThreadRunner : public QObject
{
    Q_OBJECT
public slots:
    void RunNext();
};

namespace {

QString Where(const Location &from_here)
{
    return QString::fromStdString(from_here.ToString());
}

// ---------------------------------------------------------------------------
// The registry of worker threads by id. Entry 0 is never filled.

struct NoteThreadGlobals
{
    std::mutex mutex;
    NoteThreadImpl *threads[NoteThread::ID_COUNT] = {};
};

NoteThreadGlobals &Globals()
{
    static NoteThreadGlobals *globals = new NoteThreadGlobals; // outlives every thread
    return *globals;
}

thread_local int t_current_identifier = -1;

// ---------------------------------------------------------------------------
// Posting to the main thread. The application object is only touched while
// it is known to be alive: a start-up routine marks it alive when it is
// constructed and a post routine, which runs first thing in its destructor,
// marks it gone. Both take the lock that every post holds, so no post races
// with the destruction.

// A closure on its way to the main thread. When the application object goes
// with the closure still queued, the event that carries it is destroyed
// unrun: say so instead of losing it silently.
class MainThreadTask
{
public:
    MainThreadTask(const Location &from_here, std::function<void()> task)
        : from_here_(from_here)
        , task_(std::move(task))
    {
    }
    ~MainThreadTask()
    {
        if (task_)
            qWarning() << "[NoteThread] task from" << Where(from_here_)
                       << "dropped: the application object went before it ran";
    }
    void Run()
    {
        std::function<void()> task = std::move(task_);
        task_ = nullptr;
        RunPostedTask(from_here_, task);
    }

private:
    const Location from_here_;
    std::function<void()> task_;
};

struct MainThreadPosting
{
    std::mutex mutex;
    bool app_alive = false;
    MainThreadRunner *runner = nullptr; // main thread object, while app_alive
    std::deque<std::unique_ptr<MainThreadTask>> tasks;
};

MainThreadPosting &MainPosting()
{
    static MainThreadPosting *posting = new MainThreadPosting;
    return *posting;
}

void OnApplicationGone()
{
    MainThreadPosting &posting = MainPosting();
    std::deque<std::unique_ptr<MainThreadTask>> unrun;
    MainThreadRunner *runner = nullptr;
    {
        std::lock_guard<std::mutex> lock(posting.mutex);
        posting.app_alive = false;
        unrun.swap(posting.tasks);
        std::swap(runner, posting.runner);
    }
    // Outside the lock: each unrun closure logs itself as dropped.
    delete runner;
}

void OnApplicationCreated()
{
    MainThreadPosting &posting = MainPosting();
    auto *runner = new MainThreadRunner;
    std::lock_guard<std::mutex> lock(posting.mutex);
    posting.app_alive = true;
    posting.runner = runner;
    qAddPostRoutine(OnApplicationGone);
}

// Runs inside every QCoreApplication constructor.
Q_COREAPP_STARTUP_FUNCTION(OnApplicationCreated)

bool PostToMainThread(const Location &from_here, std::function<void()> task)
{
    MainThreadPosting &posting = MainPosting();
    {
        std::lock_guard<std::mutex> lock(posting.mutex);
        if (posting.app_alive) {
            posting.tasks.push_back(std::make_unique<MainThreadTask>(from_here, std::move(task)));
            QMetaObject::invokeMethod(posting.runner, "RunNext", Qt::QueuedConnection);
            return true;
        }
    }
    qWarning() << "[NoteThread] task from" << Where(from_here)
               << "dropped: no application object to run it on the main thread";
    return false;
}

bool PostToWorker(NoteThread::ID identifier, const Location &from_here, std::function<void()> task)
{
    NoteThreadGlobals &globals = Globals();
    std::lock_guard<std::mutex> lock(globals.mutex);
    if (NoteThreadImpl *thread = globals.threads[identifier])
        return thread->PostTask(from_here, std::move(task)); // logs a refusal itself
    qWarning() << "[NoteThread] task from" << Where(from_here) << "dropped: no thread"
               << QString::fromLatin1(NoteThread::GetThreadName(identifier));
    return false;
}

} // namespace

bool NoteThread::PostTask(ID identifier, const Location &from_here, std::function<void()> task)
{
    if (identifier == UI)
        return PostToMainThread(from_here, std::move(task));
    if (identifier > UI && identifier < ID_COUNT)
        return PostToWorker(identifier, from_here, std::move(task));
    qWarning() << "[NoteThread] task from" << Where(from_here) << "dropped: no thread id"
               << static_cast<int>(identifier);
    return false;
}

bool NoteThread::GetCurrentThreadIdentifier(ID *identifier)
{
    if (t_current_identifier <= UI)
        return false;
    if (identifier)
        *identifier = static_cast<ID>(t_current_identifier);
    return true;
}

const char *NoteThread::GetThreadName(int identifier)
{
    static const char *const kNames[ID_COUNT] = {
        "Chrome_UIThread",
        "Chrome_DBThread",
        "Chrome_FileThread",
        "Chrome_FileUserBlockingThread",
        "Chrome_ProcessLauncherThread",
        "Chrome_CacheThread",
        "Chrome_IOThread",
    };
    if (identifier < 0 || identifier >= ID_COUNT)
        return "Unknown Thread";
    return kNames[identifier];
}

// ---------------------------------------------------------------------------

NoteThreadImpl::NoteThreadImpl(NoteThread::ID identifier)
    : WorkerThread(NoteThread::GetThreadName(identifier))
    , identifier_(identifier)
{
    Q_ASSERT(identifier > NoteThread::UI && identifier < NoteThread::ID_COUNT);
    NoteThreadGlobals &globals = Globals();
    std::lock_guard<std::mutex> lock(globals.mutex);
    if (globals.threads[identifier_])
        qWarning() << "[NoteThread] id" << static_cast<int>(identifier_)
                   << "already has a thread; the new one is not reachable by id";
    else
        globals.threads[identifier_] = this;
}

NoteThreadImpl::~NoteThreadImpl()
{
    Stop();
    NoteThreadGlobals &globals = Globals();
    std::lock_guard<std::mutex> lock(globals.mutex);
    if (globals.threads[identifier_] == this)
        globals.threads[identifier_] = nullptr;
}

void NoteThreadImpl::Init()
{
    {
        NoteThreadGlobals &globals = Globals();
        std::lock_guard<std::mutex> lock(globals.mutex);
        if (globals.threads[identifier_] != this)
            qWarning() << "[NoteThread]" << QString::fromStdString(name())
                       << "runs but is not registered";
    }
    t_current_identifier = identifier_;
}

void NoteThreadImpl::CleanUp()
{
    t_current_identifier = -1;
    NoteThreadGlobals &globals = Globals();
    std::lock_guard<std::mutex> lock(globals.mutex);
    if (globals.threads[identifier_] == this)
        globals.threads[identifier_] = nullptr;
}

void MainThreadRunner::RunNext()
{
    std::unique_ptr<MainThreadTask> next;
    {
        MainThreadPosting &posting = MainPosting();
        std::lock_guard<std::mutex> lock(posting.mutex);
        if (posting.tasks.empty())
            return;
        next = std::move(posting.tasks.front());
        posting.tasks.pop_front();
    }
    next->Run();
}

} // namespace silk

#include "notethread.moc"
