/*
 * Runs CCOMIO on a pseudo-terminal from four threads at once. One thread waits and reads, the main
 * thread writes and sets state, and the peer both sends and reads. Each direction carries its own
 * pattern, so bytes that were lost, reordered or crossed over show up in the final comparison.
 */
#include "connector/io/COMIO.h"
#include "platform/sync/Event.h"
#include "tests/support/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

constexpr const char* kDefaultSettings =
    "baud=9600 parity=N stop=1 data=8 xon=off odsr=off octs=off dtr=on rts=on idsr=off";

// Byte i is (i*7 + seed) mod 256. Seed 1 gives 1, 8, 15…, and seed 2 gives 2, 9, 16…, so the two
// directions never carry the same bytes at the same offset.
std::string Pattern(size_t size, int seed) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + static_cast<size_t>(seed)) & 0xFF);
    }
    return bytes;
}

// In listen mode the receive thread waits and reads while the host writes and sets line states on
// the same port: nothing may be lost or mixed up in either direction.
TEST(COMIOConcurrency, ReceiveLoopAndHostCallsShareThePort) {
    CPseudoTerminal pty;
    CCOMIO port;
    ASSERT_EQ(port.Open(pty.SlavePath().c_str(), 60000, kDefaultSettings), S_OK);
    const std::string incoming = Pattern(8192, 1);
    const std::string outgoing = Pattern(8192, 2);
    // Passed to WaitForData but never set in this test.
    platform::Event stop(platform::EventReset::Manual);

    std::string received;
    std::thread receiver([&] {
        while (received.size() < incoming.size()) {
            bool data = false;
            uint32_t states[10];
            int32_t count = 10;
            // count passes in the capacity of states, which is 10.
            const HRESULT hr = port.WaitForData(10000, &stop, data, states, &count);
            if (FAILED(hr)) {
                break;
            }
            if (data) {
                uint8_t buffer[100];
                int32_t read = sizeof buffer;
                // The 1 ms time-out applies once data has been signalled. read comes back as the
                // number of bytes read, and only those are appended. A failure ends the loop and
                // leaves received short.
                if (FAILED(port.ReadSync(buffer, read, 1))) {
                    break;
                }
                received.append(reinterpret_cast<char*>(buffer), static_cast<size_t>(read));
            }
        }
    });
    std::thread peerSends([&] {
        for (size_t at = 0; at < incoming.size(); at += 512) {
            pty.Send(incoming.substr(at, 512));
        }
    });
    std::string peerReceived;
    std::thread peerReads([&] { peerReceived = pty.Receive(outgoing.size()); });

    // Each 256-byte write is followed by a SetState call on the same port, so host calls
    // interleave with the receive thread's waits and reads.
    for (size_t at = 0; at < outgoing.size(); at += 256) {
        int32_t count = 256;
        ASSERT_EQ(port.WriteSync(reinterpret_cast<const uint8_t*>(outgoing.data() + at), count, 10000), S_OK);
        ASSERT_EQ(count, 256);
        const uint32_t flow[] = {1205};
        ASSERT_EQ(port.SetState(flow, 1), S_OK);
    }
    // The receiver finishes once all 8192 incoming bytes have arrived, so it is joined after the
    // peer threads.
    peerSends.join();
    peerReads.join();
    receiver.join();

    EXPECT_EQ(received.size(), incoming.size());
    EXPECT_TRUE(received == incoming);
    EXPECT_EQ(peerReceived.size(), outgoing.size());
    EXPECT_TRUE(peerReceived == outgoing);
}

} // namespace
