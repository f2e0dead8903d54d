#pragma once

#include "app/document/FileSettings.h"
#include "app/view/AcquisitionTypes.h"
#include "app/view/ProtocolLines.h"
#include "app/view/WholeLineFile.h"
#include "foundation/strings/AStr.h"
#include "platform/files/FileReplacement.h"

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>

// The acquisition log file: one line per packet, error signal and lost connection goes to a
// temporary file "DKE..." in the user's temporary folder, which moves to its final name (path,
// expanded name pattern, extension) at every interval and at the stop. Errors become protocol
// lines through the view. A disk that refuses lines loses them, never part of one: how many is
// told once an interval, in the protocol and at the top of the next log file that can be
// written. Runs on the user-interface thread.
class CAcquisitionLogFile {
public:
    using Clock = std::chrono::system_clock;

    explicit CAcquisitionLogFile(IProtocolLines& protocol);
    CAcquisitionLogFile(const CAcquisitionLogFile&) = delete;
    CAcquisitionLogFile& operator=(const CAcquisitionLogFile&) = delete;

    // Creates and opens a new temporary file. 0, the HRESULT of a failed creation or the errno
    // of a failed open; a failure adds the error line "Open:".
    uint32_t OpenTempLogFile();
    // Writes "HH:MM:SS - text" up to the text's first NUL. The line waits in memory until the
    // next Flush or close. 0 or the errno of a failed write.
    uint32_t WriteLogLine(const char* text);
    // Puts the lines written so far into the file. 0 or the errno of a failed write.
    uint32_t Flush();
    // Closes the temporary file (it stays on disk) and resets the next-log-file text.
    void CloseTempLogFile();
    // Gives the buffered data their final name in one step, once they are on the disk, with the
    // permissions the umask gives a new file. A file of that name is replaced with
    // ExistingName::Replace, and stays with ExistingName::Keep (the data then stay in the
    // temporary file). 0, or the HRESULT of the failure (error line "Create logfile:").
    uint32_t MoveTempLogFile(plx::CAStr temporary, plx::CAStr final, platform::ExistingName existing);
    // Deletes the temporary file; its name becomes empty.
    void DeleteTempLogFile();

    void ClearNextLogFileName();
    void BuildNextLogFileName(const CFileSettings& settings, std::time_t due);
    // Whether a file of that name exists: a name taken by any file is not free for the data.
    static bool FileExists(const char* name);

    // Arms the moves for a start at `now`: the wait to the first, clock-aligned move, or none
    // when the interval is below 1 (no periodic move; the data are settled at the stop). Builds
    // the next name for the due time.
    std::optional<std::chrono::milliseconds> StartLogTimer(const CFileSettings& settings,
                                                           Clock::time_point now);
    // One timer tick at `now`: when the move is due, the buffered data move to the next name when
    // it is free and data were written, and a new temporary file begins; a failed move keeps
    // writing to the old one. Lines lost since the last tick are told. Returns the wait to the
    // next move, which is due an interval after this one, for which the next name is built.
    std::chrono::milliseconds OnLogTimer(const CFileSettings& settings, Clock::time_point now);

    // The stop's settlement of the buffered data by the mode the stop question gave. Only
    // eCloseOverwrite replaces a file of the final name.
    void SettleAtStop(CloseMode mode);
    // A start that failed leaves nothing behind: the temporary file is closed and deleted.
    void Abandon();

    bool IsOpen() const { return file_.IsOpen(); }
    bool IsDataWritten() const { return dataWritten_; }
    const plx::CAStr& TempName() const { return tempName_; }
    const plx::CAStr& NextLogFileName() const { return nextName_; }

private:
    // Reopens the temporary file for appending after its move failed.
    void ReopenForAppending();
    // Counts the lines a failed write lost; the error line of a write error comes when the loss
    // begins. Returns the error.
    uint32_t CheckWrite(int error);
    // The lines lost since the last report, told in the protocol and kept for the next file.
    void ReportLostLines();
    // The count of lost lines not yet told in a log file, ahead of the lines collected.
    void NoteLostLines();
    // "HH:MM:SS - " for the current second.
    const plx::CAStr& LinePrefix();

    IProtocolLines& protocol_;
    CWholeLineFile file_;
    plx::CAStr tempName_;
    bool dataWritten_ = false;
    plx::CAStr nextName_;
    // The schedule time of the next move.
    Clock::time_point due_;
    // The time prefix of the lines written in one second, made once for all of them.
    std::time_t prefixMoment_ = -1;
    plx::CAStr prefix_;
    // Lines that could not be written: since the last report, and not yet noted in a log file.
    uint64_t lostLines_ = 0;
    uint64_t unnotedLostLines_ = 0;
    int lossError_ = 0;
    // The write error told since the last interval without a loss: not told again meanwhile.
    int reportedWriteError_ = 0;
};
