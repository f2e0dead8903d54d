#include "app/CommandIds.h"
#include "app/view/DravikForm.h"
#include "tests/app/view/DravikViewFixture.h"
#include "tests/connector/io/LoopbackPeer.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using testing_support::ScopedModalAnswers;

// Numbered lines of 4000 bytes: nine digits, filler, CR LF. Long lines fill the bounds with few
// packets, so that the scripts (and a sanitizer's build) get through them soon.
constexpr size_t kLineText = 3998;
std::string NumberedLines(int first, int count) {
    std::string lines;
    char line[kLineText + 3];
    for (int n = first; n < first + count; ++n) {
        std::snprintf(line, sizeof line, "%09d%s\r\n", n, std::string(kLineText - 9, 'x').c_str());
        lines += line;
    }
    return lines;
}

// OnData checks the numbered lines: each must come after the one before it; the first missing one
// is the gap. The line "end" reports.
constexpr const char* kCountingGlobal = "var last = -1, count = 0, bad = 0, gap = -1;";
constexpr const char* kCountingOnData = "if (DATA == 'end') {\n"
                                        "  NotifyInfo('seen ' + count + ' bad ' + bad + ' gap ' + gap);\n"
                                        "} else {\n"
                                        "  var n = parseInt(DATA, 10);\n"
                                        "  if (n <= last) bad++;\n"
                                        "  else if (n != last + 1 && gap < 0) gap = last + 1;\n"
                                        "  last = n;\n"
                                        "  count++;\n"
                                        "}";

// How long a flood test waits for what a step should bring before it gives up: longer than the
// test runner lets any test run, so that the runner's limit (which a sanitized build makes longer,
// the program running there many times slower) is the one that ends a test that hangs.
constexpr std::chrono::seconds kGiveUpAfter{400};

// The connector delivers at most this many packets at once: the program takes one delivery beyond
// its bound before it holds the next back.
constexpr size_t kMostPacketsInADelivery = 256;

// A peer that sends numbered lines and then "end" as fast as the connection takes them, on a thread
// of its own. It is held back while the connection has had no room for its next bytes for a second.
class FloodingPeer {
public:
    FloodingPeer(CLoopbackPeer& peer, int lines) : peer_(peer), lines_(lines), thread_([this] { Run(); }) {}
    ~FloodingPeer() {
        stop_ = true;
        thread_.join();
    }
    bool Done() const { return done_; }
    bool HeldBack() const { return heldBack_; }

private:
    void Run() {
        if (!peer_.Accept()) {
            return;
        }
        constexpr int kBlock = 100;
        for (int first = 0; first < lines_ && !stop_; first += kBlock) {
            if (!SendAll(NumberedLines(first, std::min(kBlock, lines_ - first)))) {
                return;
            }
        }
        done_ = SendAll("end\r\n");
    }
    bool SendAll(const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size() && !stop_) {
            const ssize_t put = send(peer_.Connection(), bytes.data() + sent, bytes.size() - sent,
                                     MSG_NOSIGNAL | MSG_DONTWAIT);
            if (put > 0) {
                sent += static_cast<size_t>(put);
                heldBack_ = false;
            } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd room{peer_.Connection(), POLLOUT, 0};
                if (poll(&room, 1, 1000) == 0) {
                    heldBack_ = true;
                }
            } else {
                return false;
            }
        }
        return sent == bytes.size();
    }

    CLoopbackPeer& peer_;
    const int lines_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> done_{false};
    std::atomic<bool> heldBack_{false};
    std::thread thread_;
};

