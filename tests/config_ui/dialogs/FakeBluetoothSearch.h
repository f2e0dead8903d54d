#pragma once

#include "config_ui/dialogs/BluetoothSearch.h"

#include <atomic>
#include <deque>
#include <mutex>

// Stands in for the radio, which the test machines lack: hands out the queued results in order
// (an empty result once they are used up) and counts the searches.
class FakeBluetoothSearch : public IBluetoothSearch {
public:
    void Queue(BluetoothSearchResult result) {
        const std::scoped_lock lock(mutex_);
        results_.push_back(std::move(result));
    }

    BluetoothSearchResult Search() override {
        ++searches;
        const std::scoped_lock lock(mutex_);
        if (results_.empty()) {
            return {};
        }
        BluetoothSearchResult result = std::move(results_.front());
        results_.pop_front();
        return result;
    }

    std::atomic<int> searches{0};

private:
    std::mutex mutex_;
    std::deque<BluetoothSearchResult> results_;
};
