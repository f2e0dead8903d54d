#pragma once

class CJavaScriptSettings;

namespace settings {

// The snippet and sample library shipped with the program.
inline constexpr const char* kSampleLibraryFile = "Dravik.xml";
inline constexpr const char* kSampleCategory = "Sample Applications";
inline constexpr const char* kDefaultSample = "Dravik Default Behavior";

// Fills the sections of a new document from the default sample of the library, each followed
// by one line feed. A library that cannot be read, a missing category or sample, and a missing
// script child leave the affected sections as they are.
void ReadDefaultSample(CJavaScriptSettings& scripts);

} // namespace settings
