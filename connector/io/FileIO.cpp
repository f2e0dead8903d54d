/*
 * Serves a file as a device. Open creates the file if needed, takes an exclusive non-blocking
 * flock on it and resets the read position. Writes are appended at the end, while reads use pread
 * from the device's own position, so reading starts at the file's beginning and follows what is
 * written. readLock_ guards that position, which Open, ReadSync and NothingToRead share.
 * WaitForData compares the file size with the position to decide whether to pause before telling
 * the caller to read.
 */
#include "connector/io/FileIO.h"

#include "connector/io/DeviceResults.h"
#include "connector/io/DeviceTrace.h"
#include "connector/io/IdlePause.h"
#include "connector/trace/TraceCall.h"
#include "platform/errors/ErrnoMap.h"
#include "platform/errors/WinError.h"
#include "platform/text/AnsiText.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The file, opened for reading and appending and locked; 0 or an errno value.
int OpenLocked(const std::string& path, platform::UniqueFd& file) {
    // The 0666 mode is masked by the process umask. With O_APPEND, each write goes to the end,
    // while reads keep their own offset through pread.
    platform::UniqueFd fd(open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666));
    // With LOCK_NB, a file already locked elsewhere fails at once with EWOULDBLOCK instead of
    // waiting. The errno returned comes from whichever call failed.
    if (!fd.IsValid() || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) {
        return errno;
    }
    // file is replaced only on success, so a failed open leaves it untouched.
    file = std::move(fd);
    return 0;
}

} // namespace

CFileIO::~CFileIO() {
    // Close ignores its time-out, so 0 is passed.
    Close(0);
}

HRESULT CFileIO::Open(const char* device, int32_t timeoutMs, const char* /*extra*/) {
    CTraceCall call(kDeviceTrace, "CFileIO::Open", 4);
    // Reopening first closes the current file and drops its lock. A failed open after that leaves
    // the device closed.
    if (IsOpen()) {
        Close(timeoutMs);
    }
    // A null name is treated as an empty one. The name goes through AnsiToUtf8 before it is used
    // as a path.
    const int error = OpenLocked(platform::AnsiToUtf8(device != nullptr ? device : ""), file_);
    if (error != 0) {
        // Someone else holding the file is a sharing violation, as for a file opened without sharing.
        const HRESULT hr = error == EWOULDBLOCK
                               ? platform::HRESULT_FROM_WIN32(platform::ERROR_SHARING_VIOLATION)
                               : platform::HResultFromErrno(error);
        call.Error("CFileIO::Open -- CreateFile()", hr);
        return call.Return(hr);
    }
    {
        std::scoped_lock lock(readLock_);
        // Each open reads from the start of the new file. The reset is done under the lock because
        // ReadSync and NothingToRead use the position.
        readPosition_ = 0;
    }
    SetOpen(true);
    return call.Return(S_OK);
}

HRESULT CFileIO::Close(int32_t /*timeoutMs*/) {
    CTraceCall call(kDeviceTrace, "CFileIO::Close", 4);
    if (!IsOpen()) {
        return call.Return(S_OK);
    }
    HRESULT hr = S_OK;
    // Closing the fd also releases the lock on the file.
    if (close(file_.Release()) != 0) {
        hr = platform::HResultFromErrno(errno);
        call.Error("CFileIO::Close -- CloseHandle()", hr);
    }
    // The device counts as closed even when close failed, since file_ no longer holds the
    // descriptor.
    SetOpen(false);
    return call.Return(hr);
}

HRESULT CFileIO::ReadSync(uint8_t* buffer, int32_t& count, int32_t /*timeoutMs*/) {
    CTraceCall call(kDeviceTrace, "CFileIO::ReadSync", 4);
    if (!IsOpen()) {
        return call.Return(ReportNotOpen(call, "CFileIO::ReadSync -- file not open()"));
    }
    // A negative count reads nothing. count is zeroed first, so a failure reports no bytes.
    const size_t capacity = static_cast<size_t>(std::max(count, 0));
    count = 0;
    ssize_t got = 0;
    {
        std::scoped_lock lock(readLock_);
        // pread leaves the descriptor's offset to the appending writes and is retried on EINTR.
        // The lock keeps two readers from taking the same bytes: for example, at position 10 a
        // 5-byte read moves the position to 15.
        while ((got = pread(file_.Get(), buffer, capacity, readPosition_)) < 0 && errno == EINTR) {
        }
        if (got > 0) {
            readPosition_ += got;
        }
    }
    // A read at or past the end gives 0 bytes and S_OK, not an error.
    if (got < 0) {
        const HRESULT hr = platform::HResultFromErrno(errno);
        call.Error("CFileIO::ReadSync -- ReadFile()", hr);
        return call.Return(hr);
    }
    count = static_cast<int32_t>(got);
    call.Detail("CFileIO::ReadSync --> Data read:");
    call.Dump(buffer, count);
    return call.Return(S_OK);
}

