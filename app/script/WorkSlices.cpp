#include "app/script/WorkSlices.h"

#include "platform/com/IdleWorkTurns.h"

#include <glib.h>

#include <utility>

CWorkSlices::CWorkSlices(std::function<void()> work) : work_(std::move(work)) {}

CWorkSlices::~CWorkSlices() {
    if (source_ != 0) {
        g_source_remove(source_);
    }
}

void CWorkSlices::BeginSlice() {
    sliceEnd_ = std::chrono::steady_clock::now() + kSlice;
}

bool CWorkSlices::IsSliceOver() const {
    return std::chrono::steady_clock::now() >= sliceEnd_;
}

void CWorkSlices::ContinueLater() {
    if (source_ == 0) {
        // The deliveries that bring more work come at this priority: the same lets the work share
        // the loop with them rather than wait until they stop, and both leave the toolkit's idle
        // work its turns.
        source_ = g_idle_add_full(idle_work_turns::PriorityNow(), Continue, this, nullptr);
    }
}

int CWorkSlices::Continue(void* data) {
    auto* self = static_cast<CWorkSlices*>(data);
    self->source_ = 0;
    self->work_();
    return G_SOURCE_REMOVE;
}
