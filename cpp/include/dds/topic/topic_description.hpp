// The reference every topic description shares: its name, its type name
// and its participant (still answered after close).  A description
// reference can stand for a topic or a content-filtered topic.
#ifndef DDS_TOPIC_TOPIC_DESCRIPTION_HPP
#define DDS_TOPIC_TOPIC_DESCRIPTION_HPP

#include <memory>
#include <string>

#include "dds/core/entity.hpp"
#include "dds/domain/domain_participant.hpp"
#include "dds/topic/topic_fwd.hpp"
#include "zuv/topic/topic_impl.hpp"

namespace dds {
namespace topic {

template <typename T, template <typename Q> class DELEGATE>
class TopicDescription : public dds::core::TEntity<DELEGATE<T>> {
public:
    using DELEGATE_T = DELEGATE<T>;

    TopicDescription(dds::core::null_type) noexcept : dds::core::TEntity<DELEGATE_T>(dds::core::null) {}
    explicit TopicDescription(const std::shared_ptr<DELEGATE_T> &impl) : dds::core::TEntity<DELEGATE_T>(impl) {}
    TopicDescription(dds::core::construct_from_native_tag_t, DELEGATE_T *impl) : dds::core::TEntity<DELEGATE_T>(impl) {}
    // A description of a topic or content-filtered topic shares its object.
    template <template <typename Q> class D,
              typename = std::enable_if_t<std::is_convertible<D<T> *, DELEGATE_T *>::value>>
    TopicDescription(const TopicDescription<T, D> &other) : dds::core::TEntity<DELEGATE_T>(other) {}

    const std::string &name() const { return (*this)->name(); }
    const std::string &type_name() const { return (*this)->type_name(); }
    const dds::domain::DomainParticipant &participant() const { return (*this)->participant(); }
};

}  // namespace topic
}  // namespace dds

#endif
