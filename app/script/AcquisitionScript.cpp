#include "app/script/AcquisitionScript.h"

#include "app/document/JavaScriptSettings.h"
#include "app/document/ScriptSections.h"
#include "app/script/DVJSGlobalObjectPrivate.h"
#include "app/script/ScriptView.h"
#include "foundation/strings/AStr.h"
#include "scripthost/ScriptTermination.h"

#include <cstdio>
#include <exception>
#include <new>
#include <utility>

namespace {

constexpr const char* kSeparator = "------------------------------------------------------";

} // namespace

const CAcquisitionScript::Handler CAcquisitionScript::kOnStart{
    "---                 OnStart()                      ---", "____OnStart();", "OnStart, Line %d: %s"};
const CAcquisitionScript::Handler CAcquisitionScript::kOnData{
    "---                 OnData()                       ---", "____OnData();", "OnData, Line %d: %s"};
const CAcquisitionScript::Handler CAcquisitionScript::kOnStop{
    "---                 OnStop()                       ---", "____OnStop();", "OnStop, Line %d: %s"};
const CAcquisitionScript::Handler CAcquisitionScript::kOnHotkey{
    "---                 OnHotkey()                     ---", "____OnHotkey();", "OnHotkey, Line %d: %s"};
const CAcquisitionScript::Handler CAcquisitionScript::kOnTimer{
    "---                 OnTimer()                      ---", "____OnTimer();", "OnTimer, Line %d: %s"};

namespace {

// The names of the sections in the protocol lines of their syntax check.
constexpr const char* kSectionTitles[settings::kScriptSectionCount] = {
    "Global Definitions", "OnStart", "OnData", "OnStop", "OnHotkey", "OnTimer"};

} // namespace

CAcquisitionScript::CAcquisitionScript(IScriptView& view) : view_(view) {}

CAcquisitionScript::~CAcquisitionScript() {
    if (undeliveredAtLastEnd_ != 0) {
        std::fprintf(stderr, "dravik: %s\n", UndeliveredLine(undeliveredAtLastEnd_).c_str());
    }
}

void CAcquisitionScript::BeginStart() {
    DestroyEngine();
    stopping_ = false;
    undelivered_ = 0;
    ran_ = false;
    starting_ = true;
}

bool CAcquisitionScript::Start(const CJavaScriptSettings& settings) {
    // What the start held stays for OnData; a start not begun with BeginStart has held nothing.
    if (!starting_) {
        DestroyEngine();
    }
    // An engine that failed to start goes at once, with the files and connections its scripts opened,
    // and the runs held for it.
    const auto fail = [this] {
        DestroyEngine();
        return false;
    };
    if (settings.Enabled == 0) {
        DestroyEngine();
        ran_ = true;
        return true;
    }
    for (size_t i = 0; i < settings::kScriptSectionCount; ++i) {
        int errorLine = -1;
        plx::CAStr errorText;
        if (!CZJSGlobalObject::CheckSyntax(settings.Section(i).c_str(), errorLine, errorText)) {
            plx::CAStr line;
            line.Format("Declaration of %s, Line %d: %s", kSectionTitles[i], errorLine, errorText.c_str());
            view_.AddProtocolEntry(line.c_str(), eProtocolScriptError);
            return fail();
        }
    }
    if (!CreateEngine(settings.TraceLevel != 0)) {
        // Running the acquisition without the scripts the document asks for would be wrong too.
        view_.AddProtocolEntry("Could not create JavaScript interpreter context.", eProtocolError);
        return fail();
    }
    // A script that the program's end cut short has not failed: the acquisition runs, and the end
    // stops it as any other, OnStop included.
    const auto failed = [](bool succeeded) { return !succeeded && !IsScriptTerminationRequested(); };
    engine_->Log("Execute Global Definitions");
    if (failed(Evaluate(settings.Global.c_str(), "Global Definitions, Line %d: %s"))) {
        return fail();
    }
    const Handler* handlers[] = {&kOnStart, &kOnData, &kOnStop, &kOnHotkey, &kOnTimer};
    for (size_t i = 1; i < settings::kScriptSectionCount; ++i) {
        const char* name = settings::kScriptSections[i].name;
        plx::CAStr declare;
        declare.Format("Declare function %s()", name);
        engine_->Log(declare.c_str());
        const plx::CAStr declaration =
            CZJSGlobalObject::FormatHandlerDeclaration(name, settings.Section(i).c_str());
        if (!Evaluate(declaration.c_str(), handlers[i - 1]->errorFormat)) {
            return fail();
        }
    }
    if (failed(RunHandler(kOnStart))) {
        return fail();
    }
    starting_ = false;
    ran_ = true;
    RunPending();
    return true;
}

