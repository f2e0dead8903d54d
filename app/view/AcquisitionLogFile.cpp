#include "app/view/AcquisitionLogFile.h"

#include "app/view/LogFileRules.h"
#include "foundation/util/FileSystem.h"
#include "foundation/util/ReplacementFile.h"
#include "foundation/util/SystemPath.h"
#include "platform/errors/ErrnoMap.h"
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"
#include "platform/files/FileReplacement.h"
#include "platform/files/NewFileMode.h"
#include "platform/files/UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

constexpr const char* kNoNextName = "---";

plx::CAStr LostLinesText(uint64_t lines) {
    plx::CAStr text;
    text.Format("%llu %s could not be written", static_cast<unsigned long long>(lines),
                lines == 1 ? "line" : "lines");
    return text;
}

// The rename of a move across file systems: a copy that takes the final name only once complete,
// then the temporary file removed. 0 or the errno of the failure.
int CopyAcross(const std::string& from, const char* final, platform::ExistingName existing) {
    plx::CReplacementFile replacement(final);
    if (!replacement.IsOpen()) {
        return replacement.GetError();
    }
    std::error_code error;
    std::filesystem::copy_file(from, plx::ToSystemPath(replacement.GetTempPath().c_str()),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        return error.value();
    }
    if (!replacement.Commit(existing)) {
        return replacement.GetError();
    }
    unlink(from.c_str());
    return 0;
}

// Puts the file's data on the disk, so that the name it is about to take never stands for an
// empty file after a power loss. 0 or the errno of the failure.
int SyncFile(const std::string& path) {
    const platform::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    return fd.IsValid() && fsync(fd.Get()) == 0 ? 0 : errno;
}

// The move of the temporary file `from` to `final`. A final name that is a symbolic link stays
// one, and the file it points to takes the data. 0 or the errno of the failure.
int MoveFile(const std::string& from, const char* final, platform::ExistingName existing) {
    const std::optional<std::string> target = platform::FollowLinks(plx::ToSystemPath(final));
    if (!target) {
        return errno;
    }
    if (const int error = SyncFile(from); error != 0) {
        return error;
    }
    const int error = platform::RenameFile(from, *target, existing);
    if (error == EXDEV) {
        return CopyAcross(from, final, existing);
    }
    if (error == 0) {
        platform::SyncFolderOf(*target);
    }
    return error;
}

} // namespace

CAcquisitionLogFile::CAcquisitionLogFile(IProtocolLines& protocol)
    : protocol_(protocol), nextName_(kNoNextName) {}

uint32_t CAcquisitionLogFile::OpenTempLogFile() {
    file_.Close();
    uint32_t result = 0;
    ErrorNumberKind kind = ErrorNumberKind::System;
    plx::CAStr folder;
    if (!plx::GetTempDir(folder)) {
        result = static_cast<uint32_t>(platform::HRESULT_FROM_WIN32(platform::GetLastError()));
    } else if (!plx::MakeTempFileName(folder.c_str(), "DKE", tempName_)) {
        result = static_cast<uint32_t>(platform::HResultFromErrno(errno));
    } else if (const int error = file_.Open(plx::ToSystemPath(tempName_.c_str())); error != 0) {
        result = static_cast<uint32_t>(error);
        kind = ErrorNumberKind::CLibrary;
    } else {
        dataWritten_ = false;
    }
    if (result != 0) {
        protocol_.AddSystemErrorEntry("Open:", result, tempName_.c_str(), nullptr, kind);
    }
    return result;
}

const plx::CAStr& CAcquisitionLogFile::LinePrefix() {
    const std::time_t now = std::time(nullptr);
    if (now != prefixMoment_) {
        prefix_ = log_file_rules::LinePrefix(log_file_rules::LocalTimeOf(now));
        prefixMoment_ = now;
    }
    return prefix_;
}

uint32_t CAcquisitionLogFile::WriteLogLine(const char* text) {
    if (!file_.IsOpen()) {
        protocol_.AddSystemErrorEntry("Write: INTERNAL ERROR", 0, tempName_.c_str(), nullptr,
                                      ErrorNumberKind::System);
        return 0;
    }
    dataWritten_ = true;
    // A flood writes a line per packet: the lines collect in memory, and the view flushes them
    // whenever it shows the packet count, so what the count says is on disk.
    return CheckWrite(file_.AddLine(LinePrefix().c_str(), text));
}

