/*
 * Finds the HRESULT for the exception being handled by rethrowing it and catching it by type, for
 * ComBoundary's catch-all.
 */
#include "platform/com/ComBoundary.h"

#include "platform/errors/ErrnoMap.h"

#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>

HRESULT HResultFromCaughtException() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::length_error&) {
        return E_OUTOFMEMORY;
    } catch (const std::system_error& error) {
        const std::error_code code = error.code();
        // Codes from other categories, and values of zero or less, are not errnos, so they get
        // E_UNEXPECTED.
        if ((code.category() != std::generic_category() && code.category() != std::system_category()) ||
            code.value() <= 0) {
            return E_UNEXPECTED;
        }
        // pthread_create's EAGAIN is a shortage, not the busy device the general map takes it for.
        if (code.value() == ENOMEM || code.value() == EAGAIN) {
            return E_OUTOFMEMORY;
        }
        return platform::HResultFromErrno(code.value());
    } catch (...) {
        return E_UNEXPECTED;
    }
}
