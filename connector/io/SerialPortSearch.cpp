#include "connector/io/SerialPortSearch.h"

#include "connector/io/SocketConnect.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Deadline.h"
#include "platform/sync/FdWait.h"

#include <cerrno>
#include <poll.h>
#include <vector>

namespace {

constexpr HRESULT kNoService = platform::HRESULT_FROM_WIN32(platform::WSAEHOSTUNREACH);
constexpr HRESULT kTimeout = platform::HRESULT_FROM_WIN32(platform::ERROR_TIMEOUT);
// The status the library reports when the search failed without an answer of the server.
constexpr uint16_t kNoAnswer = 0xFFFF;

// What the library hands over once the search has ended.
struct SearchOutcome {
    bool ended = false;
    uint16_t status = kNoAnswer;
    // The attribute lists of all the server's answers, joined.
    std::vector<uint8_t> lists;
};

void CollectOutcome(uint8_t /*type*/, uint16_t status, uint8_t* response, size_t size, void* outcome) {
    auto& search = *static_cast<SearchOutcome*>(outcome);
    search.ended = true;
    search.status = status;
    if (status == 0 && response != nullptr) {
        search.lists.assign(response, response + size);
    }
}

// The RFCOMM channel a service record names; 0 when it names none.
int ChannelOf(const sdp_record_t* record) {
    sdp_list_t* protocols = nullptr;
    if (sdp_get_access_protos(record, &protocols) != 0) {
        return 0;
    }
    const int channel = sdp_get_proto_port(protocols, RFCOMM_UUID);
    for (sdp_list_t* sequence = protocols; sequence != nullptr; sequence = sequence->next) {
        sdp_list_free(static_cast<sdp_list_t*>(sequence->data), nullptr);
    }
    sdp_list_free(protocols, nullptr);
    return channel > 0 ? channel : 0;
}

// The RFCOMM channel of the first record of the attribute lists (a sequence of records) that names
// one; 0 when none does.
int ChannelIn(const std::vector<uint8_t>& lists) {
    const int size = static_cast<int>(lists.size());
    uint8_t type = 0;
    int length = 0;
    int offset = sdp_extract_seqtype(lists.data(), size, &type, &length);
    int channel = 0;
    while (offset > 0 && offset < size && channel == 0) {
        int recordSize = 0;
        sdp_record_t* record = sdp_extract_pdu(lists.data() + offset, size - offset, &recordSize);
        if (record == nullptr) {
            break;
        }
        channel = ChannelOf(record);
        sdp_record_free(record);
        if (recordSize <= 0) {
            break;
        }
        offset += recordSize;
    }
    return channel;
}

// The library gives EPROTO for an answer it cannot read, and for a server that hung up.
HRESULT SessionFailure(sdp_session_t* session) {
    const int error = sdp_get_error(session);
    return error > 0 && error != EPROTO ? ConnectFailureResult(error) : kNoService;
}

} // namespace

HRESULT SearchSerialPortChannel(sdp_session_t* session, const platform::Deadline& deadline,
                                uint8_t& channel) {
    SearchOutcome outcome;
    sdp_set_notify(session, &CollectOutcome, &outcome);
    uuid_t serialPort;
    sdp_uuid16_create(&serialPort, SERIAL_PORT_SVCLASS_ID);
    uint32_t allAttributes = 0x0000FFFF;
    sdp_list_t* search = sdp_list_append(nullptr, &serialPort);
    sdp_list_t* attributes = sdp_list_append(nullptr, &allAttributes);
    const int sent = sdp_service_search_attr_async(session, search, SDP_ATTR_REQ_RANGE, attributes);
    sdp_list_free(search, nullptr);
    sdp_list_free(attributes, nullptr);
    if (sent != 0) {
        return SessionFailure(session);
    }
    // The library reads one answer at a time, asking for the rest of a split one itself, and
    // hands over the outcome once the last has come; its own wait for an answer (20 s, whatever
    // the open's time-out) is never reached, as it is called only once an answer is there.
    const int fd = sdp_get_socket(session);
    while (!outcome.ended) {
        switch (platform::AwaitFd(fd, POLLIN, deadline)) {
        case platform::FdWait::Ready:
            if (sdp_process(session) != 0 && !outcome.ended) {
                return SessionFailure(session);
            }
            break;
        case platform::FdWait::TimeUp:
            return kTimeout;
        case platform::FdWait::Failed:
            return ConnectFailureResult(errno);
        }
    }
    if (outcome.status == kNoAnswer) {
        return SessionFailure(session);
    }
    const int found = outcome.status == 0 ? ChannelIn(outcome.lists) : 0;
    if (found == 0) {
        return kNoService;
    }
    channel = static_cast<uint8_t>(found);
    return S_OK;
}
