// The QoS of the entities the system creates inside a participant.  Nobody
// configures them: each starts from the ordinary default of its record and
// overwrites a fixed set of fields.  The discovery readers also size
// themselves from the participant's resource limits and carry properties
// that tell discovery how large the data they receive may be.
#include <cstdio>
#include <cstring>

#include "builtin/builtin_registry.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_policy_extension.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_subscriber_qos.h"
#include "dds_c/dds_c_topic_qos.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/participant_access.h"
#include "runtime/log_private.h"

#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace {

// These two names are log labels. The helpers below log under the public entry point that reaches
// them, not under their own names.
constexpr const char *kReaderQos = "DDS_Builtin_get_default_datareader_qosI";
constexpr const char *kWriterQos = "DDS_Builtin_get_default_datawriter_qosI";
// Shared by the code that sets this property on a reader and removeIsolated, which takes it off
// again; both must use the same spelling.
constexpr const char *kIsolated = "dds.data_reader.is_isolated";
constexpr const char *kReaderPoolBuffer = "dds.data_reader.history.memory_manager.fast_pool.pool_buffer_max_size";
constexpr const char *kWriterPoolBuffer = "dds.data_writer.history.memory_manager.fast_pool.pool_buffer_max_size";
constexpr const char *kPoolBufferLabel = "memory manager fast pool, pool buffer max size property";
// The reader and the writer of a service use the same object id, so these constants serve both
// sides. Changing one moves both ends together.
constexpr DDS_UnsignedLong kServiceRequestObjectId = 0x000200;
constexpr DDS_UnsignedLong kSecureServiceRequestObjectId = 0xFF0200;
constexpr DDS_UnsignedLong kStatelessObjectId = 0x000201;
constexpr DDS_UnsignedLong kVolatileSecureObjectId = 0xFF0202;

// A null name matches nothing. The second argument must not be null; the callers pass literals.
bool topicNameIs(const char *a, const char *b) { return a != nullptr && std::strcmp(a, b) == 0; }

// Returns false in every case, so a caller can log and leave in one statement. In functions
// returning DDS_Boolean the result converts to 0.
bool fail(const char *method, const ZUVLogMessageTemplate *what, const char *name) {
    DDSLog_exception(SUBMODULE, method, what, name);
    return false;
}

// A copy of the participant's QoS for the scope.
struct ParticipantQosCopy {
    // Initialized in the constructor before anything is read into it, so the destructor can
    // finalize it even when ok stayed false.
    DDS_DomainParticipantQos value;
    bool ok = false;
    // A null participant leaves ok false without making the call. Users must test ok before they
    // read value, which otherwise holds just its initialized state.
    explicit ParticipantQosCopy(DDS_DomainParticipant *participant) {
        DDS_DomainParticipantQos_initialize(&value);
        ok = participant != nullptr &&
             DDS_DomainParticipant_get_qosI(participant, &value, DDS_BOOLEAN_TRUE) == DDS_RETCODE_OK;
    }
    ~ParticipantQosCopy() { DDS_DomainParticipantQos_finalize(&value); }
    // A copy would share the memory behind value, and both destructors would then finalize it.
    ParticipantQosCopy(const ParticipantQosCopy &) = delete;
    ParticipantQosCopy &operator=(const ParticipantQosCopy &) = delete;
};

// One body serves the publisher and subscriber QoS, since both records have these members under
// the same names. It must run after the defaults are loaded, which would overwrite it.
template <typename GroupQos>
void builtinGroup(GroupQos *qos) {
    qos->presentation.access_scope = DDS_TOPIC_PRESENTATION_QOS;
    qos->presentation.coherent_access = DDS_BOOLEAN_FALSE;
    qos->presentation.ordered_access = DDS_BOOLEAN_FALSE;
    qos->entity_factory.autoenable_created_entities = DDS_BOOLEAN_TRUE;
    qos->exclusive_area.use_shared_exclusive_area = DDS_BOOLEAN_TRUE;
}

// Failures are logged under one shared method name, whichever property list was being built; the
// label tells the entries apart.
bool addInteger(DDS_PropertyQosPolicy *policy, const char *name, DDS_Long value, const char *label) {
    if (DDS_PropertyQosPolicyHelper_add_integer_property(policy, name, value) == DDS_RETCODE_OK) return true;
    return fail("DDS_Builtin_create_propertiesI", ZUV_LOG_CREATION_FAILURE_s, label);
}

// Unlike addInteger, this takes the value as text and lets the caller choose the method name for
// the log.
bool assertText(DDS_PropertyQosPolicy *policy, const char *name, const char *value, const char *method,
                const char *label) {
    if (DDS_PropertyQosPolicyHelper_assert_property(policy, name, value, DDS_BOOLEAN_FALSE) == DDS_RETCODE_OK) {
        return true;
    }
    return fail(method, ZUV_LOG_CREATION_FAILURE_s, label);
}

