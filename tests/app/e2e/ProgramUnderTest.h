// The built program as the end-to-end tests drive it: the process, the documents it starts on,
// a TCP peer it connects to, the display it shows its windows on and a tray host beside it.
#pragma once

// Before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>

#include "app/document/DocumentSettings.h"
#include "platform/files/UniqueFd.h"
#include "tests/support/TestEnvironment.h"

#include <X11/Xlib.h>
#include <sys/types.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// The main window of the program on its demo document, and the caption of its message boxes (its
// own and its scripts').
constexpr const char* kMainWindowTitle = "Demo.DKI - Calvaro Dravik";
constexpr const char* kBoxTitle = "Calvaro Dravik";

// True once `done` holds, looked at every 50 ms; false when it still does not after `bound`.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(10));

// The whole file; empty when there is none.
std::string ReadFile(const std::filesystem::path& path);
// What a shell command writes to its standard output; empty when it cannot be run.
std::string CommandOutput(const std::string& command);
// The lines of a text, without their line ends.
std::vector<std::string> LinesOf(const std::string& text);
// The packets an acquisition log file holds, in order, without the time of each line.
std::vector<std::string> LoggedPackets(const std::filesystem::path& log);

// Global script definitions of a function Note(text) that appends a line to the file `notes`.
std::string NoteFunction(const std::filesystem::path& notes);

// Scripting on with these global definitions, OnData and OnStop, and no other script.
void UseScripts(CDocumentSettings& settings, const std::string& global, const std::string& onData,
                const std::string& onStop);

// The acquisition log on, as packets.log in `folder`, which nothing moves to another name before the
// program ends.
void UseFixedLog(CDocumentSettings& settings, const std::filesystem::path& folder);

// Whether a temporary log file of the program is left in `folder`, TMPDIR when none is given.
bool TemporaryLogLeft(const std::filesystem::path& folder = {});
// What the program's temporary log files in TMPDIR hold so far.
std::string TemporaryLogText();

// The times of day, in milliseconds, at which the connector began an open in `traced`, its trace.
std::vector<long> OpensIn(const std::string& traced);

// The program as a child process (the built one unless `binary` names another); killed if a test
// leaves it running. Its standard error goes to `errorOutput` when one is given. It starts with
// SIGXFSZ at its default action, as from a shell, whatever this process does with the signal.
class Program {
public:
    explicit Program(std::vector<std::string> arguments, const std::filesystem::path& errorOutput = {},
                     const std::filesystem::path& binary = DRAVIK_BINARY);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t Pid() const { return pid_; }
    // Sends the signal while the process is one this object started and has not yet waited for.
    void Signal(int signal) const;
    // The exit status (128 + the signal for a program a signal ended), once the program ended
    // within `bound`.
    std::optional<int> Wait(std::chrono::milliseconds bound);

private:
    pid_t pid_ = 0;
    std::optional<int> status_;
};

// A TCP peer on 127.0.0.1 that the program connects to: it sends lines, a backlog of them at once
// if it likes, then closes its side or stays connected. The program inherits none of its sockets,
// or its copy would keep the port listening or the connection open.
class TcpPeer {
public:
    // Listening from the start, or bound (so that no one else takes the port) but refusing
    // connections until Listen(), or listening but answering no connection attempt (its accept queue
    // full), as a peer out of reach.
    enum class Begin { Listening, Refusing, Unanswering };

    explicit TcpPeer(Begin begin = Begin::Listening);
    ~TcpPeer();
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    int Port() const { return port_; }
    // Lets connections in from now on.
    void Listen();
    // True when the program connected within `bound`.
    bool Accept(std::chrono::milliseconds bound);
    void Send(const std::string& bytes);
    // False once the connection has gone (the program closed it, or the peer's side ended).
    bool TrySend(const std::string& bytes);
    // The peer's side ends; it still sees the program's close.
    void CloseSending();
    // Both sides end: a send under way on another thread returns.
    void EndConnection();
    // Bytes from the program that the peer has not read.
    int Queued() const;
    // True once the program has closed the connection, within `bound`.
    bool SeesClose(std::chrono::milliseconds bound);
    // The peer goes: the listener first, so that the program's next attempt finds nobody, then
    // the connection.
    void Hang();

private:
    int listener_;
    int connection_ = -1;
    int port_ = 0;
    std::vector<platform::UniqueFd> queued_;
};

// Numbered lines ("0", "1", ...) sent to the peer's connection at a steady rate on a thread of its
// own, until Stop or until the connection ends (the destructor ends it).
class PacedLines {
public:
    PacedLines(TcpPeer& peer, int linesPerSecond);
    ~PacedLines();
    PacedLines(const PacedLines&) = delete;
    PacedLines& operator=(const PacedLines&) = delete;

    int Sent() const { return sent_; }
    // No line is sent any more, the connection stays; how many were sent. The program must be
    // taking the lines in, or the send under way would wait for it.
    int Stop();

private:
    static constexpr int kTicksPerSecond = 100;
    void Run();

    TcpPeer& peer_;
    const int linesPerTick_;
    std::atomic<bool> stop_{false};
    std::atomic<int> sent_{0};
    std::thread thread_;
};

// A TCP client document of `peer` whose packets are its CR LF lines, with a 1 s time-out.
void UseLinePeer(CDocumentSettings& settings, const TcpPeer& peer);

