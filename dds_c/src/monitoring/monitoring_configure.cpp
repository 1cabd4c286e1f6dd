// Monitoring driven by the factory's MONITORING policy: any change of the
// policy switches monitoring off, and a policy that enables it switches it
// on again with the property the policy converts into.
#include <cstdint>
#include <cstring>

#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_domain_factory_qos.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_string.h"
#include "domain/domain_participant_factory_impl.h"
#include "domain/qos_provider.h"
#include "monitoring/monitoring_globals.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"
#include "runtime/monitoring_seam.h"

// Turns the factory's monitoring policy into the property that the monitoring library is enabled
// with. ZUV_Monitoring_configureFromQosPolicy compares the new policy with the one the factory
// holds and, when they differ, runs disable, convert and enable in that order. The conversion
// fills a private working property in three stages (participant and publisher, then the three
// channels, then telemetry selection) and copies it to the caller's property only when all three
// succeed. Each stage logs its own failure and returns false, which stops the later ones. The
// separate consistency check tests the numeric ranges of a finished property.
#define SUBMODULE DDS_SUBMODULE_MASK_MONITORING

namespace {

// The conversion helpers log under this name, so their messages carry the name of the public
// conversion function and not that of the helper that failed.
const char *const CONVERT = "ZUV_MonitoringProperty_fromMonitoringQosPolicy";
const char *const CONFIGURE = "ZUV_Monitoring_configureFromQosPolicy";
// Longest accepted "library::profile" text, without the terminating NUL; buffers are declared one
// byte larger to hold it.
constexpr size_t kMaxProfileName = 127;

// The value is taken as long long because each text passed in contains one %lld that prints it; a
// text with another conversion would not match the argument.
bool checkAtLeastOne(long long value, const char *text, const char *method) {
    if (value >= 1) return true;
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, text, value);
    return false;
}

// Reads a thread-specific slot, where a non-null value means that this thread is already running
// an enable. Without globals, or with a key that is still invalid, the answer is false.
bool insideEnableOnThisThread() {
    ZUV_MonitoringGlobals *g = ZUV_MonitoringGlobals_get_instance();
    if (g == nullptr || g->inEnableTssKey == ZUV_OSAPI_THREAD_TSS_KEY_INVALID) return false;
    return ZUVOsapiThread_getTss(g->inEnableTssKey) != nullptr;
}

// "library::profile" split into its two names; false after logging.
bool splitQualifiedProfileName(const char *qualified, const char *path, char (&library)[kMaxProfileName + 1],
                               const char **profile) {
    // The limit applies to the whole qualified name, both parts and the "::" together.
    const size_t length = std::strlen(qualified);
    if (length > kMaxProfileName) {
        DDSLog_exceptionTemplate(SUBMODULE, CONVERT, ZUV_LOG_FAILED_TO_COPY_TEMPLATE,
                                 "'%s' with length %zu larger than maximum allowed %zu", qualified, length,
                                 kMaxProfileName);
        DDSLog_exceptionTemplate(SUBMODULE, CONVERT, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE, "%s", path);
        return false;
    }
    // Length + 1 takes the NUL along; a name of 127 characters fills the 128-byte buffer exactly.
    std::memcpy(library, qualified, length + 1);
    // The first "::" divides the name. For "Lib::Prof" it is found at offset 3: the copy is cut
    // there to "Lib", and the profile pointer becomes qualified + 3 + 2, which is "Prof".
    // "A::B::C" yields "A" and "B::C". The profile points into the caller's string and not into
    // the copy, so that string must outlive its use.
    char *separator = std::strstr(library, "::");
    if (separator == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, CONVERT, ZUV_LOG_FAILED_TO_PARSE_TEMPLATE, "%s", path);
        return false;
    }
    *separator = '\0';
    *profile = qualified + (separator - library) + 2;
    return true;
}

