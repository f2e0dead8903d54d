#include "app/CommandIds.h"
#include "app/view/DravikForm.h"
#include "tests/app/view/DravikViewFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

class DravikViewHeldPacketsTest : public DravikViewTest {
protected:
    // The protocol's texts, oldest first.
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const ProtocolLine& line : Lines()) {
            texts.insert(texts.begin(), line.text);
        }
        return texts;
    }
    bool HasText(const std::string& text) const {
        const std::vector<std::string> texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    void StopFromTheMenu() {
        wxCommandEvent stop(wxEVT_MENU, command_ids::ID_COMMUNICATION_STOP);
        view_->ProcessEvent(stop);
    }
};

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
