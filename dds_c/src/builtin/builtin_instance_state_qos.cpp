// The QoS of the instance-state endpoints: the writers that answer a
// reader's request for the state of its instances and the readers that
// take the answers.  Both are reliable and volatile, keep every answer and
// travel compressed over the participant's metatraffic transports.
#include "builtin/builtin_instance_state_qos.h"
#include "builtin/builtin_registry.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_log.h"
#include "dds_c/dds_c_policy_extension.h"
#include "infrastructure/participant_access.h"
#include "runtime/log_private.h"

// Fills a caller's writer or reader QoS in layers: first the built-in defaults for the response
// topic, then the fixed settings of this channel, with the participant's transports and priority
// copied in near the end. Later layers overwrite fields of earlier ones, so the defaults have to
// be loaded before anything else is set. Both entry points share the helpers below and stop at the
// first step that fails, after logging it, so a false answer leaves the QoS partly filled.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace {

constexpr const char *kWriterMethod = "DDS_Builtin_get_instance_state_datawriter_qos";
constexpr const char *kReaderMethod = "DDS_Builtin_get_instance_state_datareader_qos";

bool failed(const char *method, const char *what) {
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", what);
    return false;
}

// Writer and reader both take their topic name from here, so equal secure flags give equal names;
// a name changed for one side alone would keep the two from matching.
const char *responseTopic(DDS_Boolean secure) {
    return secure ? "PRESInstanceStateDataResponseSecure" : "PRESInstanceStateDataResponse";
}

// The participant's metatraffic transports and priority, from a copy of
// its QoS.
template <typename Qos>
bool metatraffic(Qos *qos, DDS_DomainParticipant *participant, const char *method, const char *transportsName) {
    DDS_DomainParticipantQos p;
    // Initialized before the participant is even checked, because the finalize at the end runs on
    // every path, also when no QoS was fetched into the copy.
    DDS_DomainParticipantQos_initialize(&p);
    // A null participant is never passed on: the test stops there and counts as a failed fetch.
    bool ok =
        participant != nullptr && DDS_DomainParticipant_get_qosI(participant, &p, DDS_BOOLEAN_TRUE) == DDS_RETCODE_OK;
    if (!ok) {
        failed(method, "Participant QoS");
    } else if (DDS_StringSeq_copy(&qos->transport_selection.enabled_transports, &p.discovery.enabled_transports) ==
               nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", transportsName);
        ok = false;
    } else {
        // Reached only once the transports are copied, so a failure leaves the priority as the
        // defaults had it.
        qos->transport_priority.value = p.discovery.metatraffic_transport_priority;
    }
    DDS_DomainParticipantQos_finalize(&p);
    return ok;
}

// Volatile means that a reader matched late gets no earlier answers. Keep-all is bounded only by
// the resource limits, which is why both callers also lift max_samples.
void reliableKeepAllVolatile(DDS_ReliabilityQosPolicy *reliability, DDS_DurabilityQosPolicy *durability,
                             DDS_HistoryQosPolicy *history) {
    reliability->kind = DDS_RELIABLE_RELIABILITY_QOS;
    reliability->instance_state_consistency_kind = DDS_NO_RECOVER_INSTANCE_STATE_CONSISTENCY;
    durability->kind = DDS_VOLATILE_DURABILITY_QOS;
    history->kind = DDS_KEEP_ALL_HISTORY_QOS;
}

