#pragma once

#include <functional>
#include <string>

// Every event handler runs inside Guard: an exception that leaves it is handed to the
// exception handler and never reaches Qt. Whatever the handler did before it threw keeps its
// effect. The program's start installs the error report as the handler; with none installed the
// text goes to Qt's warning output.

// Receives the text of an exception that left an event handler.
using ExceptionHandler = std::function<void(const std::string& message)>;

// Installs the handler (an empty one: none) and returns the one it replaces, so that a test
// that looks at the reports for a while can put the program's own back.
ExceptionHandler SetExceptionHandler(ExceptionHandler handler);

// Hands the exception being handled to the exception handler. Call only inside a catch block.
void HandleCurrentException() noexcept;

template <typename Handler>
void Guard(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        HandleCurrentException();
    }
}
