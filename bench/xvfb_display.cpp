#include "xvfb_display.h"

#include <signal.h>

#include <stdexcept>

#include "child_process.h"

XvfbDisplay::XvfbDisplay(const Options& options)
    : server_(std::make_unique<ChildProcess>(ChildProcess::Options{
          {"Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", options.screen},
          {},
          options.cpus,
          true})) {
    const std::optional<std::string> number = server_->ReadLine(30'000);
    if (!number || number->empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    name_ = ":" + *number;
}

XvfbDisplay::~XvfbDisplay() {
    server_->Stop(SIGTERM);
}
