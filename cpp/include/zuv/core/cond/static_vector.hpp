// A vector whose first N elements live inside it: dispatching a wait
// set's triggered conditions allocates nothing until there are more than
// N of them.  Its capacity is fixed before the first element goes in.
#ifndef ZUV_CORE_COND_STATIC_VECTOR_HPP
#define ZUV_CORE_COND_STATIC_VECTOR_HPP

#include <cstddef>
#include <utility>
#include <vector>

namespace zuv {
namespace core {
namespace cond {

template <typename T, std::size_t N>
class StaticVector {
public:
    StaticVector() : capacity_(0), data_(inline_) {}
    explicit StaticVector(std::size_t capacity) : StaticVector() { reserve(capacity); }
    StaticVector(const StaticVector &) = delete;
    StaticVector &operator=(const StaticVector &) = delete;

    // Fixes the capacity of an empty vector: inline up to N, else on the
    // heap.
    void reserve(std::size_t capacity) {
        if (count_ != 0) return;
        capacity_ = capacity;
        if (capacity > N) {
            heap_.resize(capacity);
            data_ = heap_.data();
        } else {
            heap_.clear();
            data_ = inline_;
        }
    }

    // Ignored once the capacity is reached.
    void push_back(T value) {
        if (count_ < capacity_) data_[count_++] = std::move(value);
    }
    std::size_t size() const { return count_; }
    std::size_t capacity() const { return capacity_; }
    bool uses_inline_storage() const { return data_ == inline_; }
    T &operator[](std::size_t i) { return data_[i]; }
    T *begin() { return data_; }
    T *end() { return data_ + count_; }

private:
    std::size_t count_ = 0;
    std::size_t capacity_;
    std::vector<T> heap_;
    T inline_[N];
    T *data_;
};

}  // namespace cond
}  // namespace core
}  // namespace zuv

#endif
