#include "xvfb_display.h"

#include <signal.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

std::vector<std::string> Command(const XvfbDisplay::Options& options) {
    std::vector<std::string> command = {"Xvfb", "-displayfd", "1", "-nolisten",
                                        "tcp",  "-screen",    "0", options.screen};
    if (options.noReset) {
        command.push_back("-noreset");
    }
    return command;
}

}  // namespace

XvfbDisplay::XvfbDisplay(const Options& options)
    : server_(std::make_unique<ChildProcess>(
          ChildProcess::Options{Command(options), {}, options.cpus, true})) {
    const std::optional<std::string> number = server_->ReadLine(30'000);
    if (!number || number->empty()) {
        throw std::runtime_error("Xvfb did not start");
    }
    name_ = ":" + *number;
}

XvfbDisplay::~XvfbDisplay() {
    server_->Stop(SIGTERM);
}
