// What a data writer accepts: the consistency rules of its QoS and the
// combinations this build supports.
#include <cstring>

#include "dds_c/dds_c_datawriter_qos.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/endpoint_access.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qolvcore/pres_ps_writer.h"
#include "qos/endpoint_topic.h"
#include "qos/entity_qos.h"
#include "qos/multi_channel_core.h"

// Decides whether a data writer's QoS record may be used. DDS_DataWriterQos_is_consistentI runs
// the checks of the single policies and the cross-policy helpers as one short-circuit chain, and
// adds the limits of a participant, the type of a topic and the properties of an existing writer
// where these are given. A RecordRules object passes through the helpers with the submodule and
// method name for the log, and each helper answers true when its rule does not apply.
// DDS_DataWriterQos_is_supportedI answers a separate question: whether a consistent combination
// works with the durable writer history. The record is read and not changed, and no state is kept
// between calls.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

using namespace qolv::qos;

namespace {

using WriterQos = DDS_DataWriterQos;

// The presence of this property marks a durable writer history for the depth and FlatData rules,
// while DDS_DataWriterQos_is_supportedI goes by the plugin name below. A change to how that
// history is recognised has to cover both.
const char kOdbcDsnProperty[] = "dds.data_writer.history.odbc_plugin.builtin.dsn";
const char kOdbcInMemoryStateProperty[] = "dds.data_writer.history.odbc_plugin.builtin.in_memory_state";
const char kHistoryPluginProperty[] = "dds.data_writer.history.plugin_name";
// This is a value that the plugin name property is compared with, not the name of a property.
const char kOdbcHistoryPlugin[] = "dds.data_writer.history.odbc_plugin.builtin";
const char kValidateWriterMutabilityProperty[] = "dds.data_writer.validate_property_mutability";

// Presence alone counts here: a property that is set to an empty value is still reported as
// present.
bool hasProperty(const WriterQos &q, const char *name) {
    return DDS_PropertyQosPolicyHelper_lookup_property(&q.property, name) != nullptr;
}

// Source timestamps ordered per instance need exact timestamps (no
// batching resolution) and writes that do not interleave.
bool sourceTimestampOrderRules(const WriterQos &q, RecordRules &rules) {
    // Both the kind and the scope have to match before the rule applies, so source timestamp order
    // with another scope passes untouched.
    if (q.destination_order.kind != DDS_BY_SOURCE_TIMESTAMP_DESTINATIONORDER_QOS ||
        q.destination_order.scope != DDS_INSTANCE_SCOPE_DESTINATIONORDER_QOS) {
        return true;
    }
    // The resolution matters only while batching is on. With batch.enable false, a nonzero
    // resolution is ignored and the check moves on to thread_safe_write.
    if (q.batch.enable && !durationEq(q.batch.source_timestamp_resolution, DDS_DURATION_ZERO)) {
        return rules.policy(false,
                            "DataWriter with source timestamp destination order and instance scope can be used only "
                            "with DDS_DURATION_ZERO source timestamp resolution in Batch Qos Policy");
    }
    // This is reached with batching on or off, so a writer that does not batch is still refused
    // here when its thread_safe_write is false.
    return rules.policy(q.batch.thread_safe_write != DDS_BOOLEAN_FALSE,
                        "DataWriter with source timestamp destination order and instance scope has to be used with "
                        "thread safe write set to true in Batch Qos Policy");
}

bool writerDepthRule(const WriterQos &q, RecordRules &rules) {
    // Equal depths pass: with history.depth 5, a writer_depth of 5 is accepted and 6 is refused. A
    // KEEP_ALL writer has no history depth to respect and is let through.
    if (q.history.kind != DDS_KEEP_LAST_HISTORY_QOS || q.durability.writer_depth <= q.history.depth) {
        return true;
    }
    // Logged directly instead of through the rules object, so that the message can carry both
    // depth values.
    DDSLog_exception(SUBMODULE, rules.method(), DDS_LOG_INCONSISTENT_POLICIES_WITH_VALUES_sdssd,
                     "When using KEEP_LAST, durability.writer_depth", q.durability.writer_depth,
                     "must be less than or equal to", "history.depth", q.history.depth);
    return false;
}

// Reliable-writer settings against the writer's limits.
bool limitRules(const WriterQos &q, RecordRules &rules) {
    const DDS_RtpsReliableWriterProtocol_t &rw = q.protocol.rtps_reliable_writer;
    const DDS_Long maxSamples = q.resource_limits.max_samples;
    // A negative max_samples is the unlimited setting and leaves nothing to compare with. With
    // max_samples 32, a high_watermark from 0 to 32 passes, while 33 or any negative value is
    // refused.
    if (maxSamples >= 0) {
        if (!rules.pair(rw.high_watermark >= 0 && rw.high_watermark <= maxSamples,
                        "protocol.rtps_reliable_writer.high_watermark", "resource_limits.max_samples")) {
            return false;
        }
        // While batching, heartbeats_per_max_samples is measured against max_batches in
        // channelsAndBatchRules instead, so the sample limit must not be applied to it here.
        if (!q.batch.enable &&
            !rules.pair(rw.heartbeats_per_max_samples >= 0 && rw.heartbeats_per_max_samples <= maxSamples,
                        "protocol.rtps_reliable_writer.heartbeats_per_max_samples", "resource_limits.max_samples")) {
            return false;
        }
    }
    const bool minUnlimited = rw.min_send_window_size == DDS_LENGTH_UNLIMITED;
    const bool maxUnlimited = rw.max_send_window_size == DDS_LENGTH_UNLIMITED;
    // An unlimited bound cannot be paired with a positive one: unlimited with 256 is refused in
    // either order, and unlimited with unlimited passes. Two finite bounds are not compared with
    // each other at this point.
    return rules.pair(!(minUnlimited && rw.max_send_window_size > 0) && !(maxUnlimited && rw.min_send_window_size > 0),
                      "protocol.rtps_reliable_writer.min_send_window_size",
                      "protocol.rtps_reliable_writer.max_send_window_size");
}

// A durable writer history keeps every sample in its database: a writer
// depth of its own needs the history's in-memory state and protocol
// acknowledgment.
bool odbcWriterDepthRules(const WriterQos &q, RecordRules &rules) {
    // A writer_depth of zero or below, or one equal to history.depth, is not a depth of its own,
    // and without the DSN property there is no durable history. Either case ends the rule with
    // success.
    if (q.durability.writer_depth <= 0 || q.durability.writer_depth == q.history.depth ||
        !hasProperty(q, kOdbcDsnProperty)) {
        return true;
    }
    const DDS_Property_t *inMemory =
        DDS_PropertyQosPolicyHelper_lookup_property(&q.property, kOdbcInMemoryStateProperty);
    // An absent in_memory_state property is accepted and leads on to the acknowledgment test. A
    // value that cannot be read as a boolean is handled like false, so a mistyped setting is
    // refused and not ignored.
    if (inMemory != nullptr) {
        DDS_Boolean value = DDS_BOOLEAN_FALSE;
        if (DDSPropertyQosPolicy_propertyValueToBoolean(inMemory->value, &value) != DDS_RETCODE_OK || !value) {
            return rules.policy(false,
                                "ODBC writer history with in_memory_state set to false is not supported when "
                                "DataWriter is configured with durability.writer_depth.");
        }
    }
    // This is reached with in_memory_state true or not set. Both application acknowledgment modes
    // fail, since the one accepted kind is protocol acknowledgment.
    return rules.policy(q.reliability.acknowledgment_kind == DDS_PROTOCOL_ACKNOWLEDGMENT_MODE,
                        "durability.writer_depth not supported with ODBC writer history and "
                        "reliability.acknowledgment_kind set to APPLICATION_AUTO_ACKNOWLEDGMENT_MODE or "
                        "APPLICATION_EXPLICIT_ACKNOWLEDGMENT_MODE.");
}

// The writer's properties and data tags against the participant's limits
// and its property-name validation.
bool propertyRules(const WriterQos &q, DDS_DomainParticipant *participant, RecordRules &rules) {
    // A meta entity is exempt from the participant's limits on list and string length, but it
    // still goes through the name validation and the data tag check below. The participant is used
    // without a null test, so the caller has to skip this helper when it has none.
    if (!q.protocol.meta_entity &&
        !rules.policy(DDS_PropertyQosPolicy_is_consistentI(
                          &q.property, DDS_PROPERTY_ENTITY_KIND_DATA_WRITER,
                          DDS_DomainParticipant_get_writer_property_list_max_lengthI(participant),
                          DDS_DomainParticipant_get_writer_property_string_max_lengthI(participant)),
                      "property")) {
        return false;
    }
    // The participant chooses how property names are treated. With the skip action the validator
    // is not called at all; with any other action the validator receives it and its answer
    // decides.
    const DDS_Long action = DDS_DomainParticipant_get_property_validation_actionI(participant);
    if (action != DDS_PROPERTY_VALIDATION_ACTION_SKIP &&
        !DDS_PropertyQosPolicy_validate_property_names_per_entity(&q.property, DDS_PROPERTY_ENTITY_KIND_DATA_WRITER,
                                                                  action)) {
        DDSLog_exception(SUBMODULE, rules.method(), DDS_LOG_INCONSISTENT_PROPERTY);
        return false;
    }
    return rules.policy(
        DDS_DataTagQosPolicy_is_consistent(&q.data_tags, DDS_PROPERTY_ENTITY_KIND_DATA_WRITER,
                                           DDS_DomainParticipant_get_writer_data_tag_list_max_lengthI(participant),
                                           DDS_DomainParticipant_get_writer_data_tag_string_max_lengthI(participant)),
        "data tags");
}

// A FlatData type is written without batching and without a durable
// writer history.
bool flatDataRules(const WriterQos &q, DDS_DomainParticipant *participant, DDS_TopicDescription *topic,
                   RecordRules &rules) {
    // Without a topic there is no type to ask about, so the rule passes.
    if (topic == nullptr) return true;
    // A record may be checked with a topic but no participant. The topic's own participant then
    // answers whether the type is FlatData.
    DDS_DomainParticipant *owner = participant != nullptr ? participant : DDS_TopicDescription_get_participant(topic);
    if (!DDS_DomainParticipant_is_flat_data_topic(owner, topic)) return true;
    // The batching test comes first, and when it fails the history test is not run, so a record
    // breaking both gets one message.
    return rules.policy(!q.batch.enable, "batching not supported with FlatData language binding") &&
           rules.policy(!hasProperty(q, kOdbcDsnProperty),
                        "ODBC writer history not supported with FlatData language binding");
}

// An existing writer's properties change only as far as its state allows.
bool mutabilityRule(const WriterQos &q, DDS_DataWriter *writer, RecordRules &rules) {
    // A null writer means the record is not being applied to an existing writer, so there are no
    // current properties to compare with.
    if (writer == nullptr) return true;
    PRESPsWriterProperty property{};
    DDS_PropertyQosPolicy current;
    // Initialised before anything can fail, because the finalize call below runs on every path
    // from here.
    DDS_PropertyQosPolicy_initialize(&current);
    // The order matters: the conversion reads the core property, which holds the writer's values
    // only once the first call has succeeded.
    const bool got = PRESPsWriter_getProperty(DDS_DataWriter_get_presentation_writerI(writer), &property, nullptr) &&
                     DDS_PropertyQosPolicy_from_presentation_qos_policy(&current, &property.property) == DDS_RETCODE_OK;
    bool ok = false;
    // When the current properties cannot be read, ok stays false. A change that cannot be judged
    // is refused, not let through.
    if (!got) {
        DDSLog_exception(SUBMODULE, rules.method(), DDS_LOG_GET_FAILURE_s, "writer QoS");
    } else {
        // The enabled state is passed along because what may still change depends on it, together
        // with the property that controls this validation.
        ok = propertiesMutable(q.property, current, DDS_Entity_is_enabled(DDS_DataWriter_as_entity(writer)),
                               kValidateWriterMutabilityProperty, "DataWriter", SUBMODULE, rules.method());
    }
    // Both outcomes meet here, so the copied properties are released before the result is
    // returned. An early return above would leak them.
    DDS_PropertyQosPolicy_finalize(&current);
    return ok;
}

// An object id chosen by the user cannot be combined with channels. The test needs the caller to
// say that the id is not automatic; a null pointer, an automatic id or an id of 0 skips it.
bool channelsAndBatchRules(const WriterQos &q, const DDS_Boolean *objectIdIsAutomatic, RecordRules &rules) {
    if (objectIdIsAutomatic != nullptr && !*objectIdIsAutomatic && q.protocol.rtps_object_id != 0 &&
        DDS_ChannelSettingsSeq_get_length(&q.multi_channel.channels) > 0) {
        return rules.pair(false, "protocol.rtps_object_id", "multi_channel");
    }
    const DDS_Long maxBatches = q.writer_resource_limits.max_batches;
    const DDS_Long heartbeats = q.protocol.rtps_reliable_writer.heartbeats_per_max_samples;
    // The batch counterpart of the heartbeat test in limitRules. With batching on and max_batches
    // 8, heartbeats_per_max_samples may be 0 to 8 and 9 is refused; a negative max_batches sets no
    // limit.
    return !(q.batch.enable && maxBatches >= 0) ||
           rules.pair(heartbeats >= 0 && heartbeats <= maxBatches,
                      "protocol.rtps_reliable_writer.heartbeats_per_max_samples", "writer_resource_limits.max_batches");
}

// Required subscriptions need every sample kept for them: each broken
// condition is logged before the rule decides.
bool requiredSubscriptionRules(const WriterQos &q, RecordRules &rules) {
    if (!q.availability.enable_required_subscriptions) {
        return true;
    }
    const char *const enabling = "availability.enable_required_subscriptions";
    const DDS_Long depth = q.durability.writer_depth;
    // A finite depth is acceptable only when it equals the history depth. With history.depth 10, a
    // writer_depth of 10 passes and 4 is refused, since the writer would offer late readers fewer
    // samples than it keeps.
    bool ok = rules.pair(depth == DDS_AUTO_WRITER_DEPTH || depth == DDS_LENGTH_UNLIMITED || depth == q.history.depth,
                         enabling,
                         "durability.writer_depth. A DataWriter enabling required subscriptions cannot be used with a "
                         "finite writer_depth because not all samples can be guaranteed to be delivered to the "
                         "required DataReaders when writer_depth is limited");
    // The stricter demands on reliability, durability and history apply once at least one endpoint
    // group is listed. With an empty list, the depth test above decides alone.
    if (DDS_EndpointGroupSeq_get_length(&q.availability.required_matched_endpoint_groups) > 0) {
        // The rule stands to the left of ok so that it runs, and logs, even after an earlier
        // failure. Putting ok first would hide every message after the first one.
        ok = rules.pair(q.reliability.kind != DDS_BEST_EFFORT_RELIABILITY_QOS, enabling,
                        "reliability.kind. A DataWriter enabling required subscriptions cannot be used with best "
                        "effort reliability kind because not all samples can be guaranteed to be delivered to the "
                        "required DataReaders") &&
             ok;
        ok = rules.pair(q.durability.kind != DDS_VOLATILE_DURABILITY_QOS, enabling,
                        "durability.kind. A DataWriter enabling required subscriptions cannot be used with volatile "
                        "durability kind because not all samples can be guaranteed to be delivered to the required "
                        "DataReaders") &&
             ok;
        ok = rules.pair(q.history.kind == DDS_KEEP_ALL_HISTORY_QOS, enabling,
                        "history.kind. A DataWriter enabling required subscriptions cannot be used with KEEP_LAST "
                        "history kind because not all samples can be guaranteed to be delivered to the required "
                        "DataReaders") &&
             ok;
    }
    return ok;
}

// This advises and does not refuse: it returns nothing and the caller goes on with its checks.
void historicalDataWarning(const WriterQos &q) {
    // The comparison relies on the order of the durability kinds, from volatile up to persistent.
    // The upper bound keeps any kind numbered beyond persistent out of the warning.
    if (q.durability.kind != DDS_VOLATILE_DURABILITY_QOS && q.durability.kind <= DDS_PERSISTENT_DURABILITY_QOS &&
        q.reliability.kind == DDS_BEST_EFFORT_RELIABILITY_QOS) {
        DDSLog_warnTemplate(SUBMODULE, "DDS_DataWriterQos_is_consistentI", ZUV_LOG_ANY_s, "%s",
                            "DataWriter with best effort reliability and durability set to TRANSIENT_LOCAL or "
                            "TRANSIENT or PERSISTENT will not send historical data");
    }
}

}  // namespace

