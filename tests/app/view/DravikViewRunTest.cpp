#include "app/CommandIds.h"
#include "app/view/DravikForm.h"
#include "connector/control/VarnexDispIds.h"
#include "connector/listen/DroppedPackets.h"
#include "platform/com/ComBstr.h"
#include "tests/app/view/DravikViewFixture.h"
#include "tests/connector/io/LoopbackPeer.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::MatchesRegex;

std::string Status(CDravikView& view) {
    return view.Form()->status->GetLabel().utf8_string();
}
std::string Count(CDravikView& view) {
    return view.Form()->packetCount->GetLabel().utf8_string();
}

// A text property of the view's control, read as a host reads it.
class DravikViewRunTest : public DravikViewTest {
protected:
    std::u16string GetText(DISPID dispid) {
        ComVariant value;
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        EXPECT_EQ(view_->Connector().Control()->Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT,
                                                       DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr),
                  S_OK);
        return value.vt == VT_BSTR ? std::u16string(ComBstr::CopyOf(value.bstrVal).View()) : u"?";
    }
};

TEST_F(DravikViewTest, PacketsFromASerialLineAreShownCountedAndLogged) {
    testing_support::ScopedTempDir logs;
    EnableLog(logs.Path());
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    EXPECT_EQ(Status(*view_), "Logging only...");
    EXPECT_EQ(view_->Form()->startButton->GetLabel(), "Stop");
    EXPECT_TRUE(view_->Form()->testDataButton->IsEnabled());
    EXPECT_EQ(frame_->states, (std::vector<AcquisitionState>{eAcquisitionStopped, eAcquisitionRunning}));
    EXPECT_EQ(view_->Form()->nextLogFile->GetValue().utf8_string(), (logs.Path() / "log.txt").string());

    line_.Send(std::string("A\0\\B\r\n", 6));
    ASSERT_TRUE(RunUntil([&] { return Count(*view_) == "001"; }));
    line_.Send("\\0\r\n");
    ASSERT_TRUE(RunUntil([&] { return Count(*view_) == "002"; }));
    Settings().Common.DisplayHexData = 1;
    line_.Send(std::string("A\0\\B\r\n", 6));
    ASSERT_TRUE(RunUntil([&] { return Count(*view_) == "003"; }));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].text, "A\u00D8\\B");
    EXPECT_EQ(lines[1].text, "\\0");
    EXPECT_EQ(lines[0].text, "41 00 5C 42 ");
    for (const auto& line : lines) {
        EXPECT_EQ(line.image, eProtocolData);
        EXPECT_THAT(line.date, MatchesRegex("[0-9]{2}\\.[0-9]{2}\\.[0-9]{2}"));
        EXPECT_THAT(line.time, MatchesRegex("[0-9]{2}:[0-9]{2}:[0-9]{2}"));
    }
    EXPECT_EQ(frame_->animations, 3);

    testing_support::ScopedModalAnswers answers;
    answers.Answer(wxID_YES);
    view_->OnStartStop();
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_EQ(answers.Shown()[0].message, "Do you want to stop data acquisition?.");
    EXPECT_FALSE(view_->IsRunning());
    EXPECT_EQ(Status(*view_), "Stopped...");
    EXPECT_EQ(view_->Form()->startButton->GetLabel().utf8_string(), "Start");
    EXPECT_FALSE(view_->Form()->testDataButton->IsEnabled());
    EXPECT_EQ(frame_->states.back(), eAcquisitionStopped);
    EXPECT_EQ(view_->Form()->nextLogFile->GetValue(), "---");
    // The log holds the unescaped packet up to its NUL, the escaped-looking text as it came, and
    // the hexadecimal form.
    EXPECT_THAT(ReadAll(logs.Path() / "log.txt"),
                MatchesRegex("[0-9:]{8} - A\n[0-9:]{8} - \\\\0\n[0-9:]{8} - 41 00 5C 42 \n"));
    EXPECT_EQ(Lines()[0].text, "Created logfile: " + (logs.Path() / "log.txt").string());
    EXPECT_EQ(Lines()[0].image, eProtocolInfo);
}

