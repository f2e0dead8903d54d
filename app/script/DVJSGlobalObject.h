#pragma once

#include "scripthost/ZJSGlobalObject.h"

// The acquisition's script engine: the host's global object with the program's constants, DATA and
// DATARAW, and the program's script functions. Its sink must be a CDVJSGlobalObjectPrivate.
class CDVJSGlobalObject : public CZJSGlobalObject {
public:
    void Init(std::unique_ptr<CZJSGlobalObjectPrivate> sink) override;

    // Whether Init made a context.
    bool HasContext() const { return GetContext() != nullptr; }

    // DATA: the packet (ANSI code page, escaped by the connector when unescape is set) as text.
    void SetData(const char* text, bool unescape);
    // DATARAW: every byte of the packet as one character of the same value.
    void SetDataRaw(const char* text, bool unescape);
};
