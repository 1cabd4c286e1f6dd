// A writer's or reader's announcement as a remote participant's access
// control judges it: the topic, type, partitions and the kinds of its QoS,
// built from the directory's descriptor of an endpoint of this process.
// The record points into itself, so it lives as long as it is read.
#ifndef QOLVCORE_PRES_ENDPOINT_ACCESS_RECORD_H
#define QOLVCORE_PRES_ENDPOINT_ACCESS_RECORD_H

#include <string>

#include "pres/matching.h"
#include "qolvcore/disc_builtin.h"

namespace zuv::pres {

class EndpointAccessRecord {
public:
    // writer: the descriptor is a writer's (else a reader's).
    EndpointAccessRecord(const EndpointDescriptor &endpoint, bool writer);
    EndpointAccessRecord(const EndpointAccessRecord &) = delete;
    EndpointAccessRecord &operator=(const EndpointAccessRecord &) = delete;

    // False when the partitions did not fit the announcement's buffer: a
    // check of what is left would judge another endpoint.
    bool complete() const { return complete_; }
    const DISCPublicationDiscoveryData *publication() const { return &publication_; }
    const DISCSubscriptionDiscoveryData *subscription() const { return &subscription_; }

private:
    std::string topicName_;
    std::string typeName_;
    DISCPublicationParameters publicationParameters_{};
    DISCSubscriptionParameters subscriptionParameters_{};
    DISCPublicationDiscoveryData publication_{};
    DISCSubscriptionDiscoveryData subscription_{};
    bool complete_ = true;
};

}  // namespace zuv::pres

#endif
