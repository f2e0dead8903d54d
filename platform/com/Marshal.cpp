#include "platform/com/Marshal.h"

#include "platform/com/ComBoundary.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ExportedObject.h"
#include "platform/com/MemoryStream.h"
#include "platform/com/ProxyFactories.h"

#include <mutex>
#include <unordered_map>

namespace {

// What a marshal stream carries: a marker and the number of a packet kept here, which holds the
// exported object until the stream is unmarshalled, its data released, or the stream itself released.
constexpr uint64_t kPacketMarker = 0x4C41485352414D43; // "CMARSHAL"

struct PacketHeader {
    uint64_t marker;
    uint64_t number;
};

class MarshalPackets {
public:
    uint64_t Store(std::shared_ptr<ExportedObject> exported) {
        std::scoped_lock guard(lock_);
        packets_.emplace(++lastNumber_, std::move(exported));
        return lastNumber_;
    }

    std::shared_ptr<ExportedObject> Take(uint64_t number) {
        std::scoped_lock guard(lock_);
        auto found = packets_.find(number);
        if (found == packets_.end()) {
            return nullptr;
        }
        auto exported = std::move(found->second);
        packets_.erase(found);
        return exported;
    }

private:
    std::mutex lock_; // guards packets_ and lastNumber_
    std::unordered_map<uint64_t, std::shared_ptr<ExportedObject>> packets_;
    uint64_t lastNumber_ = 0;
};

MarshalPackets& Packets() {
    static MarshalPackets packets;
    return packets;
}

// Attached to the stream: a stream released with its packet still here gives the packet up, so the
// object it held is released (on its own thread) rather than kept for the life of its apartment.
// Made before the packet is stored, so that nothing can fail between storing it and handing it
// to the ticket.
class PacketTicket {
public:
    PacketTicket() = default;
    PacketTicket(const PacketTicket&) = delete;
    PacketTicket& operator=(const PacketTicket&) = delete;
    ~PacketTicket() {
        if (number_ != 0) {
            Packets().Take(number_);
        }
    }

    void Hold(uint64_t number) { number_ = number; }

private:
    uint64_t number_ = 0; // packet numbers start at 1
};

// The packet a stream carries, taken out of the table; nothing for a stream that carries none.
std::shared_ptr<ExportedObject> TakePacket(IStream* stream) {
    PacketHeader header{};
    ULONG read = 0;
    if (FAILED(stream->Read(&header, sizeof header, &read)) || read != sizeof header ||
        header.marker != kPacketMarker) {
        return nullptr;
    }
    return Packets().Take(header.number);
}

} // namespace

HRESULT CoMarshalInterThreadInterfaceInStream(REFIID riid, IUnknown* object, IStream** stream) {
    if (object == nullptr || stream == nullptr) {
        return E_INVALIDARG;
    }
    *stream = nullptr;
    return ComBoundary([&] {
        // Without a proxy factory the other side could never use it, so that fails here, as it
        // would on the first call otherwise.
        ComPtr<IProxyFactory> factory;
        HRESULT hr = FindProxyFactory(riid, &factory);
        if (FAILED(hr)) {
            return hr;
        }
        std::shared_ptr<ExportedObject> exported;
        hr = ExportedObject::Create(riid, object, &exported);
        if (FAILED(hr)) {
            return hr;
        }
        auto ticket = std::make_shared<PacketTicket>();
        auto content = std::make_shared<std::vector<BYTE>>(sizeof(PacketHeader));
        ComPtr<MemoryStream> created = MemoryStream::Create(content, 0, ticket);
        const PacketHeader header{kPacketMarker, Packets().Store(std::move(exported))};
        ticket->Hold(header.number);
        const auto* bytes = reinterpret_cast<const BYTE*>(&header);
        std::copy(bytes, bytes + sizeof header, content->begin());
        *stream = created.Detach();
        return S_OK;
    });
}

HRESULT CoGetInterfaceAndReleaseStream(IStream* stream, REFIID riid, void** object) {
    if (object == nullptr) {
        return E_POINTER;
    }
    *object = nullptr;
    if (stream == nullptr) {
        return E_INVALIDARG;
    }
    auto exported = TakePacket(stream);
    stream->Release();
    return ComBoundary([&] { return exported ? exported->Connect(riid, object) : E_INVALIDARG; });
}

HRESULT CoReleaseMarshalData(IStream* stream) {
    if (stream == nullptr) {
        return E_INVALIDARG;
    }
    return ComBoundary([&] { return TakePacket(stream) ? S_OK : E_INVALIDARG; });
}
