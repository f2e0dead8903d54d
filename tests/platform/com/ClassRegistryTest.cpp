/*
 * Tests class registration and creation. The regsvr command writes and removes the test
 * component's keys, and CoCreateInstance and CLSIDFromProgID then use them. DllCanUnloadNow must
 * count only that library's objects. The test also checks the codes for a class that is not
 * registered, a missing library, no apartment and refused aggregation. The fixture points
 * DRAVIK_REGISTRY at a file in a temporary folder of each test. Regsvr runs the command through
 * std::system, so the command sees that variable and the current working folder.
 */
#include "tests/platform/com/ComTestSupport.h"

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComVariant.h"
#include "platform/com/ComponentRegistration.h"
#include "platform/com/ControlInterfaces.h"
#include "platform/com/MemoryStream.h"
#include "platform/registry/Registry.h"
#include "platform/system/SharedLibrary.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

// Output is discarded, so only the exit code is checked. The result is -1 when the command did not
// exit normally.
int Regsvr(const std::string& arguments) {
    const std::string command = std::string(REGSVR_COMMAND) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

HRESULT InvokeMethod(IDispatch& object, DISPID id, WORD flags, std::vector<ComVariant> arguments,
                     VARIANT* result) {
    // IDispatch::Invoke takes arguments last first, so {2, 40} is passed as rgvarg {40, 2}.
    std::vector<VARIANT> reversed(arguments.rbegin(), arguments.rend());
    DISPID named = DISPID_PROPERTYPUT;
    // A property put must name its one argument DISPID_PROPERTYPUT, so a named argument is counted
    // only for DISPATCH_PROPERTYPUT and is zero for other calls.
    DISPPARAMS params{reversed.data(), &named, static_cast<UINT>(reversed.size()),
                      flags == DISPATCH_PROPERTYPUT ? 1u : 0u};
    return object.Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, result, nullptr, nullptr);
}

// Each test registers into a registry of its own, so what one registers is never there for another.
class ClassRegistry : public testing::Test {
protected:
    // Declared before registry_, so the folder exists before the variable names a file inside it,
    // and it is destroyed after the variable is restored.
    const testing_support::ScopedTempDir folder_;
    const testing_support::ScopedEnv registry_{"DRAVIK_REGISTRY", (folder_.Path() / "registry").string()};
};

// Registered with the real regsvr command and created by ProgID and class id, as the program creates
// the connector, then called by DISPID.
TEST_F(ClassRegistry, RegsvrRegistersAndCoCreateInstanceCreates) {
    // A marshalling test leaves its proxy factory, an object of the library, for the rest of its process.
    testing_support::RunInProcessOfItsOwn([&] {
        ScopedApartment apartment;
        ASSERT_EQ(Regsvr(COM_TEST_COMPONENT), 0);

        platform::Registry registry;
        const std::string classKey = ClassesRootKey("CLSID\\" + GuidToString(CLSID_TestTarget));
        // The value read with an empty name must be the library path.
        EXPECT_EQ(registry.GetString(classKey + "\\InprocServer32", ""), std::string(COM_TEST_COMPONENT));
        EXPECT_EQ(registry.GetString(classKey + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_EQ(registry.GetString(ClassesRootKey("ComTest.Target\\CurVer"), ""), "ComTest.Target.1");
        EXPECT_TRUE(registry.KeyExists(classKey + "\\Implemented Categories\\" +
                                       GuidToString(CATID_SafeForScripting)));

        // The ProgID without a version and the versioned one must both resolve to the same class
        // id.
        for (const char16_t* progId : {u"ComTest.Target", u"ComTest.Target.1"}) {
            CLSID clsid{};
            ASSERT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
            EXPECT_EQ(clsid, CLSID_TestTarget);
        }

        ComPtr<IDispatch> object;
        ASSERT_EQ(CoCreateInstance(CLSID_TestTarget, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   object.ReceiveVoid()),
                  S_OK);
        // GetIDsOfNames takes non-const name pointers, so the name is kept in a mutable string.
        std::u16string name = u"ADD";
        LPOLESTR names[] = {name.data()};
        DISPID add = 0;
        ASSERT_EQ(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &add), S_OK);
        ComVariant sum;
        ASSERT_EQ(InvokeMethod(*object, add, DISPATCH_METHOD,
                               {ComVariant::FromLong(2), ComVariant::FromLong(40)}, &sum),
                  S_OK);
        EXPECT_EQ(sum.lVal, 42);
        ComVariant text = ComVariant::FromBstr(SysAllocString(u"device"));
        // DISPID 1 is used without a name lookup; a put and then a get on it must return the same
        // text.
        ASSERT_EQ(InvokeMethod(*object, 1, DISPATCH_PROPERTYPUT, {text}, nullptr), S_OK);
        ComVariant back;
        ASSERT_EQ(InvokeMethod(*object, 1, DISPATCH_PROPERTYGET, {}, &back), S_OK);
        EXPECT_EQ(std::u16string(back.bstrVal), u"device");

        // The library CoCreateInstance loaded is the one a second load finds: its lock count is shared.
        auto library = platform::SharedLibrary::Open(COM_TEST_COMPONENT);
        ASSERT_TRUE(library);
        auto* canUnloadNow = library->Function<HRESULT()>("DllCanUnloadNow");
        ASSERT_NE(canUnloadNow, nullptr);
        EXPECT_EQ(canUnloadNow(), S_FALSE) << "an object of the library is alive";
        ComPtr<IStream> platformObject;
        // A platform object stays alive across the release below. The S_OK that follows therefore
        // shows that only the test library's objects count.
        platformObject.Attach(SHCreateMemStream(nullptr, 0));
        object = nullptr;
        EXPECT_EQ(canUnloadNow(), S_OK) << "objects of other libraries do not count";

        // After unregistering, creation by class id fails and the ProgID no longer resolves.
        ASSERT_EQ(Regsvr(std::string("-u ") + COM_TEST_COMPONENT), 0);
        ComPtr<IDispatch> none;
        EXPECT_EQ(CoCreateInstance(CLSID_TestTarget, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                   none.ReceiveVoid()),
                  REGDB_E_CLASSNOTREG);
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(u"ComTest.Target", &clsid), CO_E_CLASSSTRING);
    });
}

