// A host that leaves its control open: it opens a serial line (and, with "listen", starts listen
// mode), checks through a descriptor of the line it inherited that the line is in raw mode
// meanwhile, and ends its process without closing the control. The connector is created by class
// id from the registry the environment names. Exit code 0 when all that held; the test then looks
// at the line.
// Usage: open_at_exit_host <device> open|listen <fd of the line>
#include "connector/control/VarnexClassIds.h"
#include "connector/control/VarnexDispIds.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComBstr.h"
#include "platform/com/ComInitialize.h"
#include "platform/com/ComVariant.h"
#include "platform/com/Dispatch.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <termios.h>

namespace {

// The control the process ends with, still referenced (and so not a leak); never released.
IDispatch* g_leftOpen = nullptr;

HRESULT Invoke(IDispatch& control, DISPID dispid, WORD kind, ComVariant* argument) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params{argument, kind == DISPATCH_PROPERTYPUT ? &named : nullptr,
                      argument != nullptr ? 1u : 0u, kind == DISPATCH_PROPERTYPUT ? 1u : 0u};
    return control.Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, kind, &params, nullptr, nullptr, nullptr);
}

bool LineIsRaw(int fd) {
    termios line{};
    return tcgetattr(fd, &line) == 0 && (line.c_lflag & ICANON) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 || CoInitialize(nullptr) < 0) {
        return 2;
    }
    if (FAILED(CoCreateInstance(CLSID_Varnex2, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&g_leftOpen)))) {
        return 3;
    }
    IDispatch& control = *g_leftOpen;
    const std::string device = argv[1];
    ComVariant ioType = ComVariant::FromLong(3);
    ComVariant path = ComVariant::FromBstr(ComBstr(std::u16string(device.begin(), device.end())).Detach());
    if (FAILED(Invoke(control, VarnexDispId::IOType, DISPATCH_PROPERTYPUT, &ioType)) ||
        FAILED(Invoke(control, VarnexDispId::Device, DISPATCH_PROPERTYPUT, &path)) ||
        FAILED(Invoke(control, VarnexDispId::Open, DISPATCH_METHOD, nullptr))) {
        return 4;
    }
    if (std::string_view(argv[2]) == "listen" &&
        FAILED(Invoke(control, VarnexDispId::StartListen, DISPATCH_METHOD, nullptr))) {
        return 5;
    }
    if (!LineIsRaw(std::atoi(argv[3]))) {
        return 6;
    }
    // The control stays open and referenced: the process ends with it.
    std::exit(0);
}
