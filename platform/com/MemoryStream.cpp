/*
 * Implements an IStream over a byte vector held by shared pointer, with a position of its own.
 * Read and CopyTo take bytes from the position up to the end of the vector. Write grows the vector
 * as needed, and Seek may move the position past the end, up to kMaximumSize. Clone gives a stream
 * that shares the same vector and attachment, so bytes written through one are seen by the other
 * while their positions stay apart. Commit and Revert do nothing, and region locks are refused.
 */
#include "platform/com/MemoryStream.h"

#include <algorithm>
#include <cstring>

namespace {

// Streams are limited to what a vector can index; positions beyond it are refused.
constexpr uint64_t kMaximumSize = uint64_t{1} << 40;

} // namespace

MemoryStream::MemoryStream(std::shared_ptr<std::vector<BYTE>> bytes, uint64_t position,
                           std::shared_ptr<const void> attachment)
    : bytes_(std::move(bytes)), position_(position), attachment_(std::move(attachment)) {}

HRESULT MemoryStream::Read(void* buffer, ULONG size, ULONG* read) {
    if (buffer == nullptr && size != 0) {
        return STG_E_INVALIDPOINTER;
    }
    // A position past the end, left by a Seek beyond the size, leaves nothing to read. For
    // example, with 10 bytes at position 8, a request for 5 copies 2.
    const uint64_t available = position_ < bytes_->size() ? bytes_->size() - position_ : 0;
    const ULONG count = static_cast<ULONG>(std::min<uint64_t>(size, available));
    if (count != 0) {
        std::memcpy(buffer, bytes_->data() + position_, count);
    }
    position_ += count;
    if (read != nullptr) {
        *read = count;
    }
    // A short read, including one at the end, returns S_FALSE with the count actually copied.
    return count == size ? S_OK : S_FALSE;
}

HRESULT MemoryStream::Write(const void* buffer, ULONG size, ULONG* written) {
    if (buffer == nullptr && size != 0) {
        return STG_E_INVALIDPOINTER;
    }
    // The limit is checked before resizing, so a refused write leaves the bytes and the position
    // unchanged.
    if (position_ + size > kMaximumSize) {
        return STG_E_MEDIUMFULL;
    }
    // Writing past the end zero-fills the gap through resize. For example, 4 bytes at position 6
    // with 3 written give 9 bytes, and bytes 4 and 5 are zero.
    if (position_ + size > bytes_->size()) {
        bytes_->resize(position_ + size);
    }
    if (size != 0) {
        std::memcpy(bytes_->data() + position_, buffer, size);
    }
    position_ += size;
    if (written != nullptr) {
        *written = size;
    }
    return S_OK;
}

HRESULT MemoryStream::Seek(int64_t move, DWORD origin, uint64_t* position) {
    int64_t base;
    switch (origin) {
    case STREAM_SEEK_SET:
        base = 0;
        break;
    case STREAM_SEEK_CUR:
        base = static_cast<int64_t>(position_);
        break;
    case STREAM_SEEK_END:
        base = static_cast<int64_t>(bytes_->size());
        break;
    default:
        return STG_E_INVALIDFUNCTION;
    }
    const int64_t target = base + move;
    // A negative target is refused, but one beyond the current size is allowed.
    if (target < 0 || static_cast<uint64_t>(target) > kMaximumSize) {
        return STG_E_INVALIDFUNCTION;
    }
    position_ = static_cast<uint64_t>(target);
    if (position != nullptr) {
        *position = position_;
    }
    return S_OK;
}

HRESULT MemoryStream::SetSize(uint64_t size) {
    if (size > kMaximumSize) {
        return STG_E_MEDIUMFULL;
    }
    // The position is left alone, so shrinking below it makes later reads return nothing.
    bytes_->resize(size);
    return S_OK;
}

HRESULT MemoryStream::CopyTo(IStream* target, uint64_t size, uint64_t* read, uint64_t* written) {
    if (target == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    const uint64_t available = position_ < bytes_->size() ? bytes_->size() - position_ : 0;
    // The count is capped at 0xFFFFFFFF because the target's Write takes a ULONG.
    const ULONG count = static_cast<ULONG>(std::min<uint64_t>({size, available, 0xFFFFFFFFu}));
    ULONG copied = 0;
    HRESULT hr = target->Write(bytes_->data() + position_, count, &copied);
    position_ += count;
    if (read != nullptr) {
        *read = count;
    }
    if (written != nullptr) {
        *written = copied;
    }
    return hr;
}

HRESULT MemoryStream::Commit(DWORD) {
    return S_OK;
}

HRESULT MemoryStream::Revert() {
    return S_OK;
}

HRESULT MemoryStream::LockRegion(uint64_t, uint64_t, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

HRESULT MemoryStream::UnlockRegion(uint64_t, uint64_t, DWORD) {
    return STG_E_INVALIDFUNCTION;
}

HRESULT MemoryStream::Stat(STATSTG* statistics, DWORD) {
    if (statistics == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    *statistics = {nullptr, STGTY_STREAM, bytes_->size()};
    return S_OK;
}

HRESULT MemoryStream::Clone(IStream** copy) {
    if (copy == nullptr) {
        return STG_E_INVALIDPOINTER;
    }
    *copy = MemoryStream::Create(bytes_, position_, attachment_).Detach();
    return S_OK;
}

IStream* SHCreateMemStream(const BYTE* initial, UINT size) {
    auto bytes = std::make_shared<std::vector<BYTE>>();
    // A null initial gives an empty stream, whatever size says.
    if (initial != nullptr) {
        bytes->assign(initial, initial + size);
    }
    return MemoryStream::Create(std::move(bytes)).Detach();
}