// A burst reaches the view in batches: every packet is still logged and listed, in order, and
// what the count shows is in the log file while the acquisition goes on.
TEST_F(DravikViewTest, BurstOfPacketsIsLoggedAndListedCompleteAndInOrder) {
    testing_support::ScopedTempDir logs;
    EnableLog(logs.Path());
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    constexpr int kPackets = 3000;
    std::string burst;
    for (int packet = 1; packet <= kPackets; ++packet) {
        burst += "p" + std::to_string(packet) + "\r\n";
    }
    line_.Send(burst);
    ASSERT_TRUE(RunUntil([&] { return Count(*view_) == std::to_string(kPackets); }));

    std::istringstream log(ReadAll(view_->LogFile().TempName().c_str()));
    std::string logged;
    int packet = 0;
    while (std::getline(log, logged)) {
        ++packet;
        ASSERT_THAT(logged, MatchesRegex("[0-9:]{8} - p" + std::to_string(packet))) << "line " << packet;
    }
    EXPECT_EQ(packet, kPackets);

    // Added one by one, 3000 lines leave the 496 after the last cut on top of the 500 it kept.
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 996u);
    for (size_t k = 0; k < lines.size(); ++k) {
        ASSERT_EQ(lines[k].text, "p" + std::to_string(kPackets - static_cast<int>(k))) << "line " << k;
    }
}

TEST_F(DravikViewTest, LogTimerMovesWrittenDataToAFreeNameAndBeginsANewFile) {
    testing_support::ScopedTempDir logs;
    EnableLog(logs.Path());
    Settings().File.Interval = 1;
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    line_.Send("first\r\n");
    ASSERT_TRUE(RunUntil([&] { return CountLines("Created logfile:") == 1; }));
    EXPECT_THAT(ReadAll(logs.Path() / "log.txt"), MatchesRegex("[0-9:]{8} - first\n"));
    EXPECT_FALSE(view_->LogFile().IsDataWritten());
    // The name is taken now: later ticks leave the new data where they are.
    line_.Send("second\r\n");
    ASSERT_TRUE(RunUntil([&] { return Count(*view_) == "002"; }));
    testing_support::YieldFor(std::chrono::milliseconds(1500));
    EXPECT_EQ(CountLines("Created logfile:"), 1u);
    EXPECT_THAT(ReadAll(view_->LogFile().TempName().c_str()), MatchesRegex("[0-9:]{8} - second\n"));
}

// A moved log file: its name without the extension, and when it was moved (the change time its
// rename gave it).
struct MovedFile {
    std::string name;
    std::chrono::system_clock::time_point moved;
};

std::vector<MovedFile> MovedFilesByTime(const fs::path& folder) {
    std::vector<MovedFile> files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat status {};
        EXPECT_EQ(stat(entry.path().c_str(), &status), 0);
        files.push_back(
            {entry.path().stem().string(),
             std::chrono::system_clock::time_point(std::chrono::seconds(status.st_ctim.tv_sec) +
                                                   std::chrono::nanoseconds(status.st_ctim.tv_nsec))});
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.moved < b.moved; });
    return files;
}

// The moment a "%hh%mm%ss" name stands for, on the local day of `near` (a moment within the hour).
std::chrono::system_clock::time_point MomentNamed(const std::string& name,
                                                  std::chrono::system_clock::time_point near) {
    const std::time_t nearSeconds = std::chrono::system_clock::to_time_t(near);
    std::tm local{};
    localtime_r(&nearSeconds, &local);
    local.tm_hour = std::stoi(name.substr(0, 2));
    local.tm_min = std::stoi(name.substr(2, 2));
    local.tm_sec = std::stoi(name.substr(4, 2));
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

std::chrono::milliseconds MedianOf(std::vector<std::chrono::milliseconds> values) {
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2),
                     values.end());
    return values[values.size() / 2];
}

