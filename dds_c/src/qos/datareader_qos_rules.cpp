// What a data reader accepts: the consistency rules of its QoS.
#include "dds_c/dds_c_datareader_qos.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qolvcore/pres_ps_reader.h"
#include "qos/endpoint_topic.h"
#include "qos/entity_qos.h"
#include "infrastructure/endpoint_access.h"

// Decides whether a data reader's QoS can be accepted by running its rules in a fixed order until
// one fails. The policies' own checks and the comparisons between policies come first, with the
// participant's limits among them when a participant is given. The data representation is then
// checked against the topic's type, and an existing reader's current properties are compared with
// the new ones last. The helpers that log or compare share one RecordRules object, created by the
// entry point.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

using namespace qolv::qos;

namespace {

using ReaderQos = DDS_DataReaderQos;

const char kValidateReaderMutabilityProperty[] = "dds.data_reader.validate_property_mutability";

// An existing reader's properties change only as far as its state allows.
bool mutabilityRule(const ReaderQos &q, DDS_DataReader *reader, RecordRules &rules) {
    // Without an existing reader there are no earlier properties to compare with, so the rule
    // passes.
    if (reader == nullptr) return true;
    PRESPsReaderProperty property{};
    DDS_PropertyQosPolicy current;
    DDS_PropertyQosPolicy_initialize(&current);
    // The current properties come from the core's own record of the reader. They are converted
    // only if that record could be fetched, since until then property holds nothing but zeros.
    const bool got = PRESPsReader_getProperty(DDS_DataReader_get_presentation_readerI(reader), &property, nullptr) &&
                     DDS_PropertyQosPolicy_from_presentation_qos_policy(&current, &property.property) == DDS_RETCODE_OK;
    // Starting from false means that a failure to read the current properties rejects the change
    // instead of letting it pass unchecked. Both branches go on to finalize current.
    bool ok = false;
    if (!got) {
        DDSLog_exception(SUBMODULE, rules.method(), DDS_LOG_GET_FAILURE_s, "reader QoS");
    } else {
        ok = propertiesMutable(q.property, current, DDS_Entity_is_enabled(DDS_DataReader_as_entity(reader)),
                               kValidateReaderMutabilityProperty, "DataReader", SUBMODULE, rules.method());
    }
    DDS_PropertyQosPolicy_finalize(&current);
    return ok;
}

// The reader's cache limits against each other.
bool cacheLimitRules(const ReaderQos &q, RecordRules &rules) {
    const DDS_Long maxSamples = q.resource_limits.max_samples;
    const DDS_Long perWriter = q.reader_resource_limits.max_samples_per_remote_writer;
    // A negative max_samples sets no bound, so the comparison is skipped. With max_samples at 100,
    // a per-writer limit of 100 or DDS_LENGTH_UNLIMITED passes, while 101 fails.
    if (maxSamples >= 0 &&
        !rules.pair(perWriter == DDS_LENGTH_UNLIMITED || (perWriter >= 0 && perWriter <= maxSamples),
                    "reader_resource_limits.max_samples_per_remote_writer", "resource_limits.max_samples")) {
        return false;
    }
    const DDS_Long totalInstances = q.reader_resource_limits.max_total_instances;
    const DDS_Long maxInstances = q.resource_limits.max_instances;
    // A negative or automatic total passes without a look at max_instances. With a total of 256,
    // max_instances may be 0 to 256. A value of 257 fails, and so does a negative one, because an
    // unlimited count cannot fit within a finite total.
    return totalInstances < 0 || totalInstances == DDS_AUTO_MAX_TOTAL_INSTANCES ||
           rules.pair(maxInstances >= 0 && maxInstances <= totalInstances, "reader_resource_limits.max_total_instances",
                      "resource_limits.max_instances");
}

// The multicast check may fill in receive addresses: it runs on a copy.
bool multicastConsistent(const DDS_TransportMulticastQosPolicy &multicast) {
    DDS_TransportMulticastQosPolicy copy;
    DDS_TransportMulticastQosPolicy_initialize(&copy);
    // A failed copy counts as inconsistent, and the check is then not run. The copy is finalized
    // in either case.
    const bool ok = DDS_TransportMulticastQosPolicy_copy(&copy, &multicast) != nullptr &&
                    DDS_TransportMulticastQosPolicy_is_consistentI(&copy);
    DDS_TransportMulticastQosPolicy_finalize(&copy);
    return ok;
}

// The reader's user data against the participant's limit.
bool userDataLimitRule(const ReaderQos &q, DDS_DomainParticipant *participant, RecordRules &rules) {
    // A length equal to the limit is accepted: with a limit of 256, 256 octets pass and 257 do
    // not.
    return rules.pair(DDS_OctetSeq_get_length(&q.user_data.value) <=
                          DDS_DomainParticipant_get_reader_user_data_max_lengthI(participant),
                      "user_data.value.length", "DDS_DomainParticipantQos.resource_limits.reader_user_data_max_length");
}

// The reader's properties, data tags and endpoint groups against the
// participant's limits, and its property names against the participant's
// validation action.
bool participantPropertyRules(const ReaderQos &q, DDS_DomainParticipant *participant, RecordRules &rules) {
    // Meta entities are excused from this check of the property list only. The name validation,
    // data tag and availability rules below still apply to them.
    if (!q.protocol.meta_entity &&
        !rules.policy(DDS_PropertyQosPolicy_is_consistentI(
                          &q.property, DDS_PROPERTY_ENTITY_KIND_DATA_READER,
                          DDS_DomainParticipant_get_reader_property_list_max_lengthI(participant),
                          DDS_DomainParticipant_get_reader_property_string_max_lengthI(participant)),
                      "property")) {
        return false;
    }
    const DDS_Long action = DDS_DomainParticipant_get_property_validation_actionI(participant);
    // The skip action turns name validation off. Any other action is handed to the validator, and
    // a false result from it rejects the QoS with a message logged here, not through rules.policy.
    if (action != DDS_PROPERTY_VALIDATION_ACTION_SKIP &&
        !DDS_PropertyQosPolicy_validate_property_names_per_entity(&q.property, DDS_PROPERTY_ENTITY_KIND_DATA_READER,
                                                                  action)) {
        DDSLog_exception(SUBMODULE, rules.method(), DDS_LOG_INCONSISTENT_PROPERTY);
        return false;
    }
    return rules.policy(DDS_DataTagQosPolicy_is_consistent(
                            &q.data_tags, DDS_PROPERTY_ENTITY_KIND_DATA_READER,
                            DDS_DomainParticipant_get_reader_data_tag_list_max_lengthI(participant),
                            DDS_DomainParticipant_get_reader_data_tag_string_max_lengthI(participant)),
                        "data tags") &&
           rules.policy(DDS_AvailabilityQosPolicy_is_consistentI(
                            &q.availability, DDS_BOOLEAN_FALSE,
                            DDS_DomainParticipant_get_endpoint_group_seq_max_lengthI(participant),
                            DDS_DomainParticipant_get_endpoint_group_seq_string_max_lengthI(participant)),
                        "availability");
}

// This only warns and leaves the QoS acceptable. Volatile readers are left out because they do not
// ask for earlier samples, and the upper bound leaves out durability kinds numbered above
// persistent.
void historicalDataWarning(const ReaderQos &q) {
    if (q.durability.kind != DDS_VOLATILE_DURABILITY_QOS && q.durability.kind <= DDS_PERSISTENT_DURABILITY_QOS &&
        q.reliability.kind == DDS_BEST_EFFORT_RELIABILITY_QOS) {
        DDSLog_warnTemplate(SUBMODULE, "DDS_DataReaderQos_is_consistentI", ZUV_LOG_ANY_s, "%s",
                            "DataReader with best effort reliability and durability set to TRANSIENT_LOCAL or "
                            "TRANSIENT or PERSISTENT will not receive historical data");
    }
}

}  // namespace

