/*
 * Loads the word segmenter off the main thread and publishes it through the process-wide holder,
 * then posts the completion callback to the UI thread. The steps run in a fixed order: an existing
 * segmenter skips straight to the callback, then the thread and the directory are checked, and
 * every dictionary file is validated before the segmenter's constructor reads any of them.
 */
#include "jiebaloader.h"

#include "jiebadictionaries.h"
#include "jiebaholder.h"
#include "notethread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <cppjieba/Jieba.hpp>

#include <memory>

namespace silk {

namespace {

void PostLoaded(std::function<void()> onLoaded)
{
    if (onLoaded)
        NoteThread::PostTask(NoteThread::UI, FROM_HERE, std::move(onLoaded));
}

bool IsMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    // Without an application object there is no main thread to compare with, so the call counts as
    // being off it.
    return app && QThread::currentThread() == app->thread();
}

void LogFailure(const QString &directory, const QString &reason)
{
    qWarning().noquote() << "load jieba failed:" << directory << "-" << reason;
}

} // namespace

void LoadJieba(const QString &directory, std::function<void()> onLoaded)
{
    if (GetJieba().get()) {
        PostLoaded(std::move(onLoaded));
        return;
    }
    if (IsMainThread()) {
        LogFailure(directory, QStringLiteral("called on the main thread"));
        return;
    }
    // QDir("") and a relative path would read the working directory.
    if (!QDir::isAbsolutePath(directory) || !QFileInfo(directory).isDir()) {
        LogFailure(directory, QStringLiteral("no such directory"));
        return;
    }
    QElapsedTimer timer;
    timer.start();
    const JiebaDictionaryPaths paths = JiebaDictionaryPathsIn(directory);
    const QString error = CheckJiebaDictionaries(paths);
    if (!error.isEmpty()) {
        LogFailure(directory, error);
        return;
    }
    auto jieba = std::make_unique<cppjieba::Jieba>(
        paths.dictionary, paths.hmmModel, paths.userDictionary, paths.idf, paths.stopWords);
    qDebug() << "jieba time:" << timer.elapsed();
    // set's result is ignored: if another load published first, this segmenter is dropped and the
    // callback is still posted.
    GetJieba().set(std::move(jieba));
    PostLoaded(std::move(onLoaded));
}

} // namespace silk
