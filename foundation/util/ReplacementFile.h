#pragma once

#include "foundation/strings/AStr.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/UniqueFd.h"

#include <string>
#include <sys/stat.h>

namespace plx {

// A temporary file beside a target file that takes the target's place only when it is complete,
// so a failed or interrupted write never destroys the file that was there. A target that is a
// symbolic link stays one, and the file it points to is replaced. The new file has the replaced
// one's permissions and, as far as the process may, its owner and group (a new target: the
// default permissions); the temporary file is removed unless committed.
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

    // Flushes the temporary file to the disk and renames it to the target's name; with
    // ExistingName::Keep a file that has that name by then stays, and the error is EEXIST.
    bool Commit(platform::ExistingName existing = platform::ExistingName::Replace);

private:
    bool Fail();

    std::string target_;
    std::string temp_;
    CAStr tempPath_;
    bool replacing_ = false;
    struct stat replaced_ {};
    platform::UniqueFd fd_;
    int error_ = 0;
};

} // namespace plx
