/*
 * Support for the end-to-end tests: it starts a program with posix_spawn and reaps it, plays a TCP
 * peer on the loopback address, drives and reads the X display through XTest and the window
 * manager's root properties, and writes the demo document with the settings each test changes.
 * Most checks poll through WaitFor, which retries a condition every 50 ms up to a bound, so a test
 * sees the program's effect without fixed sleeps. A Screen keeps one display connection for all
 * its calls. A TcpPeer keeps one listener and at most one accepted connection, which Accept
 * replaces and Hang closes. ProgramTest registers the connector once per suite before Demo writes
 * documents into the test's folder.
 */
#include "tests/app/e2e/ProgramUnderTest.h"

#include "app/document/ConfigurationFile.h"
#include "platform/x11/WindowActivation.h"
#include "tests/support/FullAcceptQueue.h"
#include "tests/support/X11WindowTree.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

// Passed to posix_spawn and posix_spawnp so that each child gets the test's own environment,
// including the DISPLAY and TMPDIR the helpers below rely on.
extern char** environ;

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls done every 50 ms until it holds or the bound has passed. After the deadline done is asked
// once more, so a condition that turns true during the last sleep still counts; with a bound of 0,
// done is called at most twice.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return done();
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

// Splits on '\n' and drops one trailing '\r' from each line, so "a0\r\na1\r\n" gives {"a0", "a1"}.
// Text without a final newline still yields its last line, and empty text yields no lines.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Strips the 11-character time stamp from each log line, so "12:00:01 - a0" gives "a0". A line of
// 11 characters or fewer is kept with a leading "?", so it shows up in a comparison instead of
// vanishing.
std::vector<std::string> LoggedPackets(const fs::path& log) {
    std::vector<std::string> packets;
    for (const std::string& line : LinesOf(ReadFile(log))) {
        // "hh:mm:ss - " and the packet.
        packets.push_back(line.size() > 11 ? line.substr(11) : "?" + line);
    }
    return packets;
}

// Reads the whole file as bytes. A file that cannot be opened gives an empty string, which the
// polling checks treat like a file not yet written.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs command through popen's shell and collects its standard output in 512-byte reads. A failed
// popen gives an empty string, and the exit status is not looked at.
std::string CommandOutput(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr) {
            text += buffer;
        }
        pclose(pipe);
    }
    return text;
}

// Builds a script function Note that appends its argument and a newline to notes, opening and
// closing the file on each call, so the file holds the notes in call order across acquisitions.
// The path is placed between single quotes as it stands, so it must not contain one.
std::string NoteFunction(const fs::path& notes) {
    return "function Note(text) {\n"
           "  var file = new ZFile();\n"
           "  file.Open('" +
           notes.string() +
           "', 'a');\n"
           "  file.Write(text + '\\n');\n"
           "  file.Close();\n"
           "}\n";
}

// Turns scripting on, sets the global, OnData and OnStop scripts, and clears OnStart, OnHotkey and
// OnTimer. A caller that wants an OnStart script therefore sets it after this call.
void UseScripts(CDocumentSettings& settings, const std::string& global, const std::string& onData,
                const std::string& onStop) {
    settings.JavaScript.Enabled = 1;
    settings.JavaScript.Global = global.c_str();
    settings.JavaScript.OnStart = "";
    settings.JavaScript.OnData = onData.c_str();
    settings.JavaScript.OnStop = onStop.c_str();
    settings.JavaScript.OnHotkey = "";
    settings.JavaScript.OnTimer = "";
}

// Logs to folder/packets.log, with Path given with a trailing slash and the name and extension set
// apart.
void UseFixedLog(CDocumentSettings& settings, const fs::path& folder) {
    settings.File.Enabled = 1;
    settings.File.Path = (folder.string() + "/").c_str();
    settings.File.Name = "packets";
    settings.File.Extension = "log";
    settings.File.Interval = 3600;
}

