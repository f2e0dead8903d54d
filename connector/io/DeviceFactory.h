#pragma once

#include "connector/io/BaseIO.h"

#include <cstdint>
#include <memory>

// Creates the closed device of a holder type code (e_HolderType). Sets `result` to S_OK,
// E_INVALIDARG for an unknown code or E_OUTOFMEMORY; returns no device on failure.
std::unique_ptr<CBaseIO> CreateDevice(int32_t type, HRESULT& result);
