#pragma once

#include "foundation/strings/AStr.h"
#include "platform/com/ComPtr.h"
#include "platform/com/ComTypes.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"

#include <cstdint>
#include <vector>

// The program's wrapper of the connector control. The control is created by its class id through
// the class registry, as any host creates it, and called by DISPID only; each call returns the
// control's HRESULT. Texts cross as the program's ANSI strings. Until a control exists every call
// fails with the HRESULT of its creation.
class CVarnex {
public:
    CVarnex() = default;
    CVarnex(const CVarnex&) = delete;
    CVarnex& operator=(const CVarnex&) = delete;
    ~CVarnex();

    // Creates the control and gives it its initial properties. The HRESULT of the creation.
    HRESULT Create();
    bool IsCreated() const { return static_cast<bool>(control_); }
    // The control itself, for what only its own interfaces offer (its connection points).
    IDispatch* Control() const { return control_.Get(); }
    // Connects an _IVarnexEvents sink; the connection ends with the wrapper.
    HRESULT Advise(IDispatch* sink);

    HRESULT PutLong(DISPID dispid, int32_t value);
    HRESULT PutText(DISPID dispid, const char* value);
    HRESULT PutBool(DISPID dispid, bool value);
    HRESULT GetLong(DISPID dispid, int32_t& value);
    HRESULT GetBool(DISPID dispid, bool& value);
    // A method with its arguments in declaration order; result may be null.
    HRESULT Call(DISPID dispid, std::vector<ComVariant> arguments, ComVariant* result = nullptr);

    // IVarnex::TranslateErrorNo: the connector's text for an HRESULT ("" when it gives none).
    plx::CAStr TranslateErrorNo(int32_t code);

    static ComVariant Text(const char* value);

private:
    HRESULT Invoke(DISPID dispid, WORD kind, std::vector<ComVariant>& arguments, ComVariant* result);

    ComPtr<IDispatch> control_;
    HRESULT created_ = E_UNEXPECTED;
    DWORD cookie_ = 0;
};
