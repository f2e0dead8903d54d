#include "connector/control/VarnexDispIds.h"
#include "tests/app/view/DravikViewFixture.h"
#include "tests/support/TestEnvironment.h"

#include <gmock/gmock.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The connector registered from a folder of its own, without its proxy/stub library: it opens,
// but listen mode cannot hand its internal interface to the receive thread, so StartListen fails
// after a successful Open.
class ListenRefusedTest : public DravikViewTest {
protected:
    std::string ConnectorLibrary() const override {
        const fs::path folder = testing_support::ScratchRoot() / "lone-connector";
        const fs::path copy = folder / fs::path(VARNEX_LIBRARY).filename();
        fs::create_directories(folder);
        fs::copy_file(VARNEX_LIBRARY, copy, fs::copy_options::overwrite_existing);
        return copy.string();
    }

    static size_t TemporaryLogFiles() {
        size_t count = 0;
        for (const auto& entry : fs::directory_iterator(std::getenv("TMPDIR"))) {
            count += entry.path().filename().string().rfind("DKE", 0) == 0 ? 1 : 0;
        }
        return count;
    }
};

TEST_F(ListenRefusedTest, AnOpenControlThatCannotListenIsNoStartAndLeavesNothingOpen) {
    testing_support::ScopedTempDir logs;
    EnableLog(logs.Path());
    Settings().Varnex.ConnectionRetries = 1;
    const size_t before = TemporaryLogFiles();
    view_->Start(1);
    EXPECT_FALSE(view_->IsRunning());
    EXPECT_EQ(CountLines("Open::"), 2u) << "the second attempt fails as the first, not on an open control";
    EXPECT_EQ(CountLines("retrying..."), 1u);
    EXPECT_EQ(Lines()[0].text, "Connection failed.");
    // StartListen's failure: the internal interface has no proxy to cross to the receive thread.
    EXPECT_THAT(Lines()[1].text, testing::StartsWith("Open:: (80040155, "));
    bool open = true;
    ASSERT_EQ(view_->Connector().GetBool(VarnexDispId::IsOpen, open), S_OK);
    EXPECT_FALSE(open);
    EXPECT_EQ(TemporaryLogFiles(), before);
    EXPECT_EQ(view_->LogFile().NextLogFileName().Compare("---"), 0);
}

} // namespace
