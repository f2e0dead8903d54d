#pragma once

#include <string>
#include <vector>

// What the program was asked to do by its command line. A switch starts with "-" or "/" and
// names one of the known switches in any case; anything else is a file name, so "/home/..."
// stays a path. The first file name is the document to open.
struct CommandLineInfo {
    enum class Action {
        Run,                // show the frame with the document, or a new one
        ExitAtOnce,         // started for embedding or automation: this program serves neither
        RegisterFileType,   // write the file-type registration and end
        UnregisterFileType, // remove the registration and the profile and end
        Unsupported,        // a switch the program knows but does not offer here (printing, DDE)
    };

    Action action = Action::Run;
    std::string document;    // absolute, or empty for a new document
    std::string unsupported; // the switch as given, for Action::Unsupported

    // `arguments` without the program name; relative file names are taken from `currentFolder`.
    static CommandLineInfo Parse(const std::vector<std::string>& arguments, const std::string& currentFolder);
};
