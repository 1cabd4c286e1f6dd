// The rules a publisher's and a subscriber's QoS share against their
// participant: the group data within the participant's limit and the
// partition within its partition limits.
#ifndef DDS_C_QOS_GROUP_LIMITS_H
#define DDS_C_QOS_GROUP_LIMITS_H

#include "domain/domain_participant_impl.h"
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

}  // namespace qolv::qos

#endif
