// regsvr: registers a component library (calls its DllRegisterServer) or, with -u, unregisters it
// (DllUnregisterServer), in the registry stand-in of the current user ($DRAVIK_REGISTRY when set).
#include "platform/com/ComInitialize.h"
#include "platform/system/SharedLibrary.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: regsvr [-u] <library>\n");
    return 2;
}

// The library is loaded by its absolute path, so that the path it registers for itself (the one the
// loader reports) is absolute too.
int Run(const std::string& path, bool unregister) {
    std::string errorText;
    auto library =
        platform::SharedLibrary::Open(std::filesystem::absolute(path).lexically_normal(), &errorText);
    if (!library) {
        std::fprintf(stderr, "regsvr: cannot load %s: %s\n", path.c_str(), errorText.c_str());
        return 1;
    }
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto* function = library->Function<HRESULT()>(entry);
    if (function == nullptr) {
        std::fprintf(stderr, "regsvr: %s was loaded, but the %s entry point was not found.\n", path.c_str(),
                     entry);
        return 1;
    }
    CoInitialize(nullptr);
    const HRESULT hr = function();
    CoUninitialize();
    if (FAILED(hr)) {
        std::fprintf(stderr, "regsvr: %s in %s failed with error code 0x%08X.\n", entry, path.c_str(),
                     static_cast<unsigned>(hr));
        return 1;
    }
    std::printf("%s in %s succeeded.\n", entry, path.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "-u") {
        return Run(argv[2], true);
    }
    if (argc == 2 && argv[1][0] != '-') {
        return Run(argv[1], false);
    }
    return Usage();
}
