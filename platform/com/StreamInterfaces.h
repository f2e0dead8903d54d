/*
 * Declares the stream interfaces as abstract classes. ISequentialStream carries Read and Write,
 * and IStream extends it with seeking, sizing, copying, commit and revert, region locks, Stat and
 * Clone. IStream names ISequentialStream as its Base, so one object can answer for both ids.
 */
#pragma once

#include "platform/com/Unknown.h"

// Byte streams, as persistence and marshalling use them.

inline constexpr DWORD STREAM_SEEK_SET = 0;
// Together with STREAM_SEEK_SET, these are the three origins for Seek: the start, the current
// position and the end.
inline constexpr DWORD STREAM_SEEK_CUR = 1;
inline constexpr DWORD STREAM_SEEK_END = 2;
inline constexpr DWORD STGTY_STREAM = 2;
inline constexpr DWORD STATFLAG_NONAME = 1;

// Filled by Stat: a name, a storage type and a size in bytes.
struct STATSTG {
    LPOLESTR pwcsName;
    DWORD type;
    uint64_t cbSize;
};

struct ISequentialStream : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};

    // S_FALSE when fewer bytes than asked were left.
    virtual HRESULT Read(void* buffer, ULONG size, ULONG* read) = 0;
    virtual HRESULT Write(const void* buffer, ULONG size, ULONG* written) = 0;
};

struct IStream : ISequentialStream {
    using Base = ISequentialStream;
    static constexpr IID kIid{0x0000000C, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // Moves by a signed offset from the chosen origin and can report the new absolute position.
    virtual HRESULT Seek(int64_t move, DWORD origin, uint64_t* position) = 0;
    virtual HRESULT SetSize(uint64_t size) = 0;
    virtual HRESULT CopyTo(IStream* target, uint64_t size, uint64_t* read, uint64_t* written) = 0;
    virtual HRESULT Commit(DWORD flags) = 0;
    virtual HRESULT Revert() = 0;
    virtual HRESULT LockRegion(uint64_t offset, uint64_t size, DWORD type) = 0;
    virtual HRESULT UnlockRegion(uint64_t offset, uint64_t size, DWORD type) = 0;
    virtual HRESULT Stat(STATSTG* statistics, DWORD flags) = 0;
    virtual HRESULT Clone(IStream** copy) = 0;
};

// Short names for the interface ids, in the IID_ form that callers pass to QueryInterface.
inline constexpr const IID& IID_ISequentialStream = ISequentialStream::kIid;
inline constexpr const IID& IID_IStream = IStream::kIid;