// True when any entry in folder, or in TMPDIR when folder is empty, has a name starting with
// "DKE". rfind(prefix, 0) only looks at position 0, so it is a prefix test.
bool TemporaryLogLeft(const fs::path& folder) {
    for (const auto& entry :
         fs::directory_iterator(folder.empty() ? fs::path(std::getenv("TMPDIR")) : folder)) {
        if (entry.path().filename().string().rfind("DKE", 0) == 0) {
            return true;
        }
    }
    return false;
}

// Concatenates every such file in TMPDIR in directory order, so a search for a line finds it
// whichever temporary log holds it.
std::string TemporaryLogText() {
    std::string text;
    for (const auto& entry : fs::directory_iterator(std::getenv("TMPDIR"))) {
        if (entry.path().filename().string().rfind("DKE", 0) == 0) {
            text += ReadFile(entry.path());
        }
    }
    return text;
}

// Collects the times of the trace lines that mark CConnector::Open, in milliseconds counted from
// 00:00:00. For example, (01:02:03.004) gives ((1*60+2)*60+3)*1000+4 = 3723004. A line that names
// the call but lacks a parsable time stamp is skipped.
std::vector<long> OpensIn(const std::string& traced) {
    std::vector<long> opens;
    std::istringstream in(traced);
    for (std::string line; std::getline(in, line);) {
        // "(hh:mm:ss.mmm) Info              : CConnector::Open <--"
        int hours = 0, minutes = 0, seconds = 0, milliseconds = 0;
        if (line.find("CConnector::Open <--") != std::string::npos &&
            std::sscanf(line.c_str(), "(%d:%d:%d.%d)", &hours, &minutes, &seconds, &milliseconds) == 4) {
            opens.push_back(((hours * 60L + minutes) * 60 + seconds) * 1000 + milliseconds);
        }
    }
    return opens;
}

// Spawns binary with its own path put before the arguments as argv[0]; argv points into the
// by-value arguments vector, which lives until posix_spawn has returned. With errorOutput set, the
// child's stderr is that file, created or truncated with mode 0600; otherwise stderr is inherited.
Program::Program(std::vector<std::string> arguments, const fs::path& errorOutput, const fs::path& binary) {
    arguments.insert(arguments.begin(), binary.string());
    std::vector<char*> argv;
    for (std::string& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!errorOutput.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorOutput.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // SIGXFSZ is reset to its default action in the child, so an ignored disposition the test
    // process may have for it does not stay ignored in the program.
    sigaddset(&defaults, SIGXFSZ);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    EXPECT_EQ(posix_spawn(&pid_, binary.c_str(), &actions, &attributes, argv.data(), environ), 0);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
}

// A program still running when the object goes is killed and reaped, waiting up to 5 s, so it does
// not outlive the test; one already waited for is left alone.
Program::~Program() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        Wait(5s);
    }
}

void Program::Signal(int signal) const {
    // A program that never started has no process (0 would be the test's own group), and one
    // waited for may have left its number to another process.
    if (pid_ > 0 && !status_) {
        kill(pid_, signal);
    }
}

// Returns the exit code, or 128 plus the signal number for a program a signal ended (SIGTERM gives
// 143), or nothing when it is still running after bound. Once known, the status is kept, and later
// calls return it without calling waitpid again.
std::optional<int> Program::Wait(std::chrono::milliseconds bound) {
    // Waiting on 0 would take any child of the test's group, such as the tray host.
    if (pid_ <= 0) {
        return status_;
    }
    WaitFor(
        [&] {
            int status = 0;
            // WNOHANG keeps each poll from blocking. A result other than pid_, such as 0 while the
            // program runs, leaves status_ empty.
            if (!status_ && waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            return status_.has_value();
        },
        bound);
    return status_;
}

TcpPeer::TcpPeer(Begin begin) : listener_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&address), length), 0);
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    if (begin == Begin::Listening) {
        Listen();
    } else if (begin == Begin::Unanswering) {
        EXPECT_EQ(listen(listener_, 0), 0);
        queued_ = testing_support::FillAcceptQueue(static_cast<uint16_t>(port_));
    }
}

TcpPeer::~TcpPeer() {
    Hang();
}

void TcpPeer::Listen() {
    EXPECT_EQ(listen(listener_, 4), 0);
}