class DravikViewHeldPacketsTest : public DravikViewTest {
protected:
    bool HasText(const std::string& text) const {
        const std::vector<std::string> texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The report of the counting OnData.
    std::string Seen() const {
        // Read at every turn of the loop while a backlog is worked off: one pass over the lines.
        for (const ProtocolLine& line : Lines()) {
            if (line.text.rfind("seen ", 0) == 0) {
                return line.text;
            }
        }
        return {};
    }
    void StopFromTheMenu() {
        wxCommandEvent stop(wxEVT_MENU, command_ids::ID_COMMUNICATION_STOP);
        view_->ProcessEvent(stop);
    }
    // The most the program may hold for its scripts.
    static size_t MostHeld() {
        return CHeldPackets::kMaxBytes +
               kMostPacketsInADelivery * CHeldPackets::Cost(std::string(kLineText, 'x'));
    }
};

// A peer floods a TCP connection while a handler's message box stays open: during the start
// (OnStart's box) and after it (OnTimer's box); either way the packets are shown and wait for
// OnData. The program holds no more than its bound and the peer is held back; after the box OnData
// sees every line once and in order.
struct BoxCase {
    const char* name;
    const char* onStart;
    const char* onTimer;
};
void PrintTo(const BoxCase& box, std::ostream* out) {
    *out << box.name;
}

class DravikViewFloodTest : public DravikViewHeldPacketsTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(DravikViewFloodTest, AFloodWhileAHandlerWaitsInABoxIsHeldBackAndThenSeenWhole) {
    const BoxCase& c = GetParam();
    // More than the program, the connector and the sockets together let wait.
    constexpr int kLines = 15000;
    CLoopbackPeer peer;
    const std::string port = std::to_string(peer.Port());
    Settings().Varnex.IOType = 5;
    Settings().Varnex.Host = "127.0.0.1";
    Settings().Varnex.Service = port.c_str();
    Settings().Varnex.NoOfBytes = kLineText + 2;
    Settings().JavaScript.Enabled = 1;
    Settings().JavaScript.Global = kCountingGlobal;
    Settings().JavaScript.OnStart = c.onStart;
    Settings().JavaScript.OnTimer = c.onTimer;
    Settings().JavaScript.OnData = kCountingOnData;
    view_->OnInitialUpdate();
    const CHeldPackets& held = view_->Script().HeldPackets();
    FloodingPeer flood(peer, kLines);
    ScopedModalAnswers answers;
    answers.Answer([&](wxDialog&) {
        // The box stays open until the peer is held back, or has sent everything.
        size_t most = 0;
        testing_support::YieldUntil(
            [&] {
                most = std::max(most, held.Bytes());
                return flood.Done() || (flood.HeldBack() && !held.TakesDeliveries());
            },
            kGiveUpAfter);
        EXPECT_FALSE(flood.Done()) << "the peer sent everything while the box was open";
        EXPECT_GT(most, CHeldPackets::kMaxBytes / 2);
        EXPECT_LE(most, MostHeld());
        return wxID_OK;
    });
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    EXPECT_TRUE(testing_support::YieldUntil([&] { return !Seen().empty(); }, kGiveUpAfter));
    EXPECT_EQ(Seen(), "seen " + std::to_string(kLines) + " bad 0 gap -1");
    EXPECT_TRUE(RunUntil(
        [&] { return view_->Form()->packetCount->GetLabel().utf8_string() == std::to_string(kLines + 1); }));
    EXPECT_EQ(held.Bytes(), 0u);
    StopFromTheMenu();
    EXPECT_TRUE(RunUntil([&] { return !view_->IsRunning(); }));
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, DravikViewFloodTest,
    testing::Values(BoxCase{"OnStart", "MessageBox('hold on');", ""},
                    BoxCase{"OnTimer", "SetTimer(1);", "KillTimer();\nMessageBox('hold on');"}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

// A serial line without handshake cannot hold its sender back: while OnStart's box stays open the
// program holds no more than its bound, the connector's queue fills and the connector drops what
// comes then, reported once; OnData then sees what was kept, in order.
TEST_F(DravikViewHeldPacketsTest, ALineWithoutHandshakeDropsOnceTheBoundsAreReachedAndSaysSoOnce) {
    // More than the program and the connector together let wait.
    constexpr int kLines = 30000;
    // The protocol keeps the reports among its newest lines.
    Settings().Common.DisplayData = 0;
    Settings().Varnex.NoOfBytes = kLineText + 2;
    Settings().JavaScript.Enabled = 1;
    Settings().JavaScript.Global = kCountingGlobal;
    Settings().JavaScript.OnStart = "MessageBox('hold on');";
    Settings().JavaScript.OnData = kCountingOnData;
    const CHeldPackets& held = view_->Script().HeldPackets();
    // The lines that take the program to its bound come first, and the rest only once it holds
    // back: sent at once, the connector's queue could fill and drop before a program slow to take
    // its deliveries (a busy machine) had reached its bound, and what it took then made room for a
    // few later lines after the gap.
    const int linesToTheBound =
        static_cast<int>(MostHeld() / CHeldPackets::Cost(std::string(kLineText, 'x'))) + 1;
    std::promise<void> atTheBound;
    bool toldAtTheBound = false;
    std::atomic<bool> written{false};
    std::thread writer;
    ScopedModalAnswers answers;
    answers.Answer([&](wxDialog&) {
        writer = std::thread([&] {
            const auto send = [&](int first, int end) {
                constexpr int kBlock = 1000;
                for (; first < end; first += kBlock) {
                    line_.Send(NumberedLines(first, std::min(kBlock, end - first)));
                }
            };
            send(0, linesToTheBound);
            EXPECT_EQ(atTheBound.get_future().wait_for(kGiveUpAfter), std::future_status::ready);
            send(linesToTheBound, kLines);
            written = true;
        });
        // Open until the device has read every line.
        size_t most = 0;
        EXPECT_TRUE(testing_support::YieldUntil(
            [&] {
                most = std::max(most, held.Bytes());
                if (!toldAtTheBound && !held.TakesDeliveries()) {
                    toldAtTheBound = true;
                    atTheBound.set_value();
                }
                return written && line_.Queued() == 0;
            },
            kGiveUpAfter));
        EXPECT_GT(most, CHeldPackets::kMaxBytes / 2);
        EXPECT_LE(most, MostHeld());
        return wxID_OK;
    });
    view_->Start(1);
    writer.join();
    ASSERT_TRUE(view_->IsRunning());
    line_.Send("end\r\n");
    ASSERT_TRUE(testing_support::YieldUntil([&] { return !Seen().empty(); }, kGiveUpAfter));
    int count = 0;
    int bad = -1;
    int gap = -1;
    ASSERT_EQ(std::sscanf(Seen().c_str(), "seen %d bad %d gap %d", &count, &bad, &gap), 3) << Seen();
    EXPECT_EQ(bad, 0) << Seen();
    // The lines that waited for the program and in the connector's queue came whole, from the
    // first on; what came once both were full was dropped.
    EXPECT_EQ(gap, -1) << Seen();
    EXPECT_GT(count, 0);
    EXPECT_LT(count, kLines);
    // The report comes by a thread of its own, not with the packets, and may follow OnData's.
    EXPECT_TRUE(RunUntil([&] { return CountLines("Error signal received: 80070008") != 0; }));
    EXPECT_EQ(CountLines("Received packets dropped"), 1u);
    EXPECT_EQ(CountLines("Error signal received: 80070008"), 1u);
}

// What a packet handler threw is too long to be read (a billion characters): the run fails as a
// script error, and the next packet and the stop still reach the script.
TEST_F(DravikViewHeldPacketsTest, AHandlerWhoseFailureCannotBeReadLeavesTheScriptRunnable) {
    Settings().JavaScript.Enabled = 1;
    Settings().JavaScript.OnData = "if (DATA == 'huge')\n"
                                   "  throw 'x'.repeat(1073741824);\n"
                                   "NotifyInfo('data ' + DATA);";
    Settings().JavaScript.OnStop = "NotifyInfo('stopped');";
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    line_.Send("huge\r\n");
    // A script error line, as any failed run gives.
    EXPECT_TRUE(RunUntil([&] {
        const std::vector<ProtocolLine> lines = Lines();
        return std::any_of(lines.begin(), lines.end(), [](const ProtocolLine& line) {
            return line.image == eProtocolScriptError && line.text == "OnData, Line -1: Not enough memory.";
        });
    }));
    line_.Send("next\r\n");
    EXPECT_TRUE(RunUntil([&] { return HasText("data next"); }));
    StopFromTheMenu();
    EXPECT_TRUE(RunUntil([&] { return !view_->IsRunning(); }));
    EXPECT_TRUE(HasText("stopped"));
}

} // namespace
