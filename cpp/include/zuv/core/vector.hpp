// A vector laid out as the C library's generic sequence record, its
// elements in core-heap memory: a C record's sequence member can be used
// as this vector in place, and either side can release what the other
// allocated.  The elements are plain values (copied as bytes).
#ifndef ZUV_CORE_VECTOR_HPP
#define ZUV_CORE_VECTOR_HPP

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "dds_c/dds_c_sequence.h"
#include "zuv/core/memory.hpp"
#include "zuv/util/size_cast.hpp"

namespace zuv {
namespace core {

// The fields of the C sequence record, in its order, with the values of
// its empty-sequence initializer.
template <typename T>
class SequenceBase {
    // Trivially copyable types have trivial destructors too, which is why shrinking and freeing
    // below can drop elements without destroying them one by one.
    static_assert(std::is_trivially_copyable<T>::value, "the elements are copied as plain values");

public:
    using value_type = T;
    using size_type = std::size_t;
    using iterator = T *;
    using const_iterator = const T *;

    size_type size() const { return length_; }
    size_type capacity() const { return maximum_; }
    bool empty() const { return length_ == 0; }
    T *data() { return contiguous_buffer_; }
    const T *data() const { return contiguous_buffer_; }
    iterator begin() { return contiguous_buffer_; }
    // Without a buffer this is null plus zero, so begin() equals end() and loops over an empty
    // vector do nothing.
    iterator end() { return contiguous_buffer_ + length_; }
    const_iterator begin() const { return contiguous_buffer_; }
    const_iterator end() const { return contiguous_buffer_ + length_; }
    // The index is not checked: it must be below size(), not merely below capacity().
    T &operator[](size_type i) { return contiguous_buffer_[i]; }
    const T &operator[](size_type i) const { return contiguous_buffer_[i]; }

protected:
    SequenceBase() = default;
    ~SequenceBase() { release_buffer(); }

    // Gives a vector without a buffer room for count elements.
    void realloc_buffer(size_type count) {
        // The caller must hold no buffer, since the pointer is overwritten below without being
        // freed. Room for zero elements means no buffer at all.
        if (count == 0) {
            release_buffer();
            return;
        }
        // Converted before the allocation, so a count the cast rejects by throwing leaves no
        // memory to free.
        const uint32_t maximum = static_cast<uint32_t>(zuv::util::size_cast<int32_t>(count));
        contiguous_buffer_ = memory::OsapiAllocator<T>::allocate(count);
        maximum_ = maximum;
    }

    // Frees the buffer and restores the empty-sequence initializer.
    void release_buffer() {
        // The pointer is null afterwards, so a second call is harmless. That happens when
        // assign_from fails inside a constructor: its handler releases, then the base destructor
        // does so again.
        if (contiguous_buffer_ != nullptr) memory::OsapiAllocator<T>::deallocate(contiguous_buffer_);
        restore_initializer();
    }

    // These values must stay equal to the member initializers below; a released vector and a new
    // one are then the same record.
    void restore_initializer() {
        contiguous_buffer_ = nullptr;
        discontiguous_buffer_ = nullptr;
        read_token1_ = nullptr;
        read_token2_ = nullptr;
        maximum_ = 0;
        length_ = 0;
        initialized_marker_ = DDS_SEQUENCE_INIT_MARKER;
        owned_ = 1;
        element_allocation_params_ = DDS_TypeAllocationParams_t{1, 0, 1};
        absolute_maximum_ = DDS_SEQUENCE_ABSOLUTE_MAXIMUM_DEFAULT;
        element_deallocation_params_ = DDS_TypeDeallocationParams_t{1, 1};
    }

    // Exchanges the whole record without allocating, so moves and swaps cannot fail. A field left
    // out here would stay behind with the wrong buffer.
    void swap_fields(SequenceBase &other) noexcept {
        std::swap(contiguous_buffer_, other.contiguous_buffer_);
        std::swap(discontiguous_buffer_, other.discontiguous_buffer_);
        std::swap(read_token1_, other.read_token1_);
        std::swap(read_token2_, other.read_token2_);
        std::swap(maximum_, other.maximum_);
        std::swap(length_, other.length_);
        std::swap(initialized_marker_, other.initialized_marker_);
        std::swap(owned_, other.owned_);
        std::swap(element_allocation_params_, other.element_allocation_params_);
        std::swap(absolute_maximum_, other.absolute_maximum_);
        std::swap(element_deallocation_params_, other.element_deallocation_params_);
    }

