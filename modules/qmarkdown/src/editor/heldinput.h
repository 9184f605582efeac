#pragma once

// What is typed into the editor while its page is still opening: the key and
// input method events in the order they came, copied, for the editor to apply
// once the page is complete. Nothing typed during an open is dropped, and
// nothing lands in a page that is only partly there.

#include <QEvent>

#include <functional>
#include <memory>
#include <vector>

class QInputMethodEvent;
class QKeyEvent;

class HeldInput
{
public:
    void hold(const QKeyEvent &event);
    void hold(const QInputMethodEvent &event);
    bool empty() const { return events_.empty(); }
    int size() const { return static_cast<int>(events_.size()); }
    // Hands every held event, in order, to `deliver`; the queue is empty
    // before the first is handed over, so what `deliver` holds again waits
    // for the next replay.
    void replay(const std::function<void(QEvent *)> &deliver);

private:
    std::vector<std::unique_ptr<QEvent>> events_;
};
