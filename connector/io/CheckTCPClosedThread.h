#pragma once

#include "connector/io/IoBasicThread.h"

class CTCPIO;

// The close watcher of a socket device: from a successful open until the connection ends, it
// watches in cycles of up to a second for the peer's close. When the peer closed (also when another
// thread of the device met the close first) it calls the device's OnClose callback and ends; a
// Close of the device ends it without.
class CCheckTCPClosedThread : public CIoBasicThread {
public:
    explicit CCheckTCPClosedThread(CTCPIO& device) : device_(device) {}
    ~CCheckTCPClosedThread() override;

protected:
    void PreCommand() override;
    void PostCommand() override;
    void Command() override;
    void Interrupt() override;

private:
    CTCPIO& device_;
};
