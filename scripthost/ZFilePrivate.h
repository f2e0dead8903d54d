#pragma once

#include <cstdio>

// The native side of one script `ZFile` object: one text stream of the C runtime and the outcome
// of the last operation, which scripts read back through `LastError`.
class ZFilePrivate {
public:
    // The outcome of the last operation; `GetLastErrorText` turns it into the script's text.
    enum ErrorKind {
        kSuccess = 0,
        kRuntimeError = 1,
        kNotOpen = 2,
        kEndOfFile = 3,
        kReadError = 4,
        kSeekFailed = 5,
    };

    ZFilePrivate() = default;
    ~ZFilePrivate();
    ZFilePrivate(const ZFilePrivate&) = delete;
    ZFilePrivate& operator=(const ZFilePrivate&) = delete;

    // fileName is in the ANSI code page; mode is one of the C runtime's stream modes.
    bool Open(const char* fileName, const char* mode);
    // Writes the text up to its NUL, byte for byte; the number of bytes written or -1.
    int Write(const char* text);
    // Reads one line of at most size - 1 bytes, line feed included, into buffer (size >= 1).
    bool ReadLine(char* buffer, int size);
    bool Seek(long offset);
    bool Close();

    bool IsOpen() const { return open_; }
    bool IsEOF() const;
    const char* GetLastErrorText() const;

private:
    void SetRuntimeError(int errorNumber);
    void DropCarriageReturnBeforeLineFeed(char* buffer) const;

    FILE* file_ = nullptr;
    bool open_ = false;
    int errorKind_ = kSuccess;
    int savedErrno_ = 0;
};