bool CAcquisitionScript::RunOnData(const char* packet) {
    if (!TakesPacket()) {
        return true;
    }
    if (MustQueue()) {
        QueuePacket(packet);
        return true;
    }
    const bool succeeded = RunData(packet != nullptr ? packet : "");
    RunPending();
    return succeeded;
}

void CAcquisitionScript::QueueOnData(const char* packet) {
    if (TakesPacket()) {
        QueuePacket(packet);
        slices_.ContinueLater();
    }
}

bool CAcquisitionScript::TakesPacket() {
    if (stopping_) {
        ++undelivered_;
        return false;
    }
    return TakesRuns();
}

void CAcquisitionScript::QueuePacket(const char* packet) {
    pending_.push_back({PendingRun::Kind::Data, packet != nullptr ? packet : "", {}});
    heldPackets_.Add(pending_.back().packet);
}

bool CAcquisitionScript::RunOnTimer() {
    return RunCoalesced(PendingRun::Kind::Timer);
}

bool CAcquisitionScript::RunOnHotkey() {
    return RunCoalesced(PendingRun::Kind::Hotkey);
}

bool CAcquisitionScript::RunOnStop() {
    if (!engine_) {
        return true;
    }
    if (running_) {
        RunWhenIdle([this] { RunOnStop(); });
        return true;
    }
    stopping_ = true;
    WorkOffBeforeStop();
    const bool succeeded = RunHandler(kOnStop);
    DestroyEngine();
    RunPending();
    return succeeded;
}

void CAcquisitionScript::EndAcquisition() {
    // Under a running handler the engine stays: the stop deferred until it returns still needs it.
    if (!running_) {
        DestroyEngine();
    }
    // A start that failed leaves the count of the acquisition that ran before it.
    if (ran_) {
        undeliveredAtLastEnd_ = undelivered_;
    }
    ran_ = false;
    if (undelivered_ != 0) {
        view_.AddProtocolEntry(UndeliveredLine(undelivered_).c_str(), eProtocolError);
    }
    stopping_ = false;
    undelivered_ = 0;
}

plx::CAStr CAcquisitionScript::UndeliveredLine(size_t count) {
    plx::CAStr line;
    line.Format("OnData did not get %zu received packets: the acquisition stopped first.", count);
    return line;
}

void CAcquisitionScript::RunWhenIdle(std::function<void()> action) {
    whenIdle_.push_back(std::move(action));
    RunPending();
}

void CAcquisitionScript::RunAfterQueuedRuns(std::function<void()> action) {
    if (!TakesRuns() || !MustQueue()) {
        action();
        return;
    }
    pending_.push_back({PendingRun::Kind::Action, {}, std::move(action)});
}

void CAcquisitionScript::EnableLogging(bool enable) {
    if (engine_) {
        engine_->EnableLogging(enable);
    }
}

bool CAcquisitionScript::CreateEngine(bool logging) {
    engine_ = std::make_unique<CDVJSGlobalObject>();
    engine_->Init(std::make_unique<CDVJSGlobalObjectPrivate>(view_, keyboard_));
    if (!engine_->HasContext()) {
        engine_.reset();
        return false;
    }
    engine_->EnableLogging(logging);
    return true;
}

void CAcquisitionScript::DestroyEngine() {
    engine_.reset();
    starting_ = false;
    // Runs queued for the engine that went have nothing left to run in.
    DropPending();
}

