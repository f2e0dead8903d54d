#pragma once

#include "app/keys/Keyboard.h"
#include "app/script/DVJSGlobalObject.h"
#include "app/script/HeldPackets.h"
#include "app/script/WorkSlices.h"

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>

class CJavaScriptSettings;
class IScriptView;

// The scripts of one acquisition view: at each start an engine made from the document's script
// sections, the handlers run for packets, the script timer, the hot key and the stop, and the
// view's keyboard that the scripts type with.
//
// No handler runs inside another. A handler that shows a dialog or reads the clipboard runs a
// nested event loop in which the connector keeps delivering: a packet arriving then is queued
// and runs after the handler returned, in order, with its own DATA (queued packets count to the
// bound of HeldPackets); timer ticks and hot keys coalesce into one run each. What was queued is
// worked off in slices from the main loop, so that the window answers meanwhile; packets that come
// then go behind. Whatever must not happen under a running handler (the stop, which frees the
// engine) the view hands to RunWhenIdle, which runs it between two queued runs.
//
// Once the program is ending (a script termination was requested) ticks and hot keys run no handler
// any more: each would only be cut short. Packets still reach OnData, each run cut short as any
// other, since the log holds them; the stop gives them a bounded time.
class CAcquisitionScript {
public:
    explicit CAcquisitionScript(IScriptView& view);
    ~CAcquisitionScript();
    CAcquisitionScript(const CAcquisitionScript&) = delete;
    CAcquisitionScript& operator=(const CAcquisitionScript&) = delete;

    // Checks the sections, makes the engine, runs the global definitions, declares the handlers
    // and runs OnStart. True when scripting is off or all of it succeeded (global definitions or an
    // OnStart that the program's end cut short count as run); otherwise the failure is a protocol line
    // and the engine is gone again.
    bool Start(const CJavaScriptSettings& settings);
    // OnData with the packet (escaped by the connector) as DATA and DATARAW.
    bool RunOnData(const char* packet);
    bool RunOnTimer();
    bool RunOnHotkey();
    // The queued runs get up to kStopWorkOff to reach their handlers (the packets among them, already
    // shown and logged, would otherwise never reach OnData); what is left then is dropped, and a
    // protocol line says how many packets that was. Then OnStop, and the engine goes, whatever OnStop
    // did. Under a running handler, all this waits until that handler has returned.
    bool RunOnStop();

    // Runs action now, or as soon as no handler runs any more, before the runs queued meanwhile.
    void RunWhenIdle(std::function<void()> action);
    // Runs action now, or once the runs queued until now have run (a stop drops it with them).
    void RunAfterQueuedRuns(std::function<void()> action);
    // Whether a handler is running (inside a nested event loop).
    bool IsRunningHandler() const { return running_; }
    bool HasEngine() const { return engine_ != nullptr; }
    // The script log, after the preferences changed TraceLevel.
    void EnableLogging(bool enable);

    CKeyboard& Keyboard() { return keyboard_; }
    // The packets held for these scripts, here and by whoever holds them until the scripts run.
    CHeldPackets& HeldPackets() { return heldPackets_; }
    const CHeldPackets& HeldPackets() const { return heldPackets_; }

private:
    // How long a stop lets the queued runs go on.
    static constexpr std::chrono::seconds kStopWorkOff{2};

    struct PendingRun {
        enum class Kind { Data, Timer, Hotkey, Action };
        Kind kind;
        std::string packet;
        std::function<void()> action;
    };

    struct Handler {
        const char* header;
        const char* call;
        const char* errorFormat;
    };

    bool CreateEngine(bool logging);
    void DestroyEngine();
    // Evaluates text as one handler run; a failure adds the protocol line of errorFormat.
    bool Evaluate(const char* text, const char* errorFormat);
    bool RunHandler(const Handler& handler);
    bool RunData(const std::string& packet);
    bool RunCoalesced(PendingRun::Kind kind);
    bool RunTimerOrHotkey(PendingRun::Kind kind);
    // Whether runs must queue: a handler runs, or earlier runs still wait.
    bool MustQueue() const { return running_ || !pending_.empty(); }
    // Runs what RunWhenIdle was given, and the queued runs for one slice; the rest continues later.
    void RunPending();
    // The first queued run.
    void RunNext();
    // Before OnStop: the queued runs for up to kStopWorkOff, then the rest dropped and counted.
    void WorkOffBeforeStop();

    static const Handler kOnStart;
    static const Handler kOnData;
    static const Handler kOnStop;
    static const Handler kOnHotkey;
    static const Handler kOnTimer;

    IScriptView& view_;
    CKeyboard keyboard_;
    std::unique_ptr<CDVJSGlobalObject> engine_;
    bool running_ = false;
    std::deque<PendingRun> pending_;
    CHeldPackets heldPackets_;
    std::deque<std::function<void()>> whenIdle_;
    CWorkSlices slices_{[this] { RunPending(); }};
};
