#pragma once

// Watching a flag for a short while before sleeping: a thread woken from poll() takes far longer
// than most cross-thread calls, so both ends of a call first spin briefly (well under a millisecond)
// and sleep only when nothing comes.

inline void CpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// True as soon as `ready()` is; false when it stayed false for the whole spin.
template <class Ready>
bool SpinUntil(Ready&& ready) {
    constexpr int kSpins = 4000;
    for (int i = 0; i < kSpins; ++i) {
        if (ready()) {
            return true;
        }
        CpuRelax();
    }
    return false;
}
