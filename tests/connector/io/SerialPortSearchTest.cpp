#include "connector/io/SerialPortSearch.h"
#include "platform/files/UniqueFd.h"
#include "platform/sync/Deadline.h"
#include "tests/connector/io/HostEndingCall.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr HRESULT kNoService = static_cast<HRESULT>(0x80072751);
constexpr HRESULT kTimeout = static_cast<HRESULT>(0x800705B4);

// A service record as a device's SDP server sends it: with an RFCOMM channel in its protocol list,
// or with L2CAP alone.
std::vector<uint8_t> Record(std::optional<uint8_t> channel) {
    sdp_record_t* record = sdp_record_alloc();
    uuid_t l2cap;
    uuid_t rfcomm;
    sdp_uuid16_create(&l2cap, L2CAP_UUID);
    sdp_uuid16_create(&rfcomm, RFCOMM_UUID);
    sdp_list_t* l2capProtocol = sdp_list_append(nullptr, &l2cap);
    sdp_list_t* protocols = sdp_list_append(nullptr, l2capProtocol);
    sdp_list_t* rfcommProtocol = nullptr;
    sdp_data_t* port = nullptr;
    if (channel) {
        port = sdp_data_alloc(SDP_UINT8, &*channel);
        rfcommProtocol = sdp_list_append(sdp_list_append(nullptr, &rfcomm), port);
        sdp_list_append(protocols, rfcommProtocol);
    }
    sdp_list_t* access = sdp_list_append(nullptr, protocols);
    sdp_set_access_protos(record, access);
    sdp_buf_t pdu{};
    sdp_gen_record_pdu(record, &pdu);
    std::vector<uint8_t> bytes(pdu.data, pdu.data + pdu.data_size);
    std::free(pdu.data);
    sdp_list_free(access, nullptr);
    sdp_list_free(protocols, nullptr);
    sdp_list_free(rfcommProtocol, nullptr);
    sdp_list_free(l2capProtocol, nullptr);
    if (port != nullptr) {
        sdp_data_free(port);
    }
    sdp_record_free(record);
    return bytes;
}

// The attribute lists of a search's answer: a sequence of records.
std::vector<uint8_t> AttributeLists(const std::vector<std::optional<uint8_t>>& channels) {
    std::vector<uint8_t> records;
    for (const auto& channel : channels) {
        const std::vector<uint8_t> record = Record(channel);
        records.insert(records.end(), record.begin(), record.end());
    }
    std::vector<uint8_t> lists{SDP_SEQ16, static_cast<uint8_t>(records.size() >> 8),
                               static_cast<uint8_t>(records.size())};
    lists.insert(lists.end(), records.begin(), records.end());
    return lists;
}

// The device's SDP server, played by the test over a local packet socket pair in place of the
// L2CAP link to a device, which the test machines cannot have; the session is the library's own.
class CSdpServerStandIn {
public:
    CSdpServerStandIn() {
        int ends[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends), 0);
        session_ = sdp_create(ends[0], 0);
        server_ = platform::UniqueFd(ends[1]);
    }
    ~CSdpServerStandIn() { sdp_close(session_); }
    CSdpServerStandIn(const CSdpServerStandIn&) = delete;
    CSdpServerStandIn& operator=(const CSdpServerStandIn&) = delete;

    sdp_session_t* Session() const { return session_; }
    bool HasRequest() const {
        pollfd entry{server_.Get(), POLLIN, 0};
        return poll(&entry, 1, 0) == 1;
    }
    // The transaction id of the next search request, as it came; nothing when none came within 5 s.
    std::optional<std::vector<uint8_t>> NextSearch() {
        pollfd entry{server_.Get(), POLLIN, 0};
        uint8_t request[1024];
        if (poll(&entry, 1, 5000) != 1 || recv(server_.Get(), request, sizeof request, 0) < 5 ||
            request[0] != SDP_SVC_SEARCH_ATTR_REQ) {
            return std::nullopt;
        }
        return std::vector<uint8_t>{request[1], request[2]};
    }
    // Answers a search with a part of the attribute lists, the last one unless `more` follow.
    void Answer(const std::vector<uint8_t>& id, const std::vector<uint8_t>& part, bool more) {
        std::vector<uint8_t> parameters{static_cast<uint8_t>(part.size() >> 8),
                                        static_cast<uint8_t>(part.size())};
        parameters.insert(parameters.end(), part.begin(), part.end());
        const std::vector<uint8_t> continuation =
            more ? std::vector<uint8_t>{1, 0x2A} : std::vector<uint8_t>{0};
        parameters.insert(parameters.end(), continuation.begin(), continuation.end());
        Send(SDP_SVC_SEARCH_ATTR_RSP, id, parameters);
    }
    void AnswerError(const std::vector<uint8_t>& id, uint16_t code) {
        Send(SDP_ERROR_RSP, id, {static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code)});
    }
    void HangUp() { server_.Reset(); }

