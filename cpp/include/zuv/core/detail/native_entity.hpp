// How a C entity finds its C++ object: its binding slot points at the
// object's weak self reference.  A lookup either returns the object that
// exists, or (when asked to) builds one around the C entity, flagged as
// created from native so that dropping it leaves the C entity alone.
#ifndef ZUV_CORE_DETAIL_NATIVE_ENTITY_HPP
#define ZUV_CORE_DETAIL_NATIVE_ENTITY_HPP

#include <memory>

#include "dds/core/exception.hpp"
#include "dds/core/reference.hpp"
#include "dds_c/dds_c_cxx_support.h"
#include "dds_c/dds_c_entity.h"
#include "zuv/core/entity.hpp"

namespace zuv {
namespace core {
namespace detail {

// The C entity base of a C entity type; each entity kind specializes it
// with its C library's conversion.
template <typename Native>
struct NativeEntityTraits;

template <>
struct NativeEntityTraits<DDS_Entity> {
    static DDS_Entity *as_entity(DDS_Entity *native) { return native; }
};

template <typename Impl, typename Native>
struct get_ptr_from_native_entity {
    // The C++ object of the C entity, or empty; InvalidDowncastError when
    // the object is of another implementation class.
    static std::shared_ptr<Impl> do_it(Native *native) {
        if (native == nullptr) return std::shared_ptr<Impl>();
        void *slot = DDS_Entity_get_reserved_cxx_dataI(NativeEntityTraits<Native>::as_entity(native));
        if (slot == nullptr) return std::shared_ptr<Impl>();
        std::shared_ptr<Entity> object = static_cast<std::weak_ptr<Entity> *>(slot)->lock();
        if (!object) return std::shared_ptr<Impl>();
        Impl *impl = dynamic_cast<Impl *>(object.get());
        if (impl == nullptr) {
            throw dds::core::InvalidDowncastError("Internal downcast error: reference in native entity has wrong type");
        }
        return std::shared_ptr<Impl>(object, impl);
    }
};

// The reference of the C entity's object; with create true, one is built
// (from the native entity alone) when there is none, else the reference
// is null.
template <typename Ref, typename Impl, typename Native>
Ref create_from_native_entity(Native *native, bool create) {
    std::shared_ptr<Impl> found = get_ptr_from_native_entity<Impl, Native>::do_it(native);
    if (!found && create && native != nullptr) {
        Ref created(new Impl(native));
        created.delegate()->created_from_native(true);
        return created;
    }
    if (!found) return Ref(dds::core::null);
    return Ref(found);
}

// The reference of the C entity's object, or a null reference.
template <typename Ref, typename Impl, typename Native>
Ref get_from_native_entity(Native *native) {
    std::shared_ptr<Impl> found = get_ptr_from_native_entity<Impl, Native>::do_it(native);
    if (!found) return Ref(dds::core::null);
    return Ref(found);
}

}  // namespace detail
}  // namespace core
}  // namespace zuv

#endif
