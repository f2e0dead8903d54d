#include "platform/com/MainContextSource.h"

#include "platform/com/Apartment.h"
#include "platform/com/ComInitialize.h"

#include <glib-unix.h>
#include <glib.h>

namespace {

gboolean RunInboundCalls(gint, GIOCondition, gpointer data) {
    auto& apartment = *static_cast<std::shared_ptr<Apartment>*>(data);
    // Reset before running, so that a call queued meanwhile sets it again for the next iteration.
    apartment->WakeEvent().Reset();
    if (apartment->RunPending() != 0) {
        apartment->RunFollowingCalls();
    }
    return G_SOURCE_CONTINUE;
}

void ForgetApartment(gpointer data) {
    delete static_cast<std::shared_ptr<Apartment>*>(data);
}

} // namespace

MainContextSource::MainContextSource(GMainContext* context) {
    auto apartment = CurrentThreadApartment();
    if (!apartment) {
        return;
    }
    source_ = g_unix_fd_source_new(apartment->WakeEvent().Fd(), G_IO_IN);
    g_source_set_callback(source_, G_SOURCE_FUNC(RunInboundCalls), new std::shared_ptr<Apartment>(apartment),
                          ForgetApartment);
    // A call may open a modal dialog whose nested loop must go on delivering calls.
    g_source_set_can_recurse(source_, TRUE);
    g_source_attach(source_, context);
}

MainContextSource::~MainContextSource() {
    if (source_ != nullptr) {
        g_source_destroy(source_);
        g_source_unref(source_);
    }
}
