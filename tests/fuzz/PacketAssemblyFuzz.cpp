// libFuzzer target: packet assembly over a device that hands out random reads, line states,
// time-outs and a final error. The input's first bytes choose the rules, the rest is the script.
// Invariants: no packet exceeds the largest size; outside last-delimiter mode no byte is lost or
// duplicated (with the delimiter kept in the packets, they join up to exactly what was read); no
// packet holds a delimiter except at its end; the assembly always ends after the error.
#include "connector/io/IoHolder.h"
#include "connector/listen/PacketAssembler.h"
#include "platform/sync/Event.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr HRESULT kTimeout = static_cast<HRESULT>(0x800705B4);

// Hands out the script without waiting: each wait takes one control byte (its low bits choose
// data, a time-out or states, the rest the size of the read); at the end the wait fails.
class FuzzDevice final : public CBaseIO {
public:
    FuzzDevice(const uint8_t* script, size_t size) : script_(script), size_(size) {}

    HRESULT Open(const char*, int32_t, const char*) override { return S_OK; }
    HRESULT Close(int32_t) override { return S_OK; }
    HRESULT WriteSync(const uint8_t*, int32_t& count, int32_t) override {
        count = 0;
        return E_NOTIMPL;
    }
    HRESULT WaitForData(int32_t, platform::Event*, bool& dataAvailable, uint32_t* states,
                        int32_t* stateCount) override {
        dataAvailable = false;
        const int32_t capacity = *stateCount;
        *stateCount = 0;
        if (at_ >= size_) {
            return E_FAIL;
        }
        const uint8_t control = script_[at_++];
        switch (control & 3) {
        case 0:
            return kTimeout;
        case 1:
            *stateCount = std::min<int32_t>(capacity, (control >> 2) % 4);
            std::fill_n(states, *stateCount, 1007u);
            return S_OK;
        default: {
            const size_t length = std::min<size_t>((control >> 2) + 1, size_ - at_);
            pending_.append(reinterpret_cast<const char*>(script_ + at_), length);
            fed_.append(reinterpret_cast<const char*>(script_ + at_), length);
            at_ += length;
            dataAvailable = true;
            return S_OK;
        }
        }
    }
    HRESULT ReadSync(uint8_t* buffer, int32_t& count, int32_t) override {
        const int32_t taken = std::min<int32_t>(count, static_cast<int32_t>(pending_.size()));
        std::copy_n(pending_.begin(), taken, buffer);
        pending_.erase(0, static_cast<size_t>(taken));
        count = taken;
        return taken > 0 ? S_OK : kTimeout;
    }
    HRESULT TranslateState(uint32_t, uint32_t*, int32_t* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT GetState(uint32_t*, int32_t* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT SetState(const uint32_t*, int32_t) override { return S_OK; }
    HRESULT ClearRXBuffer() override { return S_OK; }

    // Every byte that arrived, and what of it was not read yet.
    const std::string& Fed() const { return fed_; }
    const std::string& Unread() const { return pending_; }

private:
    const uint8_t* script_;
    size_t size_;
    size_t at_ = 0;
    std::string pending_;
    std::string fed_;
};

class Collector final : public IPacketSink {
public:
    void OnPacket(std::span<const uint8_t> packet) override {
        packets.emplace_back(packet.begin(), packet.end());
    }
    HRESULT OnStates(std::span<const uint32_t>) override { return S_OK; }
    void OnError(HRESULT) override { ++errors; }

    std::vector<std::string> packets;
    int errors = 0;
};

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4 || size > 8192) {
        return 0;
    }
    const int32_t noOfBytes = data[0] % 17; // 0 stands for 64000
    const bool infinite = (data[1] & 1) != 0;
    const bool negative = (data[1] & 2) != 0;
    const bool include = (data[1] & 4) != 0;
    const bool useDelimiter = (data[1] & 8) != 0;
    const std::string delimiter = data[2] % 3 == 0 ? "\\r\\n" : data[2] % 3 == 1 ? "x" : "\\x00\\x00\\x00";
    const uint32_t timeoutMs = data[3] % 3;
    const PacketRules rules =
        MakePacketRules(noOfBytes, timeoutMs, negative, infinite, delimiter, useDelimiter, include);

    auto owned = std::make_unique<FuzzDevice>(data + 4, size - 4);
    FuzzDevice& device = *owned;
    CIoHolder holder;
    holder.SetDevice(std::move(owned));
    platform::Event cancel(platform::EventReset::Manual);
    CPacketAssembler assembler;
    assembler.Start(rules);
    Collector collector;
    int assemblies = 0;
    while (assembler.Assemble(holder, cancel, collector) == CPacketAssembler::Outcome::Continue) {
        Check(++assemblies < 100000);
    }
    Check(collector.errors >= 1);

    const std::string cut(rules.delimiter.begin(), rules.delimiter.end());
    std::string joined;
    for (const std::string& packet : collector.packets) {
        Check(!packet.empty());
        Check(packet.size() <= static_cast<size_t>(rules.maxPacketSize));
        if (!cut.empty()) {
            const size_t found = packet.find(cut);
            // With the delimiter kept, an occurrence may overlap the one that ends the packet (a
            // delimiter such as three NULs overlaps itself).
            const bool atEnd =
                include && packet.size() >= cut.size() && found + cut.size() > packet.size() - cut.size();
            Check(found == std::string::npos || atEnd);
        }
        joined += packet;
    }
    const std::string read = device.Fed().substr(0, device.Fed().size() - device.Unread().size());
    if (!rules.lastDelimiterMode && (cut.empty() || include)) {
        Check(joined == read);
    }
    return 0;
}
