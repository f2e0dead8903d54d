#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace plx {

// A vector of pointers that owns its elements: clearing it or destroying it deletes every
// element that is not null. Elements go in as newly created objects only.
template <typename T>
class CPtrVector {
public:
    CPtrVector() = default;
    CPtrVector(const CPtrVector&) = delete;
    CPtrVector& operator=(const CPtrVector&) = delete;
    CPtrVector(CPtrVector&&) noexcept = default;
    CPtrVector& operator=(CPtrVector&&) noexcept = default;
    virtual ~CPtrVector() = default;

    // Takes ownership of element (which may be null).
    void push_back(T* element) { elements_.emplace_back(element); }
    void clear() { elements_.clear(); }
    void reserve(std::size_t count) { elements_.reserve(count); }

    std::size_t size() const { return elements_.size(); }
    bool empty() const { return elements_.empty(); }
    T* operator[](std::size_t index) const { return elements_[index].get(); }
    T* at(std::size_t index) const { return elements_.at(index).get(); }
    T* front() const { return elements_.front().get(); }
    T* back() const { return elements_.back().get(); }

private:
    std::vector<std::unique_ptr<T>> elements_;
};

} // namespace plx
