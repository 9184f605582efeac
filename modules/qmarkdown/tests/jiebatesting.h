#pragma once

// Helpers of the segmenter tests: the directory holding the real
// dictionaries, and a load run the way the extension thread runs it.

#include "jiebaloader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include <functional>
#include <thread>

namespace pennaro::test {

// The directory whose "dict/" holds the segmenter's dictionaries.
inline QString JiebaDirectory()
{
    return QFileInfo(QStringLiteral(PENNARO_JIEBA_DICT_DIR)).absolutePath();
}

// Calls LoadJieba on a thread of its own and returns when it has returned;
// then runs what the load posted to this (the main) thread, so that an
// onLoaded that was posted has run.
inline void LoadJiebaOnAThread(const QString &directory, std::function<void()> onLoaded = {})
{
    std::thread loader([&directory, &onLoaded] { silk::LoadJieba(directory, std::move(onLoaded)); });
    loader.join();
    QCoreApplication::sendPostedEvents();
}

} // namespace pennaro::test
