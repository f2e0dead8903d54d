#include "platform/com/IdleWorkTurns.h"

#include <glib.h>

#include <map>
#include <vector>

namespace idle_work_turns {

namespace {

using Clock = std::chrono::steady_clock;

// After the toolkit's input (G_PRIORITY_DEFAULT), layout and repaint (G_PRIORITY_HIGH_IDLE + 10 and
// + 20), before its idle work.
constexpr int kWorkPriority = G_PRIORITY_HIGH_IDLE + 30;
constexpr int kIdlePriority = G_PRIORITY_LOW;

// A wait of the idle work, from the first work scheduled ahead of it until the loop comes down to
// its priority: a one-shot source at that priority, which only marks that the loop got there.
struct Wait {
    GSource* marker = nullptr; // a reference of ours
    Clock::time_point since;
    // The sources that took the idle work's priority meanwhile, each with a reference of ours.
    std::vector<GSource*> lowered;
};

thread_local std::map<GMainContext*, Wait> t_waits;

void Release(Wait& wait) {
    for (GSource* source : wait.lowered) {
        g_source_unref(source);
    }
    g_source_unref(wait.marker);
}

gboolean IdleWorkHadItsTurn(gpointer data) {
    const auto found = t_waits.find(static_cast<GMainContext*>(data));
    if (found != t_waits.end()) {
        Wait wait = std::move(found->second);
        t_waits.erase(found);
        for (GSource* source : wait.lowered) {
            if (!g_source_is_destroyed(source)) {
                g_source_set_priority(source, kWorkPriority);
            }
        }
        Release(wait);
    }
    return G_SOURCE_REMOVE;
}

// The marker went without its turn: its context is going away.
void ForgetWait(gpointer data) {
    const auto found = t_waits.find(static_cast<GMainContext*>(data));
    if (found != t_waits.end() && g_source_is_destroyed(found->second.marker)) {
        Release(found->second);
        t_waits.erase(found);
    }
}

} // namespace

int PriorityNow(GMainContext* context) {
    if (context == nullptr) {
        context = g_main_context_default();
    }
    const auto [found, began] = t_waits.try_emplace(context);
    Wait& wait = found->second;
    if (began) {
        wait.since = Clock::now();
        wait.marker = g_idle_source_new();
        g_source_set_priority(wait.marker, kIdlePriority);
        g_source_set_callback(wait.marker, IdleWorkHadItsTurn, context, ForgetWait);
        g_source_attach(wait.marker, context);
        return kWorkPriority;
    }
    return Clock::now() - wait.since < kLongestWait ? kWorkPriority : kIdlePriority;
}

void FollowPriority(GSource* source) {
    GMainContext* context = g_source_get_context(source);
    const int priority = PriorityNow(context);
    if (g_source_get_priority(source) == priority) {
        return;
    }
    g_source_set_priority(source, priority);
    if (priority == kIdlePriority) {
        t_waits[context].lowered.push_back(g_source_ref(source));
    }
}

} // namespace idle_work_turns
