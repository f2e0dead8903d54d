#pragma once

#include "connector/io/IoHolder.h"
#include "connector/listen/PacketAssembler.h"
#include "platform/sync/Event.h"
#include "tests/connector/packets/ScriptedDevice.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Runs packet assemblies on a thread of their own, as the receive thread does, over a scripted
// device, and records what they hand on.
class AssemblyRun final : private IPacketSink {
public:
    using Clock = CScriptedDevice::Clock;

    struct Packet {
        std::string bytes;
        Clock::time_point at;
        int waitsBefore; // device waits made before it was handed on
    };

    AssemblyRun(PacketRules rules, std::vector<CScriptedDevice::Step> script);
    ~AssemblyRun();

    // Waits (a generous bound) until the recorded packets and errors satisfy `condition`.
    bool WaitUntil(const std::function<bool(const AssemblyRun&)>& condition);
    bool WaitForPackets(size_t count) {
        return WaitUntil([count](const AssemblyRun& run) { return run.packets_.size() >= count; });
    }
    // Sets the terminate event and waits for the assemblies to end.
    void Stop();
    // Waits until the assemblies end by themselves (an error), within the bound.
    bool WaitForEnd();

    // Read after Stop or WaitForEnd, or inside a WaitUntil condition.
    const std::vector<Packet>& Packets() const { return packets_; }
    std::vector<std::string> PacketBytes() const;
    const std::vector<HRESULT>& Errors() const { return errors_; }
    const std::vector<std::vector<uint32_t>>& States() const { return states_; }
    // Everything in the order it was handed on: "packet:<bytes>", "error", "states".
    const std::vector<std::string>& Sequence() const { return sequence_; }
    CPacketAssembler::Outcome LastOutcome() const { return outcome_.load(); }
    const CScriptedDevice& Device() const { return *device_; }

private:
    void OnPacket(std::span<const uint8_t> packet) override;
    HRESULT OnStates(std::span<const uint32_t> states) override;
    void OnError(HRESULT error) override;
    void Loop();

    CIoHolder holder_;
    CScriptedDevice* device_;
    platform::Event cancel_{platform::EventReset::Manual};
    CPacketAssembler assembler_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Packet> packets_;
    std::vector<HRESULT> errors_;
    std::vector<std::vector<uint32_t>> states_;
    std::vector<std::string> sequence_;
    std::atomic<CPacketAssembler::Outcome> outcome_{CPacketAssembler::Outcome::Continue};
    bool ended_ = false;
    std::thread thread_;
};
