#pragma once

#include "platform/com/ComInitialize.h"

// CoInitialize for the scope of a test or a thread, as a host does before creating a component.
class ScopedApartment {
public:
    ScopedApartment() : result_(CoInitialize(nullptr)) {}
    ~ScopedApartment() {
        if (SUCCEEDED(result_)) {
            CoUninitialize();
        }
    }
    ScopedApartment(const ScopedApartment&) = delete;
    ScopedApartment& operator=(const ScopedApartment&) = delete;

    HRESULT Result() const { return result_; }

private:
    HRESULT result_;
};