extern "C" {

// The reader, participant and topic may each be null, but self may not. Without a participant the
// reliability check is skipped altogether, as are the user data, property, data tag and
// availability rules. Checking stops at the first broken rule, so a rejected QoS may break others
// as well.
DDS_Boolean DDS_DataReaderQos_is_consistentI(const ReaderQos *self, DDS_DataReader *reader,
                                             DDS_DomainParticipant *participant, DDS_TopicDescription *topic) {
    // Without a participant only the record's own rules are checked (a
    // topic's type is asked of the topic's participant).
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_BOOLEAN_FALSE;
    const ReaderQos &q = *self;
    // The value comes from the reliability policy but affects two others: the destination order
    // and reader resource limits checks both receive it.
    const DDS_Boolean recover =
        toBoolean(q.reliability.instance_state_consistency_kind == DDS_RECOVER_INSTANCE_STATE_CONSISTENCY);
    RecordRules rules(SUBMODULE, __func__);
    // The order matters for cacheLimitRules, which runs after both limit policies have passed
    // their own checks and so compares values that are valid by themselves. The deadline may not
    // be shorter than the filter's minimum separation: 2 seconds against 1 passes, as do equal
    // values, but 1 second against 2 fails, since the filter could hold samples back longer than
    // the deadline allows.
    const bool consistent =
        rules.policy(DDS_DeadlineQosPolicy_is_consistentI(&q.deadline), "deadline") &&
        rules.pair(DDS_Duration_compare(&q.deadline.period, &q.time_based_filter.minimum_separation) >= 0,
                   "deadline.period", "time_based_filter.minimum_separation") &&
        rules.policy(DDS_LivelinessQosPolicy_is_consistentI(&q.liveliness, DDS_BOOLEAN_FALSE), "liveliness") &&
        (participant == nullptr ||
         rules.policy(DDS_ReliabilityQosPolicy_is_consistentI(
                          &q.reliability, DDS_DomainParticipant_is_service_request_channel_enabledI(participant)),
                      "reliability")) &&
        rules.coreTemplate(DDS_DestinationOrderQosPolicy_is_consistentI(&q.destination_order, recover),
                           "destination_order") &&
        rules.policy(DDS_HistoryQosPolicy_is_consistentI(&q.history), "history") &&
        DDS_ResourceLimitsQosPolicy_is_consistent_w_historyI(&q.resource_limits, &q.history) &&
        rules.policy(DDS_ResourceLimitsQosPolicy_is_consistentI(&q.resource_limits), "resource_limits") &&
        rules.coreTemplate(DDS_DurabilityQosPolicy_isConsistent(&q.durability), "durability") &&
        (participant == nullptr || userDataLimitRule(q, participant, rules)) &&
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
        (participant == nullptr || participantPropertyRules(q, participant, rules)) &&
        rules.policy(DDS_EntityNameQosPolicy_is_consistentI(&q.subscription_name), "subscription_name");
    if (!consistent) return DDS_BOOLEAN_FALSE;
    // Called only after the main rules have passed, so a QoS they reject does not draw this
    // warning too. The checks below can still reject it.
    historicalDataWarning(q);
    if (!rules.policy(DDS_TypeConsistencyEnforcementQosPolicy_is_consistentI(&q.type_consistency),
                      "type_consistency")) {
        return DDS_BOOLEAN_FALSE;
    }
    // Without a topic the type is taken to allow XCDR and XCDR2.
    DDS_DataRepresentationMask allowed = DDS_DATA_REPRESENTATION_MASK_TOPIC_DEFAULT;
    DDS_Boolean flatData = DDS_BOOLEAN_FALSE;
    // This must run before the representation check, which uses both the allowed mask and the
    // FlatData flag. If the answer cannot be obtained, the QoS is rejected.
    if (!topicRepresentation(participant, topic, &allowed, &flatData, SUBMODULE, __func__)) return DDS_BOOLEAN_FALSE;
    // The topic and type names are null when there is no topic. The mutability rule stands last,
    // so the existing reader's property is fetched from the core only for a QoS that has passed
    // the other checks.
    return toBoolean(
        rules.policy(DDS_DataRepresentationQosPolicy_is_consistentI(
                         &q.representation, topic != nullptr ? DDS_TopicDescription_get_name(topic) : nullptr,
                         topic != nullptr ? DDS_TopicDescription_get_type_name(topic) : nullptr, allowed,
                         DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, flatData),
                     "representation") &&
        mutabilityRule(q, reader, rules));
}

}  // extern "C"
