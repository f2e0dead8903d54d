/*
 * Checks the control library's COM registration against a private registry. The first tests cover
 * the keys regsvr writes for the control, its two property pages, the type library and the
 * proxy/stub, and what unregistering removes. Another has a host create, save and reload the
 * control through those keys. A second fixture loads a copy of the library alone in a temporary
 * folder and calls its exports directly. It checks registration when the proxy/stub library is
 * absent or fails, the unload rule, and the trace lines the copy writes when its user interface
 * library is absent.
 */
#include "tests/connector/control/ControlTestSupport.h"
#include "tests/platform/com/ScopedApartment.h"
#include "tests/support/TestEnvironment.h"

#include "connector/control/IInternalConnector.h"
#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentRegistration.h"
#include "platform/com/MemoryStream.h"
#include "platform/com/PropertyPageInterfaces.h"
#include "platform/registry/Registry.h"
#include "platform/system/SharedLibrary.h"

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

// Path of a class's key under the classes root, with an optional subkey below it.
std::string ClassKey(const CLSID& clsid, std::string_view below = {}) {
    std::string key = ClassesRootKey("CLSID\\" + GuidToString(clsid));
    return below.empty() ? key : key + "\\" + std::string(below);
}

// A missing key yields a one-element marker naming the key, so a failed comparison shows which key
// was absent.
std::vector<std::string> Subkeys(const platform::Registry& registry, const std::string& key) {
    return registry.EnumerateSubkeys(key).value_or(std::vector<std::string>{"<missing " + key + ">"});
}

// Reads a key's default value, with the same missing-key marker.
std::string Default(const platform::Registry& registry, const std::string& key) {
    return registry.GetString(key, "").value_or("<missing " + key + ">");
}

// Every test registers into a registry of its own.
class RegistrationTest : public testing::Test {
protected:
    // Members are built in declaration order: the folder, then the variable pointing the registry
    // into it, and only then the registry object, so it is created after the variable is set.
    ScopedTempDir folder;
    ScopedEnv registryPath{"DRAVIK_REGISTRY", (folder.Path() / "registry").string()};
    platform::Registry registry;
    // Canonical so it compares equal to the path the registration stores under InprocServer32.
    const std::string library = std::filesystem::canonical(VARNEX_LIBRARY).string();
};

TEST_F(RegistrationTest, RegsvrWritesTheScriptsOfTheControlAndItsPages) {
    ASSERT_EQ(Regsvr(library), 0);

    const std::string control = ClassKey(CLSID_Varnex2);
    EXPECT_EQ(Default(registry, control), "Varnex2");
    // The control's key holds exactly these subkeys, in this order.
    EXPECT_EQ(Subkeys(registry, control),
              (std::vector<std::string>{"Control", "Implemented Categories", "InprocServer32", "Insertable",
                                        "MiscStatus", "ProgID", "Programmable", "ToolboxBitmap32", "TypeLib",
                                        "verb", "Version", "VersionIndependentProgID"}));
    EXPECT_EQ(Default(registry, control + "\\InprocServer32"), library);
    // The control is registered for the apartment threading model, as each page is below.
    EXPECT_EQ(registry.GetString(control + "\\InprocServer32", "ThreadingModel"), "Apartment");
    EXPECT_EQ(Default(registry, control + "\\ProgID"), "Varnex2.Varnex2.1");
    EXPECT_EQ(Default(registry, control + "\\VersionIndependentProgID"), "Varnex2.Varnex2");
    EXPECT_EQ(Default(registry, control + "\\ToolboxBitmap32"), library + ", 101");
    EXPECT_EQ(Default(registry, control + "\\MiscStatus"), "0");
    EXPECT_EQ(Default(registry, control + "\\MiscStatus\\1"), "132497");
    EXPECT_EQ(Default(registry, control + "\\TypeLib"), GuidToString(LIBID_VARNEX2Lib));
    EXPECT_EQ(Default(registry, control + "\\Version"), "1.1");
    // Exactly one verb is registered.
    EXPECT_EQ(Subkeys(registry, control + "\\verb"), std::vector<std::string>{"0"});
    EXPECT_EQ(Default(registry, control + "\\verb\\0"), "&Properties...,0,2");
    EXPECT_EQ(Subkeys(registry, control + "\\Implemented Categories"),
              (std::vector<std::string>{"{7DD95801-9882-11CF-9FA9-00AA006C42C4}",
                                        "{7DD95802-9882-11CF-9FA9-00AA006C42C4}"}));

    // The versioned ProgID names the class, points to its CLSID and is insertable. The
    // version-independent ProgID points to the same CLSID and names the versioned one as current.
    EXPECT_EQ(Default(registry, ClassesRootKey("Varnex2.Varnex2.1")), "Varnex2");
    EXPECT_EQ(Default(registry, ClassesRootKey("Varnex2.Varnex2.1\\CLSID")), GuidToString(CLSID_Varnex2));
    EXPECT_TRUE(registry.KeyExists(ClassesRootKey("Varnex2.Varnex2.1\\Insertable")));
    EXPECT_EQ(Default(registry, ClassesRootKey("Varnex2.Varnex2\\CLSID")), GuidToString(CLSID_Varnex2));
    EXPECT_EQ(Default(registry, ClassesRootKey("Varnex2.Varnex2\\CurVer")), "Varnex2.Varnex2.1");

    const std::pair<CLSID, std::string> pages[] = {{CLSID_PropConnection, "PropConnection"},
                                                   {CLSID_PropTransmission, "PropTransmission"}};
    // Each page gets a key named after it plus " Class", with only InprocServer32 and Programmable
    // below it, and both versioned and version-independent ProgIDs.
    for (const auto& [clsid, name] : pages) {
        const std::string page = ClassKey(clsid);
        EXPECT_EQ(Default(registry, page), name + " Class");
        EXPECT_EQ(Subkeys(registry, page), (std::vector<std::string>{"InprocServer32", "Programmable"}));
        EXPECT_EQ(Default(registry, page + "\\InprocServer32"), library);
        EXPECT_EQ(registry.GetString(page + "\\InprocServer32", "ThreadingModel"), "Apartment");
        EXPECT_EQ(Default(registry, ClassesRootKey("Varnex2." + name + ".1\\CLSID")), GuidToString(clsid));
        EXPECT_EQ(Default(registry, ClassesRootKey("Varnex2." + name + "\\CurVer")),
                  "Varnex2." + name + ".1");
    }

    // The type library is registered under version 1.1, the same as the control's Version key.
    const std::string typeLibrary = ClassesRootKey("TypeLib\\" + GuidToString(LIBID_VARNEX2Lib) + "\\1.1");
    EXPECT_EQ(Default(registry, typeLibrary), "Varnex 2.0 Type library");
    // The proxy/stub library beside the connector registered the marshalling of IInternalConnector.
    EXPECT_TRUE(registry.KeyExists(
        ClassesRootKey("Interface\\" + GuidToString(IID_IInternalConnector) + "\\ProxyStubClsid32")));
}

