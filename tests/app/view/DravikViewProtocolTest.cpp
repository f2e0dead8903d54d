/*
 * Tests of the view's protocol list and of the view's dialogs, layout and start-up. The list shows
 * the newest line on top, and a line that makes it pass 1000 cuts it to its 500 newest. Lines
 * queued with Queue change nothing until Flush, which then leaves the same lines as adding them
 * one by one would. Other tests check how error lines and display text are formed, what the stop
 * and close questions return for each answer, and what an unregistered connector shows. Modal
 * boxes are answered through ScopedModalAnswers, which also records the messages shown.
 */
#include "app/view/DravikForm.h"
#include "app/view/ProtocolList.h"
#include "tests/app/view/DravikViewFixture.h"
#include "tests/support/GuiTest.h"
#include "tests/support/ModalAnswers.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>
#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/stattext.h>

#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using testing::MatchesRegex;

TEST_F(DravikViewTest, ProtocolKeepsTheNewestOnTopAndCutsTheThousandAndFirstLineToFiveHundred) {
    for (int line = 1; line <= 1000; ++line) {
        view_->AddProtocolEntry(std::to_string(line).c_str(), static_cast<ProtocolEntryType>(line % 6));
    }
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1000u);
    EXPECT_EQ(lines[0].text, "1000");
    EXPECT_EQ(lines[0].image, 1000 % 6);
    EXPECT_EQ(lines[999].text, "1");
    EXPECT_EQ(lines[999].image, 1);
    // This is the 1001st line, so the list keeps only its 500 newest: "1001", then "1000" down to
    // "502".
    view_->AddProtocolEntry("1001", eProtocolScriptError);
    lines = Lines();
    ASSERT_EQ(lines.size(), 500u);
    EXPECT_EQ(lines[0].text, "1001");
    EXPECT_EQ(lines[0].image, eProtocolScriptError);
    EXPECT_EQ(lines[499].text, "502");
    view_->OnClearProtocol();
    EXPECT_TRUE(Lines().empty());
}

TEST_F(DravikViewTest, QueuedLinesShowAsIfAddedOneByOne) {
    CProtocolList& list = *view_->Form()->protocol;
    const std::time_t now = std::time(nullptr);
    struct Case {
        int old;
        int queued;
    };
    // Queues within the list's size, beyond it (the oldest queued lines never show), and ones that
    // cut the list several times.
    for (const Case c : {Case{600, 401}, Case{0, 1000}, Case{0, 2345}, Case{999, 1002}, Case{10, 5}}) {
        list.Clear();
        // What adding every line one by one leaves, newest first.
        std::deque<std::string> expected;
        // Models the list's rule: each line goes on top, and reaching 1001 lines cuts to the
        // newest 500. For Case{600, 401}, the 401st queued line makes 1001, leaving new401..new2
        // and old600..old501; new1 never shows.
        const auto added = [&expected](std::string text) {
            expected.push_front(std::move(text));
            if (expected.size() > 1000) {
                expected.resize(500);
            }
        };
        for (int line = 1; line <= c.old; ++line) {
            list.Add(CProtocolList::MakeLine(eProtocolInfo, now, "old" + std::to_string(line)));
            added("old" + std::to_string(line));
        }
        // The queued lines must not reach the screen yet, so the count taken before queueing is
        // still what Lines() sees.
        const size_t shownBefore = expected.size();
        for (int line = 1; line <= c.queued; ++line) {
            list.Queue(eProtocolData, now, "new" + std::to_string(line));
            added("new" + std::to_string(line));
        }
        EXPECT_EQ(Lines().size(), shownBefore) << "queued lines wait for the flush";
        list.Flush();
        const auto lines = Lines();
        ASSERT_EQ(lines.size(), expected.size()) << c.old << "+" << c.queued;
        for (size_t k = 0; k < lines.size(); ++k) {
            ASSERT_EQ(lines[k].text, expected[k]) << c.old << "+" << c.queued << " line " << k;
            // The old lines were added as info and the queued ones as data, so the "new" prefix
            // tells which image each line should have.
            EXPECT_EQ(lines[k].image, expected[k].rfind("new", 0) == 0 ? eProtocolData : eProtocolInfo);
        }
    }

    // A queued line keeps the date and time it was queued at.
    std::tm then{};
    // tm_mon is zero-based, so 2 is March; the list shows this as "05.03.14" (day, month,
    // two-digit year).
    then.tm_year = 2014 - 1900;
    then.tm_mon = 2;
    then.tm_mday = 5;
    then.tm_hour = 7;
    then.tm_min = 9;
    then.tm_sec = 4;
    // A value of -1 lets mktime work out daylight saving itself, so the local time read back is
    // 07:09:04.
    then.tm_isdst = -1;
    list.Queue(eProtocolData, std::mktime(&then), "queued");
    // A line shown at once comes after the queued ones.
    list.Add(CProtocolList::MakeLine(eProtocolError, now, "at once"));
    EXPECT_EQ(Lines()[0].text, "at once");
    EXPECT_EQ(Lines()[1].text, "queued");
    EXPECT_EQ(Lines()[1].date, "05.03.14");
    EXPECT_EQ(Lines()[1].time, "07:09:04");
}