uint32_t CAcquisitionLogFile::Flush() {
    NoteLostLines();
    return CheckWrite(file_.Flush());
}

uint32_t CAcquisitionLogFile::CheckWrite(int error) {
    if (error == 0) {
        return 0;
    }
    lostLines_ += file_.TakeLostLines();
    lossError_ = error;
    // A full disk refuses every write until room is made: one line says so when the loss
    // begins, the count of lost lines follows at every interval's end.
    if (error != reportedWriteError_) {
        reportedWriteError_ = error;
        protocol_.AddSystemErrorEntry("Write:", static_cast<uint32_t>(error), tempName_.c_str(), nullptr,
                                      ErrorNumberKind::CLibrary);
    }
    return static_cast<uint32_t>(error);
}

void CAcquisitionLogFile::ReportLostLines() {
    if (lostLines_ == 0) {
        // A whole interval without a loss: the next write error is news again.
        reportedWriteError_ = 0;
        return;
    }
    // The count leads the line, so that it shows however narrow the protocol's column is.
    plx::CAStr label("Write: ");
    label += LostLinesText(lostLines_);
    protocol_.AddSystemErrorEntry(label.c_str(), static_cast<uint32_t>(lossError_), tempName_.c_str(),
                                  nullptr, ErrorNumberKind::CLibrary);
    unnotedLostLines_ += std::exchange(lostLines_, 0);
}

void CAcquisitionLogFile::NoteLostLines() {
    if (unnotedLostLines_ == 0 || !file_.IsOpen()) {
        return;
    }
    plx::CAStr note(LostLinesText(unnotedLostLines_));
    note += " to the log file (";
    note += std::strerror(lossError_);
    note += ")";
    // While the disk stays full the note waits, and is tried again with the next lines.
    if (file_.WriteAhead(LinePrefix().c_str(), note.c_str()) == 0) {
        unnotedLostLines_ = 0;
        dataWritten_ = true;
    }
}

void CAcquisitionLogFile::CloseTempLogFile() {
    const int flushed = file_.Flush();
    CheckWrite(flushed);
    if (const int closed = file_.Close(); closed != 0) {
        protocol_.AddSystemErrorEntry("Close:", static_cast<uint32_t>(closed), tempName_.c_str(), nullptr,
                                      ErrorNumberKind::CLibrary);
    }
    ClearNextLogFileName();
}

uint32_t CAcquisitionLogFile::MoveTempLogFile(plx::CAStr temporary, plx::CAStr final,
                                              platform::ExistingName existing) {
    const std::string from = plx::ToSystemPath(temporary.c_str());
    // The temporary file is private while it is written; the log file is the user's, as any
    // file made new.
    chmod(from.c_str(), platform::NewFileMode());
    if (const int error = MoveFile(from, final.c_str(), existing); error != 0) {
        chmod(from.c_str(), S_IRUSR | S_IWUSR);
        const auto result = static_cast<uint32_t>(platform::HResultFromErrno(error));
        protocol_.AddSystemErrorEntry("Create logfile:", result, temporary.c_str(), final.c_str(),
                                      ErrorNumberKind::System);
        return result;
    }
    plx::CAStr line;
    line.Format("Created logfile: %s", final.c_str());
    protocol_.AddProtocolInfo(line.c_str());
    return 0;
}

void CAcquisitionLogFile::DeleteTempLogFile() {
    unlink(plx::ToSystemPath(tempName_.c_str()).c_str());
    tempName_.Empty();
}

void CAcquisitionLogFile::ClearNextLogFileName() {
    nextName_ = kNoNextName;
}

void CAcquisitionLogFile::BuildNextLogFileName(const CFileSettings& settings, std::time_t due) {
    nextName_ = log_file_rules::FinalName(settings, log_file_rules::LocalTimeOf(due));
}

