// The key of a built-in topic sample (the entity's GUID as four 32-bit
// words), laid out as the C library's record so that discovery data values
// hold it in place.
#ifndef ZUV_TOPIC_BUILTIN_TOPIC_KEY_HPP
#define ZUV_TOPIC_BUILTIN_TOPIC_KEY_HPP

#include <cstdint>
#include <vector>

#include "dds_c/dds_c_builtin_topic_key.h"
#include "dds_c/dds_c_infrastructure_types.h"

namespace zuv {
namespace topic {

class BuiltinTopicKeyImpl {
public:
    // All four words zero.
    BuiltinTopicKeyImpl() : native_() {}
    explicit BuiltinTopicKeyImpl(const DDS_BuiltinTopicKey_t &native) : native_(native) {}

    // The four words, in order.
    std::vector<int32_t> value() const;

    bool operator==(const BuiltinTopicKeyImpl &other) const {
        return DDS_BuiltinTopicKey_equals(&native_, &other.native_) != 0;
    }
    bool operator!=(const BuiltinTopicKeyImpl &other) const { return !(*this == other); }

    const DDS_BuiltinTopicKey_t &native() const { return native_; }
    DDS_BuiltinTopicKey_t &native() { return native_; }

private:
    DDS_BuiltinTopicKey_t native_;
};

}  // namespace topic
}  // namespace zuv

#endif