extern "C" {

// Only self is required. A null writer, participant, topic or object_id_is_automatic switches off
// the rules that need it, so a success without them says less than one with all of them.
DDS_Boolean DDS_DataWriterQos_is_consistentI(const WriterQos *self, DDS_DataWriter *writer,
                                             DDS_DomainParticipant *participant,
                                             const DDS_Boolean *object_id_is_automatic, DDS_TopicDescription *topic) {
    // Without a participant only the record's own rules are checked (a
    // topic's type is asked of the topic's participant).
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_BOOLEAN_FALSE;
    const WriterQos &q = *self;
    // The publish mode's flow controller is looked up in the core participant.
    PRESParticipant *core =
        participant == nullptr ? nullptr : DDS_DomainParticipant_get_presentation_participantI(participant);
    // Core and worker are both null without a participant, and the publish mode check below is
    // called with them all the same.
    REDAWorker *worker = participant == nullptr
                             ? nullptr
                             : DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(participant));
    RecordRules rules(SUBMODULE, __func__);
    // The first broken rule ends the chain, so the order decides which message is logged. The
    // protocol policy is checked for reliable writers, but limitRules runs for every writer: a
    // best effort writer's high_watermark must also fit max_samples.
    const bool consistent =
        rules.policy(DDS_DeadlineQosPolicy_is_consistentI(&q.deadline), "deadline") &&
        rules.policy(DDS_LivelinessQosPolicy_is_consistentI(&q.liveliness, DDS_BOOLEAN_TRUE), "liveliness") &&
        (participant == nullptr ||
         rules.policy(DDS_ReliabilityQosPolicy_is_consistentI(
                          &q.reliability, DDS_DomainParticipant_is_service_request_channel_enabledI(participant)),
                      "reliability")) &&
        sourceTimestampOrderRules(q, rules) &&
        rules.policy(DDS_HistoryQosPolicy_is_consistentI(&q.history), "history") && writerDepthRule(q, rules) &&
        DDS_ResourceLimitsQosPolicy_is_consistent_w_historyI(&q.resource_limits, &q.history) &&
        rules.coreTemplate(DDS_DurabilityQosPolicy_isConsistent(&q.durability), "durability") &&
        rules.policy(DDS_ResourceLimitsQosPolicy_is_consistentI(&q.resource_limits), "resource_limits") &&
        rules.policy(DDS_LifespanQosPolicy_is_consistentI(&q.lifespan), "lifespan") &&
        (participant == nullptr ||
         rules.pair(DDS_OctetSeq_get_length(&q.user_data.value) <=
                        DDS_DomainParticipant_get_writer_user_data_max_lengthI(participant),
                    "user_data.value.length", "DomainParticipantQos.resource_limits.writer_user_data_max_length")) &&
        rules.policy(DDS_OwnershipStrengthQosPolicy_is_consistentI(&q.ownership_strength), "ownership_strength") &&
        rules.policy(DDS_DataWriterResourceLimitsQosPolicy_is_consistentI(&q.writer_resource_limits),
                     "writer_resource_limits") &&
        (q.reliability.kind != DDS_RELIABLE_RELIABILITY_QOS ||
         rules.policy(DDS_DataWriterProtocolQosPolicy_is_consistentI(&q.protocol), "protocol")) &&
        limitRules(q, rules) &&
        rules.policy(DDS_TransportSelectionQosPolicy_is_consistentI(&q.transport_selection), "transport_selection") &&
        rules.policy(DDS_TransportUnicastQosPolicy_is_consistentI(&q.unicast), "unicast") &&
        rules.policy(DDS_TransportEncapsulationQosPolicy_is_consistentI(&q.encapsulation), "encapsulation") &&
        rules.policy(DDS_PublishModeQosPolicy_is_consistentI(&q.publish_mode, core, worker, nullptr), "publish_mode") &&
        (participant == nullptr || propertyRules(q, participant, rules)) &&
        rules.policy(DDS_BatchQosPolicy_is_consistentI(&q.batch), "batch") &&
        flatDataRules(q, participant, topic, rules) && odbcWriterDepthRules(q, rules) &&
        (participant == nullptr ||
         rules.policy(DDS_MultiChannelQosPolicy_is_consistentI(&q.multi_channel, participant), "multi_channel")) &&
        channelsAndBatchRules(q, object_id_is_automatic, rules) &&
        (participant == nullptr ||
         rules.policy(DDS_AvailabilityQosPolicy_is_consistentI(
                          &q.availability, DDS_BOOLEAN_TRUE,
                          DDS_DomainParticipant_get_endpoint_group_seq_max_lengthI(participant),
                          DDS_DomainParticipant_get_endpoint_group_seq_string_max_lengthI(participant)),
                      "availability")) &&
        requiredSubscriptionRules(q, rules) &&
        rules.policy(DDS_EntityNameQosPolicy_is_consistentI(&q.publication_name), "publication_name");
    if (!consistent) return DDS_BOOLEAN_FALSE;
    // Given once the main chain has passed. The checks below can still refuse the record, so the
    // warning does not imply acceptance.
    historicalDataWarning(q);
    if (participant != nullptr &&
        !rules.policy(
            DDS_TopicQueryDispatchQosPolicy_is_consistentI(
                &q.topic_query_dispatch, q.batch.enable,
                static_cast<DDS_UnsignedLong>(DDS_DomainParticipant_get_enabled_builtin_channelsI(participant))),
            "topic_query_dispatch")) {
        return DDS_BOOLEAN_FALSE;
    }
    // Without a topic the type is taken to allow XCDR and XCDR2.
    DDS_DataRepresentationMask allowed = DDS_DATA_REPRESENTATION_MASK_TOPIC_DEFAULT;
    // This and the mask above are handed to topicRepresentation by address, and both then feed the
    // representation check.
    DDS_Boolean flatData = DDS_BOOLEAN_FALSE;
    if (!topicRepresentation(participant, topic, &allowed, &flatData, SUBMODULE, __func__)) return DDS_BOOLEAN_FALSE;
    // An empty representation list passes the length test, one entry passes and two fail. The
    // mutability rule stands last so that the writer's current properties are fetched only for a
    // record that has met every other rule.
    return toBoolean(
        rules.policy(DDS_DataRepresentationQosPolicy_is_consistentI(
                         &q.representation, topic != nullptr ? DDS_TopicDescription_get_name(topic) : nullptr,
                         topic != nullptr ? DDS_TopicDescription_get_type_name(topic) : nullptr, allowed,
                         DDS_BOOLEAN_TRUE, q.batch.enable, flatData),
                     "representation") &&
        rules.policy(DDS_DataRepresentationIdSeq_get_length(&q.representation.value) <= 1,
                     "representation. Writer can't have more than one.") &&
        mutabilityRule(q, writer, rules));
}