// Moves every second for over a minute keep to the clock: each move runs at the start of the
// second its file's name gives, not a little later at every move. A program held up for over a
// second (a busy machine) moves at the next second it gets to, so a name may be skipped, never
// repeated.
TEST_F(DravikViewTest, LogFilesMovedEverySecondKeepToTheClock) {
    using namespace std::chrono_literals;
    testing_support::ScopedTempDir logs;
    EnableLog(logs.Path());
    Settings().File.Name = "%hh%mm%ss";
    Settings().File.Interval = 1;
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    // Ten packets a second, so that every second has data to move.
    std::atomic<bool> sending = true;
    std::thread sender([&] {
        while (sending) {
            line_.Send("packet\r\n");
            std::this_thread::sleep_for(100ms);
        }
    });
    testing_support::YieldFor(65s);
    sending = false;
    sender.join();
    view_->CloseConnection(eCloseDiscard);

    const std::vector<MovedFile> files = MovedFilesByTime(logs.Path());
    ASSERT_GE(files.size(), 60u);
    std::vector<std::chrono::milliseconds> offsets;
    std::optional<std::chrono::system_clock::time_point> previousDue;
    for (const MovedFile& file : files) {
        const auto due = MomentNamed(file.name, file.moved);
        if (previousDue) {
            ASSERT_GT(due, *previousDue) << file.name << " after " << offsets.size() << " files";
        }
        previousDue = due;
        offsets.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(file.moved - due));
    }
    // The file system stamps the change from a clock that may lag by a tick of the kernel.
    EXPECT_GE(*std::min_element(offsets.begin(), offsets.end()), -20ms);
    // A busy machine only delays a move, so the earliest of ten shows where the moves aim: a drift
    // raises it, a delay of a few does not.
    const auto earliest = [&](size_t first) {
        return *std::min_element(offsets.begin() + static_cast<std::ptrdiff_t>(first),
                                 offsets.begin() + static_cast<std::ptrdiff_t>(first + 10));
    };
    EXPECT_LT(earliest(offsets.size() - 10) - earliest(0), 20ms) << testing::PrintToString(offsets);
    EXPECT_LT(MedianOf(offsets), 100ms) << testing::PrintToString(offsets);
}

TEST_F(DravikViewTest, ErrorSignalIsADataLineAndLeavesTheState) {
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    line_.CloseMaster();
    ASSERT_TRUE(RunUntil([&] { return CountLines("Error signal received:") == 1; }));
    EXPECT_EQ(Lines()[0].text, "Error signal received: 80070005");
    EXPECT_EQ(Lines()[0].image, eProtocolData);
    EXPECT_EQ(frame_->states.back(), eAcquisitionRunning);
    EXPECT_TRUE(view_->IsRunning());
    EXPECT_EQ(frame_->animations, 1);
}

// The connector's signal that it dropped packets for a program that fell behind: besides the
// error signal's data line, an error line says what happened, and the tray shows the error state.
TEST_F(DravikViewTest, DroppedPacketsSignalAddsAnErrorLine) {
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    view_->OnConnectorError(kPacketsDroppedError);
    const auto lines = Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, "Error signal received: 80070008");
    EXPECT_EQ(lines[0].image, eProtocolError);
    EXPECT_NE(lines[0].text.find("Received packets dropped"), std::string::npos) << lines[0].text;
    EXPECT_EQ(frame_->states.back(), eAcquisitionError);
    EXPECT_TRUE(view_->IsRunning());
}

TEST_F(DravikViewTest, AttemptsFollowTheRetriesWithALineBetweenThemAndNoneAfterTheLast) {
    LinkCom(8, "/nonexistent/tty");
    Settings().Varnex.COMPort = 8;
    const struct {
        int start;
        int32_t retries;
        int32_t delay;
        size_t attempts;
        const char* result;
    } cases[] = {
        {1, 5, 10, 6, "Connection failed."}, {0, 5, 10, 5, "Restart failed."},
        {1, 0, 10, 1, "Connection failed."}, {0, 0, 10, 0, "Restart failed."},
        {1, 5, -1, 6, "Connection failed."}, // a negative delay waits not at all
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "/" + std::to_string(c.retries) + "/" +
                     std::to_string(c.delay));
        view_->OnClearProtocol();
        frame_->states.clear();
        Settings().Varnex.ConnectionRetries = c.retries;
        Settings().Varnex.ConnectionRetryDelay = c.delay;
        const auto begin = std::chrono::steady_clock::now();
        view_->Start(c.start);
        const auto elapsed = std::chrono::steady_clock::now() - begin;
        EXPECT_FALSE(view_->IsRunning());
        const auto lines = Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].text, c.result);
        EXPECT_EQ(lines[0].image, eProtocolError);
        EXPECT_EQ(CountLines("Open:"), c.attempts);
        EXPECT_EQ(CountLines("retrying..."), c.attempts > 0 ? c.attempts - 1 : 0);
        if (c.attempts > 0) {
            EXPECT_THAT(lines[1].text, MatchesRegex("Open:: \\(80070002, .+\\) "));
        }
        if (c.delay > 0 && c.attempts > 1) {
            EXPECT_GE(elapsed, std::chrono::milliseconds(c.delay) * (c.attempts - 1));
        }
        if (c.delay < 0) {
            EXPECT_LT(elapsed, std::chrono::seconds(2));
        }
        EXPECT_EQ(frame_->states.empty() ? -1 : frame_->states.back(),
                  c.attempts > 0 ? eAcquisitionError : -1);
    }
}

