/*
 * Wraps one dlopen handle with move-only ownership. A move takes the pointer and leaves null
 * behind, and Close runs dlclose only on a non-null handle, so a moved-from object's destructor
 * does nothing.
 */
#include "platform/system/SharedLibrary.h"

#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"

#include <dlfcn.h>
#include <utility>

namespace platform {

std::optional<SharedLibrary> SharedLibrary::Open(const std::string& path, std::string* errorText) {
    // RTLD_NOW resolves every symbol at open, so a missing dependency fails here rather than at a
    // later call; RTLD_LOCAL keeps its symbols out of the lookup for libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        if (errorText != nullptr) {
            *errorText = reason != nullptr ? reason : "";
        }
        SetLastError(ERROR_MOD_NOT_FOUND);
        return std::nullopt;
    }
    return SharedLibrary(handle);
}

SharedLibrary::SharedLibrary(SharedLibrary&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)) {}

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    // Self-assignment would otherwise close the handle it then keeps.
    if (this != &other) {
        Close();
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

SharedLibrary::~SharedLibrary() {
    Close();
}

void* SharedLibrary::Symbol(const char* name) const {
    void* symbol = handle_ != nullptr ? dlsym(handle_, name) : nullptr;
    // A moved-from or closed object also lands here, with ERROR_PROC_NOT_FOUND.
    if (symbol == nullptr) {
        SetLastError(ERROR_PROC_NOT_FOUND);
    }
    return symbol;
}

void SharedLibrary::Close() {
    if (handle_ != nullptr) {
        dlclose(std::exchange(handle_, nullptr));
    }
}

} // namespace platform
