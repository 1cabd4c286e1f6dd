// The rules a publisher's and a subscriber's QoS share against their
// participant: the group data within the participant's limit and the
// partition within its partition limits.
#ifndef DDS_C_QOS_GROUP_LIMITS_H
#define DDS_C_QOS_GROUP_LIMITS_H

#include <cstddef>
#include <cstring>

#include "infrastructure/participant_access.h"
#include "qos/entity_qos.h"

namespace qolv::qos {

// No participant, nothing to check against.
inline bool groupLimitRules(const DDS_GroupDataQosPolicy &groupData, const DDS_PartitionQosPolicy &partition,
                            DDS_DomainParticipant *participant, DDS_Long groupDataMaxLength, const char *limitName,
                            RecordRules &rules) {
    if (participant == nullptr) return true;
    return rules.pair(DDS_OctetSeq_get_length(&groupData.value) <= groupDataMaxLength, "group_data.value.length",
                      limitName) &&
           rules.policy(DDS_PartitionQosPolicy_is_consistent(
                            &partition, DDS_DomainParticipant_get_max_partitionsI(participant),
                            DDS_DomainParticipant_get_max_partition_cumulative_charactersI(participant)),
                        "partition");
}

// Room for the partition text of a QoS joined with commas (terminator
// included).
inline size_t partitionTextCapacity(const DDS_PartitionQosPolicy &partition) {
    size_t size = 1;
    const DDS_Long n = DDS_StringSeq_get_length(&partition.name);
    for (DDS_Long i = 0; i < n; ++i) {
        const char *name = DDS_StringSeq_get(&partition.name, i);
        size += (name != nullptr ? std::strlen(name) : 0) + 1;
    }
    return size < 256 ? 256 : size;
}

// Room for any partition text the participant's limits allow (what a
// group reports back).
inline size_t partitionTextCapacity(DDS_DomainParticipant *participant) {
    const DDS_Long partitions = DDS_DomainParticipant_get_max_partitionsI(participant);
    const DDS_Long characters = DDS_DomainParticipant_get_max_partition_cumulative_charactersI(participant);
    if (partitions <= 0 || characters <= 0) return 65536;
    const size_t size = size_t(characters) + size_t(partitions) + 1;
    return size < 256 ? 256 : size;
}

}  // namespace qolv::qos

#endif
