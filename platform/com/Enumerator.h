#pragma once

#include "platform/com/ComObject.h"

#include <memory>
#include <vector>

// An IEnumXxx over a snapshot of items taken when it was made. `Item` holds its own reference (so a
// sink that disconnects meanwhile stays valid), and `HandOut` gives the caller's copy with a new
// reference. Clones share the snapshot and keep their own position.
template <class Interface, class Item, class Out, Out (*HandOut)(const Item&)>
class Enumerator final : public ComObject<Enumerator<Interface, Item, Out, HandOut>, Interface> {
public:
    using Snapshot = std::shared_ptr<const std::vector<Item>>;

    explicit Enumerator(Snapshot items, size_t position = 0)
        : items_(std::move(items)), position_(position) {}

    HRESULT Next(ULONG count, Out* out, ULONG* fetched) override {
        if (out == nullptr || (count > 1 && fetched == nullptr)) {
            return E_POINTER;
        }
        ULONG given = 0;
        for (; given < count && position_ < items_->size(); ++given, ++position_) {
            out[given] = HandOut((*items_)[position_]);
        }
        if (fetched != nullptr) {
            *fetched = given;
        }
        return given == count ? S_OK : S_FALSE;
    }

    HRESULT Skip(ULONG count) override {
        const size_t left = items_->size() - position_;
        position_ += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }

    HRESULT Reset() override {
        position_ = 0;
        return S_OK;
    }

    HRESULT Clone(Interface** copy) override {
        if (copy == nullptr) {
            return E_POINTER;
        }
        *copy = Enumerator::Create(items_, position_).Detach();
        return S_OK;
    }

private:
    Snapshot items_;
    size_t position_;
};
