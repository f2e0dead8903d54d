#pragma once

#include "connector/control/Connector.h"
#include "connector/control/DispatchProperty.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComVariant.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <vector>

// Shorthands for tests that drive a control by DISPID, as hosts do.
namespace control_test {

// Runs the registration tool with `arguments`; its exit code, -1 when it did not exit.
inline int Regsvr(const std::string& arguments) {
    const std::string command = std::string(REGSVR_COMMAND) + " " + arguments + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline ComVariant Text(std::u16string_view text) {
    return ComVariant::FromBstr(ComBstr(text).Detach());
}

// Calls a member by DISPID with positional arguments given in declaration order.
inline HRESULT Call(IDispatch& control, DISPID dispid, WORD kind, std::vector<ComVariant> arguments,
                    ComVariant* result = nullptr) {
    std::reverse(arguments.begin(), arguments.end());
    DISPPARAMS params{arguments.data(), nullptr, static_cast<UINT>(arguments.size()), 0};
    return control.Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, result, nullptr, nullptr);
}

inline ComVariant Get(IDispatch& control, DISPID dispid) {
    ComVariant value;
    EXPECT_EQ(GetDispatchProperty(control, dispid, &value), S_OK) << "get of DISPID " << dispid;
    return value;
}

inline HRESULT Put(IDispatch& control, DISPID dispid, ComVariant value) {
    return PutDispatchProperty(control, dispid, value);
}

inline std::u16string GetText(IDispatch& control, DISPID dispid) {
    ComVariant value = Get(control, dispid);
    EXPECT_EQ(value.vt, VT_BSTR);
    return std::u16string(ComBstr::CopyOf(value.bstrVal).View());
}

inline LONG GetLong(IDispatch& control, DISPID dispid) {
    ComVariant value = Get(control, dispid);
    EXPECT_EQ(VariantChangeType(&value, &value, 0, VT_I4), S_OK);
    return value.lVal;
}

// Every variant compared as "type:value" text, so that failures print readably.
inline std::string Describe(const VARIANT& value) {
    std::string text = std::to_string(value.vt) + ":";
    switch (value.vt) {
    case VT_I2:
        return text + std::to_string(value.iVal);
    case VT_I4:
        return text + std::to_string(value.lVal);
    case VT_BOOL:
        return text + std::to_string(value.boolVal);
    case VT_BSTR: {
        if (value.bstrVal == nullptr) {
            return text + "(null)";
        }
        const ComBstr copy = ComBstr::CopyOf(value.bstrVal);
        for (char16_t c : copy.View()) {
            text += c < 0x80 ? static_cast<char>(c) : '?';
        }
        return text;
    }
    default:
        return text + "?";
    }
}

} // namespace control_test
