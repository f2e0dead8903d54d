// libFuzzer target: the connector control loading its persisted property stream from untrusted
// bytes (a form template, a container's storage). Every input must load or fail cleanly; what
// loads must save as a stream that loads again into the same state.
#include "connector/control/Connector.h"
#include "platform/com/MemoryStream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<BYTE> Save(CConnector& control) {
    ComPtr<MemoryStream> stream = MemoryStream::Create();
    if (FAILED(control.Save(stream.Get(), 1))) {
        std::abort();
    }
    return stream->Bytes();
}

HRESULT Load(CConnector& control, const BYTE* bytes, size_t size) {
    ComPtr<IStream> stream;
    stream.Attach(SHCreateMemStream(bytes, static_cast<UINT>(size)));
    return control.Load(stream.Get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ComPtr<CConnector> control = CConnector::Create();
    if (FAILED(Load(*control.Get(), data, size))) {
        return 0;
    }
    const std::vector<BYTE> saved = Save(*control.Get());
    ComPtr<CConnector> reloaded = CConnector::Create();
    if (Load(*reloaded.Get(), saved.data(), saved.size()) != S_OK || Save(*reloaded.Get()) != saved) {
        std::abort();
    }
    return 0;
}
