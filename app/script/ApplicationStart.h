#pragma once

#include <string>
#include <vector>

// The arguments of a parameter text as a command line has them: separated by blanks, with double
// quotes grouping blanks into one argument (the quotes themselves go).
std::vector<std::string> SplitCommandLine(const std::string& parameters);

// Starts a program or opens a document (UTF-8 names): an executable file, or a name found as one
// on PATH, runs with the parameters as its arguments; an existing file or folder, or an address
// with a scheme, goes to the desktop's opener. Never through a shell. Returns whether it started:
// false for a name that is neither a program nor something to open, and nothing is started.
bool StartApplication(const std::string& file, const std::string& parameters);
