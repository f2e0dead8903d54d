#pragma once

#include <optional>
#include <string>

namespace platform {

// A shared library loaded by path (dlopen with RTLD_NOW | RTLD_LOCAL), closed when the last
// owner lets go of it. Movable, not copyable.
class SharedLibrary {
public:
    // nullopt with last error ERROR_MOD_NOT_FOUND (126) when it cannot be loaded; errorText, when
    // given, receives the loader's own explanation for traces.
    static std::optional<SharedLibrary> Open(const std::string& path, std::string* errorText = nullptr);

    SharedLibrary(SharedLibrary&& other) noexcept;
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    // The exported symbol, or nullptr with last error ERROR_PROC_NOT_FOUND (127).
    void* Symbol(const char* name) const;

    // The exported function as a pointer of the given type, e.g.
    // library.Function<HRESULT(const CLSID&, const IID&, void**)>("DllGetClassObject").
    template <typename Signature>
    Signature* Function(const char* name) const {
        return reinterpret_cast<Signature*>(Symbol(name));
    }

    // Unloads now; the object is empty afterwards.
    void Close();

private:
    explicit SharedLibrary(void* handle) : handle_(handle) {}

    void* handle_ = nullptr;
};

} // namespace platform