// Waits up to bound for a pending connection; with 0 ms it only checks, which shows that no
// further connection came. A new connection closes and replaces the one held before, so Send and
// SeesClose always act on the latest one.
bool TcpPeer::Accept(std::chrono::milliseconds bound) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, static_cast<int>(bound.count())) != 1) {
        return false;
    }
    if (connection_ >= 0) {
        close(connection_);
    }
    connection_ = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    return connection_ >= 0;
}

void TcpPeer::Send(const std::string& bytes) {
    EXPECT_TRUE(TrySend(bytes));
}

// MSG_NOSIGNAL makes a send on a connection the program has closed fail with an error instead of
// raising SIGPIPE in the test. A partial send counts as failure.
bool TcpPeer::TrySend(const std::string& bytes) {
    return send(connection_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

// Half-closes the connection: the program reads end of stream while the peer can still read what
// the program sends.
void TcpPeer::CloseSending() {
    shutdown(connection_, SHUT_WR);
}

// Shuts both directions without closing the descriptor, so the program sees the connection end
// while connection_ still names a descriptor for SeesClose and Queued.
void TcpPeer::EndConnection() {
    shutdown(connection_, SHUT_RDWR);
}

// Bytes the program has sent that the peer has not read yet, got through FIONREAD; 0 when the call
// fails.
int TcpPeer::Queued() const {
    int queued = 0;
    ioctl(connection_, FIONREAD, &queued);
    return queued;
}

// Reads and discards what the program sends until bound runs out. Returns true only when recv
// reports end of stream or an error, meaning the program closed or reset its end. Arriving data
// keep the loop going but do not extend the deadline.
bool TcpPeer::SeesClose(std::chrono::milliseconds bound) {
    const auto end = std::chrono::steady_clock::now() + bound;
    char buffer[256];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd waiting{connection_, POLLIN, 0};
        if (left.count() <= 0 || poll(&waiting, 1, static_cast<int>(left.count())) != 1) {
            return false;
        }
        if (recv(connection_, buffer, sizeof buffer, 0) <= 0) {
            return true;
        }
    }
}

// Closes the listener and the connection and marks both -1, so a later call, such as the
// destructor's after an explicit Hang, does nothing more.
void TcpPeer::Hang() {
    for (int* fd : {&listener_, &connection_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

// Integer division drops any remainder of the rate, and the max keeps at least one line per tick,
// so a rate below kTicksPerSecond still sends one line each tick.
PacedLines::PacedLines(TcpPeer& peer, int linesPerSecond)
    : peer_(peer), linesPerTick_(std::max(linesPerSecond / kTicksPerSecond, 1)), thread_([this] { Run(); }) {}

// Ends the connection before joining, so the thread's next send fails and Run returns even between
// checks of stop_.
PacedLines::~PacedLines() {
    peer_.EndConnection();
    Stop();
}

// Sets stop_, joins, and returns how many lines went out, numbered 0 to sent_ - 1. A second call
// finds the thread not joinable and just returns the count.
int PacedLines::Stop() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    return sent_;
}

// Each tick sends linesPerTick_ lines numbered on from sent_, then sleeps until a deadline that
// advances by a fixed step from the start, so the time spent sending does not slow the rate. A
// failed send ends the thread without counting those lines.
void PacedLines::Run() {
    auto next = std::chrono::steady_clock::now();
    while (!stop_) {
        std::string lines;
        for (int i = 0; i < linesPerTick_; ++i) {
            lines += std::to_string(sent_ + i) + "\r\n";
        }
        if (!peer_.TrySend(lines)) {
            return;
        }
        sent_ += linesPerTick_;
        // The pace of the peer, not a wait for the program.
        next += std::chrono::milliseconds(1000) / kTicksPerSecond;
        std::this_thread::sleep_until(next);
    }
}

// Points the connector at the peer's port on 127.0.0.1. The delimiter is written as escape text
// for CR LF, matching the "\r\n" the peer sends.
void UseLinePeer(CDocumentSettings& settings, const TcpPeer& peer) {
    settings.Varnex.IOType = 5;
    settings.Varnex.Host = "127.0.0.1";
    settings.Varnex.Service = std::to_string(peer.Port()).c_str();
    settings.Varnex.Delimiter = "\\x0d\\x0a";
    settings.Varnex.Timeout = 1000;
}

// Starts acquisition when the document loads, with recovery off and zero retries, and logs to the
// fixed file in folder. Tests that want recovery set Recover and the retries after this call.
void StartOnceAtLoad(CDocumentSettings& settings, const TcpPeer& peer, const std::filesystem::path& folder) {
    settings.Common.AutoStart = 1;
    UseLinePeer(settings, peer);
    settings.Varnex.Recover = 0;
    settings.Varnex.ConnectionRetries = 0;
    UseFixedLog(settings, folder);
}

// XOpenDisplay(nullptr) connects to the display named by DISPLAY.
Screen::Screen() : display_(XOpenDisplay(nullptr)) {
    EXPECT_NE(display_, nullptr);
    // Windows of other programs come and go while the tests walk the tree: a request about
    // one that has gone fails, which Xlib's default handler would make the end of the test.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
}

Screen::~Screen() {
    if (selectionReader_ != 0) {
        XDestroyWindow(display_, selectionReader_);
    }
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

// Windows in the manager's _NET_CLIENT_LIST whose _NET_WM_PID is pid. A window without the
// property reads as 0 and so never matches a spawned program.
std::vector<Window> Screen::WindowsOf(pid_t pid) {
    std::vector<Window> result;
    for (const Window window : ClientList()) {
        if (CardinalProperty(window, "_NET_WM_PID") == static_cast<unsigned long>(pid)) {
            result.push_back(window);
        }
    }
    return result;
}

// _NET_WM_NAME as UTF-8; empty when the window has none or has gone.
std::string Screen::NameOf(Window window) {
    return TextProperty(window, "_NET_WM_NAME", XInternAtom(display_, "UTF8_STRING", False));
}

Window Screen::WindowOf(pid_t pid, const std::string& name) {
    for (const Window window : WindowsOf(pid)) {
        if (NameOf(window) == name) {
            return window;
        }
    }
    return 0;
}

// Polls within WaitFor's default bound and returns 0 when no such window came.
Window Screen::AwaitWindowOf(pid_t pid, const std::string& name) {
    Window window = 0;
    WaitFor([&] { return (window = WindowOf(pid, name)) != 0; });
    return window;
}

// The first mapped client window with that name, whatever process owns it. It skips windows the
// manager still lists after they have been unmapped.
Window Screen::Shown(const std::string& name) {
    for (const Window window : ClientList()) {
        if (NameOf(window) == name && IsMapped(window)) {
            return window;
        }
    }
    return 0;
}

Window Screen::FindNamed(const std::string& name) {
    return testing_support::FindWindowNamed(display_, DefaultRootWindow(display_), name);
}

// The first value of WM_STATE. A window without the property counts as 0 when it is not viewable,
// and as -1 when it is viewable.
long Screen::WmState(Window window) {
    const Atom wmState = XInternAtom(display_, "WM_STATE", False);
    long state = -1;
    ReadProperty(window, wmState, wmState, 2, [&](const unsigned char* data, unsigned long count) {
        if (count >= 1) {
            state = *reinterpret_cast<const long*>(data);
        }
    });
    return state == -1 && !IsMapped(window) ? 0 : state;
}

// IsViewable needs the window and all its ancestors mapped. A window that has gone fails the
// request and reads as not mapped.
bool Screen::IsMapped(Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display_, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// Walks up from the focus window through its parents until it reaches window, the root,
// PointerRoot or None. Returns true only when window is the focus or an ancestor of it.
bool Screen::HasKeyboard(Window window) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display_, &focus, &revert);
    // The focus may sit in a child of the window (the toolkit's own focus window).
    const Window root = DefaultRootWindow(display_);
    while (focus != window && focus != root && focus != PointerRoot && focus != 0) {
        Window treeRoot = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, focus, &treeRoot, &parent, &children, &count) == 0) {
            return false;
        }
        if (children != nullptr) {
            XFree(children);
        }
        focus = parent;
    }
    return focus == window;
}

// The icon embedded in the trayer panel, or 0 when there is no panel.
Window Screen::TrayIcon() {
    const Window panel = FindNamed("panel");
    return panel == 0 ? 0 : testing_support::EmbeddedIconOf(display_, panel);
}

// The colour at the window's centre as read from the root, so whatever covers the window there is
// what is read. The mask keeps the low 24 bits. Returns 0 for window 0, a gone window or a failed
// grab.
unsigned long Screen::CentrePixelOf(Window window) {
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = 0;
    if (window == 0 || XGetWindowAttributes(display_, window, &attributes) == 0 ||
        !XTranslateCoordinates(display_, window, DefaultRootWindow(display_), attributes.width / 2,
                               attributes.height / 2, &x, &y, &child)) {
        return 0;
    }
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return 0;
    }
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// Pixels are read row by row, left to right, with the low 24 bits kept. The result is empty when
// XGetImage fails.
std::vector<unsigned long> Screen::Pixels(int x, int y, int width, int height) {
    std::vector<unsigned long> pixels;
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return pixels;
    }
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            pixels.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
        }
    }
    XDestroyImage(image);
    return pixels;
}

