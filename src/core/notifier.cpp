#include "notifier.h"

#include <QDebug>

#include <deque>
#include <optional>

namespace pennaro {

namespace {

struct NoticeQueue
{
    NoticePresenter presenter;
    std::optional<Notice> shown;
    std::deque<Notice> waiting;
    // Tells a close of the box shown now from a late or repeated one.
    quint64 shown_serial = 0;
};

NoticeQueue &Queue()
{
    static NoticeQueue queue;
    return queue;
}

bool IsMerged(const NoticeQueue &queue, const Notice &notice)
{
    if (queue.shown && *queue.shown == notice)
        return true;
    for (const Notice &waiting : queue.waiting) {
        if (waiting == notice)
            return true;
    }
    return false;
}

void ShowNext();

void OnClosed(quint64 serial)
{
    NoticeQueue &queue = Queue();
    if (!queue.shown || serial != queue.shown_serial)
        return;
    queue.shown.reset();
    ShowNext();
}

void ShowNext()
{
    NoticeQueue &queue = Queue();
    if (queue.shown || queue.waiting.empty() || !queue.presenter)
        return;
    queue.shown = queue.waiting.front();
    queue.waiting.pop_front();
    const quint64 serial = ++queue.shown_serial;
    // A copy: the presenter may replace itself while it runs.
    const NoticePresenter presenter = queue.presenter;
    presenter(*queue.shown, [serial] { OnClosed(serial); });
}

} // namespace

void SetNoticePresenter(NoticePresenter presenter)
{
    NoticeQueue &queue = Queue();
    queue.presenter = std::move(presenter);
    ShowNext();
}

void Notify(const Notice &notice)
{
    NoticeQueue &queue = Queue();
    qInfo().noquote() << "[Notifier]" << notice.title << ":" << notice.text;
    if (!queue.presenter)
        return;
    if (IsMerged(queue, notice))
        return;
    queue.waiting.push_back(notice);
    ShowNext();
}

int WaitingNoticeCount()
{
    return static_cast<int>(Queue().waiting.size());
}

namespace {

// The asker of one kind of question; empty when none is installed.
template <typename Asker> Asker &AskerSlot()
{
    static Asker asker;
    return asker;
}

// Hands the question to the installed asker, or answers `unanswered` at
// once when there is none.
template <typename Asker, typename Question, typename Answer, typename Value>
void AskThrough(const Question &question, Answer answer, const Value &unanswered)
{
    // A copy: the asker may replace itself while it runs.
    const Asker asker = AskerSlot<Asker>();
    if (!asker) {
        if (answer)
            answer(unanswered);
        return;
    }
    asker(question, std::move(answer));
}

} // namespace

void SetTextAsker(TextAsker asker)
{
    AskerSlot<TextAsker>() = std::move(asker);
}

void AskText(const TextQuestion &question, TextAnswer answer)
{
    // The field's text is the user's own (a page name): not logged.
    qInfo().noquote() << "[Notifier] ask:" << question.title << ":" << question.label;
    AskThrough<TextAsker>(question, std::move(answer), std::optional<QString>());
}

void SetConfirmAsker(ConfirmAsker asker)
{
    AskerSlot<ConfirmAsker>() = std::move(asker);
}

void AskConfirm(const Confirmation &question, ConfirmAnswer answer)
{
    // The text names the user's record: only the title is logged.
    qInfo().noquote() << "[Notifier] confirm:" << question.title;
    AskThrough<ConfirmAsker>(question, std::move(answer), false);
}

} // namespace pennaro
