#include "toolkit/discovery/avahi_session.h"

#include <avahi-client/client.h>
#include <avahi-common/error.h>
#include <avahi-common/simple-watch.h>
#include <avahi-common/timeval.h>
#include <pthread.h>

#include <QElapsedTimer>
#include <QMetaObject>
#include <algorithm>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "toolkit/core/exception_guard.h"

namespace {

// How long the GUI thread runs delivered steps before it turns to its other events again.
constexpr int GuiSliceMilliseconds = 8;

}  // namespace

// What the GUI side and the session's thread share. The GUI thread never waits on it for
// longer than a queue takes to swap, whatever the session's thread is blocked in.
class AvahiChannel : public std::enable_shared_from_this<AvahiChannel> {
public:
    explicit AvahiChannel(QObject* inbox) : inbox_(inbox) {}

    void ToGui(AvahiLink::Step step) {
        const std::lock_guard lock(mutex_);
        if (inbox_ == nullptr) {
            return;
        }
        toGui_.push_back(std::move(step));
        if (!guiTurnPosted_) {
            guiTurnPosted_ = true;
            PostGuiTurn();
        }
    }

    void ToSession(AvahiLink::Step step) {
        const std::lock_guard lock(mutex_);
        if (!ended_) {
            steps_.push_back(std::move(step));
            Wake();
        }
    }

    // GUI thread: nothing more is delivered, and the session's loop ends at its next turn.
    void End() {
        const std::lock_guard lock(mutex_);
        inbox_ = nullptr;
        ended_ = true;
        Wake();
    }

    bool Ended() {
        const std::lock_guard lock(mutex_);
        return ended_;
    }

    // Session thread: the loop that ToSession and End wake up, or none.
    void SetPoll(AvahiSimplePoll* poll) {
        const std::lock_guard lock(mutex_);
        poll_ = poll;
    }

    // Session thread: the steps handed over since the last call; false once the session has
    // ended, when they are dropped.
    bool Take(std::vector<AvahiLink::Step>& steps) {
        const std::lock_guard lock(mutex_);
        steps.swap(steps_);
        return !ended_;
    }

private:
    // Under the lock.
    void PostGuiTurn() {
        QMetaObject::invokeMethod(
            inbox_, [channel = shared_from_this()] { channel->GuiTurn(); }, Qt::QueuedConnection);
    }

    // GUI thread: runs the steps delivered so far for one slice of time, and leaves the rest to
    // a turn of its own after the events that came meanwhile. A step may end the session.
    void GuiTurn() {
        std::deque<AvahiLink::Step> steps;
        {
            const std::lock_guard lock(mutex_);
            steps.swap(toGui_);
        }
        QElapsedTimer slice;
        slice.start();
        while (!steps.empty() && slice.elapsed() < GuiSliceMilliseconds) {
            const AvahiLink::Step step = std::move(steps.front());
            steps.pop_front();
            Guard(step);
            const std::lock_guard lock(mutex_);
            if (inbox_ == nullptr) {
                return;
            }
        }
        const std::lock_guard lock(mutex_);
        if (inbox_ == nullptr) {
            return;
        }
        toGui_.insert(toGui_.begin(), std::make_move_iterator(steps.begin()),
                      std::make_move_iterator(steps.end()));
        guiTurnPosted_ = !toGui_.empty();
        if (guiTurnPosted_) {
            PostGuiTurn();
        }
    }

    void Wake() {
        if (poll_ != nullptr) {
            avahi_simple_poll_wakeup(poll_);
        }
    }

    std::mutex mutex_;
    QObject* inbox_;
    // Steps for the GUI thread, and whether a turn to run them is on its way there.
    std::deque<AvahiLink::Step> toGui_;
    bool guiTurnPosted_ = false;
    AvahiSimplePoll* poll_ = nullptr;
    std::vector<AvahiLink::Step> steps_;
    bool ended_ = false;
};

AvahiLink::AvahiLink(std::shared_ptr<AvahiChannel> channel) : channel_(std::move(channel)) {}

void AvahiLink::ToGui(Step step) const {
    channel_->ToGui(std::move(step));
}

void AvahiLink::ToSession(Step step) const {
    channel_->ToSession(std::move(step));
}

bool AvahiLink::Ended() const {
    return channel_->Ended();
}

AvahiAlarm::AvahiAlarm(const AvahiPoll& poll, std::function<void()> ring)
    : poll_(poll), ring_(std::move(ring)) {}

AvahiAlarm::~AvahiAlarm() {
    if (timeout_ != nullptr) {
        poll_.timeout_free(timeout_);
    }
}

