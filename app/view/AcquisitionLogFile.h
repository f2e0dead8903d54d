#pragma once

#include "app/document/FileSettings.h"
#include "app/view/AcquisitionTypes.h"
#include "app/view/ProtocolLines.h"
#include "foundation/strings/AStr.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>

// The acquisition log file: one line per packet, error signal and lost connection goes to a
// temporary file "DKE..." in the user's temporary folder, which moves to its final name (path,
// expanded name pattern, extension) at every interval and at the stop. Errors become protocol
// lines through the view. Runs on the user-interface thread.
class CAcquisitionLogFile {
public:
    explicit CAcquisitionLogFile(IProtocolLines& protocol);
    CAcquisitionLogFile(const CAcquisitionLogFile&) = delete;
    CAcquisitionLogFile& operator=(const CAcquisitionLogFile&) = delete;

    // Creates and opens a new temporary file. 0, the HRESULT of a failed creation or the errno
    // of a failed open; a failure adds the error line "Open:".
    uint32_t OpenTempLogFile();
    // Writes "HH:MM:SS - text" up to the text's first NUL. The line waits in the file's buffer
    // until the next Flush or close. 0 or the errno of a failed write.
    uint32_t WriteLogLine(const char* text);
    // Puts the lines written so far into the file. 0 or the errno of a failed write.
    uint32_t Flush();
    // Closes the temporary file (it stays on disk) and resets the next-log-file text.
    void CloseTempLogFile();
    // Gives the buffered data their final name, replacing a file of that name in one step.
    // 0, or the HRESULT of the failure (error line "Create logfile:").
    uint32_t MoveTempLogFile(plx::CAStr temporary, plx::CAStr final);
    // Deletes the temporary file; its name becomes empty.
    void DeleteTempLogFile();

    void ClearNextLogFileName();
    void BuildNextLogFileName(const CFileSettings& settings, std::time_t due);
    // Whether a file of that name exists: a name taken by any file is not free for the data.
    static bool FileExists(const char* name);

    // Arms the moves for a start at `now`: the seconds to the first, clock-aligned move, or 0
    // when the interval is below 1 (no periodic move; the data are settled at the stop). Builds
    // the next name for the due time.
    int32_t StartLogTimer(const CFileSettings& settings, std::time_t now);
    // One timer tick at `now`: the buffered data move to the next name when it is free and data
    // were written, and a new temporary file begins; a failed move keeps writing to the old one.
    // Returns the seconds to the next tick, for which the next name is built.
    int32_t OnLogTimer(const CFileSettings& settings, std::time_t now);

    // The stop's settlement of the buffered data by the mode the stop question gave.
    void SettleAtStop(CloseMode mode);
    // A start that failed leaves nothing behind: the temporary file is closed and deleted.
    void Abandon();

    bool IsOpen() const { return file_ != nullptr; }
    bool IsDataWritten() const { return dataWritten_; }
    const plx::CAStr& TempName() const { return tempName_; }
    const plx::CAStr& NextLogFileName() const { return nextName_; }

private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    // Reopens the temporary file for appending after its move failed.
    void ReopenForAppending();
    // The error line of a write that failed with errno; returns errno.
    uint32_t ReportWriteError();

    IProtocolLines& protocol_;
    std::unique_ptr<std::FILE, FileCloser> file_;
    plx::CAStr tempName_;
    bool dataWritten_ = false;
    plx::CAStr nextName_;
    // The time prefix of the lines written in one second, made once for all of them.
    std::time_t prefixMoment_ = -1;
    plx::CAStr prefix_;
};
