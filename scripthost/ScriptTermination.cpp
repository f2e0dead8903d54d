#include "scripthost/ScriptTermination.h"

#include <jsc/jsc.h>

#include <atomic>

// The engine exports its execution time limit without declaring it in its public headers.
extern "C" {
typedef bool (*JSShouldTerminateCallback)(JSContextRef context, void* data);
JS_EXPORT void JSContextGroupSetExecutionTimeLimit(JSContextGroupRef group, double limit,
                                                   JSShouldTerminateCallback callback, void* data);
}

namespace {

std::atomic<bool> g_terminationRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// How long a script may run between two questions: the longest a request waits for a script that
// never returns.
constexpr double kQuestionIntervalSeconds = 0.2;

bool ShouldTerminate(JSContextRef context, void*) {
    if (g_terminationRequested.load()) {
        return true;
    }
    // The engine asks once per limit it was given, even after a "no": setting the limit again is
    // what makes it ask at the next interval.
    JSContextGroupSetExecutionTimeLimit(JSContextGetGroup(context), kQuestionIntervalSeconds, ShouldTerminate,
                                        nullptr);
    return false;
}

} // namespace

void PrepareScriptTermination() {
    jsc_options_set_boolean("usePollingTraps", TRUE);
}

void RequestScriptTermination() {
    g_terminationRequested.store(true);
}

bool IsScriptTerminationRequested() {
    return g_terminationRequested.load();
}

void AllowScriptTermination(JSGlobalContextRef context) {
    JSContextGroupSetExecutionTimeLimit(JSContextGetGroup(context), kQuestionIntervalSeconds, ShouldTerminate,
                                        nullptr);
}
