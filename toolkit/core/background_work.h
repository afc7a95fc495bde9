#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <optional>

// The program's one facility for work off the GUI thread. Work that may block in the system for
// long (every name lookup, and every check of a found host's name) runs on a few background
// threads that the program never waits for: when the window closes, a thread still blocked in a
// lookup is left behind and the program ends all the same. Only the DNS-SD sessions keep threads
// of their own (toolkit/discovery/avahi_session.h says why).

// What a background thread runs; what it returns then runs on the GUI thread.
using BackgroundWork = std::function<std::function<void()>()>;

// Runs work on a background thread and then what it returned on the GUI thread, inside Guard,
// unless receiver has been destroyed by then. Work with a deadline is skipped when it has not
// started by then (whoever asked has stopped waiting), and refused, returning false, when too
// much work is already waiting; work without one always waits its turn.
bool RunInBackground(QObject& receiver, BackgroundWork work,
                     std::optional<std::chrono::steady_clock::time_point> deadline = {});

// The same from any thread, for work that hands its result on by itself: nothing comes back to
// the GUI thread. Refused, returning false, when too much work is already waiting.
bool RunInBackground(std::function<void()> work);
