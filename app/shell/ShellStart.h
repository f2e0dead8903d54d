#pragma once

#include <string>

class CMainFrame;

// The program's windows, started and ended apart from the application object so that tests
// run the same start in their own process.
namespace shell_start {

// Installs the document manager with the one document template and the recent files, creates
// the frame with its bars, opens `document` (empty: a new one) and prepares the view: the
// window is shown, or minimised as the document asks. nullptr when the start failed: the bars
// could not be made, or the document could not be opened (its one message and stderr name it).
CMainFrame* Start(const std::string& document);

// After the frame has gone: writes the recent files and deletes the document manager.
void End();

} // namespace shell_start
