#pragma once

#include "platform/files/UniqueFd.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>

// A file of text lines that never ends in part of a line, also when the disk refuses data (full,
// or over the process's file-size limit): lines collect in memory and go to the file together;
// when the file takes only part of them, it is cut back to its last whole line, and the lines
// that did not fit are lost and counted.
class CWholeLineFile {
public:
    CWholeLineFile() = default;
    CWholeLineFile(const CWholeLineFile&) = delete;
    CWholeLineFile& operator=(const CWholeLineFile&) = delete;
    ~CWholeLineFile();

    // Opens the file for appending (lines already in it stay). 0 or the errno of the failure.
    int Open(const std::string& path);
    bool IsOpen() const { return fd_.IsValid(); }
    // Adds the line prefix + text + line feed. 0, or the errno of a write of the collected lines
    // that failed when they had grown large.
    int AddLine(std::string_view prefix, std::string_view text);
    // Writes the collected lines. 0 or the errno of the failure.
    int Flush();
    // Writes one line at once, ahead of the lines collected. 0 or the errno of the failure; a
    // line that could not be written is the caller's to keep, and not counted as lost.
    int WriteAhead(std::string_view prefix, std::string_view text);
    // Writes the collected lines and closes the file. 0 or the errno of the first failure.
    int Close();
    // The lines lost to failed writes since the last call.
    uint64_t TakeLostLines();

private:
    platform::UniqueFd fd_;
    std::string pending_;
    // The size of the file: its whole lines.
    off_t size_ = 0;
    uint64_t lostLines_ = 0;
};