// With both window bounds unlimited, unacknowledged answers do not hold the writer back.
// Heartbeats go out once a second, or four times as often at the fast period: 250000000 ns is a
// quarter of a second.
void answeringWriterProtocol(DDS_RtpsReliableWriterProtocol_t *w) {
    w->min_send_window_size = DDS_LENGTH_UNLIMITED;
    w->max_send_window_size = DDS_LENGTH_UNLIMITED;
    w->max_heartbeat_retries = DDS_LENGTH_UNLIMITED;
    w->heartbeat_period = DDS_Duration_t{1, 0};
    w->fast_heartbeat_period = DDS_Duration_t{0, 250000000};
    w->late_joiner_heartbeat_period = DDS_Duration_t{1, 0};
    w->heartbeats_per_max_samples = 100000000;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_Builtin_get_instance_state_datawriter_qos(DDS_DataWriterQos *qos, DDS_DomainParticipant *participant,
                                                          DDS_Boolean secure, REDAWorker *) {
    // The writer's defaults take the secure flag as well as the topic name; for the reader below,
    // the flag only selects the name.
    if (!DDS_Builtin_get_default_datawriter_qosI(nullptr, qos, responseTopic(secure), secure)) {
        failed(kWriterMethod, "Default builtin datawriter QoS");
        return DDS_BOOLEAN_FALSE;
    }
    reliableKeepAllVolatile(&qos->reliability, &qos->durability, &qos->history);
    // A write that finds no room gives up at once instead of blocking its caller.
    qos->reliability.max_blocking_time = DDS_Duration_t{0, 0};
    qos->publish_mode.kind = DDS_ASYNCHRONOUS_PUBLISH_MODE_QOS;
    // The name left by the defaults is released first, since the next line overwrites the pointer.
    // The new name is the library's constant itself, not an allocated copy, hence the cast.
    DDS_PublishModeQosPolicy_free_name(&qos->publish_mode);
    qos->publish_mode.flow_controller_name = const_cast<char *>(DDS_DEFAULT_FLOW_CONTROLLER_NAME);
    qos->representation.compression_settings.compression_ids = DDS_COMPRESSION_ID_ZLIB;
    // Level 1 is zlib's fastest setting, and the threshold spares small answers the cost of
    // compression.
    qos->representation.compression_settings.writer_compression_level = 1;
    qos->representation.compression_settings.writer_compression_threshold = 1024;
    answeringWriterProtocol(&qos->protocol.rtps_reliable_writer);
    qos->protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    qos->protocol.meta_entity = DDS_BOOLEAN_TRUE;
    qos->batch.enable = DDS_BOOLEAN_FALSE;
    qos->resource_limits.max_samples = DDS_LENGTH_UNLIMITED;
    qos->resource_limits.initial_samples = 32;
    return metatraffic(qos, participant, kWriterMethod, "Enabled transports") ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_Builtin_get_instance_state_datareader_qos(DDS_DataReaderQos *qos, DDS_DomainParticipant *participant,
                                                          DDS_Boolean secure, REDAWorker *) {
    if (!DDS_Builtin_get_default_datareader_qosI(nullptr, qos, participant, responseTopic(secure))) {
        failed(kReaderMethod, "Default builtin datareader QoS");
        return DDS_BOOLEAN_FALSE;
    }
    qos->protocol.vendor_specific_entity = DDS_BOOLEAN_TRUE;
    qos->protocol.meta_entity = DDS_BOOLEAN_TRUE;
    reliableKeepAllVolatile(&qos->reliability, &qos->durability, &qos->history);
    qos->representation.compression_settings.compression_ids = DDS_COMPRESSION_ID_ZLIB;
    // Asserting replaces a value that the defaults may already hold, where adding would fail on a
    // duplicate. The last argument keeps the property local, so discovery does not send it.
    if (DDS_PropertyQosPolicyHelper_assert_property(
            &qos->property, "dds.data_reader.history.memory_manager.fast_pool.pool_buffer_max_size", "512",
            DDS_BOOLEAN_FALSE) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, kReaderMethod, ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "%s",
                                 "memory manager fast pool, pool buffer max size property");
        return DDS_BOOLEAN_FALSE;
    }
    DDS_RtpsReliableReaderProtocol_t &r = qos->protocol.rtps_reliable_reader;
    // The reader may answer a heartbeat without any minimum wait.
    r.min_heartbeat_response_delay = DDS_Duration_t{0, 0};
    // Only the seconds: the default half second stays.
    r.max_heartbeat_response_delay.sec = 0;
    // Only the nanoseconds are cleared; the seconds stay as the defaults set them.
    r.heartbeat_suppression_duration.nanosec = 0;
    // The helper has already logged the cause under the reader's method, so one failure gives two
    // log lines, this second one under another method name.
    if (!metatraffic(qos, participant, kReaderMethod, "Enabled Transports")) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_Builtin_get_transport_info_from_data_reader_qos",
                                 ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "Transport info");
        return DDS_BOOLEAN_FALSE;
    }
    qos->resource_limits.max_samples = DDS_LENGTH_UNLIMITED;
    qos->resource_limits.initial_samples = 32;
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
