/*
 * Queues owned copies of key and input-method events, then hands them in arrival order to a
 * caller's delivery function; each copy lives until its replay returns.
 */
#include "heldinput.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

void HeldInput::hold(const QKeyEvent &event)
{
    // Rebuilt from its fields, keeping scan codes, native modifiers, text, auto-repeat and count.
    events_.push_back(std::make_unique<QKeyEvent>(event.type(), event.key(), event.modifiers(),
        event.nativeScanCode(), event.nativeVirtualKey(), event.nativeModifiers(), event.text(),
        event.isAutoRepeat(), event.count()));
}

void HeldInput::hold(const QInputMethodEvent &event)
{
    events_.push_back(std::make_unique<QInputMethodEvent>(event));
}

void HeldInput::replay(const std::function<void(QEvent *)> &deliver)
{
    std::vector<std::unique_ptr<QEvent>> events;
    events.swap(events_);
    for (const auto &event : events)
        deliver(event.get());
}
