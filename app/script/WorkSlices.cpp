#include "app/script/WorkSlices.h"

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
        // The priority of the toolkit's own idle work: below input (default) and repaint (high idle).
        source_ = g_idle_add_full(G_PRIORITY_LOW, Continue, this, nullptr);
    }
}

int CWorkSlices::Continue(void* data) {
    auto* self = static_cast<CWorkSlices*>(data);
    self->source_ = 0;
    self->work_();
    return G_SOURCE_REMOVE;
}