TEST_F(RegistrationTest, UnregistrationRemovesTheClassesButKeepsTheProxyStub) {
    ASSERT_EQ(Regsvr(library), 0);
    // The -u flag unregisters.
    ASSERT_EQ(Regsvr("-u " + library), 0);

    for (const CLSID& clsid : {CLSID_Varnex2, CLSID_PropConnection, CLSID_PropTransmission}) {
        EXPECT_FALSE(registry.KeyExists(ClassKey(clsid))) << GuidToString(clsid);
    }
    for (const char* progId :
         {"Varnex2.Varnex2", "Varnex2.Varnex2.1", "Varnex2.PropConnection", "Varnex2.PropConnection.1",
          "Varnex2.PropTransmission", "Varnex2.PropTransmission.1"}) {
        EXPECT_FALSE(registry.KeyExists(ClassesRootKey(progId))) << progId;
    }
    EXPECT_FALSE(registry.KeyExists(ClassesRootKey("TypeLib\\" + GuidToString(LIBID_VARNEX2Lib))));
    // The CLSID root itself remains; only the three classes' keys are gone.
    EXPECT_TRUE(registry.KeyExists(ClassesRootKey("CLSID")));
    // The interface entry from the proxy/stub registration survives unregistering the control.
    EXPECT_TRUE(registry.KeyExists(ClassesRootKey("Interface\\" + GuidToString(IID_IInternalConnector))));
}

