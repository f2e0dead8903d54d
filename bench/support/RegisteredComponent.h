#pragma once

#include <filesystem>
#include <functional>

namespace bench_support {

// Runs a bench executable's benchmarks against a component library registered (with whatever it
// registers itself, such as its proxy/stub library) in a registry file of the bench's own, inside
// a scratch folder that is removed at the end. `prepare` may place files in that folder first.
int RunWithRegisteredComponent(int argc, char** argv, const char* library,
                               const std::function<void(const std::filesystem::path&)>& prepare = {});

} // namespace bench_support