bool CAcquisitionLogFile::FileExists(const char* name) {
    return plx::FileExists(name);
}

std::optional<std::chrono::milliseconds> CAcquisitionLogFile::StartLogTimer(const CFileSettings& settings,
                                                                            Clock::time_point now) {
    const std::time_t second = Clock::to_time_t(std::chrono::floor<std::chrono::seconds>(now));
    const int32_t interval = log_file_rules::EffectiveInterval(settings.Interval);
    const int32_t delay =
        interval == 0 ? 0 : log_file_rules::FirstTickDelay(interval, log_file_rules::LocalTimeOf(second));
    due_ = Clock::from_time_t(second + delay);
    BuildNextLogFileName(settings, second + delay);
    if (interval == 0) {
        return std::nullopt;
    }
    return std::chrono::ceil<std::chrono::milliseconds>(due_ - now);
}

std::chrono::milliseconds CAcquisitionLogFile::OnLogTimer(const CFileSettings& settings,
                                                          Clock::time_point now) {
    const std::chrono::seconds interval(std::max(log_file_rules::EffectiveInterval(settings.Interval), 1));
    if (due_ <= now) {
        const plx::CAStr final = nextName_;
        // The lines this interval lost are counted before the file goes.
        Flush();
        ReportLostLines();
        if (!FileExists(final.c_str()) && dataWritten_) {
            CloseTempLogFile();
            // The name was free a moment ago; a file that took it since stays all the same.
            if (MoveTempLogFile(tempName_, final, platform::ExistingName::Keep) == 0) {
                if (OpenTempLogFile() == 0) {
                    NoteLostLines();
                }
            } else {
                ReopenForAppending();
            }
        }
        // Each move is due an interval after the one before, however late that one ran: waiting
        // an interval from each tick would let the moves fall behind the clock.
        due_ += interval;
    }
    due_ = log_file_rules::ScheduledMove(due_, interval, now);
    BuildNextLogFileName(settings, Clock::to_time_t(due_));
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(due_ - now), std::chrono::milliseconds(0));
}

void CAcquisitionLogFile::ReopenForAppending() {
    if (const int error = file_.Open(plx::ToSystemPath(tempName_.c_str())); error != 0) {
        protocol_.AddSystemErrorEntry("Open:", static_cast<uint32_t>(error), tempName_.c_str(), nullptr,
                                      ErrorNumberKind::CLibrary);
    }
}

void CAcquisitionLogFile::SettleAtStop(CloseMode mode) {
    const plx::CAStr final = nextName_;
    CloseTempLogFile();
    ReportLostLines();
    switch (dataWritten_ ? mode : eCloseDiscard) {
    case eCloseKeep:
    case eCloseOverwrite:
        // Only the operator's Yes to the question about an old file replaces one: any other stop
        // (a signal's, or one whose name was taken after its question) leaves the data in the
        // temporary file.
        if (MoveTempLogFile(tempName_, final,
                            mode == eCloseOverwrite ? platform::ExistingName::Replace
                                                    : platform::ExistingName::Keep) != 0) {
            // The program may end right after the stop, and its protocol with it.
            std::fprintf(stderr,
                         "%s: the buffered log data could not be moved to \"%s\" and were left in \"%s\"\n",
                         program_invocation_short_name, final.c_str(), tempName_.c_str());
        }
        break;
    case eCloseDiscard:
        DeleteTempLogFile();
        if (dataWritten_) {
            protocol_.AddProtocolInfo("Buffered Data Discarded!");
        }
        break;
    case eCloseKeepTemporary: {
        plx::CAStr line;
        line.Format("Buffered data kept in %s", tempName_.c_str());
        protocol_.AddProtocolInfo(line.c_str());
        // As for data that could not be moved: the program may end right after, its protocol with it.
        std::fprintf(stderr, "%s: the buffered log data were kept in \"%s\"\n", program_invocation_short_name,
                     tempName_.c_str());
        break;
    }
    }
}

void CAcquisitionLogFile::Abandon() {
    file_.Close();
    if (!tempName_.IsEmpty()) {
        DeleteTempLogFile();
    }
    ClearNextLogFileName();
}
