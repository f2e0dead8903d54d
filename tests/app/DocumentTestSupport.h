#pragma once

#include "tests/support/TestEnvironment.h"

#include "app/document/DocumentSettings.h"
#include "foundation/strings/AStr.h"

#include <filesystem>
#include <string>

namespace app_test {

// The bytes of a string, NUL bytes included, for comparisons.
std::string Text(const plx::CAStr& text);

std::string ReadFileText(const std::filesystem::path& path);
void WriteFileText(const std::filesystem::path& path, const std::string& text);

// A file of tests/app/golden.
std::filesystem::path GoldenPath(const char* name);
std::string GoldenText(const char* name);

// The document the golden files unprotected.DKI and protected.DKI were written from: with an
// empty password the first, with "secret" the second.
CDocumentSettings GoldenDocument(const char* password);

// Every field of the five records.
void ExpectSameSettings(const CDocumentSettings& expected, const CDocumentSettings& actual);

using testing_support::ScopedCurrentDir;

} // namespace app_test
