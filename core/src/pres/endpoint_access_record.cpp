// The announcement access control reads of an endpoint of this process:
// what discovery would carry of it, so that a peer's permissions are
// checked against the same topic and partitions either way.
#include "pres/endpoint_access_record.h"

#include <cstring>

#include "pres/discovered_records.h"

namespace zuv::pres {

namespace {

// The members writers and readers share.
// False when the partitions were cut to fit.
template <typename Params>
bool describe(Params &p, const EndpointDescriptor &e, std::string *topicName, std::string *typeName) {
    *topicName = e.topicName.substr(0, DISC_ENTITY_NAME_MAX_LENGTH);
    *typeName = e.typeName.substr(0, DISC_ENTITY_NAME_MAX_LENGTH);
    p.topicName = topicName->data();
    p.typeName = typeName->data();
    copyDescribedQos(p, e);
    std::string all;
    joinInto(e.partitions, &all);
    const std::string partition = all.substr(0, DISC_PARTITION_BUFFER_SIZE - 1);
    std::memcpy(p.partition, partition.c_str(), partition.size() + 1);
    p.partitionLength = static_cast<uint32_t>(partition.size());
    p.noOwnLocators = 1;
    p.protocolVersion = 0x0205;
    p.trustInfo.bitmask = e.securityAttributes;
    p.trustInfo.pluginBitmask = e.securityPluginAttributes;
    return partition.size() == all.size() && topicName->size() == e.topicName.size();
}

}  // namespace

EndpointAccessRecord::EndpointAccessRecord(const EndpointDescriptor &endpoint, bool writer) {
    PRESGuid guid = endpoint.participantGuid;
    guid.objectId = 0;  // the descriptor does not name the endpoint
    if (writer) {
        complete_ = describe(publicationParameters_, endpoint, &topicName_, &typeName_);
        publication_ = DISCPublicationDiscoveryData{endpoint.participantGuid, guid, &publicationParameters_};
    } else {
        complete_ = describe(subscriptionParameters_, endpoint, &topicName_, &typeName_);
        subscription_ = DISCSubscriptionDiscoveryData{endpoint.participantGuid, guid, &subscriptionParameters_};
    }
}

}  // namespace zuv::pres
