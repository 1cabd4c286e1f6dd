// The octets an application sends back with its acknowledgment of a
// sample, and that the writer finds in the acknowledgment it gets: one C
// response record, an owning octet sequence.
#ifndef ZUV_SUB_ACK_RESPONSE_DATA_HPP
#define ZUV_SUB_ACK_RESPONSE_DATA_HPP

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "dds_c/dds_c_cookie.h"
#include "zuv/util/size_cast.hpp"

namespace zuv {
namespace sub {

// Where begin() and end() of an empty response point, so that they are
// equal.
inline constexpr unsigned char DUMMY_END = 0;

class AckResponseData {
public:
    AckResponseData() { DDS_AckResponseData_t_initialize(&native_); }
    // A copy of the octets from first up to last.  std::out_of_range
    // above 2^31 - 1 octets, std::bad_alloc when memory runs out.
    AckResponseData(const unsigned char *first, const unsigned char *last) : AckResponseData() {
        try {
            resize(static_cast<std::size_t>(last - first));
        } catch (...) {
            (void)DDS_AckResponseData_t_finalize(&native_);
            throw;
        }
        if (first != last) std::memcpy(buffer(), first, static_cast<std::size_t>(last - first));
    }
    explicit AckResponseData(const DDS_AckResponseData_t &native) : AckResponseData() { copy_from(native); }
    AckResponseData(const AckResponseData &other) : AckResponseData(other.native_) {}
    AckResponseData &operator=(const AckResponseData &other) {
        if (this != &other) copy_from(other.native_);
        return *this;
    }
    ~AckResponseData() { (void)DDS_AckResponseData_t_finalize(&native_); }

    std::vector<unsigned char> &value(std::vector<unsigned char> &octets) const {
        octets.assign(begin(), end());
        return octets;
    }
    const unsigned char *begin() const { return length() == 0 ? &DUMMY_END : buffer(); }
    const unsigned char *end() const { return length() == 0 ? &DUMMY_END : buffer() + length(); }
    std::size_t length() const { return static_cast<std::size_t>(DDS_OctetSeq_get_length(&native_.value)); }
    // std::out_of_range above 2^31 - 1 octets, std::bad_alloc when memory
    // runs out; the octets are unchanged on either.
    void resize(std::size_t length) {
        const DDS_Long wanted = zuv::util::size_cast<DDS_Long>(length);
        if (!DDS_OctetSeq_ensure_length(&native_.value, wanted, wanted)) throw std::bad_alloc();
    }

    bool operator==(const AckResponseData &other) const {
        return DDS_AckResponseData_equals(&native_, &other.native_) == DDS_BOOLEAN_TRUE;
    }
    bool operator!=(const AckResponseData &other) const { return !(*this == other); }

    const DDS_AckResponseData_t &native() const { return native_; }
    DDS_AckResponseData_t &native() { return native_; }

private:
    void copy_from(const DDS_AckResponseData_t &native) {
        if (DDS_AckResponseData_t_copy(&native_, &native) == nullptr) throw std::bad_alloc();
    }
    unsigned char *buffer() const {
        return reinterpret_cast<unsigned char *>(DDS_OctetSeq_get_contiguous_buffer(&native_.value));
    }

    DDS_AckResponseData_t native_;
};

}  // namespace sub
}  // namespace zuv

#endif
