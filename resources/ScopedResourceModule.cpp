#include "resources/ScopedResourceModule.h"

namespace {

const CResourceModule* innermost = nullptr;

} // namespace

CScopedResourceModule::CScopedResourceModule(const CResourceModule& module) : previous_(innermost) {
    innermost = &module;
}

CScopedResourceModule::~CScopedResourceModule() {
    innermost = previous_;
}

const CResourceModule* CScopedResourceModule::Innermost() {
    return innermost;
}