TEST_F(DravikViewTest, LostConnectionRestartsWithItsAttemptsAfterTheEvent) {
    Settings().Varnex.Recover = 1;
    Settings().Varnex.ConnectionRetries = 3;
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    // The device is gone for the restart too.
    LinkCom(7, "/nonexistent/tty");
    LoseConnection();
    EXPECT_EQ(Lines()[0].text, "Connection Lost - Restarting...");
    EXPECT_EQ(Lines()[0].image, eProtocolInfo);
    EXPECT_TRUE(view_->IsRunning()) << "the restart runs after the event";
    ASSERT_TRUE(RunUntil([&] { return CountLines("Restart failed.") == 1; }));
    EXPECT_EQ(CountLines("Open:"), 3u);
    EXPECT_EQ(CountLines("retrying..."), 2u);
    EXPECT_FALSE(view_->IsRunning());

    // The device back: a restart succeeds.
    LinkCom(7, line_.SlavePath());
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    LoseConnection();
    ASSERT_TRUE(RunUntil([&] { return CountLines("Restart succesful.") == 1; }));
    EXPECT_TRUE(view_->IsRunning());
    line_.Send("after\r\n");
    ASSERT_TRUE(RunUntil([&] { return CountLines("after") == 1; }));
}

TEST_F(DravikViewTest, PeerEndingATcpConnectionIsALostConnectionAndTheRestartConnectsAgain) {
    CLoopbackPeer peer;
    const std::string port = std::to_string(peer.Port());
    CVarnexSettings& varnex = Settings().Varnex;
    varnex.IOType = 5;
    varnex.Host = "127.0.0.1";
    varnex.Service = port.c_str();
    varnex.KeepAlive = 1;
    varnex.KeepAliveTime = 60000;
    varnex.Recover = 1;
    varnex.ConnectionRetries = 1;
    Settings().JavaScript.Enabled = 1;
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    EXPECT_EQ(Status(*view_), "Data Acquisition running on TCP/IP (Host: 127.0.0.1, Port: " + port + ").");
    ASSERT_TRUE(peer.Accept());
    // The document's keep-alive reaches the socket: on, after 60 s of silence.
    EXPECT_EQ(peer.DeviceKeepAlive().enabled, 1);
    EXPECT_EQ(peer.DeviceKeepAlive().idleSeconds, 60);
    peer.Send("one\r\n");
    ASSERT_TRUE(RunUntil([&] { return Count(*view_) == "001"; }));

    peer.Finish();
    ASSERT_TRUE(RunUntil([&] { return CountLines("Restart succesful.") == 1; }));
    EXPECT_EQ(CountLines("Connection Lost - Restarting..."), 1u);
    EXPECT_EQ(CountLines("Open::"), 0u);
    EXPECT_TRUE(view_->IsRunning());
    ASSERT_TRUE(peer.Accept());
    peer.Send("two\r\n");
    ASSERT_TRUE(RunUntil([&] { return Count(*view_) == "002"; }));
    EXPECT_EQ(Lines()[0].text, "two");
}

TEST_F(DravikViewTest, LostConnectionWithoutRetriesStops) {
    Settings().Varnex.Recover = 1;
    Settings().Varnex.ConnectionRetries = 0;
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    LoseConnection();
    EXPECT_EQ(Lines()[0].text, "Connection Lost - Stopping.");
    ASSERT_TRUE(RunUntil([&] { return !view_->IsRunning(); }));
    EXPECT_EQ(CountLines("Restart"), 0u);
    EXPECT_EQ(CountLines("Close:"), 0u);
    EXPECT_EQ(frame_->states.back(), eAcquisitionStopped);
}