private:
    void Send(uint8_t pdu, const std::vector<uint8_t>& id, const std::vector<uint8_t>& parameters) {
        std::vector<uint8_t> packet{pdu, id[0], id[1], static_cast<uint8_t>(parameters.size() >> 8),
                                    static_cast<uint8_t>(parameters.size())};
        packet.insert(packet.end(), parameters.begin(), parameters.end());
        EXPECT_EQ(send(server_.Get(), packet.data(), packet.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(packet.size()));
    }

    sdp_session_t* session_ = nullptr;
    platform::UniqueFd server_;
};

struct SearchResult {
    HRESULT hr = E_FAIL;
    uint8_t channel = 0;
};

std::future<SearchResult> StartSearch(CSdpServerStandIn& server, int32_t timeoutMs) {
    return std::async(std::launch::async, [&server, timeoutMs] {
        SearchResult result;
        result.hr = SearchSerialPortChannel(server.Session(), platform::Deadline::EndingWithHost(timeoutMs),
                                            result.channel);
        return result;
    });
}

// The answers come whole or split (the library asks for each further part), and the first record
// that names a channel gives it; answers without one, or an error answer, find no service.
TEST(SerialPortSearch, TheFirstRecordWithAnRfcommChannelGivesIt) {
    const struct {
        const char* what;
        std::vector<std::optional<uint8_t>> channels;
        size_t parts;
        HRESULT hr;
        uint8_t channel;
    } cases[] = {
        {"one record", {5}, 1, S_OK, 5},
        {"the second record, in three parts", {std::nullopt, 9, 3}, 3, S_OK, 9},
        {"records without a channel", {std::nullopt}, 2, kNoService, 0},
        {"no record", {}, 1, kNoService, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSdpServerStandIn server;
        auto search = StartSearch(server, 5000);
        const std::vector<uint8_t> lists = AttributeLists(c.channels);
        const size_t partSize = (lists.size() + c.parts - 1) / c.parts;
        for (size_t part = 0; part < c.parts; ++part) {
            const auto id = server.NextSearch();
            ASSERT_TRUE(id) << "no request for part " << part;
            const size_t begin = part * partSize;
            const size_t end = std::min(lists.size(), begin + partSize);
            server.Answer(*id, std::vector<uint8_t>(lists.begin() + begin, lists.begin() + end),
                          part + 1 < c.parts);
        }
        const SearchResult result = search.get();
        EXPECT_EQ(result.hr, c.hr);
        EXPECT_EQ(result.channel, c.channel);
    }
    CSdpServerStandIn refusing;
    auto search = StartSearch(refusing, 5000);
    const auto id = refusing.NextSearch();
    ASSERT_TRUE(id);
    refusing.AnswerError(*id, 0x0003); // invalid request syntax
    EXPECT_EQ(search.get().hr, kNoService);
}

TEST(SerialPortSearch, AServerThatDoesNotAnswerTimesOutAndOneThatHangsUpHasNoService) {
    CSdpServerStandIn silent;
    const auto start = std::chrono::steady_clock::now();
    auto search = StartSearch(silent, 300);
    ASSERT_TRUE(silent.NextSearch());
    EXPECT_EQ(search.get().hr, kTimeout);
    // Its own time, not the library's 20 s for an answer.
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 300ms);
    EXPECT_LT(waited, 3s);

    CSdpServerStandIn hanging;
    search = StartSearch(hanging, 5000);
    ASSERT_TRUE(hanging.NextSearch());
    hanging.HangUp();
    EXPECT_EQ(search.get().hr, kNoService);
}

// A search without an end of its own gives up once the host announces its end; in a process of its
// own, as the announcement holds for good.
TEST(SerialPortSearch, ASearchUnderWayEndsWithTheHost) {
    testing_support::RunInProcessOfItsOwn([] {
        CSdpServerStandIn silent;
        uint8_t channel = 0;
        EXPECT_EQ(ResultOnceTheHostEnds(
                      [&] {
                          return SearchSerialPortChannel(silent.Session(),
                                                         platform::Deadline::EndingWithHost(-1), channel);
                      },
                      [&] { return silent.HasRequest(); }),
                  kTimeout);
    });
}

} // namespace
