#pragma once

#include "platform/com/StreamInterfaces.h"
#include "platform/com/Variant.h"

#include <cstdint>

// The typed values of the persisted property stream, all little-endian: a 16-bit VARTYPE, then
// VT_I2 and VT_BOOL in two bytes (a boolean as 0xFFFF or 0), VT_I4 and VT_UI4 in four, VT_BSTR as
// a 32-bit byte count that includes the two-byte terminator (0 for a null text) followed by that
// many bytes of UTF-16 ending in a NUL character.

// The largest text the loader accepts, in bytes with the terminator.
inline constexpr uint32_t kMaxStreamTextBytes = 1u << 20;

HRESULT WriteStreamUInt32(IStream& stream, uint32_t value);
HRESULT ReadStreamUInt32(IStream& stream, uint32_t* value);

// E_INVALIDARG for a value of a type the stream cannot carry; else the stream's failure.
HRESULT WriteStreamValue(IStream& stream, const VARIANT& value);

// Reads one value of the type the stream names. E_FAIL when the stream ends early, names a type
// it cannot carry, or holds a text whose byte count is odd, too small, above
// kMaxStreamTextBytes or not followed by a terminated text. Nothing is allocated beyond the
// bytes actually read.
HRESULT ReadStreamValue(IStream& stream, VARIANT* value);