void CAcquisitionScript::DropPending() {
    for (const PendingRun& run : pending_) {
        if (run.kind == PendingRun::Kind::Data) {
            heldPackets_.Remove(run.packet);
            if (stopping_) {
                ++undelivered_;
            }
        }
    }
    pending_.clear();
}

bool CAcquisitionScript::Evaluate(const char* text, const char* errorFormat) {
    int errorLine = -1;
    plx::CAStr errorText;
    bool succeeded = false;
    {
        // Cleared however the evaluation ends: a flag left set would hold back every later run and
        // every action that waits for the handler (stop, restart, close) for good.
        struct Running {
            bool& flag;
            explicit Running(bool& running) : flag(running) { flag = true; }
            ~Running() { flag = false; }
        } running(running_);
        try {
            succeeded = engine_->Evaluate(text, errorLine, errorText);
        } catch (const std::bad_alloc&) {
            // Reading what the script threw can take more memory than there is (a huge text).
            errorLine = -1;
            errorText = "Not enough memory.";
        } catch (const std::exception& error) {
            errorLine = -1;
            errorText = error.what();
        }
    }
    if (!succeeded) {
        plx::CAStr line;
        line.Format(errorFormat, errorLine, errorText.c_str());
        view_.AddProtocolEntry(line.c_str(), eProtocolScriptError);
    }
    return succeeded;
}

bool CAcquisitionScript::RunHandler(const Handler& handler) {
    engine_->Log(kSeparator);
    engine_->Log(handler.header);
    engine_->Log(kSeparator);
    return Evaluate(handler.call, handler.errorFormat);
}

bool CAcquisitionScript::RunData(const std::string& packet) {
    engine_->Log("Setting values for DATA and DATARAW:");
    engine_->Log(packet.c_str());
    engine_->SetData(packet.c_str(), true);
    engine_->SetDataRaw(packet.c_str(), true);
    engine_->Log("Done.");
    return RunHandler(kOnData);
}

bool CAcquisitionScript::RunCoalesced(PendingRun::Kind kind) {
    if (!engine_) {
        return true;
    }
    if (MustQueue()) {
        for (const PendingRun& run : pending_) {
            if (run.kind == kind) {
                return true;
            }
        }
        pending_.push_back({kind, {}, {}});
        return true;
    }
    const bool succeeded = RunTimerOrHotkey(kind);
    RunPending();
    return succeeded;
}

bool CAcquisitionScript::RunTimerOrHotkey(PendingRun::Kind kind) {
    if (IsScriptTerminationRequested()) {
        return true;
    }
    return RunHandler(kind == PendingRun::Kind::Timer ? kOnTimer : kOnHotkey);
}

void CAcquisitionScript::RunPending() {
    if (running_) {
        return;
    }
    slices_.BeginSlice();
    while (!running_) {
        if (!whenIdle_.empty()) {
            const std::function<void()> action = std::move(whenIdle_.front());
            whenIdle_.pop_front();
            action();
        } else if (pending_.empty() || starting_) {
            // Held runs wait for OnStart, which may not even have an engine to run in yet.
            return;
        } else if (slices_.IsSliceOver()) {
            slices_.ContinueLater();
            return;
        } else {
            RunNext();
        }
    }
}

void CAcquisitionScript::RunNext() {
    PendingRun run = std::move(pending_.front());
    pending_.pop_front();
    switch (run.kind) {
    case PendingRun::Kind::Data:
        heldPackets_.Remove(run.packet);
        RunData(run.packet);
        break;
    case PendingRun::Kind::Timer:
    case PendingRun::Kind::Hotkey:
        RunTimerOrHotkey(run.kind);
        break;
    case PendingRun::Kind::Action:
        run.action();
        break;
    }
}

void CAcquisitionScript::WorkOffBeforeStop() {
    const auto end = std::chrono::steady_clock::now() + kStopWorkOff;
    while (!pending_.empty() && std::chrono::steady_clock::now() < end) {
        if (pending_.front().kind == PendingRun::Kind::Action) {
            // What waited for these runs (a stop or restart after a lost connection) gives way to this stop.
            pending_.pop_front();
        } else {
            RunNext();
        }
    }
    DropPending();
}
