#pragma once

#include <wx/gdicmn.h>

#include <sys/types.h>

struct _XDisplay;

namespace testing_support {

// A notification-area host (trayer, an XEmbed tray) on the test's display, started at
// construction and ended at destruction; the constructor fails the test when the host does not
// come up within 10 s.
class TrayHost {
public:
    TrayHost();
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // Ends the host now (SIGTERM), as a tray host that dies while the program runs.
    void Stop();

    // Destroys the window of the host that holds the icon, and the icon's own window with it, as a
    // host does that ends before it took the icon into its save-set or that destroys what it
    // embedded when it closes: the program's next requests on the icon's window fail.
    void DestroyIconHolder();

    // The screen rectangle of the icon embedded in the host (the host's only icon); empty until
    // one shows whole, where the host leaves it.
    wxRect IconScreenRect() const;

private:
    static wxRect FindIconRect(_XDisplay* display);
    static unsigned long FindIcon(_XDisplay* display);

    pid_t pid_ = -1;
};

} // namespace testing_support
