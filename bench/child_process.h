#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A program that a benchmark starts: its standard output comes back on a pipe, its standard
// error goes where the benchmark's goes. A child still running when the object dies is killed.
class ChildProcess {
public:
    struct Options {
        std::vector<std::string> argv;
        // "NAME=VALUE" sets a variable and "NAME" alone removes it, on top of this process's
        // own environment.
        std::vector<std::string> environment;
        // The CPUs the child may run on, as taskset -c takes them; empty: no pinning.
        std::string cpus;
        // Its standard error goes to /dev/null instead.
        bool quiet = false;
    };

    struct Ended {
        bool timedOut = false;
        int status = 0;  // as waitpid gives it
        rusage usage{};
    };

    // Throws std::runtime_error when the program cannot be started.
    explicit ChildProcess(const Options& options);
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // CLOCK_MONOTONIC just before the child was spawned.
    std::int64_t SpawnedAt() const { return spawnedAt_; }
    pid_t Pid() const { return pid_; }

    // The next line of its output, without the newline; none once the output has ended or the
    // timeout has passed.
    std::optional<std::string> ReadLine(int timeoutMilliseconds);

    // Waits for the child to end, and kills it once the timeout has passed.
    Ended Wait(int timeoutMilliseconds);

    // Ends the child with the signal and reaps it; one that has not ended 5 s later is killed,
    // so that a child stuck on its way out (an X server, now and then) cannot hang the run.
    void Stop(int signal);

private:
    pid_t pid_ = -1;
    int output_ = -1;
    std::int64_t spawnedAt_ = 0;
    std::string buffered_;
};

// The folder of the running program: the benchmarks find their helper programs beside them.
std::string OwnFolder();

// True when the exit status is a normal exit with code 0.
bool EndedWell(const ChildProcess::Ended& ended);
