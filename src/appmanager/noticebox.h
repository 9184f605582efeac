#pragma once

#include "core/notifier.h"

namespace pennaro {

// The application's notice presenter: a window-modal message box with the
// single button OK (also the default), opened without a nested event loop
// and deleted when closed. Without a widgets application (tests, tools) the
// notice is only logged and counts as closed at once.
void ShowNoticeBox(const Notice &notice, std::function<void()> closed);

// The application's confirmation asker: a window-modal warning box with OK
// and Cancel (Cancel the default), opened without a nested event loop and
// answered when it closes (closing it otherwise answers false). Without a
// widgets application the question is logged and answered false.
void AskConfirmInBox(const Confirmation &question, ConfirmAnswer answer);

// The application's text asker: a modal input dialog without parent (a
// nested event loop runs while it is open, so timers such as the idle save
// still fire), answered when it closes. Without a widgets application the
// question is logged and counts as cancelled.
void AskTextInDialog(const TextQuestion &question, TextAnswer answer);

} // namespace pennaro