// Started at load on `peer`'s lines, with one attempt and no restart, the log on as UseFixedLog's.
void StartOnceAtLoad(CDocumentSettings& settings, const TcpPeer& peer, const std::filesystem::path& folder);

// The test's own connection to the display the program runs on: what the X server shows, and the
// user's keys and clicks through XTest.
class Screen {
public:
    Screen();
    ~Screen();
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;

    // The managed top-level windows of the process, by the window manager's client list.
    std::vector<Window> WindowsOf(pid_t pid);
    std::string NameOf(Window window);
    // The managed window of the process with that name; 0 for none.
    Window WindowOf(pid_t pid, const std::string& name);
    // The same once the window manager lists it, within 10 s (it manages a new window, or a title
    // changed, in its own time); 0 when it does not.
    Window AwaitWindowOf(pid_t pid, const std::string& name);
    // A window the window manager shows (mapped, in its client list) with that name, whichever
    // process it is of; 0 for none.
    Window Shown(const std::string& name);
    // The first window named `name` anywhere in the tree, managed or not; 0 for none.
    Window FindNamed(const std::string& name);
    // The ICCCM state: NormalState (1), IconicState (3), or WithdrawnState (0) for a window that
    // is unmapped with WithdrawnState or without the property (never mapped).
    long WmState(Window window);
    bool IsMapped(Window window);
    // Whether the X server's keyboard focus is in the window, which a key typed now reaches.
    bool HasKeyboard(Window window);
    // The icon a tray host ("panel", trayer's window) embeds: its innermost mapped child; 0 for none.
    Window TrayIcon();
    // The colour (0xRRGGBB) the screen shows at the centre of the window.
    unsigned long CentrePixelOf(Window window);
    // The colours (0xRRGGBB) the screen shows in a rectangle, row by row.
    std::vector<unsigned long> Pixels(int x, int y, int width, int height);
    unsigned long PixelAt(int x, int y);
    // The client area of a window on the screen: left, top, right, bottom.
    std::array<int, 4> ClientArea(Window window);
    // True once a part of the screen shows more than a plain background, the same at two looks in
    // a row: the window there has painted that part. Only the part a test reads: elsewhere the
    // window may change all the while (a count, the protocol, while packets come in).
    bool WaitUntilPainted(int x, int y, int width, int height);
    // The text selected on the display (the PRIMARY selection) as UTF-8; empty when none comes.
    std::string SelectedText();

    // Asks the window to close, as its close button does.
    void RequestClose(Window window);
    // Minimises the window and brings it back as a task bar does, through the window manager.
    void RequestIconify(Window window);
    void RequestActivate(Window window);
    // Asks for the window to have the keyboard, as a click on it does; true once it has.
    bool Activate(Window window);
    // Minimises the window with the iconify button of its title bar.
    bool ClickIconifyButton(Window client);
    // Closes the window with the close button of its title bar.
    bool ClickCloseButton(Window client);
    // Clicks the main window's Start/Stop button, once painted, the topmost thing in the column of
    // buttons at the right edge of its form; false when no button is found there.
    bool ClickStartButton(Window client);
    // Answers the box the window manager shows with that name with its default button (Return),
    // pressed again until the box has gone; false when it is still there after 10 s.
    bool AnswerWithReturn(const std::string& name);
    // Presses the key (with Alt when asked) through XTest, as the user does: the focused window
    // takes it.
    void Press(KeySym key, bool withAlt = false);
    void PressWithControl(KeySym key);
    void Click(Window window);
    void RightClick(Window window);
    // Clicks at a point of the screen.
    void ClickAt(int x, int y);
    // Lays a window of one colour over a part of the screen for a while, as another program's
    // window that comes and goes.
    void CoverFor(int x, int y, unsigned long colour, std::chrono::milliseconds time);

    // Whether the client, once painted, paints its tool bar's first buttons again within a second
    // once a window laid over them has gone (the server alone would leave the cover's mark or a plain
    // background).
    bool RepaintsToolBarAfterACover(Window client);

private:
    void MoveToCentreOf(Window window);
    std::vector<Window> ClientList();
    unsigned long CardinalProperty(Window window, const char* name);
    std::string TextProperty(Window window, const char* name, Atom wantedType);
    // Hands `read` up to `length` items (32-bit ones as longs) of the window's property and how
    // many there are, when the window has the property with that type.
    void ReadProperty(Window window, Atom property, Atom wantedType, long length,
                      const std::function<void(const unsigned char*, unsigned long)>& read);

    Display* display_;
    Window selectionReader_ = 0;
};

// A tray host (trayer) on the display while the object lives; the constructor waits until the
// display shows its window.
class Trayer {
public:
    explicit Trayer(Screen& screen);
    ~Trayer();
    Trayer(const Trayer&) = delete;
    Trayer& operator=(const Trayer&) = delete;

private:
    pid_t pid_ = -1;
};

// A test of the built program: the connector registered, a folder of the test's own for its files,
// and the display.
class ProgramTest : public testing::Test {
protected:
    static void SetUpTestSuite();

    // The demo document, changed by `change`, as the file `name` of the test's folder; empty (and
    // the test failed) when it could not be read or written.
    std::filesystem::path Demo(const std::function<void(CDocumentSettings&)>& change,
                               const std::string& name = "Demo.DKI");

    testing_support::ScopedTempDir folder_;
    Screen screen_;
};

} // namespace e2e
