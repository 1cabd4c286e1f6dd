// The bounds of a durable subscription's names, stated once: the
// announcement type bounds its strings with them and the registration
// refuses a longer name before it writes anything, so every name the
// registration accepts is announced whole.
#ifndef DDS_C_BUILTIN_VIRTUAL_SUBSCRIPTION_BOUNDS_H
#define DDS_C_BUILTIN_VIRTUAL_SUBSCRIPTION_BOUNDS_H

#include <cstdint>

namespace qolv::builtin {

// Characters of a role name (the announcement's name).
constexpr uint32_t kDurableSubscriptionNameBound = 512;
// Characters of the topic name a durable subscription is for.
constexpr uint32_t kDurableSubscriptionTopicNameBound = 256;

}  // namespace qolv::builtin

#endif