// Resolves a profile name into a heap QoS record owned by *slot.
template <typename Q, DDS_ReturnCode_t (*Init)(Q *), typename Lookup>
bool resolveProfile(const char *qualified, const char *path, const char *typeName, Q **slot, Lookup lookup) {
    // A policy without a profile name is valid: the slot stays as it was and no lookup takes
    // place.
    if (qualified == nullptr) return true;
    char library[kMaxProfileName + 1];
    const char *profile = nullptr;
    if (!splitQualifiedProfileName(qualified, path, library, &profile)) return false;
    // The type name serves both as the allocation's label and, without its first seven characters,
    // as the name in the initialization message below.
    Q *record = static_cast<Q *>(ZUVOsapiHeap_allocateStructureFunc(sizeof(Q), typeName));
    if (record == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, CONVERT, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "'%s' with size %zu\n",
                                 typeName, sizeof(Q));
        return false;
    }
    *slot = record;  // the caller releases it with the working property
    // The record already belongs to the slot here, so the failure returns below must not free it;
    // doing so would release it twice when the working property is finalized.
    if (Init(record) != DDS_RETCODE_OK) {
        // Skips the seven characters of "struct ", so "struct DDS_PublisherQos" is logged as
        // "DDS_PublisherQos". Callers therefore have to pass a type name with that prefix.
        DDSLog_exceptionTemplate(SUBMODULE, CONVERT, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s", typeName + 7);
        return false;
    }
    // The library name lives in this function's stack buffer, so it is valid only for the duration
    // of the lookup call.
    if (lookup(record, library, profile) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, CONVERT, ZUV_LOG_FAILED_TO_FIND_TEMPLATE, "%s", path);
        return false;
    }
    return true;
}

