#pragma once

#include <QString>

#include <functional>

namespace silk {

// Builds the process-wide word segmenter (GetJieba) from the dictionaries
// under "dict/" of `directory` and publishes it, then posts `onLoaded` to
// the main thread. Loading takes about a second, so it runs on the calling
// thread, which must not be the main thread (a call there is refused and
// logged); the load's time is logged at debug level.
//
// A call after a successful load builds nothing and only posts `onLoaded`.
// A load fails, logging "load jieba failed:" with the directory and the
// reason, when the directory is not an existing absolute path (the working
// directory never supplies dictionaries) or a dictionary file is missing or
// malformed; the holder then stays empty, `onLoaded` is dropped and never
// runs, and a later call tries again. Calls come from one thread at a time.
void LoadJieba(const QString &directory, std::function<void()> onLoaded);

} // namespace silk