DDS_Boolean DDS_DataWriterQos_is_supportedI(const WriterQos *self) {
    if (badParameter(self, "self", SUBMODULE, __func__)) return DDS_BOOLEAN_FALSE;
    const bool channels = DDS_ChannelSettingsSeq_get_length(&self->multi_channel.channels) > 0;
    // Only batching and multi-channel can conflict with the durable history, so a record using
    // neither is supported without looking at its properties.
    if (!channels && !self->batch.enable) return DDS_BOOLEAN_TRUE;
    const DDS_Property_t *plugin = DDS_PropertyQosPolicyHelper_lookup_property(&self->property, kHistoryPluginProperty);
    // The plugin name must match exactly. No name, a null value or another plugin leaves batching
    // and channels supported.
    if (plugin == nullptr || plugin->value == nullptr || std::strcmp(plugin->value, kOdbcHistoryPlugin) != 0) {
        return DDS_BOOLEAN_TRUE;
    }
    // Both conflicts are tested separately, so a record that uses batching and channels gets a
    // message for each.
    if (self->batch.enable) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_UNSUPPORTED_s, "durable writer history and batch");
    }
    if (channels) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_UNSUPPORTED_s, "durable writer history and multi-channel");
    }
    return DDS_BOOLEAN_FALSE;
}

}  // extern "C"
