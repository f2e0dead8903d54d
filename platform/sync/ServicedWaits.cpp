#include "platform/sync/ServicedWaits.h"

#include <utility>

namespace platform {
namespace {

thread_local ServicedWaits* t_servicedWaits = nullptr;

} // namespace

ServicedWaits::ServicedWaits(std::function<void()> service)
    : service_(std::move(service)), outer_(std::exchange(t_servicedWaits, this)) {}

ServicedWaits::~ServicedWaits() {
    t_servicedWaits = outer_;
}

bool AreWaitsServiced() {
    return t_servicedWaits != nullptr && !t_servicedWaits->servicing_;
}

void ServiceWaits() {
    ServicedWaits* waits = t_servicedWaits;
    // Given up, the call is on its way back: nothing more comes in on the way.
    if (waits == nullptr || waits->servicing_ || waits->givenUp_ || !waits->service_) {
        return;
    }
    waits->servicing_ = true;
    waits->service_();
    waits->servicing_ = false;
}

bool AreWaitsGivenUp() {
    return t_servicedWaits != nullptr && !t_servicedWaits->servicing_ && t_servicedWaits->givenUp_;
}

} // namespace platform
