// A host that ends its process with controls still open, in one of these ways:
//
//   open|listen <device> <fd of the line>
//       opens a serial line (and, with "listen", starts listen mode), checks through a descriptor
//       of the line it inherited that the line is in raw mode meanwhile, and exits with 0.
//   exit-in-close <status>
//       listens on a pseudo-terminal of its own, lets a line arrive and, before delivering what
//       arrived, closes the control: the handler of the event that the close delivers exits with
//       <status>. 10 when the close returned without delivering anything.
//   tcp <status> <port>...
//       opens a TCP control to 127.0.0.1 for each port and exits with <status>.
//   busy
//       listens on a pseudo-terminal of its own that a thread of its own keeps sending lines to,
//       switches tracing on, stays behind for a while without delivering, and exits with 0.
//   no-threads
//       opens a control on a pseudo-terminal of its own, lowers its address-space limit until no
//       thread's stack fits any more, and exits with 0. 12 when a thread could still start.
//
// Every mode prints "exiting" just before it calls exit. Other exit codes: 2 wrong arguments or no
// apartment, 3 no control, 4 a call to the control failed, 6 the line was not in raw mode.
// The connector is created by class id from the registry the environment names.
#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/ComVariant.h"
#include "platform/com/ConnectionPointInterfaces.h"
#include "platform/com/Dispatch.h"
#include "platform/com/PumpingWait.h"
#include "tests/connector/control/ConnectorEventRecorder.h"
#include "tests/connector/control/ThreadShortage.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <pty.h>
#include <string>
#include <string_view>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kCallFailed = 4;

// The controls and sinks the process ends with, still referenced (and so not leaks) while the
// process's static objects go: never released, kept in storage that is never destroyed.
struct LeftOpen {
    std::vector<IDispatch*> controls;
    std::vector<CConnectorEventRecorder*> sinks;
};
LeftOpen& g_leftOpen = *new LeftOpen;

HRESULT Invoke(IDispatch& control, DISPID dispid, WORD kind, ComVariant* argument) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{argument, kind == DISPATCH_PROPERTYPUT ? &named : nullptr,
                      argument != nullptr ? 1u : 0u, kind == DISPATCH_PROPERTYPUT ? 1u : 0u};
    return control.Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, nullptr, nullptr, nullptr);
}

ComVariant Text(std::string_view text) {
    return ComVariant::FromBstr(ComBstr(std::u16string(text.begin(), text.end())).Detach());
}

// Sets each property; exits with kCallFailed on the first failure.
void Put(IDispatch& control, std::initializer_list<std::pair<DISPID, ComVariant>> properties) {
    for (const auto& [dispid, value] : properties) {
        ComVariant argument = value;
        if (FAILED(Invoke(control, dispid, DISPATCH_PROPERTYPUT, &argument))) {
            std::exit(kCallFailed);
        }
    }
}

void Call(IDispatch& control, DISPID method, ComVariant* argument = nullptr) {
    if (FAILED(Invoke(control, method, DISPATCH_METHOD, argument))) {
        std::exit(kCallFailed);
    }
}

// A new control whose events reach a recording sink.
IDispatch& NewControl(CConnectorEventRecorder*& sink) {
    IDispatch* control = nullptr;
    if (FAILED(CoCreateInstance(CLSID_Varnex2, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&control)))) {
        std::exit(3);
    }
    g_leftOpen.controls.push_back(control);
    sink = CConnectorEventRecorder::Create().Detach();
    g_leftOpen.sinks.push_back(sink);
    IConnectionPointContainer* container = nullptr;
    IConnectionPoint* point = nullptr;
    DWORD cookie = 0;
    if (FAILED(
            control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container))) ||
        FAILED(container->FindConnectionPoint(DIID__IVarnexEvents, &point)) ||
        FAILED(point->Advise(sink, &cookie))) {
        std::exit(kCallFailed);
    }
    point->Release();
    container->Release();
    return *control;
}

[[noreturn]] void Exit(int status) {
    std::printf("exiting\n");
    std::fflush(stdout);
    std::exit(status);
}

// A pseudo-terminal of this process: the control reads the slave, the process writes the master.
struct OwnLine {
    int master = -1;
    std::string slave;
};

OwnLine OpenOwnLine() {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        std::exit(2);
    }
    termios raw{};
    tcgetattr(master, &raw);
    cfmakeraw(&raw);
    tcsetattr(master, TCSANOW, &raw);
    // The slave stays open here as well, so that the control's close does not hang the line up.
    return {master, name};
}

