// A host that runs no toolkit of its own (no wx in this program): the connector starts one inside
// its user-interface library when it first shows a window. The About box is closed as a user
// would, with Escape typed through XTest, from a GLib timeout queued before the modal call.
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/platform/com/ScopedApartment.h"
#include "tests/support/TestEnvironment.h"

#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ClassRegistry.h"
#include "platform/x11/DisplayConnection.h"
#include "platform/x11/KeyPlayer.h"
#include "platform/x11/VirtualKeys.h"
#include "platform/x11/WindowSearch.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

// The toolkit that the connector starts in a host without one keeps its one-time allocations
// (image and animation handlers, modules) for the life of the process: nothing shuts it down, as a
// toolkit cannot be started again. Only this program's leak check is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libwx_baseu-3.2.so\nleak:libwx_gtk3u_core-3.2.so\n";
}

namespace {

using namespace control_test;

// Waits for a shown window titled "About", notes it, and types Escape into it.
class AboutBoxCloser {
public:
    AboutBoxCloser() { g_timeout_add(50, &AboutBoxCloser::Poll, this); }

    bool Found() const { return found_; }

private:
    static gboolean Poll(gpointer self) {
        auto& closer = *static_cast<AboutBoxCloser*>(self);
        platform::x11::DisplayConnection display;
        closer.found_ = platform::x11::FindWindowByTitle(display.Get(), "About") != 0;
        // Escape goes out after the box was seen, or after 5 s so that a box that never shows
        // its title cannot hang the test.
        if (!closer.found_ && ++closer.polls_ < 100) {
            return G_SOURCE_CONTINUE;
        }
        platform::x11::KeyPlayer keys;
        keys.SendKey(platform::x11::VK_ESCAPE, false);
        keys.SendKey(platform::x11::VK_ESCAPE, true);
        keys.Flush();
        return G_SOURCE_REMOVE;
    }

    bool found_ = false;
    int polls_ = 0;
};

TEST(UiHostWithoutToolkit, AboutBoxStartsTheToolkitShowsTheBoxAndStaysOnItsThread) {
    testing_support::ScopedTempDir folder;
    testing_support::ScopedEnv registryPath{"DRAVIK_REGISTRY", (folder.Path() / "registry").string()};
    const std::string command = std::string(REGSVR_COMMAND) + " " +
                                std::filesystem::canonical(VARNEX_LIBRARY).string() + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ScopedApartment apartment;
    ComPtr<IDispatch> control;
    ASSERT_EQ(
        CoCreateInstance(CLSID_Varnex2, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, control.ReceiveVoid()),
        S_OK);

    for (int round = 0; round < 2; ++round) {
        AboutBoxCloser closer;
        EXPECT_EQ(Call(*control.Get(), VarnexDispId::AboutBox, DISPATCH_METHOD, {}), S_OK) << round;
        EXPECT_TRUE(closer.Found()) << round;
    }

    HRESULT elsewhere = S_OK;
    std::thread([&] {
        elsewhere = Call(*control.Get(), VarnexDispId::AboutBox, DISPATCH_METHOD, {});
    }).join();
    EXPECT_EQ(elsewhere, RPC_E_WRONG_THREAD);
}

} // namespace