// Undoes what the base reader QoS set. PRECONDITION_NOT_MET also counts as success, so a policy
// without the property does not fail the caller; any other code is logged and returned as false.
bool removeIsolated(DDS_PropertyQosPolicy *policy, const char *method) {
    const DDS_ReturnCode_t rc = DDS_PropertyQosPolicyHelper_remove_property(policy, kIsolated);
    if (rc == DDS_RETCODE_OK || rc == DDS_RETCODE_PRECONDITION_NOT_MET) return true;
    return fail(method, ZUV_LOG_ANY_FAILURE_s, "data reader is_isolated property");
}

// The newest sample of an instance replaces the one before it, which suits topics whose samples
// describe current state.
void keepLastOne(DDS_HistoryQosPolicy *history) {
    history->kind = DDS_KEEP_LAST_HISTORY_QOS;
    history->depth = 1;
}

// ---- Discovery readers ----

void discoveryReaderLimits(DDS_DataReaderQos *qos, const DDS_DomainParticipantResourceLimitsQosPolicy &rl,
                           const DDS_BuiltinTopicReaderResourceLimits_t &l, DDS_Long initialInstances) {
    // Reliable and transient local together let a reader that starts late still receive what
    // remote writers announced earlier.
    qos->reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    qos->durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    keepLastOne(&qos->history);
    qos->resource_limits.initial_samples = l.initial_samples;
    // Passed in by the caller because an instance differs by topic: a remote participant, a remote
    // writer or a remote reader.
    qos->resource_limits.initial_instances = initialInstances;
    DDS_DataReaderResourceLimitsQosPolicy &r = qos->reader_resource_limits;
    // Remote writers are counted by remote participants, not by remote endpoints, since a
    // participant announces through one discovery writer per topic.
    r.max_remote_writers = rl.remote_participant_allocation.max_count;
    // An announced entity is described by one writer, and with a history depth of 1 a single
    // sample per writer is enough.
    r.max_remote_writers_per_instance = 1;
    r.max_samples_per_remote_writer = 1;
    r.max_infos = l.max_infos;
    r.initial_remote_writers = rl.remote_participant_allocation.initial_count;
    r.initial_remote_writers_per_instance = 1;
    r.initial_infos = l.initial_infos;
    r.initial_outstanding_reads = l.initial_outstanding_reads;
    r.max_outstanding_reads = l.max_outstanding_reads;
    r.max_samples_per_read = l.max_samples_per_read;
}

// Maps the participant's limits to those of one endpoint kind. The flag describes the remote
// endpoints being announced, so the publications reader passes true and gets the writer limits.
DDS_BuiltinEndpointLimits endpointLimits(const DDS_DomainParticipantResourceLimitsQosPolicy &rl, bool writers) {
    // Starts from all zeros, so a limit added to the record later reads as 0 until it is assigned
    // here.
    DDS_BuiltinEndpointLimits l{};
    l.user_data = writers ? rl.writer_user_data_max_length : rl.reader_user_data_max_length;
    l.group_data = writers ? rl.publisher_group_data_max_length : rl.subscriber_group_data_max_length;
    l.topic_data = rl.topic_data_max_length;
    l.max_partitions = rl.max_partitions;
    l.partition_length = rl.max_partition_cumulative_characters;
    l.type_code = rl.type_code_max_serialized_length;
    l.type_object_serialized = rl.type_object_max_serialized_length;
    l.serialized_type_object_threshold = rl.serialized_type_object_dynamic_allocation_threshold;
    l.type_object_deserialized = rl.type_object_max_deserialized_length;
    l.deserialized_type_object_threshold = rl.deserialized_type_object_dynamic_allocation_threshold;
    l.property_list = writers ? rl.writer_property_list_max_length : rl.reader_property_list_max_length;
    l.property_string = writers ? rl.writer_property_string_max_length : rl.reader_property_string_max_length;
    l.data_tag_list = writers ? rl.writer_data_tag_list_max_length : rl.reader_data_tag_list_max_length;
    l.data_tag_string = writers ? rl.writer_data_tag_string_max_length : rl.reader_data_tag_string_max_length;
    // Content filters belong to subscriptions and channels to publications. The other side gets 0,
    // which makes DDS_Builtin_create_endpoint_propertiesI leave the property out instead of adding
    // a zero.
    l.content_filter_property = writers ? 0 : rl.contentfilter_property_max_length;
    l.channel_seq = writers ? rl.channel_seq_max_length : 0;
    l.channel_filter_expression = writers ? rl.channel_filter_expression_max_length : 0;
    return l;
}

