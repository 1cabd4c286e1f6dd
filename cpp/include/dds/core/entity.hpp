// The reference every entity reference derives from: enabling, statuses,
// the instance handle, closing and retaining, forwarded to the entity's
// implementation.
#ifndef DDS_CORE_ENTITY_HPP
#define DDS_CORE_ENTITY_HPP

#include "dds/core/reference.hpp"
#include "dds/core/status/status_mask.hpp"
#include "zuv/core/entity.hpp"
#include "zuv/core/instance_handle.hpp"

namespace dds {
namespace core {

template <typename DELEGATE>
class TEntity : public Reference<DELEGATE> {
public:
    using Reference<DELEGATE>::Reference;
    TEntity(null_type) noexcept : Reference<DELEGATE>(null) {}
    template <typename D, typename = std::enable_if_t<std::is_convertible<D *, DELEGATE *>::value>>
    TEntity(const TEntity<D> &other) : Reference<DELEGATE>(other) {}

    void enable() { (*this)->enable(); }
    status::StatusMask status_changes() { return (*this)->status_changes(); }
    zuv::core::InstanceHandle instance_handle() const { return (*this)->instance_handle(); }
    // Closes the entity; a second close returns at once.
    void close() { (*this)->close(); }
    // Keeps the entity alive until it is closed, with no reference left.
    void retain() { (*this)->retain(); }
};

using Entity = TEntity<zuv::core::Entity>;

}  // namespace core
}  // namespace dds

#endif
