/*
 * Registers a component library into a private registry, then runs the bench's benchmarks against
 * it. It makes a scratch folder, points DRAVIK_REGISTRY at a registry file inside it, loads the
 * library and calls its DllRegisterServer. If registration succeeds, it calls the optional prepare
 * callback and then runs Google Benchmark. The folder is removed on every path after it was
 * created. The exit code is 0 only when registration succeeded.
 */
#include "bench/support/RegisteredComponent.h"

#include "platform/com/HResult.h"
#include "platform/system/SharedLibrary.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace bench_support {
namespace {

bool RegisterComponent(const std::filesystem::path& folder, const char* library) {
    // The variable is set before the library is loaded, so whatever DllRegisterServer registers
    // lands in the scratch folder's registry file. The final 1 overwrites any value already in the
    // environment.
    setenv("DRAVIK_REGISTRY", (folder / "registry").c_str(), 1);
    auto component = platform::SharedLibrary::Open(library);
    // Registration fails if the library cannot be opened or does not export DllRegisterServer, as
    // well as when that function returns a failing HRESULT.
    auto* registerServer = component ? component->Function<HRESULT()>("DllRegisterServer") : nullptr;
    return registerServer != nullptr && SUCCEEDED(registerServer());
}

} // namespace

int RunWithRegisteredComponent(int argc, char** argv, const char* library,
                               const std::function<void(const std::filesystem::path&)>& prepare) {
    std::string folder = (std::filesystem::temp_directory_path() / "bench-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX in place, so folder names the created directory from
    // here on.
    if (mkdtemp(folder.data()) == nullptr) {
        return 1;
    }
    // The result stays 1 when registration fails; benchmarks then never run.
    int result = 1;
    if (RegisterComponent(folder, library)) {
        if (prepare) {
            prepare(folder);
        }
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        result = 0;
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return result;
}

} // namespace bench_support
