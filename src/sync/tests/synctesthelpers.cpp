/*
 * Helpers for the sync tests: a fixed pause, draining the fake server's inbox once the client is
 * quiet, reducing terms to their command heads, encoding texts as Base64 or as the server's byte
 * lists, and a recorder that stands in as the notice presenter. RecordedNotices hooks itself in
 * while it lives and unhooks on destruction, so it must outlive every notice shown during its
 * test.
 */
#include "synctesthelpers.h"

#include <algorithm>

#include <QRegularExpression>

#include "recordingsink.h"

namespace pennaro::test {

void Settle(int ms)
{
    // The predicate never holds, so this just runs the loop and threads for ms; the result is
    // ignored.
    WaitUntil([] { return false; }, ms);
}

QString Head(const QString &term)
{
    // Only lowercase letters and underscores after "{" count; any other start gives an empty head.
    static const QRegularExpression head("^\\{([a-z_]+)");
    return head.match(term).captured(1);
}

QStringList TakeTerms(FakeSyncServer &server)
{
    Settle();
    QStringList terms;
    // Count is read once; terms arriving while taking are left for the next call.
    for (int n = server.Count(); n > 0; --n)
        terms << server.Next();
    return terms;
}

QStringList Shape(const QStringList &terms)
{
    QStringList shape;
    for (const QString &term : terms) {
        const QString head = Head(term);
        // ["a","a","b","a"] becomes ["a","b","a"]: only neighbours collapse.
        if (shape.isEmpty() || shape.last() != head)
            shape << head;
    }
    return shape;
}

QString Base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

QString ErlText(const QString &text)
{
    QStringList bytes;
    // Bytes are read as unsigned, so "ü" gives [195,188], not negative numbers.
    for (const char c : text.toUtf8())
        bytes << QString::number(static_cast<unsigned char>(c));
    return "[" + bytes.join(',') + "]";
}

RecordedNotices::RecordedNotices(bool keep_open)
{
    // Each notice replaces close_, so CloseShown can close only the latest box; most_open keeps
    // the peak of open_.
    SetNoticePresenter([this, keep_open](const Notice &notice, std::function<void()> closed) {
        shown.push_back(notice);
        most_open = std::max(most_open, ++open_);
        close_ = [this, closed] {
            --open_;
            closed();
        };
        if (!keep_open)
            CloseShown();
    });
}

RecordedNotices::~RecordedNotices()
{
    // Unhooks so later notices do not reach a destroyed object.
    SetNoticePresenter(nullptr);
}

void RecordedNotices::CloseShown()
{
    // close_ is emptied before the call, so a box shown from inside closed() can set a new close_
    // without it being cleared.
    if (std::function<void()> close = std::move(close_)) {
        close_ = nullptr;
        close();
    }
}

} // namespace pennaro::test
