#pragma once

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// The sanitizers map memory of their own as threads start and allocations grow, and end the
// process when a mapping fails: a shortage of address space cannot be made under them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizerMapsItsOwnMemory = true;
#else
inline constexpr bool kSanitizerMapsItsOwnMemory = false;
#endif

// Lowers the process's address-space limit to what it has mapped and a little more: a new thread's
// stack (megabytes) no longer fits, while small allocations from the heap still do. The stacks the
// C library keeps from ended threads for new ones are taken up by threads parked until the object
// goes; then the limit goes back.
class CThreadShortage {
public:
    CThreadShortage() {
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) {
                pages = 0;
            }
            std::fclose(statm);
        }
        if (pages <= 0 || getrlimit(RLIMIT_AS, &found_) != 0) {
            return;
        }
        rlimit lowered = found_;
        lowered.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + kRoom;
        if (setrlimit(RLIMIT_AS, &lowered) != 0) {
            return;
        }
        lowered_ = true;
        parked_.reserve(kMostParked);
        pthread_t thread{};
        while (parked_.size() < kMostParked && pthread_create(&thread, nullptr, &Park, this) == 0) {
            parked_.push_back(thread);
        }
        inEffect_ = parked_.size() < kMostParked;
    }
    ~CThreadShortage() {
        if (lowered_) {
            setrlimit(RLIMIT_AS, &found_);
        }
        {
            std::scoped_lock lock(lock_);
            release_ = true;
        }
        released_.notify_all();
        for (const pthread_t thread : parked_) {
            pthread_join(thread, nullptr);
        }
    }
    CThreadShortage(const CThreadShortage&) = delete;
    CThreadShortage& operator=(const CThreadShortage&) = delete;

    // True when the limit is lowered and no thread can start.
    bool InEffect() const { return inEffect_; }

private:
    static constexpr rlim_t kRoom = rlim_t{1} << 20;
    static constexpr size_t kMostParked = 64;

    static void* Park(void* self) {
        auto& shortage = *static_cast<CThreadShortage*>(self);
        std::unique_lock lock(shortage.lock_);
        shortage.released_.wait(lock, [&] { return shortage.release_; });
        return nullptr;
    }

    rlimit found_{};
    bool lowered_ = false;
    bool inEffect_ = false;
    std::vector<pthread_t> parked_;
    std::mutex lock_;
    std::condition_variable released_;
    bool release_ = false; // under lock_
};
