/*
 * Runs the receive side of listen mode. PrepareStart, on the host thread, stores the settings and
 * rearms the stop event. PreCommand copies them into the thread's own active_ and builds the
 * packet text and the assembler. Command then lets the assembler read. Each packet comes back
 * through OnPacket to WriteToQueue, which escapes, optionally types, wraps, converts and queues
 * it. Line states and errors go to their own queues, and drops are counted in dropped_ and
 * reported once a spell.
 */
#include "connector/listen/ReceiveThread.h"

#include "connector/keys/X11KeyOutput.h"
#include "connector/listen/ListenTrace.h"
#include "connector/listen/Terminator.h"
#include "connector/trace/TraceLog.h"
#include "platform/x11/AnsiKeys.h"

#include <new>
#include <string>

namespace {

void TraceBytes(const char* title, const std::string& bytes) {
    TraceListenInfo(title, 0, 3);
    WriteTrace(bytes.data(), static_cast<int32_t>(bytes.size()), true, 0, eTraceInfo, 3);
}

} // namespace

void CReceiveThread::PrepareStart(ReceiveSettings settings) {
    typesKeys_.store(settings.sendKeyStrokes);
    settings_ = std::move(settings);
    assembler_.ForgetDeviceEnd();
    // Both are cleared so that a StopReading of the previous session does not end this one at
    // once.
    takeHeld_.store(false);
    stopReading_.Reset();
}

void CReceiveThread::StopReading(bool takeHeld) {
    takeHeld_.store(takeHeld);
    // takeHeld_ is stored before the event is set, so a thread woken by stopReading_ reads the new
    // value.
    stopReading_.Set();
}

HRESULT CReceiveThread::PreCommand() {
    // The thread works from its own copy, so a PrepareStart for the next start cannot change this
    // session.
    active_ = settings_;
    TraceListenInfo(("CReceiveThread::PreCommand -- Prefix:" + active_.prefixText).c_str(), 0, 3);
    TraceListenInfo(("CReceiveThread::PreCommand -- Postfix:" + active_.postfixText).c_str(), 0, 3);
    // emplace replaces the previous session's text with one built for this session's codes.
    text_.emplace(active_.prefixText, active_.postfixText, active_.codePage);
    assembler_.Start(active_.rules);
    return S_OK;
}

void CReceiveThread::Command() {
    // Continue returns without SetRunning(false), so the thread keeps running.
    switch (assembler_.Assemble(device_, stopReading_, *this)) {
    case CPacketAssembler::Outcome::Continue:
        return;
    case CPacketAssembler::Outcome::Terminated:
        // The held bytes are taken only for a StopReading with takeHeld, not during a full
        // termination.
        if (takeHeld_.load() && !Terminator().IsTerminating()) {
            TraceListenInfo("CReceiveThread::Command -- reading stopped, taking what the device holds", 0, 3);
            assembler_.TakeHeld(device_, *this, [this] { return Terminator().IsTerminating(); });
        }
        break;
    case CPacketAssembler::Outcome::Ended:
        break;
    }
    SetRunning(false);
}

void CReceiveThread::PostCommand() {
    // Closes any drop spell still open, so the trace gets its counts.
    dropped_.EndSpell();
}

template <class Item>
bool CReceiveThread::Queue(CQueue<Item>& queue, Item item) {
    // Ended before the item is queued, so the trace has the spell's counts before its host can
    // have the item.
    if (dropped_.InSpell()) {
        // Passes whether both queues are down to half their bound.
        dropped_.Kept(data_.IsAtMostHalfFull() && states_.IsAtMostHalfFull());
    }
    // PushWhenRoom returns false only when the terminate event came first, and PushIfRoom returns
    // false when the item does not fit.
    return active_.holdsSenderBack ? queue.PushWhenRoom(std::move(item), Terminator())
                                   : queue.PushIfRoom(std::move(item));
}

void CReceiveThread::Dropped(bool beginsSpell) {
    // One error event a spell: the host hears of it once it catches up, the trace has the counts.
    if (beginsSpell) {
        errors_.Push(kPacketsDroppedError);
    }
}

HRESULT CReceiveThread::OnStates(std::span<const uint32_t> states) {
    try {
        CDWORDArray reported;
        // When Init fails, its result is returned and nothing is queued.
        const HRESULT hr = reported.Init(states.data(), static_cast<int32_t>(states.size()));
        if (FAILED(hr)) {
            return hr;
        }
        // A failure during termination is not a drop and is neither counted nor reported.
        if (!Queue(states_, std::move(reported)) && !Terminator().IsTerminating()) {
            Dropped(dropped_.DropStates());
        }
    } catch (const std::bad_alloc&) {
        // Allocation failure becomes E_OUTOFMEMORY for the assembler.
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void CReceiveThread::WriteToQueue(std::span<const uint8_t> bytes) {
    try {
        QueuePacket(bytes);
    } catch (const std::bad_alloc&) {
        // A packet that cannot be made (no memory left) is lost as one that does not fit is,
        // counted and reported; the assembler goes on with the next.
        Dropped(dropped_.DropPacket(bytes.size()));
    }
}

void CReceiveThread::QueuePacket(std::span<const uint8_t> bytes) {
    // Read for every packet, so a change to EscapeZeroBytes takes effect with the next packet.
    const bool escape = active_.escapeZeroBytes != nullptr && active_.escapeZeroBytes->load();
    const std::string escaped = CPacketText::Escape(bytes, escape);
    TraceBytes("CReceiveThread::WriteToQueue -- Data received:", escaped);
    if (active_.sendKeyStrokes) {
        // Typed here, before the packet is queued; a display opened per packet follows layout changes.
        CX11KeyOutput keyboard;
        if (keyboard.IsReady()) {
            // The escaped bytes are typed literally, so with escaping on a NUL is typed as a
            // backslash and 0.
            text_->Type(escaped, keyboard);
            if (!keyboard.LeftOut().empty()) {
                const std::string line =
                    "CReceiveThread::WriteToQueue -- " + platform::x11::DescribeLeftOut(keyboard.LeftOut());
                TraceListenInfo(line.c_str(), 0, 3);
            }
        } else {
            TraceListenError(
                "CReceiveThread::WriteToQueue -- no X display with the XTEST extension to type on!", E_FAIL);
        }
    }
    const std::string wrapped = text_->Wrap(escaped);
    TraceBytes("CReceiveThread::WriteToQueue -- Data transmitted (including pre/postfix):", wrapped);
    // Convert gives an empty string when the code page fails, so such a packet is queued as empty
    // text.
    if (!Queue(data_, ComBstr(text_->Convert(wrapped))) && !Terminator().IsTerminating()) {
        // The drop is counted with the packet's raw size, before escaping and wrapping.
        Dropped(dropped_.DropPacket(bytes.size()));
    }
}
