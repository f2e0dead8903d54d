#pragma once

#include <memory>

struct _GMainContext;
struct _GSource;

// Services the calling thread's apartment from a GLib main loop: a GLib fd source on the apartment's
// wake fd runs its inbound calls whenever the loop iterates, nested loops included (a modal dialog or
// message box running its own loop still delivers calls). A wxWidgets (GTK) program attaches its main
// thread's apartment once at start-up, after CoInitialize. The calls run at the priority of
// IdleWorkTurns.h. Detaches on destruction.
class MainContextSource {
public:
    // `context` null means GLib's global default context. Does nothing on a thread without an
    // apartment (IsAttached() tells).
    explicit MainContextSource(_GMainContext* context = nullptr);
    MainContextSource(const MainContextSource&) = delete;
    MainContextSource& operator=(const MainContextSource&) = delete;
    ~MainContextSource();

    bool IsAttached() const { return source_ != nullptr; }

private:
    _GSource* source_ = nullptr;
};

// While one exists, the main-loop sources that run on the thread that made it leave the thread's
// inbound calls queued, also one queued behind a call that made it: their callers stay blocked until
// the last one goes, and then the calls run in the order they came. A thread that cannot take more
// of what other threads hand it (it holds too much already) stops its senders this way without
// leaving its loop. The thread's own waits for the calls it makes (and its pumping waits) still run
// inbound calls, so a call into another apartment or a wait for another thread cannot deadlock on a
// held caller. Made and destroyed on the same thread.
class HeldInboundCalls {
public:
    HeldInboundCalls();
    HeldInboundCalls(const HeldInboundCalls&) = delete;
    HeldInboundCalls& operator=(const HeldInboundCalls&) = delete;
    ~HeldInboundCalls();
};
