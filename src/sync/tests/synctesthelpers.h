#pragma once

#include <functional>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/notifier.h"
#include "fakesyncserver.h"
#include "recordingsink.h"

namespace pennaro::test {

// Lets the event loop and the TCP thread run for a while, so that what is
// not expected has a chance to happen.
void Settle(int ms = 300);

// The command of a received term: "{sync_get_res,3,12}" -> "sync_get_res".
QString Head(const QString &term);

// Takes every term the server received, once the client is quiet (the
// finish step sends its request after the hook that tells a run is over).
QStringList TakeTerms(FakeSyncServer &server);

// Consecutive equal commands collapsed: the shape of a conversation.
QStringList Shape(const QStringList &terms);

// The Base64 of the text's UTF-8 bytes, as page texts travel.
QString Base64(const QString &text);

// A text as the fake server prints it (a list of its UTF-8 bytes): "ab" ->
// "[97,98]", "" -> "[]".
QString ErlText(const QString &text);

// Records the notices instead of showing boxes; each box is closed at once
// unless `keep_open` (then the test closes it with CloseShown).
struct RecordedNotices
{
    explicit RecordedNotices(bool keep_open = false);
    ~RecordedNotices();
    void CloseShown();

    std::vector<Notice> shown;
    // How many boxes were open at once, at most.
    int most_open = 0;

private:
    int open_ = 0;
    std::function<void()> close_;
};

} // namespace pennaro::test
