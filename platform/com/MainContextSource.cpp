#include "platform/com/MainContextSource.h"

#include "platform/com/Apartment.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/IdleWorkTurns.h"

#include <chrono>
#include <glib-unix.h>
#include <glib.h>

namespace {

// How long one turn of the loop runs calls before it lets the loop go on: a thread whose calls
// keep coming (a host that falls behind its events) still takes input, lays out and repaints.
constexpr auto kTurnSlice = std::chrono::milliseconds(10);

// The HeldInboundCalls of this thread.
thread_local int t_holds = 0;

bool NoCallsHeld() {
    return t_holds == 0;
}

gboolean RunInboundCalls(gint, GIOCondition, gpointer data) {
    auto& apartment = *static_cast<std::shared_ptr<Apartment>*>(data);
    // Reset before running, so that a call queued meanwhile sets it again for the next iteration.
    apartment->WakeEvent().Reset();
    const auto until = Apartment::Clock::now() + kTurnSlice;
    // A call may hold the thread's calls: the next one then waits.
    if (apartment->RunPending(until, NoCallsHeld) != 0) {
        apartment->RunFollowingCalls(until, NoCallsHeld);
    }
    // Calls left for the next turn: a Post into a queue that is not empty does not wake. Held calls
    // wake the loop again only once the hold ends.
    if (NoCallsHeld() && apartment->HasPending()) {
        apartment->WakeEvent().Set();
    }
    idle_work_turns::FollowPriority(g_main_current_source());
    return G_SOURCE_CONTINUE;
}

void ForgetApartment(gpointer data) {
    delete static_cast<std::shared_ptr<Apartment>*>(data);
}

} // namespace

MainContextSource::MainContextSource(GMainContext* context) {
    auto apartment = CurrentThreadApartment();
    if (!apartment) {
        return;
    }
    source_ = g_unix_fd_source_new(apartment->WakeEvent().Fd(), G_IO_IN);
    g_source_set_callback(source_, G_SOURCE_FUNC(RunInboundCalls), new std::shared_ptr<Apartment>(apartment),
                          ForgetApartment);
    // A call may open a modal dialog whose nested loop must go on delivering calls.
    g_source_set_can_recurse(source_, TRUE);
    g_source_attach(source_, context);
    idle_work_turns::FollowPriority(source_);
}

MainContextSource::~MainContextSource() {
    if (source_ != nullptr) {
        g_source_destroy(source_);
        g_source_unref(source_);
    }
}

HeldInboundCalls::HeldInboundCalls() {
    ++t_holds;
}

HeldInboundCalls::~HeldInboundCalls() {
    if (--t_holds == 0) {
        // The calls that waited run at the loop's next turn.
        if (auto apartment = CurrentThreadApartment(); apartment && apartment->HasPending()) {
            apartment->WakeEvent().Set();
        }
    }
}
