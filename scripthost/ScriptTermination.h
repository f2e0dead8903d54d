#pragma once

#include <JavaScriptCore/JavaScript.h>

// The program is ending: every script evaluation of the process, the running one and any later
// one, is cut short soon after this was asked (the evaluation fails with the engine's
// "JavaScript execution terminated."), and the script Sleep returns early. Async-signal-safe, so a
// signal handler can ask while the main thread is held by a script that never returns.
void RequestScriptTermination();
bool IsScriptTerminationRequested();

// Makes compiled scripts look for a request in their loops and calls themselves. By default the
// engine interrupts the thread with a signal instead, which leaves some compiled loops running for
// good. The engine takes this only before its first use in the process: call it first thing in
// main (or before main); later it would crash the engine.
void PrepareScriptTermination();

// Lets a request cut short the evaluations of context: while a script runs, the engine asks every
// few tenths of a second whether to stop. Without a request scripts run as long as they take.
void AllowScriptTermination(JSGlobalContextRef context);
