#pragma once

#include "app/keys/Keyboard.h"
#include "app/script/DVJSGlobalObject.h"
#include "app/script/HeldPackets.h"
#include "app/script/WorkSlices.h"
#include "foundation/strings/AStr.h"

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
// No handler runs inside another. The connector's packets queue and run in order, each with its own
// DATA (queued packets count to the bound of HeldPackets), also while a handler shows a dialog or
// reads the clipboard in a nested event loop; timer ticks and hot keys that come meanwhile coalesce
// into one run each. What was queued is worked off in slices from the main loop, so that the window
// answers meanwhile; packets that come then go behind. Whatever must not happen under a running
// handler (the stop, which frees the engine) the view hands to RunWhenIdle, which runs it between two
// queued runs.
//
// A start holds the packets' runs from its beginning, while the connection opens and the engine is
// made, until OnStart has run. From the beginning of a stop until the acquisition has ended, packets
// reach OnData no more; together with those a stop drops they are counted, and the end of the
// acquisition says how many OnData did not get.
//
// Once the program is ending (a script termination was requested) ticks and hot keys run no handler
// any more: each would only be cut short. Packets still reach OnData, each run cut short as any
// other, since the log holds them; the stop gives them a bounded time.
class CAcquisitionScript {
public:
    explicit CAcquisitionScript(IScriptView& view);
    // The program ends with its view: what OnData did not get of the last acquisition that ran is told
    // on stderr too, since the protocol line that said so goes with the window.
    ~CAcquisitionScript();
    CAcquisitionScript(const CAcquisitionScript&) = delete;
    CAcquisitionScript& operator=(const CAcquisitionScript&) = delete;

    // A start begins: packets that come from now on wait for OnStart.
    void BeginStart();
    // Checks the sections, makes the engine, runs the global definitions, declares the handlers
    // and runs OnStart. True when scripting is off or all of it succeeded (global definitions or an
    // OnStart that the program's end cut short count as run); otherwise the failure is a protocol line
    // and the engine is gone again.
    bool Start(const CJavaScriptSettings& settings);
    // OnData with the packet (escaped by the connector) as DATA and DATARAW.
    bool RunOnData(const char* packet);
    // The same, from the main loop once the runs queued before it have run: whoever brought the packet
    // does not wait for the script. So a connector's delivery never waits for OnData, and a peer
    // faster than OnData has its packets taken in as they come; the backlog waits here, where a
    // stop gives it its time and counts what OnData did not get, rather than in the connector, whose
    // stop would drop it unseen.
    void QueueOnData(const char* packet);
    bool RunOnTimer();
    bool RunOnHotkey();
    // The queued runs get up to kStopWorkOff to reach their handlers (the packets among them, already
    // shown and logged, would otherwise never reach OnData); the packets left then are dropped and
    // counted. Then OnStop, and the engine goes, whatever OnStop did. Under a running handler, all
    // this waits until that handler has returned.
    bool RunOnStop();
    // The acquisition has ended (its connection is closed, or its start failed): nothing more is
    // held for it, and a protocol line says how many of its packets OnData did not get, if any.
    void EndAcquisition();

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
    // Whether OnData takes a packet now: from the beginning of a stop it is counted instead.
    bool TakesPacket();
    void QueuePacket(const char* packet);
    bool RunCoalesced(PendingRun::Kind kind);
    bool RunTimerOrHotkey(PendingRun::Kind kind);
    // Whether runs must queue: a start is under way, a handler runs, or earlier runs still wait.
    bool MustQueue() const { return starting_ || running_ || !pending_.empty(); }
    // Runs queued before the engine exists count too.
    bool TakesRuns() const { return engine_ != nullptr || starting_; }
    // Runs what RunWhenIdle was given, and the queued runs for one slice; the rest continues later.
    void RunPending();
    // The first queued run.
    void RunNext();
    // Before OnStop: the queued runs for up to kStopWorkOff, then the rest dropped and counted.
    void WorkOffBeforeStop();
    // Drops every queued run, counting the packets among them as OnData's losses when counting.
    void DropPending();
    static plx::CAStr UndeliveredLine(size_t count);

    static const Handler kOnStart;
    static const Handler kOnData;
    static const Handler kOnStop;
    static const Handler kOnHotkey;
    static const Handler kOnTimer;

    IScriptView& view_;
    CKeyboard keyboard_;
    std::unique_ptr<CDVJSGlobalObject> engine_;
    bool running_ = false;
    bool starting_ = false;
    // From the beginning of a stop until the acquisition's end: packets no longer reach OnData.
    bool stopping_ = false;
    size_t undelivered_ = 0;
    // The acquisition's scripts started (or it runs without them): it ran, and its end counts.
    bool ran_ = false;
    // The count of the last acquisition that ran, once it ended.
    size_t undeliveredAtLastEnd_ = 0;
    std::deque<PendingRun> pending_;
    CHeldPackets heldPackets_;
    std::deque<std::function<void()>> whenIdle_;
    CWorkSlices slices_{[this] { RunPending(); }};
};
