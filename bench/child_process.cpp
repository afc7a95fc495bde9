#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "monotonic_clock.h"

extern char** environ;

namespace {

std::vector<std::string> Environment(const std::vector<std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        result.emplace_back(*entry);
    }
    for (const std::string& change : changes) {
        const std::string name = change.substr(0, change.find('='));
        std::erase_if(result, [&](const std::string& entry) {
            return entry.compare(0, name.size() + 1, name + "=") == 0;
        });
        if (change.find('=') != std::string::npos) {
            result.push_back(change);
        }
    }
    return result;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& text : strings) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

ChildProcess::ChildProcess(const Options& options) {
    std::vector<std::string> argv;
    if (!options.cpus.empty()) {
        argv = {"taskset", "-c", options.cpus};
    }
    argv.insert(argv.end(), options.argv.begin(), options.argv.end());
    std::vector<std::string> environment = Environment(options.environment);
    std::vector<char*> argvPointers = Pointers(argv);
    std::vector<char*> environmentPointers = Pointers(environment);

    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    if (options.quiet) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    spawnedAt_ = MonotonicNanoseconds();
    const int failed = posix_spawnp(&pid_, argvPointers[0], &actions, nullptr, argvPointers.data(),
                                    environmentPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (failed != 0) {
        ::close(pipe[0]);
        pid_ = -1;
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(failed));
    }
    output_ = pipe[0];
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) {
        Stop(SIGKILL);
    }
    if (output_ >= 0) {
        ::close(output_);
    }
}

std::optional<std::string> ChildProcess::ReadLine(int timeoutMilliseconds) {
    const std::int64_t deadline =
        MonotonicNanoseconds() + std::int64_t(timeoutMilliseconds) * 1'000'000;
    while (true) {
        const std::size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        const std::int64_t left = deadline - MonotonicNanoseconds();
        if (output_ < 0 || left <= 0) {
            return std::nullopt;
        }
        pollfd watch{output_, POLLIN, 0};
        if (::poll(&watch, 1, int(left / 1'000'000) + 1) <= 0) {
            continue;
        }
        char chunk[4096];
        const ssize_t got = ::read(output_, chunk, sizeof chunk);
        if (got > 0) {
            buffered_.append(chunk, std::size_t(got));
        } else if (got == 0 || errno != EINTR) {
            ::close(output_);
            output_ = -1;
        }
    }
}

ChildProcess::Ended ChildProcess::Wait(int timeoutMilliseconds) {
    Ended ended;
    const std::int64_t deadline =
        MonotonicNanoseconds() + std::int64_t(timeoutMilliseconds) * 1'000'000;
    while (pid_ > 0) {
        const pid_t done = ::wait4(pid_, &ended.status, WNOHANG, &ended.usage);
        if (done == pid_ || (done < 0 && errno != EINTR)) {
            pid_ = -1;
            break;
        }
        if (MonotonicNanoseconds() > deadline) {
            ended.timedOut = true;
            ::kill(pid_, SIGKILL);
            ::wait4(pid_, &ended.status, 0, &ended.usage);
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ended;
}

void ChildProcess::Stop(int signal) {
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, signal);
    Wait(5000);
}

std::string OwnFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

bool EndedWell(const ChildProcess::Ended& ended) {
    return !ended.timedOut && WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0;
}
