#pragma once

#include <string>
#include <utility>
#include <vector>

#include "toolkit/core/exception_guard.h"

// Collects the error reports of escaping exceptions instead of showing them, for as long as
// it lives.
class ReportCapture {
public:
    ReportCapture()
        : previous_(SetExceptionHandler(
              [this](const std::string& message) { reports.push_back(message); })) {}
    ~ReportCapture() { SetExceptionHandler(std::move(previous_)); }
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    std::vector<std::string> reports;

private:
    ExceptionHandler previous_;
};