// A control listening on the line for lines ending in "\n".
IDispatch& ListenOn(const OwnLine& line, CConnectorEventRecorder*& sink) {
    IDispatch& control = NewControl(sink);
    Put(control, {{VarnexDispId::IOType, ComVariant::FromLong(3)},
                  {VarnexDispId::Device, Text(line.slave)},
                  {VarnexDispId::UseDelimiter, ComVariant::FromBool(true)},
                  {VarnexDispId::Delimiter, Text("\\n")}});
    Call(control, VarnexDispId::Open);
    Call(control, VarnexDispId::StartListen);
    return control;
}

int OpenAndExit(std::string_view mode, const std::string& device, int lineFd) {
    CConnectorEventRecorder* sink = nullptr;
    IDispatch& control = NewControl(sink);
    Put(control, {{VarnexDispId::IOType, ComVariant::FromLong(3)}, {VarnexDispId::Device, Text(device)}});
    Call(control, VarnexDispId::Open);
    if (mode == "listen") {
        Call(control, VarnexDispId::StartListen);
    }
    termios line{};
    if (tcgetattr(lineFd, &line) != 0 || (line.c_lflag & ICANON) != 0) {
        return 6;
    }
    Exit(0);
}

int ExitInClose(int status) {
    const OwnLine line = OpenOwnLine();
    CConnectorEventRecorder* sink = nullptr;
    IDispatch& control = ListenOn(line, sink);
    bool closing = false;
    sink->handler = [&](const CConnectorEventRecorder::Event&) {
        if (closing) {
            Exit(status);
        }
    };
    if (write(line.master, "line\n", 5) != 5) {
        return 2;
    }
    // A delivery (the line's, or the line states' that listen mode reports first) has reached this
    // thread and waits to be run: Close's stop of listen mode runs it.
    if (MsgWaitForMultipleObjects({}, 10000) != platform::WAIT_OBJECT_0) {
        return 11;
    }
    closing = true;
    Call(control, VarnexDispId::Close);
    return 10;
}

int ExitWithTcpControls(int status, const std::vector<std::string>& ports) {
    for (const std::string& port : ports) {
        CConnectorEventRecorder* sink = nullptr;
        IDispatch& control = NewControl(sink);
        Put(control, {{VarnexDispId::IOType, ComVariant::FromLong(5)},
                      {VarnexDispId::Host, Text("127.0.0.1")},
                      {VarnexDispId::Service, Text(port)}});
        Call(control, VarnexDispId::Open);
    }
    Exit(status);
}

int ExitWhileReceiving() {
    const OwnLine line = OpenOwnLine();
    CConnectorEventRecorder* sink = nullptr;
    IDispatch& control = ListenOn(line, sink);
    // Runs until the process ends, held back by the line once the control stops reading.
    std::thread([master = line.master] {
        for (;;) {
            if (write(master, "0123456789\n", 11) < 0) {
                return;
            }
        }
    }).detach();
    ComVariant level = ComVariant::FromLong(5);
    Call(control, VarnexDispId::SetDebugLevel, &level);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    Exit(0);
}

int ExitWithoutThreads() {
    const OwnLine line = OpenOwnLine();
    CConnectorEventRecorder* sink = nullptr;
    IDispatch& control = NewControl(sink);
    Put(control, {{VarnexDispId::IOType, ComVariant::FromLong(3)}, {VarnexDispId::Device, Text(line.slave)}});
    Call(control, VarnexDispId::Open);
    const CThreadShortage shortage;
    if (!shortage.InEffect()) {
        return 12;
    }
    Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty() || CoInitialize(nullptr) < 0) {
        return 2;
    }
    const std::string& mode = arguments[0];
    if ((mode == "open" || mode == "listen") && arguments.size() == 3) {
        return OpenAndExit(mode, arguments[1], std::atoi(arguments[2].c_str()));
    }
    if (mode == "exit-in-close" && arguments.size() == 2) {
        return ExitInClose(std::atoi(arguments[1].c_str()));
    }
    if (mode == "tcp" && arguments.size() >= 2) {
        return ExitWithTcpControls(std::atoi(arguments[1].c_str()), {arguments.begin() + 2, arguments.end()});
    }
    if (mode == "busy" && arguments.size() == 1) {
        return ExitWhileReceiving();
    }
    if (mode == "no-threads" && arguments.size() == 1) {
        return ExitWithoutThreads();
    }
    return 2;
}