// A flood keeps the event loop from ever going idle, where the list would lay out its lines: what a
// flush shows is on screen at once, without an idle turn.
TEST_F(DravikViewTest, FlushedLinesAreOnScreenWithoutAnIdleTurn) {
    ASSERT_TRUE(testing_support::WaitUntilShown(*frame_));
    CProtocolList& list = *view_->Form()->protocol;
    // The list's lines, below its column headers.
    wxRect lines = testing_support::ScreenRectOfClient(list);
    // Skips the top third of the client area, where the column headers are, so only the line rows
    // are sampled.
    lines.y += lines.height / 3;
    lines.height -= lines.height / 3;
    const auto darkPixels = [&lines] {
        const wxImage image = testing_support::ScreenPixels(lines);
        int dark = 0;
        for (int y = 0; y < image.GetHeight(); ++y) {
            for (int x = 0; x < image.GetWidth(); ++x) {
                // A pixel counts as dark when its channels sum to under 300; the row of W's gives
                // many such pixels once drawn.
                dark += image.GetRed(x, y) + image.GetGreen(x, y) + image.GetBlue(x, y) < 3 * 100 ? 1 : 0;
            }
        }
        return dark;
    };
    ASSERT_EQ(darkPixels(), 0) << "the list starts empty";
    for (int line = 1; line <= 40; ++line) {
        list.Queue(eProtocolData, std::time(nullptr),
                   "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW " + std::to_string(line));
    }
    list.Flush();
    EXPECT_GT(darkPixels(), 100) << "the flushed lines are not on screen";
}

TEST_F(DravikViewTest, ErrorLinesNameTheNumberInEightDigitsAndMarkTheState) {
    frame_->states.clear();
    // Entries are listed newest first, so this first entry is lines[4]. The number appears as
    // eight hex digits (5 gives 00000005), and a missing name shows as "-".
    view_->AddSystemErrorEntry("Log File", 5, "Could not create temp file for writing!", nullptr);
    // ENOSPC is read as a C library error: its number appears in hex (0000001C) and its text comes
    // from strerror.
    view_->AddSystemErrorEntry("Write:", ENOSPC, "/tmp/x", nullptr, ErrorNumberKind::CLibrary);
    view_->AddSystemErrorEntry("Create logfile:", 0x80070002u, "/tmp/a", "/tmp/b");
    // A number without a known message gives "UNKNOWN ERROR"; its leading zero is kept by the
    // eight-digit form (01234567).
    view_->AddSystemErrorEntry("Open:", 0x1234567u, nullptr, nullptr);
    view_->AddConnectorErrorEntry("Close:", static_cast<int32_t>(0x80070015u));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 5u);
    // The labels stand as they are given, colon and all.
    EXPECT_EQ(lines[4].text,
              "Log File: (00000005, Access is denied.) (Could not create temp file for writing!, -)");
    EXPECT_EQ(lines[3].text, std::string("Write:: (0000001C, ") + std::strerror(ENOSPC) + ") (/tmp/x, -)");
    EXPECT_EQ(lines[2].text,
              "Create logfile:: (80070002, The system cannot find the file specified.) (/tmp/a, /tmp/b)");
    EXPECT_EQ(lines[1].text, "Open:: (01234567, UNKNOWN ERROR) (-, -)");
    EXPECT_THAT(lines[0].text, MatchesRegex("Close:: \\(80070015, .+\\) "));
    for (const auto& line : lines) {
        EXPECT_EQ(line.image, eProtocolError);
    }
    // Each of the five error entries sets the error state once.
    EXPECT_EQ(frame_->states, std::vector<AcquisitionState>(5, eAcquisitionError));
}

