/*
 * Tests reference counting, a vector that deletes the pointers it holds, and a reentrant critical
 * section, using a class that counts its own destructions.
 */
#include "foundation/core/CritSect.h"
#include "foundation/core/PtrVector.h"
#include "foundation/core/RefCounted.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Counts its own destructions so tests can see exactly which objects were deleted.
class Tracked : public plx::CRefCounted {
public:
    // The count is passed to the base; the default of 1 makes the creator the holder of the first
    // reference.
    explicit Tracked(int* destroyed, int32_t initialCount = 1)
        : CRefCounted(initialCount), destroyed_(destroyed) {}
    ~Tracked() override { ++*destroyed_; }

private:
    int* destroyed_;
};

TEST(RefCounted, ReleaseToZeroDeletesTheObject) {
    int destroyed = 0;
    plx::IRefCounted* object = new Tracked(&destroyed);
    EXPECT_EQ(object->GetRefCount(), 1);
    EXPECT_EQ(object->AddRef(), 2);
    EXPECT_EQ(object->Release(), 1);
    EXPECT_EQ(destroyed, 0);
    // Release returns the new count; reaching 0 deletes the object.
    EXPECT_EQ(object->Release(), 0);
    EXPECT_EQ(destroyed, 1);
}

TEST(PtrVector, ClearAndDestructionDeleteOnlyNonNullElements) {
    int destroyed = 0;
    {
        plx::CPtrVector<Tracked> vector;
        vector.push_back(new Tracked(&destroyed));
        vector.push_back(nullptr);
        vector.push_back(new Tracked(&destroyed));
        ASSERT_EQ(vector.size(), 3u);
        EXPECT_EQ(vector[1], nullptr);
        EXPECT_NE(vector.at(2), nullptr);
        // clear deletes the two non-null elements and skips the null one.
        vector.clear();
        EXPECT_EQ(destroyed, 2);
        EXPECT_TRUE(vector.empty());
        vector.push_back(nullptr);
        vector.push_back(new Tracked(&destroyed));
    }
    // Destroying the vector deletes the one element left, bringing the total to 3.
    EXPECT_EQ(destroyed, 3);
}

TEST(CritSect, OwnerMayReenterAndOthersAreExcluded) {
    plx::CCritSect section;
    {
        plx::CCritSectLock outer(&section);
        plx::CCritSectLock inner(&section); // a Windows critical section may be entered again
    }
    long counter = 0;
    const auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            plx::CCritSectLock lock(&section);
            // Reading, yielding and then writing widens the window in which unguarded threads
            // would lose increments. Three threads of 20000 steps must total exactly 60000.
            const long seen = counter;
            std::this_thread::yield();
            counter = seen + 1;
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back(work);
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 60000);
}

} // namespace
