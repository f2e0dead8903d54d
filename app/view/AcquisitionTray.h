#pragma once

#include "app/view/AcquisitionTypes.h"

// The main window's side of an acquisition: the notification-area icon and the acquisition state
// kept in the application object. The shell's frame implements it; the view calls it on the
// user-interface thread.
class IAcquisitionTray {
public:
    // Animates the notification-area icon once (a packet, an error signal, a lost connection).
    virtual void AnimateTrayIcon() = 0;
    // Stores the state in the application object, then shows the state's icon when the
    // notification-area icon exists.
    virtual void SetAcquisitionState(AcquisitionState state) = 0;

protected:
    ~IAcquisitionTray() = default;
};
