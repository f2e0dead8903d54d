#pragma once

#include "foundation/strings/AStr.h"
#include "platform/files/UniqueFd.h"

#include <string>

namespace plx {

// A temporary file beside a target file that takes the target's place only when it is complete,
// so a failed or interrupted write never destroys the file that was there. The temporary file
// has the target's permissions (a new target: the default ones) and is removed unless committed.
// It is named "<target>.XXXXXX.tmp" and stays locked (flock) while the replacement holds it, so a
// new replacement of the same target removes the ones a killed process left, and only those.
class CReplacementFile {
public:
    explicit CReplacementFile(const char* targetPath);
    ~CReplacementFile();
    CReplacementFile(const CReplacementFile&) = delete;
    CReplacementFile& operator=(const CReplacementFile&) = delete;

    bool IsOpen() const { return fd_.IsValid(); }
    // The temporary file's path (ANSI), for writers that open the file by its name.
    const CAStr& GetTempPath() const { return tempPath_; }
    // The errno of the failure that ended the construction or Commit.
    int GetError() const { return error_; }

    // Flushes the temporary file to the disk and renames it over the target.
    bool Commit();

private:
    bool Fail();

    std::string target_;
    std::string temp_;
    CAStr tempPath_;
    bool replacing_ = false;
    unsigned mode_ = 0;
    platform::UniqueFd fd_;
    int error_ = 0;
};

} // namespace plx
