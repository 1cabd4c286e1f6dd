// Which topics and endpoints belong to the service-request channel.  The
// channel runs on every participant, so its endpoints would otherwise show
// up wherever the application's own ones are counted or listed.
#include <cstring>

#include "qolvcore/pres_builtin_channel.h"

namespace {

constexpr const char *kServiceRequestTopics[] = {"PRESServiceRequest", "PRESServiceRequestSecure", "DDSServiceRequest"};

}  // namespace

extern "C" int PRESBuiltinChannel_isServiceRequestTopic(const char *topicName) {
    if (topicName == nullptr) return 0;
    for (const char *name : kServiceRequestTopics) {
        if (std::strcmp(name, topicName) == 0) return 1;
    }
    return 0;
}

extern "C" int PRESBuiltinChannel_isServiceRequestEndpoint(const char *topicName) {
    return PRESBuiltinChannel_isServiceRequestTopic(topicName);
}
