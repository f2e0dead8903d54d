#include "platform/com/ComObject.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

struct ITableEntry : IUnknown {
    using Base = IUnknown;
    static constexpr IID kIid{0x5d1e0c2a, 0x61b7, 0x4a43, {0x9c, 0x1e, 0x2b, 0x70, 0x44, 0x8d, 0x13, 0x5f}};
};

class CTableEntry;

// Knows at most one object without holding a reference to it; the object leaves it in its final
// release, as controls leave the instance registry.
class Table {
public:
    void Set(CTableEntry* entry) {
        std::scoped_lock guard(lock_);
        entry_ = entry;
    }
    void Remove(CTableEntry* entry) {
        std::scoped_lock guard(lock_);
        if (entry_ == entry) {
            entry_ = nullptr;
        }
    }
    bool Empty() {
        std::scoped_lock guard(lock_);
        return entry_ == nullptr;
    }
    // A reference to the object it knows, when that is still alive.
    ComPtr<CTableEntry> Find();

private:
    std::mutex lock_;
    CTableEntry* entry_ = nullptr;
};

class CTableEntry final : public ComObject<CTableEntry, ITableEntry> {
public:
    // `refused`: set when TryAddRef refused the object's own FinalRelease a reference.
    CTableEntry(Table& table, std::atomic<int>& destroyed, bool* refused = nullptr)
        : table_(table), destroyed_(destroyed), refused_(refused) {}
    ~CTableEntry() override { ++destroyed_; }

    void FinalRelease() {
        if (refused_ != nullptr) {
            *refused_ = !TryAddRef();
        }
        // References it takes and drops on itself meanwhile destroy nothing.
        AddRef();
        Release();
        table_.Remove(this);
    }

private:
    Table& table_;
    std::atomic<int>& destroyed_;
    bool* refused_;
};

ComPtr<CTableEntry> Table::Find() {
    std::scoped_lock guard(lock_);
    ComPtr<CTableEntry> found;
    if (entry_ != nullptr && entry_->TryAddRef()) {
        found.Attach(entry_);
    }
    return found;
}

TEST(ComObject, TryAddRefTakesAReferenceOnlyFromALiveObject) {
    Table table;
    std::atomic<int> destroyed{0};
    bool refused = false;
    ComPtr<CTableEntry> entry = CTableEntry::Create(table, destroyed, &refused);
    table.Set(entry.Get());
    {
        ComPtr<CTableEntry> found = table.Find();
        ASSERT_EQ(found.Get(), entry.Get());
        EXPECT_EQ(found->AddRef(), 3u);
        EXPECT_EQ(found->Release(), 2u);
    }
    // The last reference goes: FinalRelease, refused a reference, runs once and the object is
    // destroyed once.
    entry = nullptr;
    EXPECT_TRUE(refused);
    EXPECT_EQ(destroyed.load(), 1);
    EXPECT_TRUE(table.Empty());
}

// One thread drops an object's last reference while another looks it up in the table without
// holding it: the lookup either gets a reference in time or none, and the object is destroyed
// exactly once every round.
TEST(ComObject, ALookupRacingTheLastReleaseNeverRevivesTheObject) {
    constexpr int kRounds = 3000;
    Table table;
    std::atomic<int> destroyed{0};
    std::atomic<bool> done{false};
    std::atomic<int> found{0};
    std::thread looker([&] {
        while (!done.load()) {
            if (ComPtr<CTableEntry> entry = table.Find()) {
                ++found;
            }
        }
    });
    for (int round = 0; round < kRounds; ++round) {
        ComPtr<CTableEntry> entry = CTableEntry::Create(table, destroyed);
        table.Set(entry.Get());
        // The looker has found this one and keeps looking while the last reference goes.
        const int before = found.load();
        while (found.load() == before) {
            std::this_thread::yield();
        }
        entry = nullptr;
        while (!table.Empty()) {
            std::this_thread::yield();
        }
    }
    done = true;
    looker.join();
    EXPECT_EQ(destroyed.load(), kRounds);
}

} // namespace
