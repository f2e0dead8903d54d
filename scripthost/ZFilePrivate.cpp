#include "scripthost/ZFilePrivate.h"

#include "foundation/strings/AStr.h"
#include "foundation/strings/Utf8Str.h"

#include <cerrno>
#include <cstring>

ZFilePrivate::~ZFilePrivate() {
    Close();
}

bool ZFilePrivate::Open(const char* fileName, const char* mode) {
    // A second Open on the same object would otherwise lose the first stream.
    Close();
    errorKind_ = kSuccess;
    // File names cross to Linux as UTF-8.
    const plx::CUtf8Str systemName{plx::CAStr(fileName)};
    file_ = std::fopen(systemName.c_str(), mode);
    if (file_ == nullptr) {
        SetRuntimeError(errno);
        open_ = false;
        return false;
    }
    open_ = true;
    return true;
}

int ZFilePrivate::Write(const char* text) {
    errorKind_ = kSuccess;
    if (!open_) {
        errorKind_ = kNotOpen;
        return -1;
    }
    const size_t length = std::strlen(text);
    const size_t written = std::fwrite(text, 1, length, file_);
    // A failing flush loses the bytes just as a failing write does, so it is reported the same way.
    if (written != length || std::fflush(file_) != 0) {
        SetRuntimeError(errno);
        return -1;
    }
    return static_cast<int>(written);
}

bool ZFilePrivate::ReadLine(char* buffer, int size) {
    errorKind_ = kSuccess;
    if (!open_) {
        errorKind_ = kNotOpen;
        return false;
    }
    if (std::feof(file_) != 0) {
        errorKind_ = kEndOfFile;
        return false;
    }
    buffer[0] = '\0';
    if (size <= 1) {
        return true;
    }
    if (std::fgets(buffer, size, file_) == nullptr) {
        buffer[0] = '\0';
        if (std::ferror(file_) != 0) {
            errorKind_ = kReadError;
            return false;
        }
        return true;
    }
    DropCarriageReturnBeforeLineFeed(buffer);
    return true;
}

// Files written on Windows end their lines with CR LF; scripts see the line feed alone, as they did
// there. A CR that ends a piece is checked against the next byte, so a line cut by the maximum
// length still loses its CR.
void ZFilePrivate::DropCarriageReturnBeforeLineFeed(char* buffer) const {
    const size_t length = std::strlen(buffer);
    if (length >= 2 && buffer[length - 2] == '\r' && buffer[length - 1] == '\n') {
        buffer[length - 2] = '\n';
        buffer[length - 1] = '\0';
        return;
    }
    if (length == 0 || buffer[length - 1] != '\r' || std::feof(file_) != 0) {
        return;
    }
    const int next = std::fgetc(file_);
    if (next == '\n') {
        buffer[length - 1] = '\n';
    } else if (next == EOF) {
        // The peek must not move the end-of-file protocol: the next read meets the end itself.
        if (std::ferror(file_) == 0) {
            std::clearerr(file_);
        }
    } else {
        std::ungetc(next, file_);
    }
}

bool ZFilePrivate::Seek(long offset) {
    errorKind_ = kSuccess;
    if (!open_) {
        errorKind_ = kNotOpen;
        return false;
    }
    if (std::fseek(file_, offset, SEEK_SET) != 0) {
        errorKind_ = kSeekFailed;
        return false;
    }
    return true;
}

bool ZFilePrivate::Close() {
    errorKind_ = kSuccess;
    if (!open_) {
        errorKind_ = kNotOpen;
        return false;
    }
    // The stream is gone after fclose whatever its result, so the handle is never kept for a second
    // fclose; a failure (a last buffered write that failed) is still reported.
    const int result = std::fclose(file_);
    const int closeErrno = errno;
    file_ = nullptr;
    open_ = false;
    if (result != 0) {
        SetRuntimeError(closeErrno);
        return false;
    }
    return true;
}

bool ZFilePrivate::IsEOF() const {
    return open_ && std::feof(file_) != 0;
}

const char* ZFilePrivate::GetLastErrorText() const {
    switch (errorKind_) {
    case kSuccess:
        return "Success.";
    case kRuntimeError: {
        // The C runtime's English text, independent of the locale and of other threads.
        const char* text = strerrordesc_np(savedErrno_);
        return text != nullptr ? text : "Unknown error.";
    }
    case kNotOpen:
        return "File not open.";
    case kEndOfFile:
        return "End of file.";
    case kReadError:
        return "File read error.";
    case kSeekFailed:
        return "Seek failed.";
    default:
        return "Unknown error.";
    }
}

void ZFilePrivate::SetRuntimeError(int errorNumber) {
    errorKind_ = kRuntimeError;
    savedErrno_ = errorNumber;
}
