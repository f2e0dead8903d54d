#pragma once

#include "platform/com/ComObject.h"
#include "platform/com/StreamInterfaces.h"

#include <memory>
#include <vector>

// An IStream over bytes in memory: persistence saves into it and loads from it, and marshalling hands
// interfaces between threads in it. Clones share the bytes and keep their own position.
class MemoryStream final : public ComObject<MemoryStream, IStream> {
public:
    // `attachment` lives as long as the stream and its clones (a marshal stream's packet, which is given
    // up when the stream is released without being unmarshalled).
    explicit MemoryStream(std::shared_ptr<std::vector<BYTE>> bytes = std::make_shared<std::vector<BYTE>>(),
                          uint64_t position = 0, std::shared_ptr<const void> attachment = nullptr);

    HRESULT Read(void* buffer, ULONG size, ULONG* read) override;
    HRESULT Write(const void* buffer, ULONG size, ULONG* written) override;
    HRESULT Seek(int64_t move, DWORD origin, uint64_t* position) override;
    HRESULT SetSize(uint64_t size) override;
    HRESULT CopyTo(IStream* target, uint64_t size, uint64_t* read, uint64_t* written) override;
    HRESULT Commit(DWORD flags) override;
    HRESULT Revert() override;
    HRESULT LockRegion(uint64_t offset, uint64_t size, DWORD type) override;
    HRESULT UnlockRegion(uint64_t offset, uint64_t size, DWORD type) override;
    HRESULT Stat(STATSTG* statistics, DWORD flags) override;
    HRESULT Clone(IStream** copy) override;

    // The bytes written so far.
    const std::vector<BYTE>& Bytes() const { return *bytes_; }

private:
    std::shared_ptr<std::vector<BYTE>> bytes_;
    uint64_t position_;
    std::shared_ptr<const void> attachment_;
};

// A new memory stream holding a copy of `size` bytes (none for a null `initial`), positioned at its
// start; the caller owns the returned reference.
IStream* SHCreateMemStream(const BYTE* initial, UINT size);