// Here an instance is a remote participant, so the participant allocation gives both the instances
// and the remote writers.
bool participantReader(DDS_DataReaderQos *qos, const DDS_DomainParticipantQos &p) {
    const DDS_DomainParticipantResourceLimitsQosPolicy &rl = p.resource_limits;
    discoveryReaderLimits(qos, rl, p.discovery_config.participant_reader_resource_limits,
                          rl.remote_participant_allocation.initial_count);
    // Must follow discoveryReaderLimits, which sets this field without the extra one. An initial
    // count of 16 gives 17 remote writers, while the initial instances stay at 16.
    qos->reader_resource_limits.initial_remote_writers = rl.remote_participant_allocation.initial_count + 1;
    qos->reader_resource_limits.max_query_condition_filters = 0;
    // A zero delay has the reader answer heartbeats at once, so missing participant announcements
    // are asked for without a wait.
    qos->protocol.rtps_reliable_reader.max_heartbeat_response_delay = DDS_Duration_t{0, 0};
    if (DDS_Builtin_create_participant_propertiesI(
            &qos->property, rl.participant_user_data_max_length, rl.participant_property_list_max_length,
            rl.participant_property_string_max_length, rl.transport_info_list_max_length,
            rl.max_partition_cumulative_characters, rl.max_partitions)) {
        return true;
    }
    return fail(kReaderQos, ZUV_LOG_CREATION_FAILURE_s, "participant built-in propertie");
}

// The flag picks the reader limits, the initial instance count, the property limits and the log
// text. They must stay in step, as a mix would size the reader for the wrong kind of endpoint.
bool endpointReader(DDS_DataReaderQos *qos, const DDS_DomainParticipantQos &p, bool publications) {
    const DDS_DomainParticipantResourceLimitsQosPolicy &rl = p.resource_limits;
    const DDS_BuiltinTopicReaderResourceLimits_t &l = publications
                                                          ? p.discovery_config.publication_reader_resource_limits
                                                          : p.discovery_config.subscription_reader_resource_limits;
    // The instances follow the remote writers or readers expected at first, while the remote
    // writer counts inside the call still follow the participants.
    discoveryReaderLimits(
        qos, rl, l,
        publications ? rl.remote_writer_allocation.initial_count : rl.remote_reader_allocation.initial_count);
    const DDS_BuiltinEndpointLimits limits = endpointLimits(rl, publications);
    if (DDS_Builtin_create_endpoint_propertiesI(&qos->property, &limits)) return true;
    return fail(kReaderQos, ZUV_LOG_CREATION_FAILURE_s,
                publications ? "publication built-in properties" : "subscription properties");
}

// Describes the reader as an ordinary one, with both entity flags off and isolation on.
// DDS_Builtin_get_service_request_datareader_qosI later turns the same record into the internal
// reader.
bool serviceRequestUserReader(DDS_DataReaderQos *qos, const DDS_DomainParticipantQos &p) {
    static const char *const kMethod = "DDS_Builtin_get_service_request_cache_datareader_qosI";
    qos->protocol.vendor_specific_entity = DDS_BOOLEAN_FALSE;
    qos->protocol.meta_entity = DDS_BOOLEAN_FALSE;
    qos->reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    qos->durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    keepLastOne(&qos->history);
    qos->reader_resource_limits.dynamically_allocate_fragmented_samples = DDS_BOOLEAN_TRUE;
    qos->reader_resource_limits.keep_minimum_state_for_instances = DDS_BOOLEAN_FALSE;
    // A zero delay lets disposed instances be purged at once, so finished requests do not pile up.
    qos->reader_data_lifecycle.autopurge_disposed_instances_delay = DDS_Duration_t{0, 0};
    // Replaces the whole reliable reader record, so any single field of it has to be changed after
    // this line.
    qos->protocol.rtps_reliable_reader = p.discovery_config.service_request_reader;
    if (assertText(&qos->property, kReaderPoolBuffer, "512", kMethod, kPoolBufferLabel) &&
        assertText(&qos->property, kIsolated, "true", kMethod, "data reader is_isolated property")) {
        return true;
    }
    // The failed property is already logged under kMethod. This second entry, under the entry
    // point's name, tells which reader it belonged to.
    return fail(kReaderQos, DDS_LOG_GET_FAILURE_s, "service request datareader qos");
}

// Best effort and volatile mean that a lost message is not sent again and a late reader gets no
// earlier ones. The message exchange above it has to cope with loss.
bool statelessReader(DDS_DataReaderQos *qos) {
    qos->protocol.vendor_specific_entity = DDS_BOOLEAN_FALSE;
    qos->protocol.meta_entity = DDS_BOOLEAN_FALSE;
    qos->reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
    qos->durability.kind = DDS_VOLATILE_DURABILITY_QOS;
    qos->resource_limits.max_samples = DDS_LENGTH_UNLIMITED;
    qos->resource_limits.max_instances = DDS_LENGTH_UNLIMITED;
    qos->resource_limits.max_samples_per_instance = DDS_LENGTH_UNLIMITED;
    // Starts with room for one sample and one instance and grows on demand, as the three maxima
    // above are unlimited.
    qos->resource_limits.initial_samples = 1;
    qos->resource_limits.initial_instances = 1;
    DDS_DataReaderResourceLimitsQosPolicy &r = qos->reader_resource_limits;
    // Holds a remote writer to one sample at a time even though the reader's total is unlimited.
    // The secure volatile reader, built on this record, has to lift it.
    r.max_samples_per_remote_writer = 1;
    r.initial_remote_writers = 1;
    r.initial_remote_writers_per_instance = 1;
    r.initial_infos = 1;
    r.initial_outstanding_reads = 1;
    r.max_outstanding_reads = 1;
    r.dynamically_allocate_fragmented_samples = DDS_BOOLEAN_TRUE;
    r.initial_remote_virtual_writers = 1;
    r.initial_remote_virtual_writers_per_instance = 1;
    if (assertText(&qos->property, kIsolated, "true", kReaderQos, "data reader is_isolated property")) return true;
    return fail(kReaderQos, DDS_LOG_GET_FAILURE_s, "participant stateless message datareader qos");
}

