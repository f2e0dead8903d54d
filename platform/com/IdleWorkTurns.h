#pragma once

#include <chrono>

struct _GMainContext;
struct _GSource;

// The main-loop priority of the work a thread does for other threads' sake: the deliveries of its
// inbound calls, and the work they leave to be done in slices. It runs after the toolkit's input,
// layout and repaint, and before the toolkit's idle work (G_PRIORITY_LOW in wxGTK), which runs the
// toolkit's deferred calls and brings menus and tool bars up to date. Work that keeps coming would
// keep the idle work waiting for as long as it lasts, and every command deferred there with it. So
// once the idle work has waited kLongestWait, such work takes the idle work's priority and shares
// the loop's turns with it, until the loop has come down to that priority once; then it goes ahead
// again. One work priority for all of it, so that a steady stream of one kind cannot shut another
// out.
// The thread that iterates the context only; `context` null means GLib's global default context.
namespace idle_work_turns {

// Short beside what an operator notices; long beside a turn of the idle work, so that the work
// ahead of it loses little.
inline constexpr std::chrono::milliseconds kLongestWait{100};

// The priority for such work scheduled now.
int PriorityNow(_GMainContext* context = nullptr);

// Gives a source that stays attached to its context, and does such work, the priority for now. Called
// after each of its turns; the source goes ahead again once the idle work has had its turn.
void FollowPriority(_GSource* source);

} // namespace idle_work_turns
