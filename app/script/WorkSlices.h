#pragma once

#include <chrono>
#include <functional>

// Work the user-interface thread does in pieces, so that the window still takes input, repaints
// and shows its questions while the work lasts: a piece stops once its slice is over, and the rest
// continues from the main loop, after the toolkit's input and repaint, beside the connector's
// deliveries.
// User-interface thread only.
class CWorkSlices {
public:
    // Long enough that the turns of the loop cost little beside the work; short enough that input
    // and repaint wait no longer than a frame.
    static constexpr std::chrono::milliseconds kSlice{10};

    // `work` is what ContinueLater calls from the main loop.
    explicit CWorkSlices(std::function<void()> work);
    ~CWorkSlices();
    CWorkSlices(const CWorkSlices&) = delete;
    CWorkSlices& operator=(const CWorkSlices&) = delete;

    // A piece begins now.
    void BeginSlice();
    bool IsSliceOver() const;
    // Calls the work once from the main loop, however often this is asked before it ran.
    void ContinueLater();

private:
    static int Continue(void* data);

    std::function<void()> work_;
    std::chrono::steady_clock::time_point sliceEnd_;
    unsigned source_ = 0;
};
