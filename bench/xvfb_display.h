#pragma once

#include <memory>
#include <string>

class ChildProcess;

// A private Xvfb server on a display number that it picks itself among the free ones, its
// messages silenced; it is stopped when the object dies.
class XvfbDisplay {
public:
    struct Options {
        // As Xvfb's -screen takes it.
        std::string screen = "1024x768x24";
        // The CPUs the server may run on, as taskset -c takes them; empty: no pinning.
        std::string cpus;
        // The server keeps its state when its last client leaves, instead of starting afresh.
        bool noReset = false;
    };

    // Throws std::runtime_error when the server does not come up.
    XvfbDisplay() : XvfbDisplay(Options{}) {}
    explicit XvfbDisplay(const Options& options);
    ~XvfbDisplay();

    // The value for DISPLAY, such as ":3".
    const std::string& Name() const { return name_; }

private:
    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};
