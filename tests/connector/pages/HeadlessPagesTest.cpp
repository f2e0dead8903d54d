// A host without a display uses the registered connector and its pages; no toolkit is loaded.
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/connector/control/PropertyNotifyRecorder.h"
#include "tests/platform/com/ScopedApartment.h"
#include "tests/support/TestEnvironment.h"

#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/PropertyPageInterfaces.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

using namespace control_test;
using testing_support::ScopedEnv;
using testing_support::ScopedTempDir;

// The toolkit's libraries mapped into this process.
std::vector<std::string> ToolkitLibrariesLoaded() {
    // Each line of the process's memory map ends with the mapped file's path after the last space.
    std::ifstream maps("/proc/self/maps");
    std::vector<std::string> found;
    for (std::string line; std::getline(maps, line);) {
        for (const char* name : {"libwx_", "libgtk-", "libgdk-"}) {
            if (line.find(name) != std::string::npos) {
                found.push_back(line.substr(line.rfind(' ') + 1));
            }
        }
    }
    return found;
}

class HeadlessPagesTest : public testing::Test {
protected:
    void SetUp() override {
        // Registers the connector library with the registry command before any instance is made;
        // the command's output is discarded.
        const std::string command = std::string(REGSVR_COMMAND) + " " +
                                    std::filesystem::canonical(VARNEX_LIBRARY).string() + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // The raw status from system must be unpacked to tell a normal exit with code 0 from a
        // signal.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ASSERT_EQ(apartment.Result(), S_OK);
        ASSERT_EQ(CoCreateInstance(CLSID_Varnex2, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   control.ReceiveVoid()),
                  S_OK);
    }

    ScopedTempDir folder;
    // Members are built in declaration order, so folder exists before its path is used here. The
    // registry and the removed display variables are in place before the apartment and the
    // control. The control, declared last, is released first.
    ScopedEnv registryPath{"DRAVIK_REGISTRY", (folder.Path() / "registry").string()};
    ScopedEnv noDisplay{"DISPLAY", std::nullopt};
    ScopedEnv noWayland{"WAYLAND_DISPLAY", std::nullopt};
    ScopedApartment apartment;
    ComPtr<IDispatch> control;
};

TEST_F(HeadlessPagesTest, AControlIsOpenedAndUsedWithoutTheToolkit) {
    ASSERT_EQ(Put(*control.Get(), VarnexDispId::IOType, ComVariant::FromLong(1)), S_OK);
    ASSERT_EQ(Call(*control.Get(), VarnexDispId::Open, DISPATCH_METHOD, {}), S_OK);
    ComVariant written;
    EXPECT_EQ(Call(*control.Get(), VarnexDispId::Write, DISPATCH_METHOD,
                   {ComVariant::FromLong(3), ComVariant::FromLong(100), Text(u"abc")}, &written),
              S_OK);
    EXPECT_EQ(Call(*control.Get(), VarnexDispId::Close, DISPATCH_METHOD, {}), S_OK);
    // Checked after Close, so a toolkit loaded at any point during open, write or close would show
    // up.
    EXPECT_EQ(ToolkitLibrariesLoaded(), std::vector<std::string>{});
}

TEST_F(HeadlessPagesTest, PagesCreatedByClassIdLoadAndApplyWithoutAWindow) {
    ComPtr<PropertyNotifyRecorder> sink = PropertyNotifyRecorder::Create();
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(control.QueryInterface(&container), S_OK);
    ComPtr<IConnectionPoint> point;
    ASSERT_EQ(container->FindConnectionPoint(IID_IPropertyNotifySink, &point), S_OK);
    DWORD cookie = 0;
    // The advised sink records any property change request the pages make while applying.
    ASSERT_EQ(point->Advise(sink.Get(), &cookie), S_OK);

    for (const CLSID& clsid : {CLSID_PropConnection, CLSID_PropTransmission}) {
        ComPtr<IPropertyPage> page;
        ASSERT_EQ(
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.ReceiveVoid()),
            S_OK);
        IUnknown* objects[] = {control.Get()};
        EXPECT_EQ(page->SetObjects(1, objects), S_OK);
        // A page that was just given its objects and never edited is not dirty.
        EXPECT_EQ(page->IsPageDirty(), S_FALSE);
        EXPECT_EQ(page->Apply(), S_OK);
        // Detaches the control before the page is released.
        EXPECT_EQ(page->SetObjects(0, nullptr), S_OK);
    }
    // Applying a clean page asked for no property change.
    EXPECT_EQ(sink->requested, std::vector<DISPID>{});
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    EXPECT_EQ(ToolkitLibrariesLoaded(), std::vector<std::string>{});
}

TEST_F(HeadlessPagesTest, WithoutADisplayTheDialogsFailWithTheirTraceLineAndTheHostLives) {
    // The toolkit stays loaded for the rest of the process once a dialog tried it: a process of its own.
    testing_support::RunInProcessOfItsOwn([&] {
        ASSERT_EQ(
            Call(*control.Get(), VarnexDispId::SetDebugLevel, DISPATCH_METHOD, {ComVariant::FromLong(1)}),
            S_OK);
        // With debug level 1, the trace lines are read back from this file in TMPDIR.
        const std::filesystem::path log = std::filesystem::path(std::getenv("TMPDIR")) / "Varnex.log";
        // Removed first, so lines from an earlier run are not counted.
        std::filesystem::remove(log);
        // Two rounds of both dialogs: each of the four calls, repeated ones included, must fail
        // and leave its own trace line.
        for (int round = 0; round < 2; ++round) {
            for (DISPID dialog : {VarnexDispId::AboutBox, VarnexDispId::PropertyDialog}) {
                EXPECT_EQ(Call(*control.Get(), dialog, DISPATCH_METHOD, {}), HRESULT(0x80070032)) << dialog;
            }
        }
        ASSERT_EQ(
            Call(*control.Get(), VarnexDispId::SetDebugLevel, DISPATCH_METHOD, {ComVariant::FromLong(0)}),
            S_OK);

        std::ifstream lines(log);
        int failures = 0;
        for (std::string line; std::getline(lines, line);) {
            // Each matching line adds one, since the bool counts as 0 or 1.
            failures += line.ends_with("Error   (80070032): LoadVarnexUi -- User interface not available!");
        }
        EXPECT_EQ(failures, 4);
        // The host goes on using the control.
        EXPECT_EQ(Put(*control.Get(), VarnexDispId::Baud, Text(u"19200")), S_OK);
    });
}

} // namespace
