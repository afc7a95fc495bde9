#pragma once

#include <string>
#include <vector>

#include "toolkit/exception_guard.h"

// Collects the error reports of escaping exceptions instead of showing them, for as long as
// it lives.
class ReportCapture {
public:
    ReportCapture() {
        SetExceptionHandler([this](const std::string& message) { reports.push_back(message); });
    }
    ~ReportCapture() { SetExceptionHandler({}); }
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    std::vector<std::string> reports;
};
