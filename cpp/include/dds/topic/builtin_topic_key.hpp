// The standard value of a built-in topic key.
#ifndef DDS_TOPIC_BUILTIN_TOPIC_KEY_HPP
#define DDS_TOPIC_BUILTIN_TOPIC_KEY_HPP

#include <cstdint>
#include <utility>
#include <vector>

#include "dds/core/value.hpp"
#include "zuv/topic/builtin_topic_key.hpp"

namespace dds {
namespace topic {

// Wraps a key delegate as a value: it is built in place from the C key or from an existing
// delegate, and reading it forwards to that delegate.
template <typename D>
class TBuiltinTopicKey : public dds::core::Value<D> {
public:
    TBuiltinTopicKey() = default;
    explicit TBuiltinTopicKey(const DDS_BuiltinTopicKey_t &native) : dds::core::Value<D>(std::in_place, native) {}
    explicit TBuiltinTopicKey(const D &impl) : dds::core::Value<D>(std::in_place, impl) {}

    // Returned by value, so changing the vector leaves the key as it was.
    std::vector<int32_t> value() const { return this->delegate().value(); }
};

using BuiltinTopicKey = TBuiltinTopicKey<zuv::topic::BuiltinTopicKeyImpl>;

}  // namespace topic
}  // namespace dds

#endif
