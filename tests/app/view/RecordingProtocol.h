#pragma once

#include "app/view/ProtocolLines.h"

#include <string>
#include <vector>

// The protocol lines the log file reports, as text: "info: ..." and "error: label code text1 text2".
class CRecordingProtocol final : public IProtocolLines {
public:
    void AddProtocolInfo(const char* text) override { lines.push_back(std::string("info: ") + text); }
    void AddSystemErrorEntry(const char* label, uint32_t code, const char* text1, const char* text2,
                             ErrorNumberKind kind) override {
        char number[16];
        std::snprintf(number, sizeof number, "%08X", code);
        lines.push_back(std::string("error: ") + label + " " + number +
                        (kind == ErrorNumberKind::CLibrary ? " C " : " S ") +
                        (text1 != nullptr ? text1 : "-") + " " + (text2 != nullptr ? text2 : "-"));
    }

    std::vector<std::string> lines;
};