    // Order and types follow the C record, so fields must not be reordered or added. length_ never
    // exceeds maximum_ in the code here, and both count elements, not bytes.
    T *contiguous_buffer_ = nullptr;
    T **discontiguous_buffer_ = nullptr;
    void *read_token1_ = nullptr;
    void *read_token2_ = nullptr;
    DDS_UnsignedLong maximum_ = 0;
    DDS_UnsignedLong length_ = 0;
    DDS_UnsignedLong initialized_marker_ = DDS_SEQUENCE_INIT_MARKER;
    DDS_Boolean owned_ = 1;
    DDS_TypeAllocationParams_t element_allocation_params_ = {1, 0, 1};
    DDS_UnsignedLong absolute_maximum_ = DDS_SEQUENCE_ABSOLUTE_MAXIMUM_DEFAULT;
    DDS_TypeDeallocationParams_t element_deallocation_params_ = {1, 1};
};

// Adds no data members, so the layout stays that of the base.
template <typename T>
class vector : public SequenceBase<T> {
    using Base = SequenceBase<T>;

public:
    using typename Base::size_type;

    vector() = default;

    vector(const std::vector<T> &source) { assign_from(source.data(), source.size(), source.size()); }

    // A copy of source with room for at least capacity elements.
    vector(const vector &source, size_type capacity) {
        // The larger of the two is taken, so a small capacity never cuts elements off: 5 elements
        // with capacity 3 get room for 5.
        assign_from(source.data(), source.size(), std::max(capacity, source.size()));
    }

    vector(const vector &source) : vector(source, source.size()) {}

    // The member initializers make this vector empty first, so the swap leaves source empty and
    // still usable.
    vector(vector &&source) noexcept { this->swap_fields(source); }

    vector &operator=(const vector &source) {
        if (this != &source) {
            // The copy is made before anything changes, so a failed allocation leaves this vector
            // as it was. The old buffer is freed with copy.
            vector copy(source);
            swap(copy);
        }
        return *this;
    }

    vector &operator=(vector &&source) noexcept {
        // Going through taken frees the old elements on return and leaves source empty. On
        // self-assignment the buffer moves out and straight back.
        vector taken(std::move(source));
        swap(taken);
        return *this;
    }

    void swap(vector &other) noexcept { this->swap_fields(other); }

    // Grows (filling with value) or shrinks (keeping the buffer) to count
    // elements.
    void resize(size_type count, const T &value = T()) {
        if (count == this->length_) return;
        const auto length = static_cast<DDS_UnsignedLong>(zuv::util::size_cast<int32_t>(count));
        // Grows to exactly count, with no spare room, so growing one element at a time reallocates
        // at each step. With length 3 and maximum 4, resize(6) copies 3 elements into a new buffer
        // and fills slots 3 to 5.
        if (count > this->maximum_) {
            vector grown(*this, count);
            // Filled before the swap, while the old buffer is still alive, because value may refer
            // to an element of this vector.
            std::fill(grown.contiguous_buffer_ + grown.length_, grown.contiguous_buffer_ + count, value);
            grown.length_ = length;
            swap(grown);
            return;
        }
        // Slots past the length can hold elements left by an earlier shrink, so they are
        // overwritten before they count again.
        if (count > this->length_) {
            std::fill(this->contiguous_buffer_ + this->length_, this->contiguous_buffer_ + count, value);
        }
        this->length_ = length;
    }

    std::vector<T> to_std_vector() const { return std::vector<T>(this->begin(), this->end()); }

    bool operator==(const vector &other) const {
        // The sizes are compared first because std::equal reads as many elements from other as
        // this vector has. Capacity plays no part.
        return this->size() == other.size() && std::equal(this->begin(), this->end(), other.begin());
    }
    bool operator!=(const vector &other) const { return !(*this == other); }

private:
    // Expects a vector without a buffer and room of at least count. The length is set last, once
    // the elements are in place.
    void assign_from(const T *elements, size_type count, size_type room) {
        try {
            const auto length = static_cast<DDS_UnsignedLong>(zuv::util::size_cast<int32_t>(count));
            this->realloc_buffer(room);
            // With nothing to copy, both pointers may be null, so the copy is skipped.
            if (count > 0) std::copy(elements, elements + count, this->contiguous_buffer_);
            this->length_ = length;
        } catch (...) {
            this->release_buffer();
            throw;
        }
    }
};

}  // namespace core
}  // namespace zuv

#endif
