#include "toolkit/core/background_work.h"

#include <QMetaObject>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "toolkit/core/exception_guard.h"

namespace {

// Enough for a few lookups at a time; a flood of them waits its turn or is refused.
constexpr int WorkerCount = 4;
constexpr std::size_t MaxWaiting = 1024;

// Tells a background thread whether its result still has somewhere to go.
struct Link {
    std::mutex mutex;
    QObject* keeper = nullptr;  // on the GUI thread; null once it is destroyed
};

// A child of the receiver, so that it goes when the receiver goes; it takes the result.
class Keeper : public QObject {
public:
    Keeper(QObject& receiver, std::shared_ptr<Link> link)
        : QObject(&receiver), link_(std::move(link)) {
        link_->keeper = this;
    }
    ~Keeper() override {
        const std::lock_guard lock(link_->mutex);
        link_->keeper = nullptr;
    }

private:
    std::shared_ptr<Link> link_;
};

struct Job {
    // Runs on a background thread; false when the job was skipped.
    std::function<void(bool inTime)> run;
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // Refused rather than queued when too much work waits.
    bool mayBeRefused = false;
};

class Workers {
public:
    bool Add(Job job) {
        const std::lock_guard lock(mutex_);
        if (job.mayBeRefused && waiting_.size() >= MaxWaiting) {
            return false;
        }
        waiting_.push_back(std::move(job));
        if (idle_ == 0 && started_ < WorkerCount) {
            ++started_;
            std::thread([this] { Run(); }).detach();
        }
        wake_.notify_one();
        return true;
    }

private:
    [[noreturn]] void Run() {
        for (;;) {
            Job job = Next();
            job.run(!job.deadline || std::chrono::steady_clock::now() < *job.deadline);
        }
    }

    Job Next() {
        std::unique_lock lock(mutex_);
        ++idle_;
        wake_.wait(lock, [this] { return !waiting_.empty(); });
        --idle_;
        Job job = std::move(waiting_.front());
        waiting_.pop_front();
        return job;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> waiting_;
    int started_ = 0;
    int idle_ = 0;
};

// Never destroyed: a thread still blocked in a lookup when the program ends must find it there.
Workers& TheWorkers() {
    static Workers* const workers = new Workers;
    return *workers;
}

// Under the link's lock, so that the keeper cannot be destroyed while the result is posted to
// it; Qt drops a posted result whose keeper is destroyed before it runs.
void Deliver(Link& link, std::function<void()> result) {
    const std::lock_guard lock(link.mutex);
    QObject* keeper = link.keeper;
    if (keeper == nullptr) {
        return;
    }
    QMetaObject::invokeMethod(
        keeper,
        [keeper, result = std::move(result)] {
            if (result) {
                Guard(result);
            }
            keeper->deleteLater();
        },
        Qt::QueuedConnection);
}

}  // namespace

bool RunInBackground(QObject& receiver, BackgroundWork work,
                     std::optional<std::chrono::steady_clock::time_point> deadline) {
    auto link = std::make_shared<Link>();
    auto* keeper = new Keeper(receiver, link);
    auto run = [link, work = std::move(work)](bool inTime) {
        std::function<void()> result;
        if (inTime) {
            try {
                result = work();
            } catch (...) {
                // Nothing to hand on; whoever asked gives up after its own while.
            }
        }
        Deliver(*link, std::move(result));
    };
    if (!TheWorkers().Add({std::move(run), deadline, deadline.has_value()})) {
        delete keeper;
        return false;
    }
    return true;
}

bool RunInBackground(std::function<void()> work) {
    auto run = [work = std::move(work)](bool) {
        try {
            work();
        } catch (...) {
            // The work hands on its own results; one that throws has none.
        }
    };
    return TheWorkers().Add({std::move(run), std::nullopt, true});
}
