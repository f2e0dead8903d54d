#include "app/view/WholeLineFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A flood writes a line per packet: they go to the file in blocks of about this size, or sooner
// when the owner flushes.
constexpr std::size_t kWriteSize = 64 * 1024;

} // namespace

CWholeLineFile::~CWholeLineFile() {
    Close();
}

int CWholeLineFile::Open(const std::string& path) {
    Close();
    fd_.Reset(open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY));
    if (!fd_.IsValid()) {
        return errno;
    }
    struct stat status {};
    if (fstat(fd_.Get(), &status) != 0) {
        const int error = errno;
        fd_.Reset();
        return error;
    }
    size_ = status.st_size;
    return 0;
}

int CWholeLineFile::AddLine(std::string_view prefix, std::string_view text) {
    pending_.append(prefix);
    pending_.append(text);
    pending_.push_back('\n');
    return pending_.size() >= kWriteSize ? Flush() : 0;
}

int CWholeLineFile::Flush() {
    if (!fd_.IsValid() || pending_.empty()) {
        return 0;
    }
    std::size_t written = 0;
    int error = 0;
    while (written < pending_.size()) {
        const ssize_t count = write(fd_.Get(), pending_.data() + written, pending_.size() - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
        } else if (count < 0 && errno != EINTR) {
            error = errno;
            break;
        } else if (count == 0) {
            // A regular file that takes nothing and names no reason has no room.
            error = ENOSPC;
            break;
        }
    }
    if (error != 0) {
        // What went in of the line that did not fit is taken back out.
        std::size_t whole = written == 0 ? 0 : pending_.rfind('\n', written - 1) + 1;
        // Shrinking a file needs no room: it fails only on an I/O error, which the failed write
        // has reported already.
        if (whole != written && ftruncate(fd_.Get(), size_ + static_cast<off_t>(whole)) != 0) {
            whole = written;
        }
        lostLines_ += static_cast<uint64_t>(
            std::count(pending_.begin() + static_cast<std::ptrdiff_t>(whole), pending_.end(), '\n'));
        written = whole;
    }
    size_ += static_cast<off_t>(written);
    pending_.clear();
    return error;
}

int CWholeLineFile::WriteAhead(std::string_view prefix, std::string_view text) {
    std::string collected = std::exchange(pending_, std::string());
    const uint64_t lostBefore = lostLines_;
    AddLine(prefix, text);
    const int error = Flush();
    lostLines_ = lostBefore;
    pending_ = std::move(collected);
    return error;
}

int CWholeLineFile::Close() {
    if (!fd_.IsValid()) {
        return 0;
    }
    const int flushed = Flush();
    const int closed = close(fd_.Release()) == 0 ? 0 : errno;
    return flushed != 0 ? flushed : closed;
}

uint64_t CWholeLineFile::TakeLostLines() {
    return std::exchange(lostLines_, 0);
}
