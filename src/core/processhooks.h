#pragma once

#include <QString>

#include <functional>

namespace pennaro {

// Process-wide state that the libraries below the application manager need
// from it. The manager fills these in its constructor, before start-up opens
// any store; a library reads them instead of reaching up.

// What ends the program when a library finds it cannot go on (a store that
// will not open, a missing text table). Set it on the main thread before
// other threads start; an empty function removes it.
void SetAbnormalExitHandler(std::function<void(const QString &reason)> handler);
// Calls the handler with the reason, which names what failed
// ("leveldb open failed:<path>"); without a handler, only logs it. The handler
// returns to the caller: the program ends later, from the event loop.
void RequestAbnormalExit(const QString &reason);

// Whether the local guest is signed in; while it is, nothing is sent to the
// sync server. Any thread (the TCP thread reads it before every send).
void SetGuestSession(bool guest);
bool IsGuestSession();

} // namespace pennaro