unsigned long Screen::PixelAt(int x, int y) {
    const std::vector<unsigned long> pixel = Pixels(x, y, 1, 1);
    return pixel.empty() ? 0 : pixel[0];
}

// Left, top, right and bottom of the window in root coordinates, with right and bottom one past
// the last pixel.
std::array<int, 4> Screen::ClientArea(Window window) {
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = 0;
    XGetWindowAttributes(display_, window, &attributes);
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, x + attributes.width, y + attributes.height};
}

// Asks the PRIMARY selection's owner to convert it to UTF-8 into a property of a private 1x1
// window, created on first use, and waits up to 2 s for SelectionNotify. An owner that refuses
// answers with property None, which, like no answer, gives an empty string.
std::string Screen::SelectedText() {
    if (selectionReader_ == 0) {
        selectionReader_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
    }
    const Atom property = XInternAtom(display_, "E2E_SELECTION", False);
    XConvertSelection(display_, XA_PRIMARY, XInternAtom(display_, "UTF8_STRING", False), property,
                      selectionReader_, CurrentTime);
    XFlush(display_);
    XEvent event{};
    const bool answered = WaitFor(
        [&] { return XCheckTypedWindowEvent(display_, selectionReader_, SelectionNotify, &event) == True; },
        2s);
    if (!answered || event.xselection.property == None) {
        return "";
    }
    return TextProperty(selectionReader_, "E2E_SELECTION", AnyPropertyType);
}

