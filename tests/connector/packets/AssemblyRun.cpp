/*
 * Drives a CPacketAssembler over a CScriptedDevice on a thread of its own and records, under
 * lock_, each packet, state set and error the assembler hands to the sink. The constructor places
 * the device in the holder and starts the assembler with its rules before launching Loop, so the
 * thread only begins once the rules are set. WaitUntil and WaitForEnd block on changed_, which
 * each callback and the end of Loop notify. Stop sets the cancel event and joins the thread.
 */
#include "tests/connector/packets/AssemblyRun.h"

#include <chrono>
#include <memory>

namespace {

constexpr auto kBound = std::chrono::seconds(20);

} // namespace

AssemblyRun::AssemblyRun(PacketRules rules, std::vector<CScriptedDevice::Step> script) {
    // The raw pointer is taken before ownership moves into holder_, which keeps the device alive
    // for the whole run.
    auto device = std::make_unique<CScriptedDevice>(std::move(script));
    device_ = device.get();
    holder_.SetDevice(std::move(device));
    assembler_.Start(std::move(rules));
    thread_ = std::thread([this] { Loop(); });
}

AssemblyRun::~AssemblyRun() {
    Stop();
}

void AssemblyRun::Loop() {
    CPacketAssembler::Outcome outcome = CPacketAssembler::Outcome::Continue;
    // Assemble runs once per packet until it returns anything but Continue, for example Terminated
    // after Stop or Ended after a device error.
    while (outcome == CPacketAssembler::Outcome::Continue) {
        outcome = assembler_.Assemble(holder_, cancel_, *this);
    }
    // outcome_ is stored before ended_ is set under the lock, so a caller woken by ended_ reads
    // the final outcome.
    outcome_ = outcome;
    std::scoped_lock lock(lock_);
    ended_ = true;
    changed_.notify_all();
}

void AssemblyRun::Stop() {
    // Setting cancel_ makes the running assembly return. The join is skipped when WaitForEnd has
    // already joined, so the destructor's Stop after WaitForEnd only sets the event.
    cancel_.Set();
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool AssemblyRun::WaitForEnd() {
    std::unique_lock lock(lock_);
    // Returns false when the loop has not ended within 20 seconds; the thread is then left running
    // for Stop to end and join.
    const bool ended = changed_.wait_for(lock, kBound, [this] { return ended_; });
    lock.unlock();
    if (ended && thread_.joinable()) {
        thread_.join();
    }
    return ended;
}

bool AssemblyRun::WaitUntil(const std::function<bool(const AssemblyRun&)>& condition) {
    // Looks again now and then too: a condition may depend on the device, which notifies nobody.
    const auto until = Clock::now() + kBound;
    std::unique_lock lock(lock_);
    // The condition is tested while lock_ is held, so it reads the recorded vectors consistently.
    // The 10 ms wake-ups also catch device changes that notify no one.
    while (!condition(*this)) {
        if (Clock::now() >= until) {
            return false;
        }
        changed_.wait_for(lock, std::chrono::milliseconds(10));
    }
    return true;
}

std::vector<std::string> AssemblyRun::PacketBytes() const {
    std::scoped_lock lock(lock_);
    std::vector<std::string> bytes;
    for (const Packet& packet : packets_) {
        bytes.push_back(packet.bytes);
    }
    return bytes;
}

void AssemblyRun::OnPacket(std::span<const uint8_t> packet) {
    // Waits is read before lock_ is taken and recorded with the packet, so tests can compare two
    // packets' counts to see whether the device was waited on between them.
    const int waits = device_->Waits();
    std::scoped_lock lock(lock_);
    packets_.push_back({std::string(packet.begin(), packet.end()), Clock::now(), waits});
    sequence_.push_back("packet:" + packets_.back().bytes);
    changed_.notify_all();
}

HRESULT AssemblyRun::OnStates(std::span<const uint32_t> states) {
    std::scoped_lock lock(lock_);
    states_.emplace_back(states.begin(), states.end());
    sequence_.push_back("states");
    changed_.notify_all();
    return S_OK;
}

void AssemblyRun::OnError(HRESULT error) {
    std::scoped_lock lock(lock_);
    errors_.push_back(error);
    sequence_.push_back("error");
    changed_.notify_all();
}