HRESULT CFileIO::WriteSync(const uint8_t* bytes, int32_t& count, int32_t /*timeoutMs*/) {
    CTraceCall call(kDeviceTrace, "CFileIO::WriteSync", 4);
    if (!IsOpen()) {
        return call.Return(ReportNotOpen(call, "CFileIO::WriteSync -- file not open()"));
    }
    // A negative count writes nothing and succeeds.
    const int32_t wanted = std::max(count, 0);
    call.Detail("CFileIO::WriteSync --> Data to write:");
    call.Dump(bytes, wanted);
    // The file is opened for appending: every write goes to its end, whoever else writes there.
    count = 0;
    // The loop is needed because write may take fewer bytes than asked, and count holds how many
    // went out so far, also on failure. For example, with 100 wanted and 60 taken, the next write
    // is for bytes 60 to 99.
    while (count < wanted) {
        const ssize_t put = write(file_.Get(), bytes + count, static_cast<size_t>(wanted - count));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        // A write that takes 0 bytes is reported as EIO, so the loop cannot spin without progress.
        if (put <= 0) {
            const HRESULT hr = platform::HResultFromErrno(put == 0 ? EIO : errno);
            call.Error("CFileIO::WriteSync -- WriteFile()", hr);
            return call.Return(hr);
        }
        count += static_cast<int32_t>(put);
    }
    return call.Return(S_OK);
}

HRESULT CFileIO::WaitForData(int32_t timeoutMs, platform::Event* cancel, bool& dataAvailable,
                             uint32_t* /*states*/, int32_t* stateCount) {
    CTraceCall call(kDeviceTrace, "CFileIO::WaitForData", 5);
    // Cleared first, so every failure reports no data.
    dataAvailable = false;
    const HRESULT hr = ReportNoStates(call, "CFileIO::WaitForData", stateCount);
    if (FAILED(hr)) {
        return call.Return(hr);
    }
    // Only without new bytes does it pause through IdlePause. After the pause, data is reported as
    // available even if none came, and the read that follows decides; a read at the end gives 0
    // bytes.
    if (NothingToRead()) {
        const HRESULT paused = IdlePause(timeoutMs, cancel);
        if (FAILED(paused)) {
            return call.Return(paused);
        }
    }
    dataAvailable = true;
    return call.Return(S_OK);
}

bool CFileIO::NothingToRead() {
    // A closed device or a failed fstat answers false, so WaitForData does not pause and the next
    // call meets the problem.
    if (!IsOpen()) {
        return false;
    }
    struct stat status {};
    if (fstat(file_.Get(), &status) != 0) {
        return false; // the read that follows reports what is wrong
    }
    std::scoped_lock lock(readLock_);
    // Size and position are compared under the lock. For example, size 120 and position 120 mean
    // nothing new, so WaitForData pauses.
    return status.st_size <= readPosition_;
}

HRESULT CFileIO::TranslateState(uint32_t /*events*/, uint32_t* /*states*/, int32_t* /*stateCount*/) {
    return DeviceNoOp("CFileIO::TranslateState", 5);
}

HRESULT CFileIO::GetState(uint32_t* /*states*/, int32_t* stateCount) {
    CTraceCall call(kDeviceTrace, "CFileIO::GetState", 4);
    // Files have no line states. A null stateCount gives E_POINTER.
    return call.Return(ReportNoStates(call, "CFileIO::GetState", stateCount));
}

HRESULT CFileIO::SetState(const uint32_t* /*states*/, int32_t /*count*/) {
    return DeviceNoOp("CFileIO::SetState", 4);
}

HRESULT CFileIO::ClearRXBuffer() {
    CTraceCall call(kDeviceTrace, "CFileIO::ClearRXBuffer", 4);
    if (!IsOpen()) {
        return call.Return(ReportNotOpen(call, "CFileIO::ClearBuffer -- file not open()"));
    }
    // Purging is for terminals (a file name may name one); on anything else it fails (ENOTTY).
    if (tcflush(file_.Get(), TCIFLUSH) != 0) {
        const HRESULT hr = platform::HResultFromErrno(errno);
        call.Error("CFileIO::ClearRXBuffer -- PurgeComm()", hr);
        return call.Return(hr);
    }
    // A file that is not a terminal never reaches here, because tcflush fails for it.
    return call.Return(S_OK);
}
