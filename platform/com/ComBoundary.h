#pragma once

#include "platform/com/HResult.h"

#include <utility>

// Where a call crosses between a component and its host (a class factory, an interface method, an
// object-model function, a call out to a host's sink), no C++ exception may pass: the other side
// expects an HRESULT, and an exception unwinding through it ends the process. Running out of
// descriptors, memory or threads is a failure the caller can report, and the process lives on.

// The HRESULT of the exception being handled; call it only inside a catch block.
//   std::bad_alloc, std::length_error                         E_OUTOFMEMORY
//   std::system_error of an errno: ENOMEM, EAGAIN              E_OUTOFMEMORY (memory, threads)
//                                  any other                   its HRESULT (EMFILE: 0x80070004)
//   anything else                                              E_UNEXPECTED
HRESULT HResultFromCaughtException() noexcept;

// Runs body (which returns an HRESULT) and returns its result, or the HRESULT of the exception
// that would have left it. Wrap the whole of an entry point, so that what it changed is undone
// by the destructors of its own scope before the caller sees the failure.
template <class Body>
HRESULT ComBoundary(Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (...) {
        return HResultFromCaughtException();
    }
}
