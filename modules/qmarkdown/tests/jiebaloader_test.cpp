// Loading the word segmenter: a broken or missing dictionary fails cleanly
// (the segmenter itself would end the process), the load runs on the
// calling worker thread and its callback on the main thread, and a second
// load builds nothing.
#include <gtest/gtest.h>

#include "browsermainloop.h"
#include "jiebaholder.h"
#include "jiebaloader.h"
#include "jiebatesting.h"
#include "logcapture.h"
#include "notethread.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <vector>

namespace {

using pennaro::test::JiebaDirectory;
using pennaro::test::LoadJiebaOnAThread;
using pennaro::test::LogCapture;

const char *const kFiles[] = { "jieba.dict.utf8", "hmm_model.utf8", "user.dict.utf8", "idf.utf8",
    "stop_words.utf8" };

QString RealFile(const char *name)
{
    return JiebaDirectory() + QStringLiteral("/dict/") + QLatin1String(name);
}

QByteArray ReadReal(const char *name)
{
    QFile file(RealFile(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// `root`/dict with links to the real dictionaries; returns `root`.
QString GoodDirectory(const QString &root)
{
    QDir().mkpath(root + QStringLiteral("/dict"));
    for (const char *name : kFiles)
        QFile::link(RealFile(name), root + QStringLiteral("/dict/") + QLatin1String(name));
    return root;
}

// A good directory under `root` whose file `name` holds `content` instead;
// returns the directory.
QString WithFile(const QString &root, const char *name, const QByteArray &content)
{
    const QString path = GoodDirectory(root) + QStringLiteral("/dict/") + QLatin1String(name);
    QFile::remove(path);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return root;
}

QString WithoutFile(const QString &root, const char *name)
{
    QFile::remove(GoodDirectory(root) + QStringLiteral("/dict/") + QLatin1String(name));
    return root;
}

// The file cut in the middle of a line.
QByteArray Cut(const QByteArray &content)
{
    QByteArray cut = content.left(content.size() / 2);
    while (cut.endsWith('\n'))
        cut.chop(1);
    return cut;
}

// The HMM model with a pair of its first emission line lacking its ':'.
QByteArray WithBadEmissionPair(const QByteArray &model)
{
    QList<QByteArray> lines = model.split('\n');
    int content = 0;
    for (QByteArray &line : lines) {
        if (line.trimmed().isEmpty() || line.startsWith('#'))
            continue;
        if (++content == 6) { // the start line and four transition lines come first
            line.replace(line.indexOf(':'), 1, ";");
            break;
        }
    }
    return lines.join('\n');
}

struct BrokenCase
{
    QString name;
    // Makes the case under the temporary directory and returns the
    // directory to load; may change the working directory.
    std::function<QString(const QString &root)> make;
};

std::vector<BrokenCase> BrokenCases()
{
    std::vector<BrokenCase> cases = {
        { "no directory", [](const QString &root) { return root + QStringLiteral("/missing"); } },
        { "empty path, dictionaries under the working directory",
            [](const QString &root) {
                // The segmenter given "" reads "dict" two levels above the
                // working directory; QDir("") is the working directory.
                GoodDirectory(root);
                GoodDirectory(root + QStringLiteral("/a/b"));
                QDir::setCurrent(root + QStringLiteral("/a/b"));
                return QString();
            } },
        { "relative path to good dictionaries",
            [](const QString &root) {
                GoodDirectory(root + QStringLiteral("/assets"));
                QDir::setCurrent(root);
                return QStringLiteral("assets");
            } },
        { "main dictionary line with two fields",
            [](const QString &root) {
                return WithFile(root, "jieba.dict.utf8", ReadReal("jieba.dict.utf8") + "词语 3\n");
            } },
        { "main dictionary frequency 0",
            [](const QString &root) {
                return WithFile(root, "jieba.dict.utf8", ReadReal("jieba.dict.utf8") + "词语 0 n\n");
            } },
        { "bad emission pair",
            [](const QString &root) {
                return WithFile(root, "hmm_model.utf8", WithBadEmissionPair(ReadReal("hmm_model.utf8")));
            } },
        { "HMM model without its emission lines",
            [](const QString &root) {
                const QByteArray model = ReadReal("hmm_model.utf8");
                return WithFile(root, "hmm_model.utf8", model.left(model.indexOf("#prob_emit")));
            } },
        { "IDF numbers summing to 0",
            [](const QString &root) { return WithFile(root, "idf.utf8", "词语 0\n"); } },
        { "';' in the directory's path",
            [](const QString &root) { return GoodDirectory(root + QStringLiteral("/a;b")); } },
    };
    for (const char *file : kFiles) {
        const QString name = QLatin1String(file);
        cases.push_back({ name + QStringLiteral(" missing"),
            [file](const QString &root) { return WithoutFile(root, file); } });
        cases.push_back({ name + QStringLiteral(" empty"),
            [file](const QString &root) { return WithFile(root, file, QByteArray()); } });
        cases.push_back({ name + QStringLiteral(" cut mid-line"),
            [file](const QString &root) { return WithFile(root, file, Cut(ReadReal(file))); } });
    }
    return cases;
}

} // namespace

TEST(LoadJieba, BrokenDictionaryDirectoriesFailAndALaterLoadSucceeds)
{
    const QString workingDirectory = QDir::currentPath();
    for (const BrokenCase &broken : BrokenCases()) {
        SCOPED_TRACE(broken.name.toStdString());
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        const QString directory = broken.make(root.path());
        LogCapture log;
        bool loaded = false;
        LoadJiebaOnAThread(directory, [&loaded] { loaded = true; });
        QDir::setCurrent(workingDirectory);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(GetJieba().get(), nullptr);
        EXPECT_EQ(log.count(QStringLiteral("load jieba failed: ") + directory), 1) << log.lines().join('\n').toStdString();
    }

    LogCapture log;
    bool loaded = false;
    LoadJiebaOnAThread(JiebaDirectory(), [&loaded] { loaded = true; });
    EXPECT_TRUE(loaded);
    EXPECT_NE(GetJieba().get(), nullptr);
    EXPECT_FALSE(log.contains(QStringLiteral("load jieba failed:")));
}

TEST(LoadJieba, RefusedOnTheMainThread)
{
    LogCapture log;
    bool loaded = false;
    silk::LoadJieba(JiebaDirectory(), [&loaded] { loaded = true; });
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(loaded);
    EXPECT_EQ(GetJieba().get(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("load jieba failed: ") + JiebaDirectory()));
}

TEST(LoadJieba, CallbackRunsOnTheMainThreadAndASecondLoadOnlyCallsBack)
{
    LogCapture log;
    std::vector<QThread *> ranOn;
    LoadJiebaOnAThread(JiebaDirectory(), [&ranOn] { ranOn.push_back(QThread::currentThread()); });
    cppjieba::Jieba *first = GetJieba().get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(log.count(QStringLiteral("jieba time:")), 1);

    // A second load, even from a directory that would fail, builds nothing.
    LoadJiebaOnAThread(QStringLiteral("/no/such/directory"),
        [&ranOn] { ranOn.push_back(QThread::currentThread()); });
    EXPECT_EQ(GetJieba().get(), first);
    EXPECT_EQ(log.count(QStringLiteral("jieba time:")), 1);
    EXPECT_FALSE(log.contains(QStringLiteral("load jieba failed:")));
    ASSERT_EQ(ranOn.size(), 2u);
    EXPECT_EQ(ranOn[0], qApp->thread());
    EXPECT_EQ(ranOn[1], qApp->thread());
}

TEST(LoadJieba, LoadsOnANamedWorkerThread)
{
    BrowserMainLoop::GetInstance()->CreateThreads();
    QEventLoop loop;
    std::atomic<bool> onWorker { false };
    QThread *ranOn = nullptr;
    const QString directory = JiebaDirectory();
    ASSERT_TRUE(silk::NoteThread::PostTask(silk::NoteThread::FILE, FROM_HERE, [&] {
        silk::NoteThread::ID id;
        onWorker = silk::NoteThread::GetCurrentThreadIdentifier(&id) && id == silk::NoteThread::FILE;
        silk::LoadJieba(directory, [&] {
            ranOn = QThread::currentThread();
            loop.quit();
        });
    }));
    // Only a guard against a hang: the load itself may take as long as it takes.
    QTimer::singleShot(120000, &loop, [&loop] { loop.exit(1); });
    EXPECT_EQ(loop.exec(), 0);
    BrowserMainLoop::GetInstance()->ShutdownThreads();
    EXPECT_TRUE(onWorker);
    EXPECT_EQ(ranOn, qApp->thread());
    EXPECT_NE(GetJieba().get(), nullptr);
}
