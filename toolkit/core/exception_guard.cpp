#include "toolkit/core/exception_guard.h"

#include <QtGlobal>
#include <exception>
#include <utility>

namespace {

ExceptionHandler& InstalledHandler() {
    static ExceptionHandler handler;
    return handler;
}

void Report(const std::string& message) {
    if (const ExceptionHandler& handler = InstalledHandler()) {
        handler(message);
    } else {
        qWarning("%s", message.c_str());
    }
}

}  // namespace

ExceptionHandler SetExceptionHandler(ExceptionHandler handler) {
    return std::exchange(InstalledHandler(), std::move(handler));
}

void HandleCurrentException() noexcept {
    // Nothing the handler throws may escape either.
    try {
        try {
            throw;
        } catch (const std::exception& error) {
            Report(error.what());
        } catch (...) {
            Report("Unknown exception");
        }
    } catch (...) {
    }
}