// Reliable and keep-all, so a waiting response is not replaced by a newer one; volatile, so a late
// reader gets no old responses.
bool instanceStateReader(DDS_DataReaderQos *qos) {
    qos->protocol.vendor_specific_entity = DDS_BOOLEAN_FALSE;
    qos->protocol.meta_entity = DDS_BOOLEAN_FALSE;
    qos->reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    // Instance state recovery is switched off for the reader that itself carries instance state
    // data, so its own topic does not ask for the same service.
    qos->reliability.instance_state_consistency_kind = DDS_NO_RECOVER_INSTANCE_STATE_CONSISTENCY;
    qos->durability.kind = DDS_VOLATILE_DURABILITY_QOS;
    qos->history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    // On failure the limits below stay at their defaults and false travels up through
    // readerOfTopic, so the record must not be used.
    if (!assertText(&qos->property, kIsolated, "true", kReaderQos, "data reader is_isolated property")) {
        return fail(kReaderQos, DDS_LOG_GET_FAILURE_s, "instance state datareader qos");
    }
    // The maximum is set explicitly next to the initial 32, which has to fit under it whatever the
    // default is.
    qos->resource_limits.max_samples = DDS_LENGTH_UNLIMITED;
    qos->resource_limits.initial_samples = 32;
    return true;
}

// Picks the topic's settings by exact name. An unknown or null name is no error: the reader keeps
// the ordinary defaults. The writer function below refuses such names instead.
bool readerOfTopic(DDS_DataReaderQos *qos, const DDS_DomainParticipantQos &p, const char *name) {
    if (topicNameIs(name, "DCPSParticipant")) return participantReader(qos, p);
    if (topicNameIs(name, "DCPSPublication")) return endpointReader(qos, p, true);
    if (topicNameIs(name, "DCPSSubscription")) return endpointReader(qos, p, false);
    // Topic samples need just the data length property; the reader's reliability, durability and
    // history stay at the defaults.
    if (topicNameIs(name, "DCPSTopic")) {
        return DDS_Builtin_create_topic_propertiesI(&qos->property, p.resource_limits.topic_data_max_length);
    }
    if (topicNameIs(name, "DDSServiceRequest")) return serviceRequestUserReader(qos, p);
    if (topicNameIs(name, "DCPSParticipantStatelessMessage")) return statelessReader(qos);
    if (topicNameIs(name, "DDSInstanceStateDataResponse")) return instanceStateReader(qos);
    return true;
}

// The transports and priority of the participant's metatraffic.
template <typename Qos>
bool metatrafficTransports(Qos *qos, DDS_DomainParticipant *participant, const char *method) {
    // A null participant is caught before the call and ends in the same logged failure as a
    // missing configuration.
    const DDS_DiscoveryQosPolicy *discovery =
        participant != nullptr ? DDS_DomainParticipant_get_discovery_configurationI(participant) : nullptr;
    if (discovery == nullptr) return fail(method, DDS_LOG_GET_FAILURE_s, "participant discovery configuration");
    // The transport list is copied into the record's own sequence, so the participant's
    // configuration can change or go away later. A null return means that the copy failed.
    if (DDS_StringSeq_copy(&qos->transport_selection.enabled_transports, &discovery->enabled_transports) == nullptr) {
        return fail(method, DDS_LOG_COPY_FAILURE_s, "enabled transports");
    }
    qos->transport_priority.value = discovery->metatraffic_transport_priority;
    return true;
}

}  // namespace

