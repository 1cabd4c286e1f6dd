// What a data reader accepts: the consistency rules of its QoS.
#include "dds_c/dds_c_datareader_qos.h"
#include "qos/entity_qos.h"

#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

using namespace qolv::qos;

namespace {

using Qos = DDS_DataReaderQos;

// The reader's cache limits against each other.
bool cacheLimitRules(const Qos &q, RecordRules &rules) {
    const DDS_Long maxSamples = q.resource_limits.max_samples;
    const DDS_Long perWriter = q.reader_resource_limits.max_samples_per_remote_writer;
    if (maxSamples >= 0 &&
        !rules.pair(perWriter == DDS_LENGTH_UNLIMITED || (perWriter >= 0 && perWriter <= maxSamples),
                    "reader_resource_limits.max_samples_per_remote_writer", "resource_limits.max_samples")) {
        return false;
    }
    const DDS_Long totalInstances = q.reader_resource_limits.max_total_instances;
    const DDS_Long maxInstances = q.resource_limits.max_instances;
    return totalInstances < 0 || totalInstances == DDS_AUTO_MAX_TOTAL_INSTANCES ||
           rules.pair(maxInstances >= 0 && maxInstances <= totalInstances,
                      "reader_resource_limits.max_total_instances", "resource_limits.max_instances");
}

// The multicast check may fill in receive addresses: it runs on a copy.
bool multicastConsistent(const DDS_TransportMulticastQosPolicy &multicast) {
    DDS_TransportMulticastQosPolicy copy;
    DDS_TransportMulticastQosPolicy_initialize(&copy);
    const bool ok = DDS_TransportMulticastQosPolicy_copy(&copy, &multicast) != nullptr &&
                    DDS_TransportMulticastQosPolicy_is_consistentI(&copy);
    DDS_TransportMulticastQosPolicy_finalize(&copy);
    return ok;
}

void historicalDataWarning(const Qos &q) {
    if (q.durability.kind != DDS_VOLATILE_DURABILITY_QOS && q.durability.kind <= DDS_PERSISTENT_DURABILITY_QOS &&
        q.reliability.kind == DDS_BEST_EFFORT_RELIABILITY_QOS) {
        DDSLog_warnTemplate(SUBMODULE, "DDS_DataReaderQos_is_consistentI", ZUV_LOG_ANY_s, "%s",
                            "DataReader with best effort reliability and durability set to TRANSIENT_LOCAL or "
                            "TRANSIENT or PERSISTENT will not receive historical data");
    }
}

}  // namespace

extern "C" {

DDS_Boolean DDS_DataReaderQos_is_consistentI(const Qos *self, DDS_DataReader *reader,
                                             DDS_DomainParticipant *participant, DDS_TopicDescription *topic) {
    // Read from the participant and not checked here: the reliability rule
    // (its service-request channel), the user-data, property, data-tag and
    // availability limits, property-name validation and a topic's allowed
    // representations.  The mutability of properties is read from the
    // existing reader.
    (void)reader;
    (void)participant;
    (void)topic;
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_BOOLEAN_FALSE;
    const Qos &q = *self;
    const DDS_Boolean recover =
        toBoolean(q.reliability.instance_state_consistency_kind == DDS_RECOVER_INSTANCE_STATE_CONSISTENCY);
    RecordRules rules(SUBMODULE, __func__);
    const bool consistent =
        rules.policy(DDS_DeadlineQosPolicy_is_consistentI(&q.deadline), "deadline") &&
        rules.pair(DDS_Duration_compare(&q.deadline.period, &q.time_based_filter.minimum_separation) >= 0,
                   "deadline.period", "time_based_filter.minimum_separation") &&
        rules.policy(DDS_LivelinessQosPolicy_is_consistentI(&q.liveliness, DDS_BOOLEAN_FALSE), "liveliness") &&
        rules.coreTemplate(DDS_DestinationOrderQosPolicy_is_consistentI(&q.destination_order, recover),
                           "destination_order") &&
        rules.policy(DDS_HistoryQosPolicy_is_consistentI(&q.history), "history") &&
        DDS_ResourceLimitsQosPolicy_is_consistent_w_historyI(&q.resource_limits, &q.history) &&
        rules.policy(DDS_ResourceLimitsQosPolicy_is_consistentI(&q.resource_limits), "resource_limits") &&
        rules.coreTemplate(DDS_DurabilityQosPolicy_isConsistent(&q.durability), "durability") &&
        rules.policy(DDS_TimeBasedFilterQosPolicy_is_consistentI(&q.time_based_filter), "time_based_filter") &&
        rules.policy(DDS_ReaderDataLifecycleQosPolicy_is_consistentI(&q.reader_data_lifecycle),
                     "reader_data_lifecycle") &&
        rules.policy(DDS_DataReaderResourceLimitsQosPolicy_is_consistentI(&q.reader_resource_limits, recover),
                     "reader_resource_limits") &&
        cacheLimitRules(q, rules) &&
        rules.policy(DDS_DataReaderProtocolQosPolicy_is_consistentI(&q.protocol), "protocol") &&
        rules.policy(DDS_TransportSelectionQosPolicy_is_consistentI(&q.transport_selection), "transport_selection") &&
        rules.policy(DDS_TransportUnicastQosPolicy_is_consistentI(&q.unicast), "unicast") &&
        rules.policy(multicastConsistent(q.multicast), "multicast") &&
        rules.policy(DDS_TransportEncapsulationQosPolicy_is_consistentI(&q.encapsulation), "encapsulation") &&
        rules.policy(DDS_EntityNameQosPolicy_is_consistentI(&q.subscription_name), "subscription_name");
    if (!consistent) return DDS_BOOLEAN_FALSE;
    historicalDataWarning(q);
    // Without a topic the type is taken to allow XCDR and XCDR2.
    return toBoolean(
        rules.policy(DDS_TypeConsistencyEnforcementQosPolicy_is_consistentI(&q.type_consistency),
                     "type_consistency") &&
        rules.policy(DDS_DataRepresentationQosPolicy_is_consistentI(&q.representation, nullptr, nullptr,
                                                                    DDS_DATA_REPRESENTATION_MASK_TOPIC_DEFAULT,
                                                                    DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE,
                                                                    DDS_BOOLEAN_FALSE),
                     "representation"));
}

}  // extern "C"
