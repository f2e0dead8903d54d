#pragma once

#include <cstdint>

// The image index of a protocol line; the view's image list holds the type's icon at that index.
enum ProtocolEntryType : int32_t {
    eProtocolData = 0,
    eProtocolInfo = 1,
    eProtocolError = 2,
    eProtocolScriptInfo = 3,
    eProtocolScriptWarning = 4,
    eProtocolScriptError = 5,
};

// What a stop does with the buffered log data. The stop question answers 0 to go on instead.
// eCloseKeepTemporary is the view's own: the connection is already gone and the operator chose
// to go on, so the data stay in the temporary file, which is reported.
enum CloseMode : int32_t {
    eCloseKeep = 1,
    eCloseOverwrite = 2,
    eCloseDiscard = 3,
    eCloseKeepTemporary = 4,
};

// What the notification-area icon shows.
enum AcquisitionState : int32_t {
    eAcquisitionError = 0,
    eAcquisitionRunning = 1,
    eAcquisitionStopped = 2,
};

// How an error line words the text of its number: the system's message table, or the C
// library's text for an errno value.
enum class ErrorNumberKind { System, CLibrary };
