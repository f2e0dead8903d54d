#pragma once

#include "foundation/strings/AStr.h"

#include <cstddef>

// One entry of the snippet and sample library: a code snippet, or a sample application with a
// script for each of the six sections.
struct ListItem {
    // The sample's script of the section of that index, in the order of settings::kScriptSections.
    plx::CAStr& Script(std::size_t index);
    const plx::CAStr& Script(std::size_t index) const;

    bool isSnippet = false;
    plx::CAStr Code; // with its escape sequences decoded
    plx::CAStr Global;
    plx::CAStr OnStart;
    plx::CAStr OnData;
    plx::CAStr OnStop;
    plx::CAStr OnHotkey;
    plx::CAStr OnTimer;
    plx::CAStr name;
    plx::CAStr shortDescription;
    // The labelled description blocks, ready to show.
    plx::CAStr description;
    // The entry's position among the entries of its category in the file, from 0.
    int order = 0;
};