// A registry named without a folder is the file of that name in the working folder regsvr runs in.
TEST_F(ClassRegistry, RegsvrWritesARegistryNamedWithoutAFolderInTheWorkingFolder) {
    // regsvr inherits this working folder, so the name "reg.ini" resolves to the file that
    // registry opens by its full path.
    const testing_support::ScopedCurrentDir inFolder(folder_.Path());
    const testing_support::ScopedEnv relative("DRAVIK_REGISTRY", "reg.ini");
    const platform::Registry registry((folder_.Path() / "reg.ini").string());
    const std::string serverKey =
        ClassesRootKey("CLSID\\" + GuidToString(CLSID_TestTarget) + "\\InprocServer32");

    ASSERT_EQ(Regsvr(COM_TEST_COMPONENT), 0);
    EXPECT_EQ(registry.GetString(serverKey, ""), std::string(COM_TEST_COMPONENT));
    // The lock file is created beside the registry file in the same folder.
    EXPECT_TRUE(std::filesystem::exists(folder_.Path() / "reg.ini.lock"));

    ASSERT_EQ(Regsvr(std::string("-u ") + COM_TEST_COMPONENT), 0);
    EXPECT_FALSE(registry.KeyExists(serverKey));
}

TEST_F(ClassRegistry, RegsvrReportsWhatItCannotDo) {
    // A missing library, no argument at all, and a file that is not a shared library must each
    // give a nonzero exit code.
    EXPECT_NE(Regsvr("/nonexistent/libnothing.so"), 0);
    EXPECT_NE(Regsvr(""), 0) << "usage";
    EXPECT_NE(Regsvr(REGSVR_COMMAND), 0) << "not a library";
}

TEST_F(ClassRegistry, CreationFailuresAreReported) {
    ComPtr<IUnknown> object;
    // The new thread never initialized an apartment, so creation fails with CO_E_NOTINITIALIZED.
    std::thread([&] {
        EXPECT_EQ(CoCreateInstance(CLSID_TestTarget, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                                   object.ReceiveVoid()),
                  CO_E_NOTINITIALIZED);
    }).join();

    ScopedApartment apartment;
    // Nothing has been registered yet in this test's registry.
    EXPECT_EQ(
        CoCreateInstance(CLSID_TestTarget, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.ReceiveVoid()),
        REGDB_E_CLASSNOTREG);

    constexpr CLSID kMissingLibrary{
        0x3F1A2B01, 0x77C4, 0x4D2E, {0x9B, 0x10, 0x52, 0x6A, 0x01, 0x00, 0x00, 0x09}};
    // Registering a library path that does not exist succeeds; the failure appears only when
    // creation tries to load it.
    ASSERT_EQ(RegisterInprocServer({kMissingLibrary, "Gone", "ComTest.Gone.1", "ComTest.Gone"},
                                   "/nonexistent/libgone.so"),
              S_OK);
    EXPECT_EQ(
        CoCreateInstance(kMissingLibrary, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.ReceiveVoid()),
        CO_E_DLLNOTFOUND);

    ASSERT_EQ(com_test::RegisterTestComponent(), S_OK);
    auto outer = com_test::CreateTestTarget();
    ASSERT_TRUE(outer);
    // Passing an outer unknown asks for aggregation, which the test component refuses.
    EXPECT_EQ(CoCreateInstance(CLSID_TestTarget, outer.Get(), CLSCTX_INPROC_SERVER, IID_IUnknown,
                               object.ReceiveVoid()),
              CLASS_E_NOAGGREGATION);
    CLSID clsid{};
    // Both a name with a space and one with a backslash give CO_E_CLASSSTRING.
    EXPECT_EQ(CLSIDFromProgID(u"No Such.Class", &clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(CLSIDFromProgID(u"ComTest\\Target", &clsid), CO_E_CLASSSTRING);
}

} // namespace
