// The standard value of an entity's QoS: one implementation value held by
// value, its policies reached by type, set with << and read with >>.
#ifndef DDS_CORE_TENTITY_QOS_HPP
#define DDS_CORE_TENTITY_QOS_HPP

#include <type_traits>
#include <utility>

#include "dds/core/value.hpp"

namespace dds {
namespace core {

template <typename D>
class TEntityQos : public dds::core::Value<D> {
public:
    TEntityQos() = default;
    TEntityQos(const TEntityQos &other) = default;
    TEntityQos(TEntityQos &&other) = default;
    TEntityQos &operator=(const TEntityQos &other) = default;
    TEntityQos &operator=(TEntityQos &&other) = default;
    ~TEntityQos() = default;

    explicit TEntityQos(const D &impl) : dds::core::Value<D>(std::in_place, impl) {}

    // A writer or reader QoS built from, or given, a topic's QoS: the
    // topic-level policies are copied in.
    template <typename T,
              typename = typename std::enable_if<std::is_assignable<D &, const TEntityQos<T> &>::value>::type>
    TEntityQos(const TEntityQos<T> &other) : dds::core::Value<D>() {
        this->delegate() = other;
    }
    template <typename T,
              typename = typename std::enable_if<std::is_assignable<D &, const TEntityQos<T> &>::value>::type>
    TEntityQos &operator=(const TEntityQos<T> &other) {
        this->delegate() = other;
        return *this;
    }

    template <typename Policy>
    const Policy &policy() const {
        return this->delegate().template policy<Policy>();
    }
    template <typename Policy>
    Policy &policy() {
        return this->delegate().template policy<Policy>();
    }

    // Sets the policy of that type.
    template <typename Policy>
    TEntityQos &operator<<(const Policy &p) {
        this->delegate().template policy<Policy>() = p;
        return *this;
    }
    // Reads the policy of that type.
    template <typename Policy>
    const TEntityQos &operator>>(Policy &p) const {
        p = this->delegate().template policy<Policy>();
        return *this;
    }
};

}  // namespace core
}  // namespace dds

#endif
