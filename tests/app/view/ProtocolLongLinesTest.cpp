// Packets far longer than a protocol line shows: the list shows their beginning and a mark that
// they go on, while the log, OnData and the count get every byte.
#include "app/view/DravikForm.h"
#include "app/view/ProtocolList.h"
#include "foundation/strings/AStr.h"
#include "platform/text/AnsiCodePage.h"
#include "platform/text/AnsiText.h"
#include "tests/app/view/DravikViewFixture.h"
#include "tests/connector/io/LoopbackPeer.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/ScopedAnsiCodePage.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::ScopedAnsiCodePage;

std::string Repeated(const std::string& text, size_t times) {
    std::string result;
    for (size_t i = 0; i < times; ++i) {
        result += text;
    }
    return result;
}

// A line's text, or the beginning and size of one much longer than a line shows: a failure message
// stays readable.
std::string Brief(const std::string& text) {
    return text.size() <= 2 * CProtocolList::kShownCharacters
               ? text
               : text.substr(0, 40) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string HexOf(const std::string& bytes) {
    plx::CAStr hex(bytes.c_str());
    hex.ToHex(true);
    return hex.c_str();
}

TEST(ProtocolShownText, ALongTextShowsItsBeginningInWholeCharactersAndTheMark) {
    static_assert(CProtocolList::kShownCharacters == 300);
    const struct {
        uint32_t codePage;
        std::string text;  // ANSI
        std::string shown; // UTF-8
    } cases[] = {
        {1252, "", ""},
        {1252, Repeated("a", 300), Repeated("a", 300)},
        {1252, Repeated("a", 301), Repeated("a", 300) + "..."},
        // A character that takes two bytes in UTF-8 right at the end of what is shown.
        {1252, Repeated("a", 299) + "\xE9" + "bc", Repeated("a", 299) + "\u00E9..."},
        // Hexadecimal packets end with a whole byte and its blank.
        {1252, HexOf(Repeated("A", 100)), Repeated("41 ", 100)},
        {1252, HexOf(Repeated("A", 101)), Repeated("41 ", 100) + "..."},
        // A two-byte code page: the cut counts characters, and never shows half of one.
        {932, Repeated("\x82\xA0", 300), Repeated("\u3042", 300)},
        {932, Repeated("\x82\xA0", 301), Repeated("\u3042", 300) + "..."},
        {932, "a" + Repeated("\x82\xA0", 400), "a" + Repeated("\u3042", 299) + "..."},
    };
    for (const auto& c : cases) {
        const ScopedAnsiCodePage codePage(c.codePage);
        ASSERT_TRUE(codePage.Ok()) << c.codePage;
        EXPECT_EQ(CProtocolList::ShownText(c.text).utf8_string(), c.shown)
            << c.codePage << ": " << c.text.size() << " bytes";
    }
}

// A peer sends 1 MiB without a delimiter, which the connector cuts into packets of 45,000 bytes, then
// a last line. Every packet is a data line and, through OnData's NotifyInfo, a script line.
TEST_F(DravikViewTest, LongPacketsShowTheirBeginningWhileTheLogAndOnDataGetEveryByte) {
    constexpr size_t kBodySize = 1 << 20;
    constexpr size_t kPacketSize = 45000;
    std::string body;
    for (size_t i = 0; i < kBodySize; ++i) {
        body += static_cast<char>('a' + i % 26);
    }
    // A backslash (escaped by the connector as two) and a character above 127 (two bytes in
    // UTF-8) where the first packet is cut.
    body[298] = '\\';
    body[299] = '\xE9';
    const std::string tail = "tail";
    std::vector<std::string> packets;
    for (size_t at = 0; at + kPacketSize <= body.size(); at += kPacketSize) {
        packets.push_back(body.substr(at, kPacketSize));
    }
    // The rest waits for the delimiter (no time-out).
    packets.push_back(body.substr(packets.size() * kPacketSize) + tail);

    CLoopbackPeer peer;
    const std::string port = std::to_string(peer.Port());
    Settings().Varnex.IOType = 5;
    Settings().Varnex.Host = "127.0.0.1";
    Settings().Varnex.Service = port.c_str();
    Settings().Varnex.NoOfBytes = static_cast<int32_t>(kPacketSize);
    Settings().JavaScript.Enabled = 1;
    Settings().JavaScript.Global = "var packets = 0, characters = 0, last = '';";
    Settings().JavaScript.OnStart = "NotifyInfo('started');";
    Settings().JavaScript.OnData = "packets++;\n"
                                   "characters += DATA.length;\n"
                                   "last = DATA.substr(DATA.length - 4);\n"
                                   "NotifyInfo(DATA);";
    Settings().JavaScript.OnStop = "NotifyInfo('OnData saw ' + packets + ' packets of ' + characters +\n"
                                   "           ' characters ending in ' + last);";
    testing_support::ScopedTempDir logs;
    EnableLog(logs.Path());
    // The peer ends its side once the program has closed, as the program's close waits for.
    std::thread peerSide([&] {
        if (peer.Accept()) {
            peer.Send(body);
            peer.Send(tail + "\r\n");
            peer.SeesEnd(std::chrono::seconds(30));
            peer.Finish();
        }
    });
    view_->Start(1);
    EXPECT_TRUE(view_->IsRunning());
    // The count shows at least three digits; OnData's lines, OnStart's and one a packet, follow once
    // it has worked the packets off.
    const wxString count = wxString::Format("%03zu", packets.size());
    const auto scriptLines = [&] {
        const std::vector<ProtocolLine> shownLines = Lines();
        return std::count_if(shownLines.begin(), shownLines.end(),
                             [](const ProtocolLine& line) { return line.image == eProtocolScriptInfo; });
    };
    EXPECT_TRUE(RunUntil([&] {
        return view_->Form()->packetCount->GetLabel() == count &&
               scriptLines() == static_cast<std::ptrdiff_t>(packets.size() + 1);
    }));

    const std::vector<ProtocolLine> lines = Lines();
    testing_support::ScopedModalAnswers answers;
    answers.Answer(wxID_YES);
    view_->OnStartStop();
    peerSide.join();
    EXPECT_FALSE(view_->IsRunning());
    // Each packet is a data line as it comes, and a script line once OnData has run for it, after
    // OnStart's line: packets that come while the start runs show before that.
    std::vector<std::string> data;
    std::vector<std::string> script;
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        (line->image == eProtocolData ? data : script).push_back(Brief(line->text));
        EXPECT_TRUE(line->image == eProtocolData || line->image == eProtocolScriptInfo) << line->text;
    }
    ASSERT_FALSE(script.empty());
    EXPECT_EQ(script.front(), "started");
    script.erase(script.begin());
    std::vector<std::string> shown;
    for (const std::string& packet : packets) {
        shown.push_back(platform::AnsiToUtf8(packet.substr(0, CProtocolList::kShownCharacters)) + "...");
    }
    EXPECT_EQ(data, shown);
    EXPECT_EQ(script, shown);

    const std::vector<ProtocolLine> after = Lines();
    ASSERT_GE(after.size(), 2u);
    EXPECT_EQ(after[1].text, "OnData saw " + std::to_string(packets.size()) + " packets of " +
                                 std::to_string(kBodySize + tail.size()) + " characters ending in tail");

    // The log holds every packet whole, a line each.
    std::istringstream log(ReadAll(logs.Path() / "log.txt"));
    std::string logged;
    size_t packet = 0;
    while (std::getline(log, logged)) {
        ASSERT_LT(packet, packets.size());
        ASSERT_GT(logged.size(), 11u);
        EXPECT_EQ(logged.substr(8, 3), " - ");
        EXPECT_TRUE(logged.substr(11) == packets[packet])
            << "packet " << packet << " is not whole in the log";
        ++packet;
    }
    EXPECT_EQ(packet, packets.size());
}

} // namespace
