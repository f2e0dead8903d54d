#include "connector/io/BluetoothOps.h"

#include "connector/io/Deadline.h"
#include "connector/io/SocketConnect.h"
#include "platform/errors/WinError.h"

#include <bluetooth/rfcomm.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>
#include <cerrno>
#include <memory>
#include <sys/socket.h>

namespace {

constexpr HRESULT kNoService = platform::HRESULT_FROM_WIN32(platform::WSAEHOSTUNREACH);
constexpr HRESULT kTimeout = platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT);

struct SessionCloser {
    void operator()(sdp_session_t* session) const { sdp_close(session); }
};
using Session = std::unique_ptr<sdp_session_t, SessionCloser>;

// The RFCOMM channel of the first record that names one; 0 when none does.
int ChannelOf(sdp_list_t* records) {
    int channel = 0;
    for (sdp_list_t* item = records; item != nullptr && channel <= 0; item = item->next) {
        sdp_list_t* protocols = nullptr;
        if (sdp_get_access_protos(static_cast<sdp_record_t*>(item->data), &protocols) == 0) {
            channel = sdp_get_proto_port(protocols, RFCOMM_UUID);
            for (sdp_list_t* sequence = protocols; sequence != nullptr; sequence = sequence->next) {
                sdp_list_free(static_cast<sdp_list_t*>(sequence->data), nullptr);
            }
            sdp_list_free(protocols, nullptr);
        }
    }
    return channel > 0 ? channel : 0;
}

void FreeRecord(void* record) {
    sdp_record_free(static_cast<sdp_record_t*>(record));
}

} // namespace

int CBluetoothOps::OpenSocket() {
    return socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, BTPROTO_RFCOMM);
}

int CBluetoothOps::Connect(int fd, const bdaddr_t& device, uint8_t channel) {
    sockaddr_rc address{};
    address.rc_family = AF_BLUETOOTH;
    address.rc_bdaddr = device;
    address.rc_channel = channel;
    return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ? 0 : errno;
}

HRESULT CBluetoothOps::FindSerialPortChannel(const bdaddr_t& device, int32_t timeoutMs, uint8_t& channel) {
    const CDeadline deadline(timeoutMs);
    const bdaddr_t local{};
    Session session(sdp_connect(&local, &device, SDP_NON_BLOCKING));
    if (!session) {
        return ConnectFailureResult(errno);
    }
    const int fd = sdp_get_socket(session.get());
    switch (AwaitConnect(fd, deadline.RemainingMs())) {
    case ConnectWait::Ended:
        if (const int error = ConnectError(fd)) {
            return ConnectFailureResult(error);
        }
        break;
    case ConnectWait::TimeUp:
        return kTimeout;
    case ConnectWait::Failed:
        return ConnectFailureResult(errno);
    }
    uuid_t serialPort;
    sdp_uuid16_create(&serialPort, SERIAL_PORT_SVCLASS_ID);
    uint32_t allAttributes = 0x0000FFFF;
    sdp_list_t* search = sdp_list_append(nullptr, &serialPort);
    sdp_list_t* attributes = sdp_list_append(nullptr, &allAttributes);
    sdp_list_t* records = nullptr;
    const int searched =
        sdp_service_search_attr_req(session.get(), search, SDP_ATTR_REQ_RANGE, attributes, &records);
    const int searchError = errno;
    sdp_list_free(search, nullptr);
    sdp_list_free(attributes, nullptr);
    if (searched != 0) {
        return searchError == ETIMEDOUT ? kTimeout : ConnectFailureResult(searchError);
    }
    const int found = ChannelOf(records);
    sdp_list_free(records, &FreeRecord);
    if (found == 0) {
        return kNoService;
    }
    channel = static_cast<uint8_t>(found);
    return S_OK;
}