extern "C" {

// The defaults come first because they would overwrite the group settings. Those are applied
// whatever the return code, so the caller must check it before using the record.
DDS_ReturnCode_t DDS_Builtin_get_default_subscriber_qosI(DDS_SubscriberQos *qos) {
    const DDS_ReturnCode_t rc = DDS_SubscriberQos_get_defaultI(qos);
    builtinGroup(qos);
    return rc;
}

DDS_ReturnCode_t DDS_Builtin_get_default_publisher_qosI(DDS_PublisherQos *qos) {
    const DDS_ReturnCode_t rc = DDS_PublisherQos_get_defaultI(qos);
    builtinGroup(qos);
    return rc;
}

// Keeps the order of the two functions above: defaults, then the fixed fields, with the return
// code of the defaults handed back unchanged.
DDS_ReturnCode_t DDS_Builtin_get_default_topic_qosI(DDS_TopicQos *qos) {
    const DDS_ReturnCode_t rc = DDS_TopicQos_get_defaultI(qos);
    qos->durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    qos->reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    qos->protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    return rc;
}

// Builds the record in layers: ordinary defaults, the topic's settings, then the data
// representation. A false result can leave it partly filled. The first argument is unused, which
// is why callers here pass null.
DDS_Boolean DDS_Builtin_get_default_datareader_qosI(void *, DDS_DataReaderQos *qos, DDS_DomainParticipant *participant,
                                                    const char *topic_name) {
    DDS_DataReaderQos_get_defaultI(qos);
    // Lives to the end of the function, so the helpers can read its limits by reference. The
    // destructor releases it on every return path.
    ParticipantQosCopy p(participant);
    if (!p.ok) return fail(kReaderQos, DDS_LOG_GET_FAILURE_s, "participant QoS");
    // The helper has already logged the reason, so nothing is added here.
    if (!readerOfTopic(qos, p.value, topic_name)) return DDS_BOOLEAN_FALSE;
    if (!DDS_DataRepresentationQosPolicy_setXcdr(&qos->representation)) {
        DDSLog_exception(SUBMODULE, kReaderQos, DDS_LOG_SET_DATA_REPRESENTATION_XCDR);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Accepts four topic names. Two of them have settings of their own; the two instance state names
// go straight to the shared steps at the end. The secure flag matters just for service requests.
DDS_Boolean DDS_Builtin_get_default_datawriter_qosI(void *, DDS_DataWriterQos *qos, const char *topic_name,
                                                    DDS_Boolean secure) {
    DDS_DataWriterQos_get_defaultI(qos);
    if (topicNameIs(topic_name, "DDSServiceRequest")) {
        // A secure service request writer gets 0xFF0200 and a plain one 0x000200, so both can
        // exist in one participant without sharing an id.
        qos->protocol.rtps_object_id = secure ? kSecureServiceRequestObjectId : kServiceRequestObjectId;
        qos->protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
        qos->reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos->durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
        keepLastOne(&qos->history);
    } else if (topicNameIs(topic_name, "DCPSParticipantStatelessMessage")) {
        qos->protocol.rtps_object_id = kStatelessObjectId;
        qos->protocol.vendor_specific_entity = DDS_BOOLEAN_FALSE;
        qos->reliability.kind = DDS_BEST_EFFORT_RELIABILITY_QOS;
        qos->durability.kind = DDS_VOLATILE_DURABILITY_QOS;
        qos->protocol.rtps_reliable_writer.heartbeats_per_max_samples = 1;
        // The writer keeps a single sample of a single instance. The initial counts are set to 1
        // as well, because they may not exceed the maxima.
        qos->resource_limits.max_samples = qos->resource_limits.max_instances = 1;
        qos->resource_limits.max_samples_per_instance = 1;
        qos->resource_limits.initial_samples = qos->resource_limits.initial_instances = 1;
    } else if (!topicNameIs(topic_name, "PRESInstanceStateDataResponse") &&
               !topicNameIs(topic_name, "PRESInstanceStateDataResponseSecure")) {
        // Any other name, null included, is refused before the shared steps, so no writer is set
        // up for a topic this function does not know.
        return fail(kWriterQos, ZUV_LOG_ANY_FAILURE_s, "unexpected builtin topic name");
    }
    // Applies to every accepted topic. On the reader side the flag is set later, by the functions
    // that build on the default reader QoS.
    qos->protocol.meta_entity = DDS_BOOLEAN_TRUE;
    if (!DDS_DataRepresentationQosPolicy_setXcdr(&qos->representation)) {
        DDSLog_exception(SUBMODULE, kWriterQos, DDS_LOG_SET_DATA_REPRESENTATION_XCDR);
        return DDS_BOOLEAN_FALSE;
    }
    // The pool buffer size is given to all writers made here, so writers derived from this record
    // inherit 512.
    return assertText(&qos->property, kWriterPoolBuffer, "512", kWriterQos, kPoolBufferLabel) ? DDS_BOOLEAN_TRUE
                                                                                              : DDS_BOOLEAN_FALSE;
}

// Starts from the user-level service request reader and makes it internal: both entity flags on, a
// fixed object id, the metatraffic transports and no isolation.
DDS_Boolean DDS_Builtin_get_service_request_datareader_qosI(DDS_DataReaderQos *qos, DDS_DomainParticipant *participant,
                                                            DDS_Boolean secure) {
    static const char *const kMethod = "DDS_Builtin_get_service_request_datareader_qosI";
    if (!DDS_Builtin_get_default_datareader_qosI(nullptr, qos, participant, "DDSServiceRequest")) {
        return fail(kMethod, DDS_LOG_GET_FAILURE_s, "default_datareader_qos");
    }
    // Must follow the default QoS, which loads the whole record anew. The id matches the one the
    // writer side picks for the same flag.
    qos->protocol.rtps_object_id = secure ? kSecureServiceRequestObjectId : kServiceRequestObjectId;
    qos->protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    qos->protocol.meta_entity = DDS_BOOLEAN_TRUE;
    // The isolation property was set to true by the base QoS for this topic and is removed here.
    // If the transports fail, the removal is not tried.
    return metatrafficTransports(qos, participant, kMethod) && removeIsolated(&qos->property, kMethod)
               ? DDS_BOOLEAN_TRUE
               : DDS_BOOLEAN_FALSE;
}

// The counterpart of the reader above. Beyond the transports it takes the writer's lifecycle,
// reliable protocol and publish mode from the participant's discovery configuration.
DDS_Boolean DDS_Builtin_get_service_request_datawriter_qosI(void *, DDS_DataWriterQos *qos,
                                                            DDS_DomainParticipant *participant, DDS_Boolean secure) {
    static const char *const kMethod = "DDS_Builtin_get_service_request_datawriter_qosI";
    // Checked: a writer whose base QoS failed would announce half a QoS.
    if (!DDS_Builtin_get_default_datawriter_qosI(nullptr, qos, "DDSServiceRequest", secure)) {
        return fail(kMethod, DDS_LOG_GET_FAILURE_s, "service request datawriter qos");
    }
    // Takes the whole participant QoS instead of calling metatrafficTransports, because the
    // discovery_config fields below are needed as well.
    ParticipantQosCopy p(participant);
    if (!p.ok) return fail(kMethod, DDS_LOG_GET_FAILURE_s, "participant QoS");
    if (DDS_StringSeq_copy(&qos->transport_selection.enabled_transports, &p.value.discovery.enabled_transports) ==
        nullptr) {
        return fail(kMethod, DDS_LOG_COPY_FAILURE_s, "enabled transports");
    }
    qos->transport_priority.value = p.value.discovery.metatraffic_transport_priority;
    qos->writer_data_lifecycle = p.value.discovery_config.service_request_writer_data_lifecycle;
    // Overwrites the protocol record that came with the defaults, so the service request writer is
    // tuned through the participant's discovery configuration.
    qos->protocol.rtps_reliable_writer = p.value.discovery_config.service_request_writer;
    // The publish mode goes through its own copy function, which reports failure with null; the
    // two records above are plain assignments that cannot fail this way.
    if (DDS_PublishModeQosPolicy_copy(&qos->publish_mode,
                                      &p.value.discovery_config.service_request_writer_publish_mode) == nullptr) {
        return fail(kMethod, DDS_LOG_COPY_FAILURE_s, "service request writer publish mode");
    }
    return DDS_BOOLEAN_TRUE;
}

// Turns the best-effort stateless reader into an internal one. The secure volatile reader builds
// on the result, so a setting added here reaches that reader too unless it is overwritten there.
DDS_Boolean DDS_Builtin_get_participant_stateless_datareader_qosI(DDS_Builtin *, DDS_DataReaderQos *qos,
                                                                  DDS_DomainParticipant *participant) {
    static const char *const kMethod = "DDS_Builtin_get_participant_stateless_datareader_qosI";
    if (!DDS_Builtin_get_default_datareader_qosI(nullptr, qos, participant, "DCPSParticipantStatelessMessage")) {
        return fail(kMethod, DDS_LOG_GET_FAILURE_s, "default_datareader_qos");
    }
    // The same number as in the writer's default QoS. The vendor flag is off on both sides too.
    qos->protocol.rtps_object_id = kStatelessObjectId;
    qos->protocol.vendor_specific_entity = DDS_BOOLEAN_FALSE;
    qos->protocol.meta_entity = DDS_BOOLEAN_TRUE;
    // The steps run left to right and stop at the first failure. Each has logged its own reason,
    // so the branch just returns.
    if (!removeIsolated(&qos->property, kMethod) ||
        !assertText(&qos->property, "dds.data_reader.compute_sample_hash", "true", kMethod,
                    "data reader compute_sample_hash property") ||
        !metatrafficTransports(qos, participant, kMethod)) {
        return DDS_BOOLEAN_FALSE;
    }
    // Limits the reader to unicast addresses, also for the secure volatile reader derived from it.
    qos->multicast.kind = DDS_UNICAST_ONLY_TRANSPORT_MULTICAST_QOS;
    // The base QoS for this topic sets no pool buffer size, so this is where it is first given;
    // the service request reader uses 512 instead.
    return assertText(&qos->property, kReaderPoolBuffer, "10240", kMethod, kPoolBufferLabel) ? DDS_BOOLEAN_TRUE
                                                                                             : DDS_BOOLEAN_FALSE;
}

// The secure argument is passed as false because the base QoS looks at it just for service
// requests.
DDS_Boolean DDS_Builtin_get_participant_stateless_datawriter_qosI(DDS_Builtin *, DDS_DataWriterQos *qos,
                                                                  DDS_DomainParticipant *participant) {
    static const char *const kMethod = "DDS_Builtin_get_participant_stateless_datawriter_qosI";
    // Checked: the base QoS failing leaves no writer to speak of.
    if (!DDS_Builtin_get_default_datawriter_qosI(nullptr, qos, "DCPSParticipantStatelessMessage", DDS_BOOLEAN_FALSE)) {
        return fail(kMethod, DDS_LOG_GET_FAILURE_s, "participant stateless datawriter qos");
    }
    // Padding bytes are written as zeros, so they carry no leftover memory and equal samples give
    // equal bytes.
    qos->type_support.cdr_padding_kind = DDS_ZERO_CDR_PADDING;
    return metatrafficTransports(qos, participant, kMethod) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Builds on the stateless writer and keeps its transports, zero padding, pool buffer size, entity
// flags and volatile durability. The lines below replace what reliable delivery needs changed.
DDS_Boolean DDS_Builtin_get_participant_secure_volatile_message_datawriter_qosI(DDS_Builtin *self,
                                                                                DDS_DataWriterQos *qos,
                                                                                DDS_DomainParticipant *participant) {
    static const char *const kMethod = "DDS_Builtin_get_participant_secure_volatile_message_datawriter_qosI";
    if (!DDS_Builtin_get_participant_stateless_datawriter_qosI(self, qos, participant)) {
        return fail(kMethod, DDS_LOG_GET_FAILURE_s, "participant stateless datawriter qos");
    }
    ParticipantQosCopy p(participant);
    if (!p.ok) return fail(kMethod, DDS_LOG_GET_FAILURE_s, "participant QoS");
    // Without this the writer would keep the stateless writer's id, and the two would clash in the
    // same participant.
    qos->protocol.rtps_object_id = kVolatileSecureObjectId;
    qos->reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    qos->history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    // Lifts the base limit of 1, under which keep-all history could hold just one unacknowledged
    // sample. The instance limit stays at 1, so all samples share a single instance.
    qos->resource_limits.max_samples = DDS_LENGTH_UNLIMITED;
    qos->resource_limits.max_instances = 1;
    qos->resource_limits.max_samples_per_instance = DDS_LENGTH_UNLIMITED;
    qos->writer_resource_limits.max_concurrent_blocking_threads = 1;
    // Replaces the whole protocol record, including the heartbeat setting that the stateless
    // writer made for its one-sample cache.
    qos->protocol.rtps_reliable_writer = p.value.discovery_config.secure_volatile_writer;
    if (DDS_PublishModeQosPolicy_copy(&qos->publish_mode,
                                      &p.value.discovery_config.secure_volatile_writer_publish_mode) == nullptr) {
        return fail(kMethod, DDS_LOG_COPY_FAILURE_s, "secure volatile writer publish mode");
    }
    // A write that finds no room waits up to 5 seconds and 0 nanoseconds before it fails.
    qos->reliability.max_blocking_time = DDS_Duration_t{5, 0};
    // Neither availability wait applies, so samples are not held back for others that may still
    // arrive from elsewhere.
    qos->availability.max_data_availability_waiting_time = DDS_Duration_t{0, 0};
    qos->availability.max_endpoint_availability_waiting_time = DDS_Duration_t{0, 0};
    return DDS_BOOLEAN_TRUE;
}

// Builds on the stateless reader and keeps its unicast setting, sample hash, transports, pool
// buffer size and volatile durability. Reliability, history and the limits are changed to match
// the writer above.
DDS_Boolean DDS_Builtin_get_participant_secure_volatile_message_datareader_qosI(DDS_Builtin *self,
                                                                                DDS_DataReaderQos *qos,
                                                                                DDS_DomainParticipant *participant) {
    static const char *const kMethod = "DDS_Builtin_get_participant_secure_volatile_message_datareader_qosI";
    if (!DDS_Builtin_get_participant_stateless_datareader_qosI(self, qos, participant)) {
        return fail(kMethod, DDS_LOG_GET_FAILURE_s, "participant stateless datareader qos");
    }
    ParticipantQosCopy p(participant);
    if (!p.ok) return fail(kMethod, DDS_LOG_GET_FAILURE_s, "participant QoS");
    // The protocol tuning comes from the participant's discovery configuration, as it does for the
    // writer, so both ends can be adjusted there.
    qos->protocol.rtps_reliable_reader = p.value.discovery_config.secure_volatile_reader;
    // Replaces the stateless id and must equal the one given to the secure volatile writer.
    qos->protocol.rtps_object_id = kVolatileSecureObjectId;
    qos->reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    qos->history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    qos->resource_limits.max_samples_per_instance = DDS_LENGTH_UNLIMITED;
    // The base allows one sample per remote writer, which would hold up a keep-all reader while
    // one is still unread.
    qos->reader_resource_limits.max_samples_per_remote_writer = DDS_LENGTH_UNLIMITED;
    // Raises the initial infos from 1 to 32 and lifts the limit of one outstanding read, both
    // inherited from the stateless reader.
    qos->reader_resource_limits.initial_infos = 32;
    qos->reader_resource_limits.max_outstanding_reads = DDS_LENGTH_UNLIMITED;
    qos->reader_resource_limits.max_fragments_per_sample = 512;
    qos->availability.max_data_availability_waiting_time = DDS_Duration_t{0, 0};
    qos->availability.max_endpoint_availability_waiting_time = DDS_Duration_t{0, 0};
    return DDS_BOOLEAN_TRUE;
}

// Adds the properties in table order and stops at the first failure, leaving the earlier ones in
// the policy. The caller then gives up the whole reader QoS.
DDS_Boolean DDS_Builtin_create_participant_propertiesI(DDS_PropertyQosPolicy *policy, DDS_Long user_data,
                                                       DDS_Long property_list, DDS_Long property_string,
                                                       DDS_Long transport_info, DDS_Long partition_length,
                                                       DDS_Long max_partitions) {
    const struct {
        const char *name;
        DDS_Long value;
        const char *label;
    } kProperties[] = {
        {"DiscBuiltinUserDataMaxLength", user_data, "user data max length property"},
        {"DiscBuiltinPropertyListMaxLength", property_list, "property list max length property"},
        {"DiscBuiltinPropertyStringMaxLength", property_string, "property string max length property"},
        {"DiscTransportInfoListMaxLength", transport_info, "transport info max length property"},
        {"DiscBuiltinPartitionMaxLength", partition_length, "partition maximum cumulative length property"},
        {"DiscBuiltinMaxPartitions", max_partitions, "max partitions property"},
    };
    for (const auto &p : kProperties) {
        if (!addInteger(policy, p.name, p.value, p.label)) return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Works like the participant version, with a lowest value per entry. INT32_MIN adds a property
// whatever its value, so zero and negative limits are passed on as well.
DDS_Boolean DDS_Builtin_create_endpoint_propertiesI(DDS_PropertyQosPolicy *policy, const DDS_BuiltinEndpointLimits *l) {
    const struct {
        const char *name;
        DDS_Long value;
        const char *label;
        // For the entries with 1, a zero or negative value leaves the property out. A publications
        // reader has content_filter_property 0, so that entry is skipped, while a channel_seq of 8
        // is added.
        DDS_Long least;  // added only from this value on
    } kProperties[] = {
        {"DiscBuiltinUserDataMaxLength", l->user_data, "user data max length property", INT32_MIN},
        {"DiscBuiltinTopicGroupDataMaxLength", l->group_data, "group data max length property", INT32_MIN},
        {"DiscBuiltinTopicDataMaxLength", l->topic_data, "topic data max length property", INT32_MIN},
        {"DiscBuiltinMaxPartitions", l->max_partitions, "max partitions property", INT32_MIN},
        {"DiscBuiltinPartitionMaxLength", l->partition_length, "partition max length property", INT32_MIN},
        {"DiscBuiltinTypeCodeMaxLength", l->type_code, "type code max length property", INT32_MIN},
        {"DiscBTOMSL", l->type_object_serialized, "type object max serialized length property", INT32_MIN},
        {"DiscBSTODAT", l->serialized_type_object_threshold,
         "serialized type object dynamic allocation threshold property", INT32_MIN},
        {"DiscBTOMDL", l->type_object_deserialized, "type object max deserialized length property", INT32_MIN},
        {"DiscBDTODAT", l->deserialized_type_object_threshold,
         "deserialized type object dynamic allocation threshold property", INT32_MIN},
        {"DiscBuiltinPropertyListMaxLength", l->property_list, "property list max length property", INT32_MIN},
        {"DiscBuiltinPropertyStringMaxLength", l->property_string, "property string max length property", INT32_MIN},
        {"DiscBuiltinDataTagListMaxLength", l->data_tag_list, "data tag list max length property", INT32_MIN},
        {"DiscBuiltinDataTagStringMaxLength", l->data_tag_string, "data tag string max length property", INT32_MIN},
        {"DiscBuiltinCFTPropertyMaxLength", l->content_filter_property, "content filtered property max length property",
         1},
        {"DiscBuiltinLocatorFilterSeqMaxLength", l->channel_seq, "channel sequence max length property", 1},
        {"DiscBuiltinLocatorFilterExpMaxLength", l->channel_filter_expression,
         "channel filter expression max length property", 1},
    };
    for (const auto &p : kProperties) {
        // The value is tested first, so a skipped entry does not count as a failure; just a failed
        // add ends the loop.
        if (p.value >= p.least && !addInteger(policy, p.name, p.value, p.label)) return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

DDS_Boolean DDS_Builtin_create_topic_propertiesI(DDS_PropertyQosPolicy *policy, DDS_Long topic_data_max_length) {
    static const char *const kMethod = "DDS_Builtin_create_topic_propertiesI";
    // Ample for a 32-bit number: the longest, -2147483648, takes 11 characters and a terminator.
    char value[33];
    std::snprintf(value, sizeof value, "%d", topic_data_max_length);
    // The reader works without it: discovery then keeps its own bound.
    if (DDS_PropertyQosPolicyHelper_add_property(policy, "DiscBuiltinTopicDataMaxLength", value, DDS_BOOLEAN_FALSE) !=
        DDS_RETCODE_OK) {
        // The failure is logged but true is still returned, so the DCPSTopic branch of
        // readerOfTopic does not fail because of this property.
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_CREATION_FAILURE_s, "topic data max length property");
    }
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