// The copy reports failure by returning null; path tells the reader of the log which policy field
// was being copied.
bool copyThreadAt(DDS_ThreadSettings_t *to, const DDS_ThreadSettings_t *from, const char *path) {
    if (DDS_ThreadSettings_t_copy(to, from) != nullptr) return true;
    DDSLog_exceptionTemplate(SUBMODULE, CONVERT, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", path);
    return false;
}

// Common to the periodic, event and logging channels. The lambda captures the provider, which is
// why resolveProfile takes the lookup as a template parameter and not as a plain function pointer.
bool resolveWriterQos(DDS_QosProvider *provider, const char *qualified, const char *path, DDS_DataWriterQos **slot) {
    return resolveProfile<DDS_DataWriterQos, DDS_DataWriterQos_initialize>(
        qualified, path, "struct DDS_DataWriterQos", slot,
        [provider](DDS_DataWriterQos *q, const char *library, const char *profile) {
            return DDS_QosProvider_get_datawriter_qos_from_profile(provider, q, library, profile, nullptr);
        });
}

bool convertDedicated(ZUV_MonitoringProperty_t *p, const DDS_MonitoringQosPolicy *policy, DDS_QosProvider *provider) {
    const DDS_MonitoringDistributionSettings &d = policy->distribution_settings;
    // Checked before any other field, so an unsupported policy is refused before a QoS record is
    // allocated.
    if (!d.dedicated_participant.enable) {
        DDSLog_exceptionTemplate(SUBMODULE, CONVERT, ZUV_LOG_NOT_SUPPORTED_TEMPLATE, "%s",
                                 "Using the first application's Participant instead of a dedicated Participant to "
                                 "publish telemetry data.");
        return false;
    }
    // A null result counts as a failure only when there was a name to copy; a policy without an
    // application name also gives null here and passes.
    if (DDS_String_replace(&p->application_name, policy->application_name) == nullptr &&
        policy->application_name != nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, CONVERT, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", "application_name");
        return false;
    }
    if (!resolveProfile<DDS_PublisherQos, DDS_PublisherQos_initialize>(
            d.publisher_qos_profile_name, "distribution_settings.publisher_qos_profile_name", "struct DDS_PublisherQos",
            &p->publisher_qos, [provider](DDS_PublisherQos *q, const char *library, const char *profile) {
                return DDS_QosProvider_get_publisher_qos_from_profile(provider, q, library, profile);
            })) {
        return false;
    }
    p->domain_id = d.dedicated_participant.domain_id;
    if (!resolveProfile<DDS_DomainParticipantQos, DDS_DomainParticipantQos_initialize>(
            d.dedicated_participant.participant_qos_profile_name,
            "distribution_settings.dedicated_participant.participant_qos_profile_name",
            "struct DDS_DomainParticipantQos", &p->participant_qos,
            [provider](DDS_DomainParticipantQos *q, const char *library, const char *profile) {
                return DDS_QosProvider_get_participant_qos_from_profile(provider, q, library, profile);
            })) {
        return false;
    }
    // The last step of this stage. Records and strings set earlier stay in p if it fails, and the
    // caller releases them with the working property.
    if (DDS_StringSeq_copy(&p->collector_initial_peers, &d.dedicated_participant.collector_initial_peers) == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, CONVERT, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", "collector_initial_peers");
        return false;
    }
    return true;
}

// Fills the periodic, event and logging channels in turn. The policy has no part in gc_threshold,
// initial_memory_size or max_logs_per_update, so these keep the values that
// ZUV_MonitoringProperty_t_initialize gave them.
bool convertChannels(ZUV_MonitoringProperty_t *p, const DDS_MonitoringQosPolicy *policy, DDS_QosProvider *provider) {
    const DDS_MonitoringDistributionSettings &d = policy->distribution_settings;
    if (!resolveWriterQos(provider, d.periodic_settings.datawriter_qos_profile_name,
                          "distribution_settings.periodic_settings.datawriter_qos_profile_name",
                          &p->periodic.writer_qos) ||
        !copyThreadAt(&p->periodic.thread_setting, &d.periodic_settings.thread,
                      "distribution_settings.periodic_settings.thread")) {
        return false;
    }
    p->periodic.polling_period = d.periodic_settings.polling_period;
    if (!resolveWriterQos(provider, d.event_settings.datawriter_qos_profile_name,
                          "distribution_settings.event_settings.datawriter_qos_profile_name", &p->event.writer_qos)) {
        return false;
    }
    // Copied without a range test; the lower limit of 1 is held by
    // ZUV_MonitoringProperty_t_is_consistent.
    p->event.concurrency_level = d.event_settings.concurrency_level;
    if (!copyThreadAt(&p->event.thread_setting, &d.event_settings.thread,
                      "distribution_settings.event_settings.thread")) {
        return false;
    }
    p->event.publication_period = d.event_settings.publication_period;
    if (!resolveWriterQos(provider, d.logging_settings.datawriter_qos_profile_name,
                          "distribution_settings.logging_settings.datawriter_qos_profile_name",
                          &p->logging.writer_qos)) {
        return false;
    }
    p->logging.concurrency_level = d.logging_settings.concurrency_level;
    // The policy's count is unsigned and the property's is signed. 2147483647 is still accepted,
    // while 2147483648 is refused because the cast below could not represent it.
    if (d.logging_settings.max_historical_logs > static_cast<DDS_UnsignedLong>(INT32_MAX)) {
        DDSLog_exceptionTemplate(SUBMODULE, CONVERT, ZUV_LOG_FAILED_TO_VALIDATE_TEMPLATE,
                                 "max_historical_logs %u must be smaller or equal than %d",
                                 d.logging_settings.max_historical_logs, INT32_MAX);
        return false;
    }
    p->logging.max_historical_logs = static_cast<DDS_Long>(d.logging_settings.max_historical_logs);
    if (!copyThreadAt(&p->logging.thread_setting, &d.logging_settings.thread,
                      "distribution_settings.logging_settings.thread")) {
        return false;
    }
    p->logging.publication_period = d.logging_settings.publication_period;
    return true;
}

bool convertTelemetry(ZUV_MonitoringProperty_t *p, const DDS_MonitoringQosPolicy *policy) {
    const DDS_MonitoringLoggingForwardingSettings &logs = policy->telemetry_data.logs;
    // The levels are matched by position: middleware, security event, service, user. Reordering
    // this list or the fields of the struct would silently swap verbosities.
    p->logging.verbosity =
        ZUV_MonitoringLoggingVerbositySetting_t{logs.middleware_forwarding_level, logs.security_event_forwarding_level,
                                                logs.service_forwarding_level, logs.user_forwarding_level};
    if (DDS_MonitoringMetricSelectionSeq_copy(&p->metric_selection_list, &policy->telemetry_data.metrics) == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, CONVERT, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", "metrics");
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

// Tests ranges only and changes nothing. A null property is inconsistent and gives false without a
// log message.
DDS_Boolean ZUV_MonitoringProperty_t_is_consistent(const ZUV_MonitoringProperty_t *self) {
    static const char *const METHOD_NAME = "ZUV_MonitoringProperty_t_is_consistent";
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    const ZUV_MonitoringEventProperty_t &e = self->event;
    const ZUV_MonitoringLoggingProperty_t &l = self->logging;
    // The && chain stops at the first value below 1, so a property with several bad numbers gets
    // one message, for the first in this order.
    const bool numbers =
        checkAtLeastOne(e.concurrency_level,
                        "The value of ZUV_MonitoringEventProperty_t::concurrency_level cannot be lower than 1. Current "
                        "value is %lld.\n",
                        METHOD_NAME) &&
        checkAtLeastOne(e.gc_threshold,
                        "The value of ZUV_MonitoringEventProperty_t::gc_threshold cannot be lower than 1. Current "
                        "value is %lld.\n",
                        METHOD_NAME) &&
        checkAtLeastOne(e.initial_memory_size,
                        "The value of ZUV_MonitoringEventProperty_t::initial_memory_size cannot be lower than 1. "
                        "Current value is %lld.\n",
                        METHOD_NAME) &&
        checkAtLeastOne(l.concurrency_level,
                        "The value of ZUV_MonitoringLoggingProperty_t::concurrency_level cannot be lower than 1. "
                        "Current value is %lld.\n",
                        METHOD_NAME) &&
        checkAtLeastOne(l.gc_threshold,
                        "The value of ZUV_MonitoringLoggingProperty_t::gc_threshold cannot be lower than 1. Current "
                        "value is %lld.\n",
                        METHOD_NAME) &&
        checkAtLeastOne(l.max_logs_per_update,
                        "The value of ZUV_MonitoringLoggingProperty_t::max_logs_per_update cannot be lower than 1. "
                        "Current value is %lld.\n",
                        METHOD_NAME) &&
        checkAtLeastOne(l.initial_memory_size,
                        "The value of ZUV_MonitoringLoggingProperty_t::initial_memory_size cannot be lower than 1. "
                        "Current value is %lld.\n",
                        METHOD_NAME);
    if (!numbers) return DDS_BOOLEAN_FALSE;
    const DDS_Duration_t &period = self->periodic.polling_period;
    // The upper limit is inclusive: 4294967 s and 0 ns passes, while 4294967 s and 1 ns fails. The
    // nanoseconds matter only when the seconds equal the limit.
    if (period.sec > 4294967 || (period.sec == 4294967 && period.nanosec > 0)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
                                 "The value of DDS_MonitoringPeriodicDistributionSettings::polling_period cannot be "
                                 "greater than %d seconds. Current value is %d seconds, %u nanoseconds.",
                                 4294967, period.sec, period.nanosec);
        return DDS_BOOLEAN_FALSE;
    }
    // The smallest accepted period is 0 s and 1 ns; zero and negative seconds are refused.
    if (period.sec < 0 || (period.sec == 0 && period.nanosec == 0)) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_CONFIG_FAILURE_TEMPLATE,
                                 "The value of DDS_MonitoringPeriodicDistributionSettings::polling_period cannot be "
                                 "less than %u nanosecond. Current value is %d seconds, %u nanoseconds.",
                                 1u, period.sec, period.nanosec);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// The caller must pass an initialized property, since it is the target of a copy. It is touched
// only by that final copy, so a conversion that fails earlier leaves it unchanged.
DDS_Boolean ZUV_MonitoringProperty_fromMonitoringQosPolicy(ZUV_MonitoringProperty_t *property,
                                                           const DDS_MonitoringQosPolicy *policy, void *qos_provider) {
    if (property == nullptr || policy == nullptr) return DDS_BOOLEAN_FALSE;
    auto *working = static_cast<ZUV_MonitoringProperty_t *>(
        ZUVOsapiHeap_allocateStructureFunc(sizeof(ZUV_MonitoringProperty_t), "struct ZUV_MonitoringProperty_t"));
    if (working == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, CONVERT, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE,
                                 "'struct ZUV_MonitoringProperty_t' with size %zu\n", sizeof(ZUV_MonitoringProperty_t));
        return DDS_BOOLEAN_FALSE;
    }
    // Must come before the first stage: the finalize below runs even when that stage fails at
    // once, and it needs every field in a defined state.
    ZUV_MonitoringProperty_t_initialize(working);
    auto *provider = static_cast<DDS_QosProvider *>(qos_provider);
    bool ok = convertDedicated(working, policy, provider) && convertChannels(working, policy, provider) &&
              convertTelemetry(working, policy);
    if (ok && ZUV_MonitoringProperty_t_copy_ex(property, working, DDS_BOOLEAN_FALSE) == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, CONVERT, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", "property");
        ok = false;
    }
    // Reached on success and failure alike. Finalizing releases what the property's fields own,
    // including the resolved QoS records; freeing then releases the structure itself, so the order
    // can't be swapped.
    ZUV_MonitoringProperty_t_finalize_ex(working, DDS_BOOLEAN_FALSE);
    ZUVOsapiHeap_freeStructure(working);
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Returns 1 when the policy is unchanged or has been applied, and 0 when a step failed.
int ZUV_Monitoring_configureFromQosPolicy(DDS_DomainParticipantFactoryImpl *factory,
                                          const DDS_MonitoringQosPolicy *policy) {
    // A call made from within an enable on the same thread counts as success and does nothing;
    // going on would disable and enable monitoring again in the middle of that enable.
    if (insideEnableOnThisThread()) return 1;
    DDS_DomainParticipantFactoryQos current;
    if (DDS_DomainParticipantFactoryQos_initialize(&current) != DDS_RETCODE_OK) return 0;
    bool ok = true;
    ZUV_MonitoringProperty_t property;
    // Initialized before the first step that can fail, because the finalize at the end runs on
    // each path from here on.
    ZUV_MonitoringProperty_t_initialize(&property);
    // Fetches the policy the factory holds now as the basis for the comparison. The call must
    // therefore come before the new policy is stored in the factory, or both would be equal and
    // the change would be ignored.
    if (DDS_DomainParticipantFactory_get_qos(factory, &current) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, CONFIGURE, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "DPF QoS.");
        ok = false;
    } else if (!DDS_MonitoringQosPolicy_equals(&current.monitoring, policy)) {
        // Switching off comes before the conversion, so monitoring stays off when the conversion
        // or the enable fails. A policy with enable false ends here with success.
        ZUV_Monitoring_disable();
        if (policy->enable) {
            void *provider = DDS_DomainParticipantFactory_get_qos_providerI(factory);
            if (!ZUV_MonitoringProperty_fromMonitoringQosPolicy(&property, policy, provider)) {
                DDSLog_exceptionTemplate(SUBMODULE, CONFIGURE, ZUV_LOG_FAILED_TO_TRANSFORM_TEMPLATE, "%s",
                                         "DDS_MonitoringQosPolicy to ZUV_MonitoringProperty_t.");
                ok = false;
            } else if (!ZUV_Monitoring_enable_with_property(factory, &property, nullptr)) {
                DDSLog_exceptionTemplate(SUBMODULE, CONFIGURE, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE, "%s",
                                         "Monitoring library\n");
                ok = false;
            }
        }
    }
    ZUV_MonitoringProperty_t_finalize_ex(&property, DDS_BOOLEAN_FALSE);
    // A failure here turns the result into 0 even if monitoring was switched on above, so 0
    // doesn't prove that monitoring is off.
    if (DDS_DomainParticipantFactoryQos_finalize(&current) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, CONFIGURE, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", "factoryQos\n");
        ok = false;
    }
    return ok ? 1 : 0;
}

}  // extern "C"