// Presses Return, which picks the box's default button, while a window of that name shows, and
// watches for 500 ms for it to go, repeating within WaitFor's bound. A press that comes before the
// box takes the keyboard is therefore made again. Returns true once no such window shows, which is
// at once when none showed.
bool Screen::AnswerWithReturn(const std::string& name) {
    return WaitFor([&] {
        if (Shown(name) != 0) {
            Press(XK_Return);
        }
        return WaitFor([&] { return Shown(name) == 0; }, 500ms);
    });
}

// Sends WM_DELETE_WINDOW straight to the window, as a manager's close button does, without passing
// through the manager.
void Screen::RequestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XFlush(display_);
}

void Screen::RequestIconify(Window window) {
    platform::x11::MinimizeWindow(display_, window);
}

void Screen::RequestActivate(Window window) {
    platform::x11::ActivateWindow(display_, window);
}

// Asks for activation and waits up to 10 s until platform::x11 finds the window in the foreground.
bool Screen::Activate(Window window) {
    RequestActivate(window);
    return platform::x11::WaitForForegroundWindow(display_, window, 10s);
}

// Clicks the frame button drawn for client; returns false without clicking when none is found.
bool Screen::ClickIconifyButton(Window client) {
    const Window button = testing_support::IconifyButtonOf(display_, client);
    if (button != 0) {
        Click(button);
    }
    return button != 0;
}