TEST_F(DravikViewTest, DisplayFormReadsTheEscapesLeftToRight) {
    const struct {
        const char* escaped;
        const char* shown;
    } cases[] = {
        {"A\\0B", "A\xD8"
                  "B"},
        {"\\\\0", "\\0"},      // an escaped backslash before a real '0'
        {"\\\\\\0", "\\\xD8"}, // an escaped backslash before an escaped NUL
        {"a\\b", "a\\b"},      // any other backslash stays
        {"end\\", "end\\"},
    };
    for (const auto& c : cases) {
        std::string shown = "before ";
        // Escapes are read left to right: backslash-0 becomes the byte 0xD8, and a doubled
        // backslash becomes one backslash. "\\\\0" therefore gives a backslash and a plain '0'. A
        // backslash before anything else, or at the end, stays as it is.
        CDravikView::AppendDisplayForm(c.escaped, shown);
        EXPECT_EQ(shown, std::string("before ") + c.shown) << c.escaped;
    }
}

TEST_F(DravikViewTest, StopQuestionDependsOnWrittenDataAndAnOldFile) {
    testing_support::ScopedTempDir logs;
    EnableLog(logs.Path());
    const char* threeWay =
        "An old output file was detected!\nChoose YES if you want to overwrite this file.\n"
        "Choose NO if you want to discard buffered data.\nChoose CANCEL to continue with data "
        "acquisition.";
    const char* yesNo = "Do you want to stop data acquisition?.";
    const struct {
        bool written;
        bool oldFile;
        int answer;
        const char* question;
        int mode;
    } cases[] = {
        {false, false, 0, nullptr, eCloseDiscard},
        {false, true, 0, nullptr, eCloseDiscard},
        {true, false, wxID_YES, yesNo, eCloseKeep},
        {true, false, wxID_NO, yesNo, 0},
        {true, true, wxID_YES, threeWay, eCloseOverwrite},
        {true, true, wxID_NO, threeWay, eCloseDiscard},
        {true, true, wxID_CANCEL, threeWay, 0},
    };
    CAcquisitionLogFile& log = view_->LogFile();
    for (const auto& c : cases) {
        // The trace names the case by its index, so a failure points to its row in the table.
        SCOPED_TRACE(std::to_string(&c - cases));
        // Each case begins with a fresh temporary log and a started timer, so the state left by
        // the case before cannot leak into it.
        ASSERT_EQ(log.OpenTempLogFile(), 0u);
        log.StartLogTimer(Settings().File, std::chrono::system_clock::now());
        fs::remove(logs.Path() / "log.txt");
        if (c.oldFile) {
            std::ofstream(logs.Path() / "log.txt") << "old";
        }
        if (c.written) {
            log.WriteLogLine("x");
        }
        testing_support::ScopedModalAnswers answers;
        if (c.question != nullptr) {
            answers.Answer(c.answer);
        }
        // With nothing written there is nothing to keep, so the view discards without asking. A
        // return of 0 means the acquisition goes on (answering No, or Cancel to the three-way
        // question).
        EXPECT_EQ(view_->AskStop(), c.mode);
        ASSERT_EQ(answers.Shown().size(), c.question != nullptr ? 1u : 0u);
        if (c.question != nullptr) {
            EXPECT_EQ(answers.Shown()[0].message, c.question);
        }
        // Discards what the case wrote, so the next OpenTempLogFile starts empty.
        log.SettleAtStop(eCloseDiscard);
    }
}

TEST_F(DravikViewTest, ClosingWhileRunningAsksFirst) {
    EXPECT_EQ(view_->CanClose(), 1) << "stopped: nothing to ask";
    view_->Start(1);
    ASSERT_TRUE(view_->IsRunning());
    {
        testing_support::ScopedModalAnswers answers;
        answers.Answer(wxID_NO);
        // Answering No keeps the acquisition running and refuses the close (0). Answering Yes
        // below stops it and allows the close (1).
        EXPECT_EQ(view_->CanClose(), 0);
        ASSERT_EQ(answers.Shown().size(), 1u);
        EXPECT_EQ(answers.Shown()[0].message, "Do you really want to close the application?");
        EXPECT_TRUE(view_->IsRunning());
    }
    testing_support::ScopedModalAnswers answers;
    answers.Answer(wxID_YES);
    EXPECT_EQ(view_->CanClose(), 1);
    EXPECT_FALSE(view_->IsRunning());
}

