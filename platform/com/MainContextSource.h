#pragma once

#include <memory>

struct _GMainContext;
struct _GSource;

// Services the calling thread's apartment from a GLib main loop: a GLib fd source on the apartment's
// wake fd runs its inbound calls whenever the loop iterates, nested loops included (a modal dialog or
// message box running its own loop still delivers calls). A wxWidgets (GTK) program attaches its main
// thread's apartment once at start-up, after CoInitialize. Detaches on destruction.
class MainContextSource {
public:
    // The main-loop priority at which the calls run: after the toolkit's input, layout and repaint,
    // before its idle work. Other work the thread does for other threads' sake in the loop takes
    // the same, so that a steady stream of calls cannot shut it out.
    static int Priority();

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
