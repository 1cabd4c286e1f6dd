// The storage every entity QoS implementation shares: exactly the C QoS
// record of its entity kind, initialized, deep-copied, swapped and
// finalized through the record's C operations.  The policies are reached
// in place by type, so the record goes to the C functions by address.
#ifndef ZUV_CORE_DETAIL_ENTITY_QOS_RECORD_HPP
#define ZUV_CORE_DETAIL_ENTITY_QOS_RECORD_HPP

#include <new>
#include <utility>

#include "dds_c/dds_c.h"

namespace zuv {
namespace core {
namespace detail {

// Ops: native_type and the record's C initialize, finalize and copy.
template <typename Ops>
class EntityQosRecord {
public:
    using native_type = typename Ops::native_type;

    const native_type &native() const { return native_; }
    native_type &native() { return native_; }

protected:
    EntityQosRecord() { (void)Ops::initialize(&native_); }
    // A deep copy; std::bad_alloc when the C copy fails.
    EntityQosRecord(const EntityQosRecord &other) {
        (void)Ops::initialize(&native_);
        try {
            copy_from(other.native_);
        } catch (...) {
            (void)Ops::finalize(&native_);
            throw;
        }
    }
    EntityQosRecord &operator=(const EntityQosRecord &other) {
        if (this != &other) copy_from(other.native_);
        return *this;
    }
    // Takes the source's policies; the source gets this value's former
    // ones, released when it goes.
    EntityQosRecord &operator=(EntityQosRecord &&other) noexcept {
        swap_record(other);
        return *this;
    }
    ~EntityQosRecord() { (void)Ops::finalize(&native_); }

    void copy_from(const native_type &from) {
        if (Ops::copy(&native_, &from) != DDS_RETCODE_OK) throw std::bad_alloc();
    }
    // Byte for byte: nothing is allocated.
    void swap_record(EntityQosRecord &other) noexcept { std::swap(native_, other.native_); }

    native_type native_;
};

}  // namespace detail
}  // namespace core
}  // namespace zuv

// The policy accessors of an entity QoS class: the member of that type,
// in place.
#define ZUV_ENTITY_QOS_POLICY(CLASS, POLICY, MEMBER)             \
    template <>                                                  \
    inline const POLICY &CLASS::policy<POLICY>() const {         \
        return reinterpret_cast<const POLICY &>(native_.MEMBER); \
    }                                                            \
    template <>                                                  \
    inline POLICY &CLASS::policy<POLICY>() {                     \
        return reinterpret_cast<POLICY &>(native_.MEMBER);       \
    }

#endif