TEST_F(RegistrationTest, AHostCreatesConfiguresSavesAndReloadsTheControlThroughTheRegistry) {
    ASSERT_EQ(Regsvr(library), 0);
    ScopedApartment apartment;
    ASSERT_EQ(apartment.Result(), S_OK);

    CLSID clsid{};
    // Resolves the version-independent ProgID through the registry, as a host does.
    ASSERT_EQ(CLSIDFromProgID(u"Varnex2.Varnex2", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_Varnex2);
    ComPtr<IDispatch> first;
    ASSERT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, first.ReceiveVoid()),
              S_OK);

    ASSERT_EQ(Put(*first.Get(), VarnexDispId::IOType, ComVariant::FromLong(5)), S_OK);
    ASSERT_EQ(Put(*first.Get(), VarnexDispId::Host, Text(u"127.0.0.1")), S_OK);
    ASSERT_EQ(Put(*first.Get(), VarnexDispId::Service, Text(u"8080#5000")), S_OK);
    ASSERT_EQ(Put(*first.Get(), VarnexDispId::Timeout, ComVariant::FromLong(-250)), S_OK);
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(first.QueryInterface(&persist), S_OK);
    ComPtr<MemoryStream> saved = MemoryStream::Create();
    // Saves through IPersistStreamInit with the dirty mark cleared.
    ASSERT_EQ(persist->Save(saved.Get(), 1), S_OK);

    ComPtr<IPersistStreamInit> second;
    ASSERT_EQ(CoCreateInstance(CLSID_Varnex2, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistStreamInit,
                               second.ReceiveVoid()),
              S_OK);
    ComPtr<IStream> stream;
    stream.Attach(SHCreateMemStream(saved->Bytes().data(), static_cast<UINT>(saved->Bytes().size())));
    // A second instance, created through the registry, loads the first one's bytes from a new
    // memory stream.
    ASSERT_EQ(second->Load(stream.Get()), S_OK);
    ComPtr<IDispatch> reloaded;
    ASSERT_EQ(second.QueryInterface(&reloaded), S_OK);
    EXPECT_EQ(GetLong(*reloaded.Get(), VarnexDispId::IOType), 5);
    EXPECT_EQ(GetText(*reloaded.Get(), VarnexDispId::Host), u"127.0.0.1");
    EXPECT_EQ(GetText(*reloaded.Get(), VarnexDispId::Service), u"8080#5000");
    EXPECT_EQ(GetLong(*reloaded.Get(), VarnexDispId::Timeout), -250);

    ComPtr<IPropertyPage> page;
    // The connection page can be created through its registration.
    EXPECT_EQ(CoCreateInstance(CLSID_PropConnection, nullptr, CLSCTX_INPROC_SERVER, IID_IPropertyPage,
                               page.ReceiveVoid()),
              S_OK);
}

// A copy of the connector in a folder of its own, without the proxy/stub library beside it, loaded
// into this process by its path as the object model loads it.
class LoneLibraryTest : public RegistrationTest {
protected:
    // Copies the library into a folder without the proxy/stub library, loads the copy by its path,
    // and looks up three exports that every test here relies on.
    void SetUp() override {
        std::filesystem::copy_file(VARNEX_LIBRARY, copyPath);
        std::string error;
        auto opened = platform::SharedLibrary::Open(copyPath.string(), &error);
        ASSERT_TRUE(opened) << error;
        copy.emplace(std::move(*opened));
        getClassObject = copy->Function<HRESULT(REFCLSID, REFIID, void**)>("DllGetClassObject");
        canUnloadNow = copy->Function<HRESULT()>("DllCanUnloadNow");
        registerServer = copy->Function<HRESULT()>("DllRegisterServer");
        ASSERT_NE(getClassObject, nullptr);
        ASSERT_NE(canUnloadNow, nullptr);
        ASSERT_NE(registerServer, nullptr);
    }

    // DllRegisterServer of the copy with its tracing on (the trace level belongs to the copy).
    HRESULT RegisterTraced() {
        // Removes the old log so only this registration's lines are found.
        std::filesystem::remove(TraceLogPath());
        // The trace level is set through a control made by the copy's own factory, since the level
        // belongs to the copy.
        ComPtr<IVarnex> control = CreateControl();
        EXPECT_TRUE(control);
        EXPECT_EQ(control->SetDebugLevel(3), S_OK);
        const HRESULT hr = registerServer();
        // Tracing is turned off again before returning, whatever the registration gave.
        EXPECT_EQ(control->SetDebugLevel(0), S_OK);
        return hr;
    }

    static std::filesystem::path TraceLogPath() {
        // The copy writes its trace to Varnex.log in the folder named by TMPDIR.
        return std::filesystem::path(std::getenv("TMPDIR")) / "Varnex.log";
    }

    // Reads the whole log; a missing file yields an empty string.
    static std::string TraceLog() {
        std::ifstream log(TraceLogPath());
        std::stringstream lines;
        lines << log.rdbuf();
        return lines.str();
    }

    // Creates the control through the copy's own factory, bypassing the registry.
    ComPtr<IVarnex> CreateControl() {
        ComPtr<IClassFactory> factory;
        EXPECT_EQ(getClassObject(CLSID_Varnex2, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
        ComPtr<IVarnex> control;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IVarnex, control.ReceiveVoid()), S_OK);
        return control;
    }

    ScopedTempDir libraryFolder;
    // Built from libraryFolder, so it must be declared after it.
    std::filesystem::path copyPath = libraryFolder.Path() / "libvarnex2.so";
    // Declared after the folder, so it is destroyed first: the copy is unloaded before its folder
    // is removed. It holds a library only once opening succeeded.
    std::optional<platform::SharedLibrary> copy;
    HRESULT (*getClassObject)(REFCLSID, REFIID, void**) = nullptr;
    HRESULT (*canUnloadNow)() = nullptr;
    HRESULT (*registerServer)() = nullptr;
};

