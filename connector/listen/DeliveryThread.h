#pragma once

#include "connector/control/IInternalConnector.h"
#include "connector/listen/BasicThread.h"
#include "connector/listen/Queue.h"
#include "platform/com/ComPtr.h"
#include "platform/com/StreamInterfaces.h"

#include <string>
#include <vector>

// A delivery thread of listen mode: runs in a single-threaded apartment of its own, waits on its
// queue and hands one item at a time to the control through a proxy of the control's
// IInternalConnector, so the control raises its event on the host's thread. Each delivery holds the
// terminator's delivery mutex, so deliveries of the three queues never overlap and none starts
// after a stop. A failed delivery is not reported; the next item follows.
class CDeliveryThreadBase : public CBasicThread {
public:
    CDeliveryThreadBase(CTerminator& terminator, const char* name) : CBasicThread(terminator), name_(name) {}
    ~CDeliveryThreadBase() override;

    // Takes the stream in which the control's IInternalConnector is marshalled for this thread. The
    // next start unmarshals and releases it; a stream that is never used is given up here.
    void SetStream(ComPtr<IStream> stream);

protected:
    // CoInitialize, then the proxy out of the stream; a failure is traced and fails the start.
    HRESULT PreCommand() override;
    // Releases the proxy, and the apartment when PreCommand made one.
    void PostCommand() override;

    IInternalConnector* Control() const { return control_.Get(); }
    const std::string& Name() const { return name_; }

private:
    void ReleaseStream();

    std::string name_;
    ComPtr<IStream> stream_;
    ComPtr<IInternalConnector> control_;
    bool comInitialized_ = false;
};

template <class Item>
class CDeliveryThread : public CDeliveryThreadBase {
public:
    CDeliveryThread(CTerminator& terminator, CQueue<Item>& queue, const char* name)
        : CDeliveryThreadBase(terminator, name), queue_(queue) {}

protected:
    // Hands the control the items of one delivery, in queue order.
    virtual void Deliver(IInternalConnector& control, std::vector<Item>& items) = 0;
    // How many queued items one delivery takes at most.
    virtual size_t BatchLimit() const { return 1; }

    void Command() override {
        if (!queue_.Wait(Terminator()) || !Terminator().EnterDelivery(*this)) {
            return;
        }
        // Left also by a delivery that throws, or no other delivery and no stop could go on.
        struct Leave {
            CTerminator& terminator;
            ~Leave() { terminator.LeaveDelivery(); }
        } leave{Terminator()};
        // Items taken while a stop is under way are dropped with the rest of the queue.
        std::vector<Item> items = queue_.PopUpTo(BatchLimit());
        if (!items.empty() && MayIContinue()) {
            Deliver(*Control(), items);
        }
    }

private:
    CQueue<Item>& queue_;
};
