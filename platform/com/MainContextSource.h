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