TEST_F(DravikViewTest, DecliningTheStopOfALostConnectionStopsAndKeepsTheData) {
    testing_support::ScopedTempDir logs;
    EnableLog(logs.Path());
    Settings().Varnex.ConnectionRetries = 0;
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    line_.Send("kept\r\n");
    ASSERT_TRUE(RunUntil([&] { return Count(*view_) == "001"; }));
    const fs::path temp = view_->LogFile().TempName().c_str();

    testing_support::ScopedModalAnswers answers;
    answers.Answer(wxID_NO);
    LoseConnection();
    ASSERT_TRUE(RunUntil([&] { return !view_->IsRunning(); }));
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_EQ(answers.Shown()[0].message, "Do you want to stop data acquisition?.");
    EXPECT_EQ(Lines()[0].text, "Buffered data kept in " + temp.string());
    EXPECT_THAT(ReadAll(temp), MatchesRegex("[0-9:]{8} - kept\n[0-9:]{8} - Connection Lost - Stopping.\n"));
    EXPECT_FALSE(fs::exists(logs.Path() / "log.txt"));
    fs::remove(temp);
}

// The connection is lost while the operator clicks Stop: the stop or restart the lost connection
// queued comes after the operator's stop has closed it, and leaves the acquisition stopped; it is
// never taken as a second click on the button (a new start).
TEST_F(DravikViewTest, AStopOrRestartOfALostConnectionThatComesAfterTheOperatorsStopLeavesItStopped) {
    for (const int retries : {0, 1}) {
        SCOPED_TRACE(retries != 0 ? "restart queued" : "stop queued");
        Settings().Varnex.Recover = 1;
        Settings().Varnex.ConnectionRetries = retries;
        view_->Start(1);
        ASSERT_TRUE(view_->IsRunning());
        LoseConnection();
        wxCommandEvent click(wxEVT_BUTTON, command_ids::IDC_START);
        view_->Form()->startButton->ProcessWindowEvent(click);
        EXPECT_FALSE(view_->IsRunning());
        bool queuedDone = false;
        view_->CallAfter([&] { queuedDone = true; });
        ASSERT_TRUE(RunUntil([&] { return queuedDone; }));
        EXPECT_FALSE(view_->IsRunning());
        EXPECT_EQ(CountLines("Restart"), 0u);
        EXPECT_EQ(view_->Form()->startButton->GetLabel().utf8_string(), "Start");
    }
}

TEST_F(DravikViewRunTest, NetworkDeviceGetsItsKeepAliveInTheServiceText) {
    CVarnexSettings& varnex = Settings().Varnex;
    varnex.IOType = 5;
    varnex.Host = "127.0.0.1";
    varnex.Service = "80";
    varnex.KeepAlive = 1;
    varnex.KeepAliveTime = 60000;
    ASSERT_EQ(view_->ConfigureConnector(), S_OK);
    EXPECT_EQ(GetText(VarnexDispId::Service), u"80#60000");
    EXPECT_EQ(GetText(VarnexDispId::Host), u"127.0.0.1");
    varnex.KeepAlive = 0;
    ASSERT_EQ(view_->ConfigureConnector(), S_OK);
    EXPECT_EQ(GetText(VarnexDispId::Service), u"80");
}

TEST_F(DravikViewTest, TestDeviceFloodKeepsTheNewestLinesAndNamesAnUnknownDevice) {
    Settings().Varnex.IOType = 1;
    Settings().Varnex.UseDelimiter = 0;
    Settings().Varnex.NoOfBytes = 10;
    Settings().JavaScript.Enabled = 1;
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    EXPECT_EQ(Status(*view_), "Data Acquisition running on unknown device.");
    std::vector<size_t> sizes;
    ASSERT_TRUE(RunUntil([&] {
        sizes.push_back(Lines().size());
        return Count(*view_).size() >= 4 && std::stoi(Count(*view_)) > 1001;
    }));
    view_->CloseConnection(eCloseDiscard);
    const auto lines = Lines();
    EXPECT_GE(lines.size(), 500u);
    EXPECT_LE(lines.size(), 1000u);
    EXPECT_EQ(lines[0].text, "The quick ");
    // Never more than 1000 lines: the 1001st line cut the list to its 500 newest.
    for (size_t size : sizes) {
        EXPECT_LE(size, 1000u);
    }
}

} // namespace
