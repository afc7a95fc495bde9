#pragma once

#include <QObject>
#include <functional>
#include <memory>

struct AvahiClient;
class AvahiChannel;

// How a task reaches beyond its session's thread. Copies may be kept and used on any thread,
// also after the session has ended, when they do nothing.
class AvahiLink {
public:
    using Step = std::function<void()>;

    explicit AvahiLink(std::shared_ptr<AvahiChannel> channel);

    // Runs the step on the GUI thread inside Guard, unless the session has ended by then.
    void ToGui(Step step) const;
    // Runs the step on the session's thread, unless the session has ended by then; for the
    // helper threads a task starts.
    void ToSession(Step step) const;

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

// Runs one task against avahi-daemon on a thread of its own, from construction until the
// session is destroyed. The client library waits for every D-Bus reply with a blocking call,
// so nothing of it may run on the GUI thread: a slow or hung bus holds only this thread.
// With no daemon the client waits for one to appear; with no bus the task never runs.
// Neither case shows anything.
class AvahiSession {
public:
    // Builds the task on the session's thread, where it also dies.
    using TaskFactory = std::function<std::unique_ptr<AvahiTask>(const AvahiLink& link)>;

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
