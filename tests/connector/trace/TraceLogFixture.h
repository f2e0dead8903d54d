#pragma once

#include "connector/trace/TraceLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Starts each test with tracing off and no log file, and reads the log back.
class TraceLogFixture : public testing::Test {
protected:
    void SetUp() override {
        SetTraceLevel(0);
        std::filesystem::remove(TraceLogPath());
    }
    void TearDown() override {
        SetTraceLevel(0);
        std::filesystem::remove(TraceLogPath());
    }

public:
    static std::vector<std::string> LogLines() {
        std::vector<std::string> lines;
        std::ifstream log(TraceLogPath(), std::ios::binary);
        for (std::string line; std::getline(log, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // The text of a line: what follows the time stamp, the tag and the code field.
    static std::string TextOf(const std::string& line) { return line.size() > 35 ? line.substr(35) : ""; }
    static std::string TagOf(const std::string& line) { return line.substr(15, 8); }
    static std::string CodeOf(const std::string& line) { return line.substr(23, 12); }

    // "(hh:mm:ss.mmm)" with hours 0-23, minutes and seconds 0-59.
    static bool IsTimeStamp(const std::string& stamp) {
        const std::string shape = "(dd:dd:dd.ddd)";
        if (stamp.size() != shape.size()) {
            return false;
        }
        for (size_t i = 0; i < shape.size(); ++i) {
            const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
            if (shape[i] == 'd' ? !digit : stamp[i] != shape[i]) {
                return false;
            }
        }
        return std::stoi(stamp.substr(1, 2)) < 24 && std::stoi(stamp.substr(4, 2)) < 60 &&
               std::stoi(stamp.substr(7, 2)) < 60;
    }
};
