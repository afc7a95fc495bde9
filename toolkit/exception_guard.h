#pragma once

#include <functional>
#include <string>

// Every event handler runs inside Guard: an exception that leaves it is handed to
// the exception handler (by default the error report) and never reaches Qt.
// Whatever the handler did before it threw keeps its effect.

// Receives the text of an exception that left an event handler.
using ExceptionHandler = std::function<void(const std::string& message)>;

// Replaces the exception handler; an empty handler restores the error report.
// Tests use it to see the reports without showing a box.
void SetExceptionHandler(ExceptionHandler handler);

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
