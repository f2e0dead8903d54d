// Synchronous transfer, line states and the input buffer of the connector control: what a host
// uses without listen mode.

#include "connector/control/Connector.h"
#include "connector/control/ControlTrace.h"
#include "connector/control/DeviceText.h"
#include "connector/control/ZeroByteEscapes.h"
#include "connector/listen/DWORDArray.h"
#include "connector/listen/StateArrayVariant.h"
#include "connector/trace/IoTrace.h"
#include "connector/trace/TraceLog.h"
#include "platform/com/ComBoundary.h"
#include "platform/errors/WinError.h"
#include "platform/sync/Deadline.h"
#include "platform/text/AnsiText.h"

#include <algorithm>
#include <new>
#include <string>

namespace {

// The result of every operation that needs the connection while the control is closed.
constexpr HRESULT kNotOpen = platform::HRESULT_FROM_WIN32(platform::ERROR_NOT_READY);
// GetStates asks the device for at most this many codes.
constexpr int32_t kMaxStates = 8;

// Logs the not-ready error on the call's trace and returns the same code, so each path on a closed
// control reports HRESULT_FROM_WIN32(ERROR_NOT_READY).
HRESULT NotOpen(const CTraceCall& call, const char* text) {
    call.Error(text, kNotOpen);
    return kNotOpen;
}

// Read asks the device for at most this many bytes at a time, so a large count costs memory only
// for what actually arrives.
constexpr int32_t kReadPiece = 1 << 16;

// Reads up to `wanted` bytes into `bytes`, piece by piece, until a piece comes back short or all are
// there, within one time-out for the whole read. A failure after some bytes ends the read with them,
// as a single read that fails part-way keeps what it got; a failure before any is the result.
HRESULT ReadInPieces(CIoHolder& device, int32_t wanted, int32_t timeoutMs, std::string& bytes) {
    // One deadline covers the whole read: the first piece waits the full time-out, and later
    // pieces wait only for what remains.
    const platform::Deadline deadline(timeoutMs);
    int32_t timeout = timeoutMs;
    for (;;) {
        const size_t start = bytes.size();
        // Example: a wanted count of 150000 is read as pieces of 65536, 65536 and 18928, so the
        // string grows only by what each piece may fill.
        const int32_t piece = std::min(wanted - static_cast<int32_t>(start), kReadPiece);
        // Room is made before the device call, and the next resize cuts the string back to the
        // count the device reported.
        bytes.resize(start + static_cast<size_t>(piece));
        int32_t count = piece;
        const HRESULT hr = device.ReadSync(reinterpret_cast<uint8_t*>(bytes.data() + start), count, timeout);
        // The reported count is clamped to 0..piece, so a negative or oversized count can neither
        // shrink the earlier bytes nor grow past the room made.
        bytes.resize(start + static_cast<size_t>(std::clamp(count, 0, piece)));
        if (FAILED(hr)) {
            // Example: a failure on the second piece returns S_OK with the first piece's bytes; a
            // failure on the first piece returns its error, with whatever that call left in bytes.
            return start == 0 ? hr : S_OK;
        }
        // A short piece ends the read; reaching `wanted` also ends it, because the next piece
        // would otherwise be asked for 0 bytes.
        if (count < piece || static_cast<int32_t>(bytes.size()) == wanted) {
            return S_OK;
        }
        // The remaining time of the shared deadline becomes the next piece's time-out.
        timeout = deadline.RemainingMs();
    }
}

void TraceInstanceName(const std::u16string& name) {
    if (name.empty()) {
        return; // not registered by an Open yet
    }
    WriteTrace(platform::Utf16ToAnsi(name).c_str(), -1, false, 0, eTraceInfo, 5);
}

// The bytes of `text` to send: at most `wanted` characters (compared as unsigned, so a negative
// count sends the whole text) in the code page, with the escapes undone when they are on.
HRESULT BytesToSend(const CTraceCall& call, LONG wanted, BSTR text, uint32_t codePage, bool escapes,
                    std::string& bytes) {
    // SysStringLen of a null BSTR is 0, so a null text sends nothing.
    const UINT length = SysStringLen(text);
    // Example: a wanted count of -1 becomes 4294967295 as UINT, so a 10-character text sends all
    // 10 characters, while a count of 3 sends 3.
    const UINT characters = static_cast<UINT>(wanted) <= length ? static_cast<UINT>(wanted) : length;
    // A count of 0 or an empty text skips the conversion and leaves bytes empty; Write then sends
    // nothing and reports 0.
    if (characters == 0) {
        bytes.clear();
        return S_OK;
    }
    const HRESULT hr = TextToDeviceBytes(codePage, text, static_cast<int>(characters), bytes);
    // The dump comes before the error check, and TextToDeviceBytes empties bytes when it fails, so
    // a failed conversion traces an empty dump before its error line.
    call.Detail("CConnector::Write -- Write to device:");
    call.Dump(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (FAILED(hr)) {
        call.Error("CConnector::Write -- Error in WideCharToMultiByte!", hr);
        return hr;
    }
    if (escapes) {
        // Escapes are undone on the converted device bytes, not on the UTF-16 text.
        UndoWriteEscapes(bytes);
    }
    return S_OK;
}

} // namespace

HRESULT CConnector::Read(LONG nBytesToRead, LONG nTimeOut, BSTR* bstrData) {
    return ComBoundary([&] {
        // Holding deviceLock_ serializes this read with Write and the other device operations that
        // take the same lock.
        std::scoped_lock lock(deviceLock_);
        // Reset before any check, so a call that returns early (closed, null pointer or bad count)
        // leaves -1 rather than the previous read's count.
        bytesRead_ = -1;
        CTraceCall call(kControlTrace, "CConnector::Read", 3);
        TraceInstanceName(instanceName_);
        if (!open_) {
            return call.Return(NotOpen(call, "CConnector::Read -- Device not open!"));
        }
        if (bstrData == nullptr) {
            return call.Return(E_POINTER);
        }
        // A read needs room for at least one byte; the device is not asked for less.
        if (nBytesToRead < 1) {
            call.Error("CConnector::Read -- nBytesToRead < 1", E_INVALIDARG);
            return call.Return(E_INVALIDARG);
        }
        std::string bytes;
        HRESULT read = S_OK;
        try {
            // A bad_alloc while growing the buffer is turned into E_OUTOFMEMORY here; bytes keeps
            // whatever had already arrived.
            read = ReadInPieces(device_, nBytesToRead, nTimeOut, bytes);
        } catch (const std::bad_alloc&) {
            read = E_OUTOFMEMORY;
        }
        const auto count = static_cast<int32_t>(bytes.size());
        // Recorded before the failure test, so a failed read still records the bytes it got.
        bytesRead_ = count;
        if (FAILED(read)) {
            call.Error("CConnector::Read -- Error when reading from device!", read);
            return call.Return(read);
        }
        call.Detail("CConnector::Read -- Read from device:");
        call.Dump(reinterpret_cast<const uint8_t*>(bytes.data()), count);

        HRESULT hr = S_OK;
        try {
            // Escaping works on the raw bytes, before the code-page conversion.
            if (escapeZeroBytes_) {
                bytes = EscapeNulBytes(bytes);
            }
            // After a failed conversion DeviceBytesToText leaves *bstrData null.
            hr = DeviceBytesToText(codePage_, bytes, bstrData);
        } catch (const std::bad_alloc&) {
            hr = E_OUTOFMEMORY;
        }
        if (GetTraceLevel() >= 3) {
            // A null *bstrData has length 0 here, so a failed conversion traces an empty line with
            // its error code.
            const std::string text = platform::Utf16ToAnsi({*bstrData, SysStringLen(*bstrData)});
            call.Detail(text.c_str(), hr);
        }
        return call.Return(hr);
    });
}

HRESULT CConnector::Write(LONG nBytesToWrite, LONG nTimeOut, BSTR bstrData, LONG* nBytesWritten) {
    return ComBoundary([&] {
        std::scoped_lock lock(deviceLock_);
        CTraceCall call(kControlTrace, "CConnector::Write", 3);
        TraceInstanceName(instanceName_);
        // Only the out-pointer is checked before the open test, so a closed control still gets -1
        // written to it.
        if (nBytesWritten == nullptr) {
            return call.Return(E_POINTER);
        }
        HRESULT hr = S_OK;
        int32_t count = 0;
        std::string bytes;
        if (!open_) {
            hr = NotOpen(call, "CConnector::Write -- Device not open!");
        } else {
            try {
                // A bad_alloc during conversion becomes E_OUTOFMEMORY and keeps it out of
                // ComBoundary.
                hr = BytesToSend(call, nBytesToWrite, bstrData, codePage_, escapeZeroBytes_, bytes);
            } catch (const std::bad_alloc&) {
                hr = E_OUTOFMEMORY;
            }
            // An empty conversion result never reaches the device and reports S_OK with 0 written.
            if (SUCCEEDED(hr) && !bytes.empty()) {
                // The count is in device bytes, after the code page and the escapes, so it can
                // differ from the number of characters asked for.
                count = static_cast<int32_t>(bytes.size());
                hr = device_.WriteSync(reinterpret_cast<const uint8_t*>(bytes.data()), count, nTimeOut);
                if (FAILED(hr)) {
                    call.Error("CConnector::Write -- Error when writing to device!", hr);
                }
            }
        }
        *nBytesWritten = FAILED(hr) ? -1 : count;
        // *nBytesWritten is -1 for every failure, not-open included, and otherwise the byte count
        // taken before the write.
        return call.Return(hr);
    });
}

HRESULT CConnector::GetStates(VARIANT* pStates) {
    return ComBoundary([&] {
        std::scoped_lock lock(deviceLock_);
        CTraceCall call(kControlTrace, "CConnector::GetStates", 3);
        // Here the open test comes before the null-pointer test, unlike in Write.
        if (!open_) {
            return call.Return(NotOpen(call, "CConnector::GetStates -- Device not open!"));
        }
        if (pStates == nullptr) {
            return call.Return(E_POINTER);
        }
        // The codes start zeroed, and count tells the device how much room it has: at most
        // kMaxStates entries.
        uint32_t codes[kMaxStates] = {};
        int32_t count = kMaxStates;
        HRESULT hr = device_.GetState(codes, &count);
        if (FAILED(hr)) {
            call.Error("CConnector::GetStates -- GetStates!", hr);
            return call.Return(hr);
        }
        CDWORDArray states;
        // The count the device hands back is clamped to 0..8, so Init never reads beyond codes.
        hr = states.Init(codes, std::clamp(count, 0, kMaxStates));
        if (SUCCEEDED(hr)) {
            hr = states.ToVariant(pStates);
        }
        if (FAILED(hr)) {
            call.Error("CConnector::GetStates -- dwArrStates.ToVariant()!", hr);
        }
        return call.Return(hr);
    });
}

HRESULT CConnector::GetStateFromArray(LONG nIndex, VARIANT vStates, etag_VX_State* peState) {
    return ComBoundary([&] {
        // Reads only the caller's array and takes no device lock, yet it still requires an open
        // control.
        CTraceCall call(kControlTrace, "CConnector::GetStateFromArray", 3);
        if (!open_) {
            return call.Return(NotOpen(call, "CConnector::GetStateFromArray -- Device not open!"));
        }
        if (peState == nullptr) {
            return call.Return(E_POINTER);
        }
        StateArray states;
        HRESULT hr = FindStateArray(vStates, states);
        if (FAILED(hr)) {
            call.Error("CConnector::GetStateFromArray -- Wrong Array Data Type!", hr);
            return call.Return(hr);
        }
        // The value -1, cast to the enum, is the answer for every failure and for every index out
        // of range.
        const auto none = static_cast<etag_VX_State>(-1);
        LONG lower = 0;
        LONG upper = -1;
        hr = StateArrayBounds(states, lower, upper);
        // Example: for bounds 0..3, indexes 0 to 3 are read, while -1 or 4 give the -1 state and
        // return hr, which is S_OK once the bounds were read.
        if (FAILED(hr) || nIndex < 0 || nIndex > upper) {
            *peState = none;
            return call.Return(hr);
        }
        uint32_t code = 0;
        hr = ReadStateCode(states, nIndex, code);
        *peState = SUCCEEDED(hr) ? static_cast<etag_VX_State>(code) : none;
        return call.Return(hr);
    });
}

HRESULT CConnector::GetStateArraySize(VARIANT vStates, LONG* pnSize) {
    return ComBoundary([&] {
        CTraceCall call(kControlTrace, "CConnector::GetStateArraySize", 3);
        if (!open_) {
            return call.Return(NotOpen(call, "CConnector::GetStateArraySize -- Device not open!"));
        }
        if (pnSize == nullptr) {
            return call.Return(E_POINTER);
        }
        StateArray states;
        HRESULT hr = FindStateArray(vStates, states);
        if (FAILED(hr)) {
            // Only kWrongStateArrayType selects the type message; every other failure of
            // FindStateArray is logged as a wrong dimension.
            call.Error(hr == kWrongStateArrayType ? "CConnector::GetStateArraySize -- Wrong Array Data Type!"
                                                  : "CConnector::GetStateArraySize -- Wrong Array Dimension!",
                       hr);
            return call.Return(hr);
        }
        LONG lower = 0;
        LONG upper = -1;
        // Example: bounds 1..8 give a size of 8; when reading the bounds fails, -1 is written
        // instead.
        hr = StateArrayBounds(states, lower, upper);
        *pnSize = SUCCEEDED(hr) ? upper - lower + 1 : -1;
        return call.Return(hr);
    });
}

HRESULT CConnector::SetStates(VARIANT vStates) {
    return ComBoundary([&] {
        std::scoped_lock lock(deviceLock_);
        CTraceCall call(kControlTrace, "CConnector::SetStates", 3);
        if (!open_) {
            return call.Return(NotOpen(call, "CConnector::SetStates -- Device not open!"));
        }
        CDWORDArray codes;
        // The variant is turned into codes before the device is touched, so an array that fails to
        // convert never reaches SetState.
        HRESULT hr = codes.FromVariant(&vStates);
        if (FAILED(hr)) {
            call.Error("CConnector::SetStates -- Error in SafeArray!", hr);
            call.Error("CConnector::SetStates -- Error in CDWORDArray!", hr);
            return call.Return(hr);
        }
        const uint32_t* values = nullptr;
        int32_t count = 0;
        codes.GetData(&values, &count);
        hr = device_.SetState(values, count);
        if (FAILED(hr)) {
            call.Error("CConnector::SetStates -- m_Dev.SetState!", hr);
        }
        return call.Return(hr);
    });
}

HRESULT CConnector::SetSingleState(etag_VX_State eState) {
    return ComBoundary([&] {
        std::scoped_lock lock(deviceLock_);
        CTraceCall call(kControlTrace, "CConnector::SetSingleState", 3);
        if (!open_) {
            return call.Return(NotOpen(call, "CConnector::SetSingleState -- Device not open!"));
        }
        // The enum value goes out as one code, through the same SetState call that SetStates uses.
        const uint32_t code = static_cast<uint32_t>(eState);
        const HRESULT hr = device_.SetState(&code, 1);
        if (FAILED(hr)) {
            call.Error("CConnector::SetSingleState -- m_Dev.SetState!", hr);
        }
        return call.Return(hr);
    });
}

HRESULT CConnector::ClearBuffer() {
    return ComBoundary([&] {
        std::scoped_lock lock(deviceLock_);
        CTraceCall call(kControlTrace, "CConnector::ClearBuffer", 3);
        if (!open_) {
            return call.Return(NotOpen(call, "CConnector::ClearBuffer -- Device not open!"));
        }
        // Runs under the device lock like the other device operations, so it cannot overlap a Read
        // in progress.
        const HRESULT hr = device_.ClearRXBuffer();
        if (FAILED(hr)) {
            // Reported as a failure of the device.
            IoTrace("CConnector::ClearBuffer -- m_Dev.ClearBuffer!", -1, false, hr, eTraceDevError, 2);
        }
        return call.Return(hr);
    });
}