bool Screen::ClickCloseButton(Window client) {
    const Window button = testing_support::CloseButtonOf(display_, client);
    if (button != 0) {
        Click(button);
    }
    return button != 0;
}

// The area counts as painted when two reads taken one poll apart are equal and hold more than two
// distinct colours, so a blank area, a two-colour area or one still changing does not count. The
// first read never matches, because before starts empty.
bool Screen::WaitUntilPainted(int x, int y, int width, int height) {
    std::vector<unsigned long> before;
    return WaitFor([&] {
        std::vector<unsigned long> now = Pixels(x, y, width, height);
        const bool painted = now == before && std::set<unsigned long>(now.begin(), now.end()).size() > 2;
        before = std::move(now);
        return painted;
    });
}

// Looks down the column 30 px in from the right edge, from 80 px below the top to 40 px above the
// bottom, for the first pixel that differs from the colour at the column's top, then clicks 20 px
// left of it and 12 px lower.
bool Screen::ClickStartButton(Window client) {
    const auto [left, top, right, bottom] = ClientArea(client);
    const int column = right - 30;
    // The column of the form's buttons, right of the protocol.
    if (!WaitUntilPainted(column - 20, top + 80, 21, bottom - 40 - (top + 80))) {
        return false;
    }
    const unsigned long background = PixelAt(column, top + 80);
    for (int y = top + 80; y < bottom - 40; ++y) {
        if (PixelAt(column, y) != background) {
            ClickAt(column - 20, y + 12);
            return true;
        }
    }
    return false;
}

// Key down and up through XTest, held inside Alt when withAlt is set, so Alt plus a letter reaches
// a menu mnemonic. XSync makes the server take the events before the call returns.
void Screen::Press(KeySym key, bool withAlt) {
    const KeyCode alt = XKeysymToKeycode(display_, XK_Alt_L);
    const KeyCode code = XKeysymToKeycode(display_, key);
    if (withAlt) {
        XTestFakeKeyEvent(display_, alt, True, CurrentTime);
    }
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    if (withAlt) {
        XTestFakeKeyEvent(display_, alt, False, CurrentTime);
    }
    XSync(display_, False);
}

// Control is held around Press, whose own XSync delivers the key before Control is released.
void Screen::PressWithControl(KeySym key) {
    const KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
    XTestFakeKeyEvent(display_, control, True, CurrentTime);
    Press(key);
    XTestFakeKeyEvent(display_, control, False, CurrentTime);
    XSync(display_, False);
}

