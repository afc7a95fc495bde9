#pragma once

#include <QObject>
#include <chrono>
#include <functional>
#include <memory>

struct AvahiClient;
struct AvahiPoll;
struct AvahiTimeout;
class AvahiChannel;

// How a task reaches beyond its session's thread. Copies may be kept and used on any thread,
// also after the session has ended, when they do nothing.
class AvahiLink {
public:
    using Step = std::function<void()>;

    explicit AvahiLink(std::shared_ptr<AvahiChannel> channel);

    // Runs the step on the GUI thread inside Guard, unless the session has ended by then. Steps
    // run in order, a few milliseconds' worth at a time, so that a burst of them never holds the
    // GUI thread from the player's input for longer.
    void ToGui(Step step) const;
    // Runs the step on the session's thread, unless the session has ended by then; for the
    // work a task hands to the background threads.
    void ToSession(Step step) const;
    // Whether the session has ended, so that what it handed off need not be done any more.
    bool Ended() const;

private:
    std::shared_ptr<AvahiChannel> channel_;
};

// What one announcement or one browse does with the system's mDNS responder (avahi-daemon,
// through its client library). Every member runs on the session's own thread.
class AvahiTask {
public:
    virtual ~AvahiTask() = default;

    // The client is connected to a running daemon, at first or again after the daemon came
    // back: publish or browse now.
    virtual void ClientRunning(AvahiClient* client) = 0;
    // The daemon is renaming its host after a collision: what was published must be taken
    // back until the client runs again.
    virtual void ServerRenaming() {}
    // The client has lost the daemon: every object made with it is freed with it right after.
    virtual void ClientLost() = 0;
};

// Rings on the session's thread at the time it was last set for, once; for a task's own waits.
class AvahiAlarm {
public:
    AvahiAlarm(const AvahiPoll& poll, std::function<void()> ring);
    ~AvahiAlarm();
    AvahiAlarm(const AvahiAlarm&) = delete;
    AvahiAlarm& operator=(const AvahiAlarm&) = delete;

    // Replaces the time set before, if any.
    void Set(std::chrono::steady_clock::time_point when);
    void Clear();

private:
    static void Rang(AvahiTimeout* timeout, void* alarm);

    const AvahiPoll& poll_;
    std::function<void()> ring_;
    AvahiTimeout* timeout_ = nullptr;
};

// Runs one task against avahi-daemon on a thread of its own, from construction until the
// session is destroyed. The client library waits for every D-Bus reply with a blocking call,
// so nothing of it may run on the GUI thread: a slow or hung bus holds only this thread.
// With no daemon the client waits for one to appear; with no bus the task never runs.
// Neither case shows anything.
// The session's thread is not one of the background pool's (toolkit/core/background_work.h):
// the library's objects may be used only on the thread that runs their poll loop, which lives
// as long as the browse or the announcement, so a pool thread would be taken from the name
// lookups for all that time, and for good by a hung bus. Work that a task hands off (a check
// of a host's name) goes to the pool like every lookup.
class AvahiSession {
public:
    // Builds the task on the session's thread, where it also dies. The poll is the session's
    // loop, for the task's own timeouts; it lives as long as the task.
    using TaskFactory =
        std::function<std::unique_ptr<AvahiTask>(const AvahiLink& link, const AvahiPoll& poll)>;

    // Must be made on the GUI thread.
    explicit AvahiSession(TaskFactory makeTask);
    // Ends the session without waiting for its thread: steps not yet delivered are dropped,
    // and the thread frees the client, which withdraws what it published and stops its
    // browses, and then ends by itself.
    ~AvahiSession();
    AvahiSession(const AvahiSession&) = delete;
    AvahiSession& operator=(const AvahiSession&) = delete;

private:
    std::shared_ptr<AvahiChannel> channel_;
    // The GUI side's end of the deliveries: those still queued die with it.
    QObject inbox_;
};
