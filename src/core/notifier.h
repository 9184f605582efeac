#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace pennaro {

// Message boxes for the user, raised by libraries below the application
// manager (the sync client's refused sign-in, later the facade's refusals).
// The manager fills the seam with a presenter that shows a box without
// waiting for it; tests install one that records. Main thread only.
//
// One box at a time: a notice waits while another is shown, and a notice
// equal to the one shown or to one waiting is merged into it (shown once).
// Nothing here runs a nested event loop, so no flood of notices can nest
// boxes.

struct Notice
{
    // The box's window title and its text.
    QString title;
    QString text;

    bool operator==(const Notice &o) const { return title == o.title && text == o.text; }
    bool operator!=(const Notice &o) const { return !(*this == o); }
};

// Shows the notice and returns at once; calls `closed` (once, on the main
// thread) when the user has closed it.
using NoticePresenter = std::function<void(const Notice &notice, std::function<void()> closed)>;

// Replaces the presenter; an empty one removes it. Boxes already shown stay;
// notices still waiting go to the new presenter.
void SetNoticePresenter(NoticePresenter presenter);

// Shows the notice now, or after the box shown at the moment is closed.
// Without a presenter the notice is only logged, and nothing waits.
void Notify(const Notice &notice);

// How many notices wait behind the one shown (tests).
int WaitingNoticeCount();

// A question with a one-line text answer (the rename dialog): window title,
// the label above the field and the text the field starts with.
struct TextQuestion
{
    QString title;
    QString label;
    QString text;
};

// The answer: the text confirmed, or none when the user cancelled.
using TextAnswer = std::function<void(const std::optional<QString> &text)>;
// Asks the question and calls `answer` once, on the main thread, when the
// user has answered; the application's asker is modal and answers before it
// returns, a test's may record the question and answer later.
using TextAsker = std::function<void(const TextQuestion &question, TextAnswer answer)>;

// Replaces the asker; an empty one removes it.
void SetTextAsker(TextAsker asker);

// Asks through the asker. Without one the question is logged and answered
// as cancelled at once, so that nothing changes that nobody confirmed.
void AskText(const TextQuestion &question, TextAnswer answer);

// A question answered OK or Cancel (the delete confirmations): window title
// and text.
struct Confirmation
{
    QString title;
    QString text;
};

// Called once, on the main thread, with true for OK.
using ConfirmAnswer = std::function<void(bool ok)>;
// Asks and calls `answer` when the user has answered; it may do so before it
// returns or later.
using ConfirmAsker = std::function<void(const Confirmation &question, ConfirmAnswer answer)>;

// Replaces the confirmation asker; an empty one removes it.
void SetConfirmAsker(ConfirmAsker asker);

// Asks through the confirmation asker. Without one the question is logged
// and answered false at once: nothing is deleted that nobody confirmed.
void AskConfirm(const Confirmation &question, ConfirmAnswer answer);

} // namespace pennaro
