#include "toolkit/exception_guard.h"

#include <QString>
#include <exception>

#include "toolkit/message_boxes.h"

namespace {

ExceptionHandler& InstalledHandler() {
    static ExceptionHandler handler;
    return handler;
}

void Report(const std::string& message) {
    if (const ExceptionHandler& handler = InstalledHandler()) {
        handler(message);
    } else {
        ShowErrorReport(QString::fromStdString(message));
    }
}

}  // namespace

void SetExceptionHandler(ExceptionHandler handler) { InstalledHandler() = std::move(handler); }

void HandleCurrentException() noexcept {
    // The report itself runs a nested event loop; nothing it throws may escape either.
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