// The press goes to whatever lies under the window's centre on screen, so a window covering it
// would get the click.
void Screen::Click(Window window) {
    MoveToCentreOf(window);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

void Screen::RightClick(Window window) {
    MoveToCentreOf(window);
    XTestFakeButtonEvent(display_, 3, True, CurrentTime);
    XTestFakeButtonEvent(display_, 3, False, CurrentTime);
    XSync(display_, False);
}

void Screen::ClickAt(int x, int y) {
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

// Covers a 120x60 area at 5,25 inside the client with a solid override-redirect window for 300 ms.
// It expects the same pixels back within 1 s, which needs the program to repaint what the cover
// hid.
bool Screen::RepaintsToolBarAfterACover(Window client) {
    const auto [left, top, right, bottom] = ClientArea(client);
    const int coverX = left + 5;
    const int coverY = top + 25;
    EXPECT_TRUE(WaitUntilPainted(coverX, coverY, 120, 60));
    const std::vector<unsigned long> before = Pixels(coverX, coverY, 120, 60);
    EXPECT_GT(std::set<unsigned long>(before.begin(), before.end()).size(), 2u) << "no tool bar there";
    CoverFor(coverX, coverY, 0xFF00FF, 300ms);
    return WaitFor([&] { return Pixels(coverX, coverY, 120, 60) == before; }, 1s);
}

// override_redirect keeps the manager from framing or placing the cover, so it sits exactly at
// x,y, raised above the windows, until destroyed.
void Screen::CoverFor(int x, int y, unsigned long colour, std::chrono::milliseconds time) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = colour;
    const Window cover =
        XCreateWindow(display_, DefaultRootWindow(display_), x, y, 120, 60, 0, CopyFromParent, InputOutput,
                      CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display_, cover);
    XSync(display_, False);
    std::this_thread::sleep_for(time);
    XDestroyWindow(display_, cover);
    XSync(display_, False);
}

void Screen::MoveToCentreOf(Window window) {
    const auto [x, y] = testing_support::ScreenCentreOf(display_, window);
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
}

// Reads up to 4096 window ids from _NET_CLIENT_LIST. Xlib returns 32-bit property items as longs,
// hence the unsigned long view.
std::vector<Window> Screen::ClientList() {
    std::vector<Window> windows;
    ReadProperty(DefaultRootWindow(display_), XInternAtom(display_, "_NET_CLIENT_LIST", False), XA_WINDOW,
                 4096, [&](const unsigned char* data, unsigned long count) {
                     const auto* ids = reinterpret_cast<const unsigned long*>(data);
                     windows.assign(ids, ids + count);
                 });
    return windows;
}

// Returns 0 when the property is missing, has another type or does not hold exactly one value.
unsigned long Screen::CardinalProperty(Window window, const char* name) {
    unsigned long value = 0;
    ReadProperty(window, XInternAtom(display_, name, False), XA_CARDINAL, 1,
                 [&](const unsigned char* data, unsigned long count) {
                     if (count == 1) {
                         value = *reinterpret_cast<const unsigned long*>(data);
                     }
                 });
    return value;
}

// Up to 1024 32-bit units, 4096 bytes, of the property taken as bytes. The result is empty when
// the property is missing or its type is not wantedType.
std::string Screen::TextProperty(Window window, const char* name, Atom wantedType) {
    std::string text;
    ReadProperty(window, XInternAtom(display_, name, False), wantedType, 1024,
                 [&](const unsigned char* data, unsigned long count) {
                     text.assign(reinterpret_cast<const char*>(data), count);
                 });
    return text;
}

// Calls read only when the request succeeded and returned data, and frees Xlib's copy either way.
// read must therefore copy what it needs before it returns.
void Screen::ReadProperty(Window window, Atom property, Atom wantedType, long length,
                          const std::function<void(const unsigned char*, unsigned long)>& read) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, window, property, 0, length, False, wantedType, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        read(data, count);
    }
    if (data != nullptr) {
        XFree(data);
    }
}

// Starts trayer from PATH at the bottom edge and waits for its window named "panel". The
// destructor ends it with SIGTERM and reaps it.
Trayer::Trayer(Screen& screen) {
    const char* argv[] = {"trayer", "--edge", "bottom", "--height", "28", nullptr};
    EXPECT_EQ(posix_spawnp(&pid_, "trayer", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    EXPECT_TRUE(WaitFor([&] { return screen.FindNamed("panel") != 0; }));
}

Trayer::~Trayer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

// Registers the connector once per suite through the shell. A nonzero exit is a fatal failure in
// the suite's setup.
void ProgramTest::SetUpTestSuite() {
    // The connector registered for the "user" of the scratch registry, as run-dravik does.
    const std::string command = std::string(REGSVR_BINARY) + " " + VARNEX_LIBRARY + " >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
}

// Reads DEMO_DOCUMENT, lets change alter the settings, and writes them to name in the test's
// folder. Returns that path, or an empty path when reading or writing failed, with the failure
// already recorded.
fs::path ProgramTest::Demo(const std::function<void(CDocumentSettings&)>& change, const std::string& name) {
    CDocumentSettings settings;
    plx::CErrorInfo error;
    const configuration_file::ReadResult read = configuration_file::Read(DEMO_DOCUMENT, settings, error);
    EXPECT_EQ(read, configuration_file::ReadResult::Loaded);
    change(settings);
    const fs::path path = folder_.Path() / name;
    const int32_t written = configuration_file::Write(path.c_str(), settings, error);
    EXPECT_EQ(written, 0);
    return read == configuration_file::ReadResult::Loaded && written == 0 ? path : fs::path();
}

} // namespace e2e
