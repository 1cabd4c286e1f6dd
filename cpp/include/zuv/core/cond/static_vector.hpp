// A vector whose first N elements live inside it: dispatching a wait
// set's triggered conditions allocates nothing until there are more than
// N of them.  Its capacity is fixed before the first element goes in, and
// only the elements put in are ever constructed.
#ifndef ZUV_CORE_COND_STATIC_VECTOR_HPP
#define ZUV_CORE_COND_STATIC_VECTOR_HPP

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace zuv {
namespace core {
namespace cond {

template <typename T, std::size_t N>
class StaticVector {
public:
    StaticVector() : capacity_(N), data_(inline_data()) {}
    explicit StaticVector(std::size_t capacity) : StaticVector() { reserve(capacity); }
    ~StaticVector() {
        if (data_ == inline_data()) {
            for (std::size_t i = 0; i < count_; ++i) data_[i].~T();
        }
    }
    StaticVector(const StaticVector &) = delete;
    StaticVector &operator=(const StaticVector &) = delete;

    // Fixes the capacity of an empty vector: inline up to N, else on the
    // heap.
    void reserve(std::size_t capacity) {
        if (count_ != 0) return;
        if (capacity > N) {
            heap_.reserve(capacity);
            capacity_ = capacity;
        } else {
            capacity_ = N;
        }
    }

    // Ignored once the capacity is reached.
    void push_back(T value) {
        if (capacity_ > N) {
            if (heap_.size() < capacity_) heap_.push_back(std::move(value));
            data_ = heap_.data();
            count_ = heap_.size();
        } else if (count_ < capacity_) {
            new (static_cast<void *>(data_ + count_)) T(std::move(value));
            ++count_;
        }
    }
    std::size_t size() const { return count_; }
    std::size_t capacity() const { return capacity_; }
    bool uses_inline_storage() const { return capacity_ <= N; }
    T &operator[](std::size_t i) { return data_[i]; }
    T *begin() { return data_; }
    T *end() { return data_ + count_; }

private:
    T *inline_data() { return std::launder(reinterpret_cast<T *>(inline_)); }

    std::size_t count_ = 0;
    std::size_t capacity_;
    std::vector<T> heap_;
    alignas(T) unsigned char inline_[N * sizeof(T)];
    T *data_;
};

}  // namespace cond
}  // namespace core
}  // namespace zuv

#endif
