// The built-in topic key's words as a vector.
#include "zuv/topic/builtin_topic_key.hpp"

namespace zuv::topic {

std::vector<int32_t> BuiltinTopicKeyImpl::value() const {
    std::vector<int32_t> words(4);
    for (std::size_t i = 0; i < words.size(); ++i) words[i] = static_cast<int32_t>(native_.value[i]);
    return words;
}

}  // namespace zuv::topic