void AvahiAlarm::Set(std::chrono::steady_clock::time_point when) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        when - std::chrono::steady_clock::now());
    timeval at{};
    avahi_elapse_time(&at, static_cast<unsigned>(std::max<std::int64_t>(wait.count(), 0)), 0);
    if (timeout_ == nullptr) {
        timeout_ = poll_.timeout_new(&poll_, &at, &AvahiAlarm::Rang, this);
    } else {
        poll_.timeout_update(timeout_, &at);
    }
}

void AvahiAlarm::Clear() {
    if (timeout_ != nullptr) {
        poll_.timeout_update(timeout_, nullptr);
    }
}

void AvahiAlarm::Rang(AvahiTimeout* timeout, void* alarm) {
    auto& self = *static_cast<AvahiAlarm*>(alarm);
    self.poll_.timeout_update(timeout, nullptr);
    self.ring_();
}

namespace {

// Keeps the task's client connected: it waits for a daemon that is not there yet, and
// connects anew when the daemon goes away, as the client library asks of its users.
class ClientKeeper {
public:
    ClientKeeper(const AvahiPoll* poll, AvahiTask& task) : poll_(poll), task_(task) { Connect(); }
    ~ClientKeeper() {
        if (reconnect_ != nullptr) {
            poll_->timeout_free(reconnect_);
        }
        if (client_ != nullptr) {
            task_.ClientLost();
            avahi_client_free(client_);
        }
    }
    ClientKeeper(const ClientKeeper&) = delete;
    ClientKeeper& operator=(const ClientKeeper&) = delete;

private:
    // With no bus at all the client is not made, and the task never runs.
    void Connect() {
        int error = 0;
        client_ = avahi_client_new(poll_, AVAHI_CLIENT_NO_FAIL, &ClientKeeper::StateChanged, this,
                                   &error);
    }

    static void StateChanged(AvahiClient* client, AvahiClientState state, void* keeper) {
        auto& self = *static_cast<ClientKeeper*>(keeper);
        switch (state) {
            case AVAHI_CLIENT_S_RUNNING:
                self.task_.ClientRunning(client);
                break;
            case AVAHI_CLIENT_S_COLLISION:
            case AVAHI_CLIENT_S_REGISTERING:
                self.task_.ServerRenaming();
                break;
            case AVAHI_CLIENT_FAILURE:
                self.task_.ClientLost();
                if (avahi_client_errno(client) == AVAHI_ERR_DISCONNECTED) {
                    self.ConnectAgainSoon();
                }
                break;
            case AVAHI_CLIENT_CONNECTING:
                break;
        }
    }

    // A client is not freed inside its own callback: the new one is made from the loop.
    void ConnectAgainSoon() {
        timeval now{};
        avahi_elapse_time(&now, 0, 0);
        if (reconnect_ == nullptr) {
            reconnect_ = poll_->timeout_new(poll_, &now, &ClientKeeper::ConnectAgain, this);
        } else {
            poll_->timeout_update(reconnect_, &now);
        }
    }

    static void ConnectAgain(AvahiTimeout*, void* keeper) {
        auto& self = *static_cast<ClientKeeper*>(keeper);
        if (self.client_ != nullptr) {
            avahi_client_free(self.client_);
        }
        self.Connect();
    }

    const AvahiPoll* const poll_;
    AvahiTask& task_;
    AvahiClient* client_ = nullptr;
    AvahiTimeout* reconnect_ = nullptr;
};

void RunSession(const std::shared_ptr<AvahiChannel>& channel,
                const AvahiSession::TaskFactory& makeTask) {
    pthread_setname_np(pthread_self(), "avahi session");
    AvahiSimplePoll* const poll = avahi_simple_poll_new();
    if (poll == nullptr) {
        return;
    }
    channel->SetPoll(poll);
    {
        const std::unique_ptr<AvahiTask> task =
            makeTask(AvahiLink(channel), *avahi_simple_poll_get(poll));
        const ClientKeeper keeper(avahi_simple_poll_get(poll), *task);
        std::vector<AvahiLink::Step> steps;
        while (channel->Take(steps)) {
            for (const AvahiLink::Step& step : steps) {
                step();
            }
            steps.clear();
            if (avahi_simple_poll_iterate(poll, -1) != 0) {
                break;
            }
        }
    }
    channel->SetPoll(nullptr);
    avahi_simple_poll_free(poll);
}

}  // namespace

AvahiSession::AvahiSession(TaskFactory makeTask)
    : channel_(std::make_shared<AvahiChannel>(&inbox_)) {
    // Detached: ending the session, and the program, never waits for a blocked bus.
    std::thread([channel = channel_, makeTask = std::move(makeTask)] {
        RunSession(channel, makeTask);
    }).detach();
}

AvahiSession::~AvahiSession() {
    channel_->End();
}