TEST_F(DravikViewTest, InitialUpdatePreparesTheRunForTheDocument) {
    wxListCtrl* list = view_->Form()->protocol;
    ASSERT_EQ(list->GetColumnCount(), 4);
    // Their widths follow the font (ProtocolColumnsTest).
    const char* titles[] = {"Type", "Date", "Time", "Data / Message"};
    for (int column = 0; column < 4; ++column) {
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT | wxLIST_MASK_FORMAT);
        list->GetColumn(column, item);
        EXPECT_EQ(item.GetText(), titles[column]);
        EXPECT_EQ(item.GetAlign(), wxLIST_FORMAT_LEFT);
    }
    EXPECT_THAT(view_->Form()->startTime->GetLabel().utf8_string(),
                MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} / [0-9]{2}:[0-9]{2}:[0-9]{2}"));
    EXPECT_EQ(view_->Form()->packetCount->GetLabel(), "000");
    // Only the stopped state has been reported so far, since nothing has started.
    EXPECT_EQ(frame_->states, std::vector<AcquisitionState>{eAcquisitionStopped});

    // A larger window widens the protocol and keeps the buttons in the lower right corner.
    ASSERT_TRUE(testing_support::WaitUntilShown(*frame_));
    const wxRect listBefore = list->GetRect();
    const wxPoint startBefore = view_->Form()->startButton->GetPosition();
    frame_->SetClientSize(frame_->GetClientSize() + wxSize(100, 50));
    // The new layout is only applied once the event loop runs, so the test yields until the list
    // has widened by the 100 pixels added.
    ASSERT_TRUE(testing_support::YieldUntil([&] { return list->GetRect().width == listBefore.width + 100; }));
    EXPECT_EQ(list->GetRect().height, listBefore.height + 50);
    EXPECT_EQ(view_->Form()->startButton->GetPosition(), startBefore + wxPoint(100, 50));

    Settings().Common.ShowSimulateData = 0;
    // The test data button's visibility follows ShowSimulateData only after the document updates
    // its views.
    doc_->UpdateAllViews();
    EXPECT_FALSE(view_->Form()->testDataButton->IsShown());
    Settings().Common.ShowSimulateData = 1;
    doc_->UpdateAllViews();
    EXPECT_TRUE(view_->Form()->testDataButton->IsShown());

    view_->AddProtocolInfo("from before");
    Settings().Common.AutoStart = 1;
    // With AutoStart set, OnInitialUpdate starts the run, and the test expects the earlier
    // protocol line to be cleared.
    view_->OnInitialUpdate();
    EXPECT_TRUE(view_->IsRunning());
    EXPECT_TRUE(Lines().empty());
}

TEST_F(DravikViewTest, UnregisteredConnectorIsNamedAndStartsFail) {
    testing_support::ScopedTempDir empty;
    // Points the registry at a path inside an empty folder, so creating the connector by class id
    // finds no registration.
    testing_support::ScopedEnv registry("DRAVIK_REGISTRY", (empty.Path() / "registry").string());
    testing_support::ScopedModalAnswers answers;
    answers.Answer(wxID_OK);
    auto* doc = wxStaticCast(manager_->CreateDocument(wxEmptyString, wxDOC_NEW), CDravikDoc);
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(answers.Shown().size(), 1u);
    EXPECT_THAT(answers.Shown()[0].message.utf8_string(),
                MatchesRegex(
                    "The connector control could not be created \\(80040154, .*\\)\\.\nRegister .*regsvr.*"));
    auto* view = wxStaticCast(doc->GetFirstView(), CDravikView);
    // Copies the fixture's settings, so this view also targets COM7 with no retries, giving
    // exactly one failed Open line.
    doc->Settings() = doc_->Settings();
    view->OnInitialUpdate();
    view->Start(1);
    EXPECT_FALSE(view->IsRunning());
    wxListCtrl* list = view->Form()->protocol;
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemText(0, 3), "Connection failed.");
    EXPECT_THAT(list->GetItemText(1, 3).utf8_string(), MatchesRegex("Open:: \\(80040154, .+\\) "));
    // Removes the views of the document made here, leaving the fixture's own document and view.
    doc->DeleteAllViews();
}

} // namespace