TEST_F(LoneLibraryTest, RegistrationSucceedsWithoutTheProxyStubAndTracesIt) {
    // Registration still succeeds without the proxy/stub library.
    EXPECT_EQ(RegisterTraced(), S_OK);

    EXPECT_TRUE(registry.KeyExists(ClassKey(CLSID_Varnex2)));
    // No Interface key is written, since no proxy/stub library was there to register it.
    EXPECT_FALSE(registry.KeyExists(ClassesRootKey("Interface\\" + GuidToString(IID_IInternalConnector))));
    const std::string log = TraceLog();
    EXPECT_NE(log.find("Error   (00000485): LoadProxyStub -- Prox/Stub DLL not found!\n"), std::string::npos)
        << log;
}

TEST_F(LoneLibraryTest, AProxyStubThatFailsToRegisterIsTracedAndRegistrationSucceeds) {
    // Puts a proxy/stub library that fails its own registration beside the copy, under the name
    // the copy looks for.
    std::filesystem::copy_file(FAILING_PROXY_STUB_LIBRARY, libraryFolder.Path() / "libvarnexps.so");

    EXPECT_EQ(RegisterTraced(), S_OK);

    EXPECT_TRUE(registry.KeyExists(ClassKey(CLSID_Varnex2)));
    const std::string log = TraceLog();
    EXPECT_NE(log.find("LoadProxyStub -- Proxy/Stub DLL found in same folder as ActiveX\n"),
              std::string::npos)
        << log;
    EXPECT_NE(
        log.find("Error   (8002801d): DllRegisterServer -- Prox/Stub DLL not registered successfully!\n"),
        std::string::npos)
        << log;
    // The library was found but failed, so the not-found line must be absent.
    EXPECT_EQ(log.find("Prox/Stub DLL not found"), std::string::npos) << log;
}

TEST_F(LoneLibraryTest, TheLibraryCanUnloadOnlyWhenNoControlLives) {
    // Nothing lives yet, so the library may unload; a live control keeps it loaded.
    EXPECT_EQ(canUnloadNow(), S_OK);
    ComPtr<IVarnex> control = CreateControl();
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    control = nullptr;
    EXPECT_EQ(canUnloadNow(), S_OK);

    ComPtr<IClassFactory> factory;
    ASSERT_EQ(getClassObject(CLSID_Varnex2, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    // A lock taken through one factory outlives that factory: after it is released, unloading is
    // still refused until another factory unlocks.
    EXPECT_EQ(factory->LockServer(1), S_OK);
    factory = nullptr;
    EXPECT_EQ(canUnloadNow(), S_FALSE);
    ASSERT_EQ(getClassObject(CLSID_Varnex2, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    EXPECT_EQ(factory->LockServer(0), S_OK);
    factory = nullptr;
    EXPECT_EQ(canUnloadNow(), S_OK);

    // A live property page keeps the library loaded too, but the factory used to make it does not.
    for (const CLSID& clsid : {CLSID_PropConnection, CLSID_PropTransmission}) {
        ASSERT_EQ(getClassObject(clsid, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
        ComPtr<IPropertyPage> page;
        EXPECT_EQ(factory->CreateInstance(nullptr, IID_IPropertyPage, page.ReceiveVoid()), S_OK);
        factory = nullptr;
        EXPECT_EQ(canUnloadNow(), S_FALSE);
        page = nullptr;
        EXPECT_EQ(canUnloadNow(), S_OK);
    }
    ComPtr<IUnknown> none;
    // An interface ID is not a class the library serves.
    EXPECT_EQ(getClassObject(IID_IVarnex, IID_IClassFactory, none.ReceiveVoid()), CLASS_E_CLASSNOTAVAILABLE);
}

TEST_F(LoneLibraryTest, WithoutItsUserInterfaceLibraryTheDialogsFailAndAreTraced) {
    ComPtr<IVarnex> control = CreateControl();
    // At level 1 these error lines are traced.
    ASSERT_EQ(control->SetDebugLevel(1), S_OK);
    std::filesystem::remove(TraceLogPath());
    EXPECT_EQ(control->AboutBox(), HRESULT(0x8007007E));
    EXPECT_EQ(control->PropertyDialog(), HRESULT(0x8007007E));
    EXPECT_EQ(control->SetDebugLevel(0), S_OK);
    const std::string log = TraceLog();
    const std::string line = "Error   (8007007e): LoadVarnexUi -- User interface library not found!\n";
    // Searching again from just past the first hit requires a second line, one for each dialog.
    const size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(line, first + 1), std::string::npos) << log;
}

} // namespace
