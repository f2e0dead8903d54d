#include "app/view/AcquisitionLogFile.h"

#include "app/view/LogFileRules.h"
#include "foundation/util/FileSystem.h"
#include "foundation/util/ReplacementFile.h"
#include "foundation/util/SystemPath.h"
#include "platform/errors/ErrnoMap.h"
#include "platform/errors/LastError.h"
#include "platform/errors/WinError.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

constexpr const char* kNoNextName = "---";

// The rename of a move across file systems: a copy that takes the final name only once complete,
// then the temporary file removed. 0 or the errno of the failure.
int CopyAcross(const std::string& from, const char* final) {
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
    if (!replacement.Commit()) {
        return replacement.GetError();
    }
    unlink(from.c_str());
    return 0;
}

} // namespace

CAcquisitionLogFile::CAcquisitionLogFile(IProtocolLines& protocol)
    : protocol_(protocol), nextName_(kNoNextName) {}

uint32_t CAcquisitionLogFile::OpenTempLogFile() {
    file_.reset();
    uint32_t result = 0;
    ErrorNumberKind kind = ErrorNumberKind::System;
    plx::CAStr folder;
    if (!plx::GetTempDir(folder)) {
        result = static_cast<uint32_t>(platform::HRESULT_FROM_WIN32(platform::GetLastError()));
    } else if (!plx::MakeTempFileName(folder.c_str(), "DKE", tempName_)) {
        result = static_cast<uint32_t>(platform::HResultFromErrno(errno));
    } else {
        file_.reset(std::fopen(plx::ToSystemPath(tempName_.c_str()).c_str(), "w"));
        if (file_ == nullptr) {
            result = static_cast<uint32_t>(errno);
            kind = ErrorNumberKind::CLibrary;
        } else {
            dataWritten_ = false;
        }
    }
    if (result != 0) {
        protocol_.AddSystemErrorEntry("Open:", result, tempName_.c_str(), nullptr, kind);
    }
    return result;
}

uint32_t CAcquisitionLogFile::WriteLogLine(const char* text) {
    if (file_ == nullptr) {
        protocol_.AddSystemErrorEntry("Write: INTERNAL ERROR", 0, tempName_.c_str(), nullptr,
                                      ErrorNumberKind::System);
        return 0;
    }
    const std::time_t now = std::time(nullptr);
    if (now != prefixMoment_) {
        prefix_ = log_file_rules::LinePrefix(log_file_rules::LocalTimeOf(now));
        prefixMoment_ = now;
    }
    dataWritten_ = true;
    // A flood writes a line per packet: the lines collect in the file's buffer, and the view
    // flushes them whenever it shows the packet count, so what the count says is on disk.
    // The file is used by this thread alone: no stream lock per call.
    if (fputs_unlocked(prefix_.c_str(), file_.get()) == EOF || fputs_unlocked(text, file_.get()) == EOF ||
        fputc_unlocked('\n', file_.get()) == EOF) {
        return ReportWriteError();
    }
    return 0;
}

uint32_t CAcquisitionLogFile::Flush() {
    if (file_ != nullptr && std::fflush(file_.get()) != 0) {
        return ReportWriteError();
    }
    return 0;
}

uint32_t CAcquisitionLogFile::ReportWriteError() {
    const int error = errno;
    std::clearerr(file_.get());
    protocol_.AddSystemErrorEntry("Write:", error, tempName_.c_str(), nullptr, ErrorNumberKind::CLibrary);
    return static_cast<uint32_t>(error);
}

void CAcquisitionLogFile::CloseTempLogFile() {
    // A write that fails only when the buffer goes to disk is a failed write, not a failed close.
    Flush();
    if (file_ != nullptr && std::fclose(file_.release()) != 0) {
        protocol_.AddSystemErrorEntry("Close:", errno, tempName_.c_str(), nullptr, ErrorNumberKind::CLibrary);
    }
    ClearNextLogFileName();
}

uint32_t CAcquisitionLogFile::MoveTempLogFile(plx::CAStr temporary, plx::CAStr final) {
    const std::string from = plx::ToSystemPath(temporary.c_str());
    // A rename replaces a file of the final name in one step, so that file is never lost to a
    // move that fails.
    int error = std::rename(from.c_str(), plx::ToSystemPath(final.c_str()).c_str()) == 0 ? 0 : errno;
    if (error == EXDEV) {
        error = CopyAcross(from, final.c_str());
    }
    if (error != 0) {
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

int32_t CAcquisitionLogFile::StartLogTimer(const CFileSettings& settings, std::time_t now) {
    const int32_t interval = log_file_rules::EffectiveInterval(settings.Interval);
    const int32_t delay =
        interval == 0 ? 0 : log_file_rules::FirstTickDelay(interval, log_file_rules::LocalTimeOf(now));
    BuildNextLogFileName(settings, now + delay);
    return delay;
}

int32_t CAcquisitionLogFile::OnLogTimer(const CFileSettings& settings, std::time_t now) {
    const plx::CAStr final = nextName_;
    if (!FileExists(final.c_str()) && dataWritten_) {
        CloseTempLogFile();
        if (MoveTempLogFile(tempName_, final) == 0) {
            OpenTempLogFile();
        } else {
            ReopenForAppending();
        }
    }
    const int32_t interval = log_file_rules::EffectiveInterval(settings.Interval);
    BuildNextLogFileName(settings, now + interval);
    return interval;
}

void CAcquisitionLogFile::ReopenForAppending() {
    file_.reset(std::fopen(plx::ToSystemPath(tempName_.c_str()).c_str(), "a"));
    if (file_ == nullptr) {
        protocol_.AddSystemErrorEntry("Open:", errno, tempName_.c_str(), nullptr, ErrorNumberKind::CLibrary);
    }
}

void CAcquisitionLogFile::SettleAtStop(CloseMode mode) {
    const plx::CAStr final = nextName_;
    CloseTempLogFile();
    switch (dataWritten_ ? mode : eCloseDiscard) {
    case eCloseKeep:
    case eCloseOverwrite:
        MoveTempLogFile(tempName_, final);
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
        break;
    }
    }
}

void CAcquisitionLogFile::Abandon() {
    file_.reset();
    if (!tempName_.IsEmpty()) {
        DeleteTempLogFile();
    }
    ClearNextLogFileName();
}
