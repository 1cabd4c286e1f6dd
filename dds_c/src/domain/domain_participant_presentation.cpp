// The participant's presentation layer: the core participant, its property
// and the irreversible QoS, enable and teardown.
#include <cstdio>
#include <cstring>
#include <string>

#include "dds_c/dds_c_infrastructure_records.h"
#include "dds_c/dds_c_sequence_util.h"
#include "domain/domain_participant_concurrency.h"
#include "domain/domain_participant_presentation.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/osapi.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"

// Creates the core participant from a DDS participant QoS, reads that QoS back, changes it,
// enables the participant and takes it down again. QoS goes in through one translation step that
// fills a temporary heap property, which is handed to the core at creation or on a change.
// Policies that the read-back takes from the record instead of the core are cached there once the
// core has accepted the property. The expected order is initialize, enable, then wakeup,
// prefinalize and finalize; the teardown calls accept a record without a core, while reading,
// changing and enabling need one.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

constexpr const char *kMaxLocatorListSizeProperty = "dds.domain_participant.max_announced_locator_list_size";
constexpr const char *kAsyncDestructionTimeoutProperty =
    "dds.domain_participant.asynchronous_publisher_thread_destruction_timeout";
constexpr const char *kAlignmentProperty = "dds.participant.use_45d_compatible_alignment_enforcement";
constexpr const char *kLogMismatchProperty = "dds.participant.discovery_config.log_discovery_mismatch";
constexpr const char *kDirectedWriteProperty = "dds.participant.directed_write_serialization_kind";
constexpr const char *kTrackedPortsProperty =
    "dds.participant.logging.time_based_logging.process_received_message.tracked_ports";
// Lower bound for the partition buffer in initialize and get_qos, so small resource limits still
// give a buffer of 256 characters.
constexpr int32_t kPartitionBufferMin = 256;

// A core participant property on the heap, with the partition buffer it
// was given; freed with its translation array.
struct CoreProperty {
    PRESParticipantProperty *property = nullptr;
    char *partition = nullptr;
    // True only while the property holds a translated array that still has to be finalized.
    // Callers set it after translate_qos succeeds, because a translation that fails after
    // converting the QoS has already finalized the array itself.
    bool translated = false;

    // Fills the property with defaults before attaching the buffer, since the defaults would
    // otherwise be written over the attached pointer. A false return may leave the structure
    // allocated without its buffer; the destructor releases what there is.
    bool allocate(int32_t partitionSize) {
        if (!ZUVOsapiHeap_allocateStructure(&property, PRESParticipantProperty)) {
            return false;
        }
        PRESParticipantProperty_getDefault(property);
        if (!ZUVOsapiHeap_allocateString(&partition, partitionSize)) {
            return false;
        }
        // The length given to the core counts the terminator as well: a partitionSize of 256 is
        // announced as 257.
        PRESParticipantProperty_setPartitionBuffer(property, partition, static_cast<uint32_t>(partitionSize) + 1);
        return true;
    }
    // Clearing the flag makes a second call do nothing, so initialize can release the array right
    // after creating the core and the destructor will not finalize it again.
    void releaseTranslation() {
        if (translated && property != nullptr) {
            DDS_PropertySeq_finalize_presentation_qosI(&property->property);
            translated = false;
        }
    }
    ~CoreProperty() {
        // The array hangs off the property structure, so it has to be finalized before that
        // structure is freed.
        releaseTranslation();
        ZUVOsapiHeap_freeString(partition);
        ZUVOsapiHeap_freeStructure(property);
    }
};

// Copies a thread participant id of at most 5 characters into a 6-byte field, terminator included.
// "abcde" fits; "abcdef" is refused and logged with needed room 6 and length 6. A null source is
// refused too and logged with length 0.
bool boundedCopy(char *dst, const char *src, const char *method) {
    const size_t length = src != nullptr ? std::strlen(src) : 0;
    if (src == nullptr || ZUVOsapiUtility_strcpy(dst, 5, src) == nullptr) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_dd, 6, static_cast<int>(length));
        return false;
    }
    return true;
}

// Returns null when the property is absent, which callers take as "keep the default". The result
// is the property's own string and not a copy, so it must not be used after the QoS changes or
// goes away.
const char *propertyValue(const DDS_DomainParticipantQos *qos, const char *name) {
    const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(&qos->property, name);
    return p != nullptr ? p->value : nullptr;
}

bool isMulticastAddress(const uint8_t a[16]) {
    if (a[0] == 0xff) {
        return true;
    }
    for (int i = 0; i < 12; ++i) {
        if (a[i] != 0) {
            return false;
        }
    }
    return a[12] >= 224 && a[12] <= 239;
}

// "kind/address:port" for each locator, joined by ','.  False when it
// does not fit in size characters.
bool locatorsText(const PRESLocatorQosPolicy &list, char *buffer, size_t size) {
    std::string text;
    for (int32_t i = 0; i < list.count; ++i) {
        char address[72];
        if (!QOLV_Transport_Address_to_string(list.locator[i].address, address, sizeof address)) {
            return false;
        }
        // The longest entry is a comma, 11 characters of kind, a slash, 71 of address, a colon and
        // 10 of port. That makes 95, so 128 bytes never cut an entry short.
        char one[128];
        std::snprintf(one, sizeof one, "%s%d/%s:%u", i > 0 ? "," : "", list.locator[i].kind, address,
                      list.locator[i].port);
        text += one;
    }
    // Equality is refused as well, because the terminator needs a byte: a 1024-byte buffer takes
    // at most 1023 characters.
    if (text.size() >= size) {
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// Lets enable skip building the peer and locator texts when nobody would see them.
bool localStatusEnabled() { return DDSLog_isEnabled(DDS_LOG_LEVEL_LOCAL, SUBMODULE); }

// Switches read from the participant's properties into the core property.
bool readSwitches(const DDS_DomainParticipantQos *qos, PRESParticipantProperty *property, REDAWorker *worker,
                  const char *method, std::string *trackedPorts) {
    PRESParticipantPresentationProperty &p = property->presentation;
    if (const char *v = propertyValue(qos, kAlignmentProperty)) {
        DDS_Boolean b = DDS_BOOLEAN_FALSE;
        if (DDSPropertyQosPolicy_propertyValueToBoolean(v, &b) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_INVALID_s, kAlignmentProperty);
            return false;
        }
        p.use45dCompatibleAlignment = b ? 1 : 0;
    }
    if (const char *v = propertyValue(qos, kLogMismatchProperty)) {
        DDS_Boolean b = DDS_BOOLEAN_FALSE;
        if (DDSPropertyQosPolicy_propertyValueToBoolean(v, &b) != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_CONVERT_TEMPLATE,
                                     "expected boolean value for property %s, got %s", kLogMismatchProperty, v);
            return false;
        }
        p.logDiscoveryMismatch = b ? 1 : 0;
    }
    // This switch comes from a bit of the plugin mask and not from a property, so it is written on
    // every call, to 0 or 1.
    p.spdp2 = (qos->discovery_config.builtin_discovery_plugins & DDS_DISCOVERYCONFIG_BUILTIN_SPDP2) != 0 ? 1 : 0;
    struct {
        const char *name;
        ZUVNtpTime *target;
    } durations[] = {{"dds.participant.logging.time_based_logging.send.timeout", &p.sendTimeout},
                     {"dds.participant.logging.time_based_logging.process_received_message.timeout",
                      &p.processReceivedMessageTimeout},
                     {"dds.participant.logging.time_based_logging.authentication.timeout", &p.authenticationTimeout}};
    // A lookup that finds nothing skips the conversion, so the core's default timeout stays.
    for (const auto &d : durations) {
        DDS_Duration_t value;
        if (DDS_PropertyQosPolicyHelper_lookup_duration_property(&qos->property, &value, d.name)) {
            DDS_Duration_to_ntp_time(&value, d.target);
        }
    }
    DDS_Duration_t eaTimeout;
    if (DDS_PropertyQosPolicyHelper_lookup_duration_property(&qos->property, &eaTimeout,
                                                             "dds.participant.logging.time_based_logging.ea.timeout")) {
        // Level 10 applies unless the tracked_level property supplies another. The level is looked
        // up only when the timeout property exists, so setting the level alone has no effect.
        DDS_Long level = 10;
        DDS_PropertyQosPolicyHelper_lookup_integer_property(
            &qos->property, &level, "dds.participant.logging.time_based_logging.ea.tracked_level");
        ZUVNtpTime threshold{};
        DDS_Duration_to_ntp_time(&eaTimeout, &threshold);
        // This setting goes to the worker that runs the initialization and not into the core
        // property, unlike the other timeouts.
        REDAWorker_setEaTimeBasedLoggingLevelAndThreshold(worker, level, &threshold);
    }
    if (const char *v = propertyValue(qos, kTrackedPortsProperty)) {
        try {
            *trackedPorts = v;
        } catch (...) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_OUT_OF_RESOURCES_s, kTrackedPortsProperty);
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "time-based logging configuration");
            return false;
        }
        // The core property borrows the characters of the caller's string. That string must stay
        // alive and unmodified until the core has been created, which is why initialize owns it
        // and passes it in.
        p.trackedPorts = trackedPorts->c_str();
    }
    if (const char *v = propertyValue(qos, kDirectedWriteProperty)) {
        uint32_t kind = 0;
        // Only 0, 1 and 2 are accepted; "3" and text that is not a number both end the
        // initialization.
        if (!REDAString_strToUnsignedLong(v, &kind) || kind > 2) {
            char text[100];
            std::snprintf(text, sizeof text, "%s has the value %d but can only be (0, 1, 2)", kDirectedWriteProperty,
                          static_cast<int>(kind));
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_INVALID_s, text);
            return false;
        }
        p.directedWriteSerializationKind = kind;
    }
    return true;
}

}  // namespace

extern "C" {

// Returns 0 on success and 1 on failure. After a success the caller owns the translated property
// array and must finalize it; CoreProperty does this once its translated flag is set. initialize
// calls it before a core exists and set_qos calls it with one, and the two cases start from
// different values.
int DDS_DomainParticipantPresentation_translate_qos(DDS_DomainParticipantPresentation *self,
                                                    PRESParticipantProperty *property,
                                                    const DDS_DomainParticipantQos *qos, const PRESGuid *guidPrefix,
                                                    REDAWorker *worker) {
    const char *m = __func__;
    int reason = ZUV_RESULT_OK;
    // With a live core the translation starts from the core's current property, so settings that
    // the QoS conversion does not write keep their present values. During initialize the core is
    // still null and the caller's defaults are the starting point.
    if (self->core != nullptr && !PRESParticipant_getProperty(self->core, &reason, property, worker)) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_GET_FAILURE_s, "PRESParticipant property");
        return 1;
    }
    if (!DDS_DomainParticipantQos_to_participant_property(qos, property)) {
        return 1;
    }
    // From here on the conversion has filled the property array, so every later failure must
    // finalize it before returning. The caller leaves its translated flag false in that case,
    // which prevents a second finalize.
    auto fail = [&]() {
        DDS_PropertySeq_finalize_presentation_qosI(&property->property);
        return 1;
    };
    PRESParticipantPresentationProperty &p = property->presentation;
    // The identity is written after the conversion so that the given GUID wins over anything the
    // conversion put in these fields. set_qos passes the core's own GUID and so keeps the identity
    // unchanged.
    p.hostId = guidPrefix->hostId;
    p.appId = guidPrefix->appId;
    p.instanceId = guidPrefix->instanceId;
    p.asynchronousPublisherSampleLimit = 128;
    p.domainId = self->domain_id;
    // All three thread kinds get the same short id from the record, so initialize must have stored
    // it before it calls this function.
    for (char *target :
         {p.eventThreadParticipantId, p.receiverThreadParticipantId, p.asynchronousPublisherThreadParticipantId}) {
        if (!boundedCopy(target, self->thread_participant_id, m)) {
            return fail();
        }
    }
    if (const char *v = propertyValue(qos, kAsyncDestructionTimeoutProperty)) {
        uint32_t seconds = 0;
        int32_t signedSeconds = 0;
        // The cast to unsigned lets one comparison reject both ends: -1 becomes 4294967295, which
        // is above 60, and 61 fails directly. 0 and 60 are accepted.
        if (!REDAString_strToLong(v, &signedSeconds) || (seconds = static_cast<uint32_t>(signedSeconds)) > 60u) {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_INCONSISTENT_PROPERTY_sss, "Domain Participant",
                             kAsyncDestructionTimeoutProperty, "expected integer within [0-60] range");
            return fail();
        }
        p.asynchronousPublisherThreadDestructionTimeoutSec = static_cast<int32_t>(seconds);
    }
    return 0;
}

// Keeps the policies that get_qos later copies over the values converted from the core property.
// It runs only after the core has accepted a property, so a change the core refuses does not alter
// the cache. Copying stops at the first failure and returns 1.
int DDS_DomainParticipantPresentation_cache_irreversible_qos(DDS_DomainParticipantPresentation *self,
                                                             const DDS_DomainParticipantQos *qos) {
    const char *m = __func__;
    if (DDS_TransportUnicastQosPolicy_copy(&self->default_unicast, &qos->default_unicast) == nullptr) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_COPY_FAILURE_s, "default_unicast");
        return 1;
    }
    if (DDS_TransportMulticastMappingQosPolicy_copy(&self->multicast_mapping, &qos->multicast_mapping) == nullptr) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_COPY_FAILURE_s, "multicast_mapping");
        return 1;
    }
    if (DDS_DiscoveryQosPolicy_copy(&self->discovery, &qos->discovery) == nullptr) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_COPY_FAILURE_s, "discovery");
        return 1;
    }
    self->well_known_ports = qos->wire_protocol.rtps_well_known_ports;
    self->reserved_port_mask = qos->wire_protocol.rtps_reserved_port_mask;
    return 0;
}

// Builds the record in stages: plain fields, empty containers, property checks, translation, core
// creation and finally the QoS cache. Once the property is allocated, a failing stage clears ok,
// later stages are skipped, and the cleanup at the end undoes what was built. The result is a
// generic error except where the core reports an unmet precondition.
DDS_ReturnCode_t DDS_DomainParticipantPresentation_initialize(
    DDS_DomainParticipantPresentation *self, DDS_DomainParticipantFactory *factory, DDS_Long domainId,
    const DDS_DomainParticipantQos *qos, const PRESGuid *guidPrefix, const char *threadParticipantId,
    DDS_Boolean indexSpecified, const void *listener, DDS_StatusMask mask, ZUVEventActiveDatabase *activeDatabase,
    const DDS_DomainParticipantConcurrency *concurrency, ZUVClock *internalClock, ZUVClock *externalClock,
    ZUVNetioConfigurator *netio, REDAWorkerFactory *workerFactory,
    const DDS_DomainParticipantPresentationSecurity *security, ZUVOsapiThreadFactory *threadFactories[3],
    REDAWorker *worker) {
    const char *m = __func__;
    // The core must be null before translate_qos runs, since a non-null value there means "read
    // the current property from the core". The cleanup at the end tests it too.
    self->core = nullptr;
    self->domain_id = domainId;
    // The length is checked before the copy so that the id is stored whole: 5 characters pass and
    // 6 are refused.
    if (threadParticipantId == nullptr || std::strlen(threadParticipantId) > 5) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_INSUFFICIENT_SPACE_FAILURE_dd, 6,
                         static_cast<int>(threadParticipantId != nullptr ? std::strlen(threadParticipantId) : 0));
        return DDS_RETCODE_ERROR;
    }
    ZUVOsapiUtility_strcpy(self->thread_participant_id, 5, threadParticipantId);
    self->index_specified = indexSpecified ? 1 : 0;
    self->netio_configurator = netio;
    self->entry_ports_reserved = 0;
    self->exhausted_index_range_end = -1;
    self->max_announced_locator_list_size = DDS_PRESENTATION_LOCATOR_MAX;
    self->locator_reachability_disabled = 0;

    // Everything the record owns starts empty, so a finalize of a failed
    // initialization is safe.
    DDS_TransportUnicastQosPolicy_initialize(&self->default_unicast);
    DDS_TransportMulticastMappingQosPolicy_initialize(&self->multicast_mapping);
    DDS_DiscoveryQosPolicy_initialize(&self->discovery);
    // Zeroing sets the locator counts to 0, which is the state enable warns about when no locators
    // have been filled in by then.
    std::memset(&self->default_unicast_locators, 0, sizeof self->default_unicast_locators);
    std::memset(&self->metatraffic_unicast_locators, 0, sizeof self->metatraffic_unicast_locators);
    self->default_multicast_locators = REDUCED_LOCATOR_QOS_POLICY_DEFAULT;
    self->metatraffic_multicast_locators = REDUCED_LOCATOR_QOS_POLICY_DEFAULT;
    self->metatraffic_multicast_entry_port = ZUVNetioEntryPort ZUV_NETIO_ENTRY_PORT_NIL;
    self->default_multicast_entry_port = ZUVNetioEntryPort ZUV_NETIO_ENTRY_PORT_NIL;
    self->metatraffic_unicast_entry_ports.count = 0;
    self->default_unicast_entry_ports.count = 0;

    // Without the property the list may grow to DDS_PRESENTATION_LOCATOR_MAX. With it, any value
    // from 0 up to and including that maximum is accepted; negative, larger or non-numeric values
    // end the initialization.
    if (const char *v = propertyValue(qos, kMaxLocatorListSizeProperty)) {
        int32_t size = 0;
        if (!REDAString_strToLong(v, &size) || size < 0) {
            DDSLog_messageParamString(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE, m, ZUV_LOG_ANY_s,
                                      "%s: the value of the property '%s' is not valid", m,
                                      kMaxLocatorListSizeProperty);
            return DDS_RETCODE_ERROR;
        }
        if (size > DDS_PRESENTATION_LOCATOR_MAX) {
            DDSLog_messageParamString(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE, m, ZUV_LOG_ANY_s,
                                      "%s: the value of the property '%s' cannot exceed %d", m,
                                      kMaxLocatorListSizeProperty, DDS_PRESENTATION_LOCATOR_MAX);
            return DDS_RETCODE_ERROR;
        }
        self->max_announced_locator_list_size = size;
    }

    // Room for all partition characters, one more per partition and one extra, but never below
    // 256. Limits of 512 characters and 64 partitions give 577; limits of 100 and 20 give 121,
    // which is raised to 256.
    const int32_t partitionSize =
        std::max<int32_t>(kPartitionBufferMin, qos->resource_limits.max_partition_cumulative_characters +
                                                   qos->resource_limits.max_partitions + 1);
    CoreProperty core;
    // Holds the text that readSwitches lets the core property point into, so it has to live in
    // this scope until PRESParticipant_new has returned.
    std::string trackedPorts;
    DDS_ReturnCode_t rc = DDS_RETCODE_ERROR;
    if (!core.allocate(partitionSize)) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_CREATION_FAILURE_s, "participant property");
        return DDS_RETCODE_ERROR;
    }
    PRESParticipantProperty *property = core.property;
    const DDS_Duration_t &lease = qos->discovery_config.locator_reachability_lease_duration;
    DDS_Duration_to_ntp_time(&lease, &property->presentation.locatorReachabilityLeaseDuration);
    // These are marker values and not real times: a normal nanosecond part stays below 1000000000,
    // while 0x7fffffff is 2147483647. Any one of them turns locator reachability off for this
    // participant.
    if (lease.sec == 0x7fffffff || lease.nanosec == 0x7fffffffu || lease.nanosec == 0xffffffffu) {
        self->locator_reachability_disabled = 1;
    }
    DDS_ProductVersion_t version;
    DDS_ProductVersion_get_zuvdds_version(&version);
    bool ok = true;
    if (DDS_ProductVersion_to_presentation_qos_policy(&version, &property->presentation.productVersion) !=
        DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "productVersion");
        ok = false;
    }
    if (ok && DDS_DomainParticipantPresentation_translate_qos(self, property, qos, guidPrefix, worker) != 0) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "QoS");
        ok = false;
    }
    // Set before readSwitches runs, so that a bad switch still gets the translated array released.
    // When the translation itself failed, ok is false and nothing is left to finalize.
    core.translated = ok;
    ok = ok && readSwitches(qos, property, worker, m, &trackedPorts);
    // Security settings reach the property only when a security state exists; attribute words
    // supplied without a state are ignored.
    if (ok && security != nullptr && security->state != nullptr) {
        PRESParticipantPresentationProperty &p = property->presentation;
        p.secure = 1;
        const DDS_UnsignedLong flags = security->attribute_words != nullptr ? security->attribute_words[0] : 0;
        if (security->attribute_words != nullptr) {
            p.securityAttributes[0] = flags;
            // The first word is copied whenever words are supplied, but the other three only if
            // bit 0x1 or 0x10 is set in it. Flags of 0x10 copy all four words; flags of 0x2 copy
            // just the first.
            if ((flags & 0x1u) != 0 || (flags & 0x10u) != 0) {
                std::memcpy(&p.securityAttributes[1], &security->attribute_words[1], sizeof(uint32_t) * 3);
            }
        }
        if (security->local_security_block != nullptr) {
            std::memcpy(p.localSecurityBlock, security->local_security_block, sizeof p.localSecurityBlock);
        }
        // Only the pointer is stored. The same pointer is also passed to PRESParticipant_new
        // below, so both refer to one state object.
        p.securityState = security->state;
    }
    if (ok) {
        int reason = ZUV_RESULT_OK;
        const PRESListenerPair *threadListener = reinterpret_cast<const PRESListenerPair *>(
            DDS_DomainParticipantFactory_get_presentation_thread_listenerI(factory));
        const PRESListenerPair *finalizeListener = reinterpret_cast<const PRESListenerPair *>(
            DDS_DomainParticipantFactory_get_presentation_entity_finalize_listenerI(factory));
        // The property must be complete by now: identity, switches and security are all read from
        // it at creation. A null factory array passes three null thread factories.
        self->core = PRESParticipant_new(&reason, guidPrefix, domainId, netio, workerFactory, activeDatabase,
                                         internalClock, externalClock, concurrency->table_ea, concurrency->record_ea,
                                         concurrency->remote_ea, threadListener, finalizeListener, property, listener,
                                         DDS_StatusMask_get_presentation_maskI(mask),
                                         security != nullptr ? const_cast<void *>(security->state) : nullptr,
                                         threadFactories != nullptr ? threadFactories[0] : nullptr,
                                         threadFactories != nullptr ? threadFactories[1] : nullptr,
                                         threadFactories != nullptr ? threadFactories[2] : nullptr, worker);
        // The translated array is released whether or not the core was created, since the property
        // has served its purpose.
        core.releaseTranslation();
        if (self->core == nullptr) {
            DDSLog_exception(SUBMODULE, m, ZUV_LOG_CREATION_FAILURE_s, "participant core");
            // An unmet precondition is the one reason passed on to the caller; every other one
            // becomes DDS_RETCODE_ERROR.
            rc = reason == ZUV_RESULT_PRECONDITION_NOT_MET ? DDS_RETCODE_PRECONDITION_NOT_MET : DDS_RETCODE_ERROR;
            ok = false;
        }
    }
    if (ok && DDS_DomainParticipantPresentation_cache_irreversible_qos(self, qos) != 0) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "QoS");
        ok = false;
    }
    if (ok) {
        return DDS_RETCODE_OK;
    }
    // The core exists here only if caching the QoS failed after it was created. It is then shut
    // down before finalize deletes it. Cleanup errors are logged but do not replace the return
    // code of the original failure.
    if (self->core != nullptr && DDS_DomainParticipantPresentation_prefinalize(self, worker) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_FINALIZE_FAILURE_s, "DP Presentation (in prefinalize routine)");
    }
    if (DDS_DomainParticipantPresentation_finalize(self, worker) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_FINALIZE_FAILURE_s, "DP Presentation");
    }
    return rc;
}

// Reads the core's property, converts it into qos, and then lays the cached policies over the
// result. Returns 0 on success and 1 on failure. sizeBuffers asks for qos and the property to be
// given room according to the participant's limits before the read.
int DDS_DomainParticipantPresentation_get_qos(DDS_DomainParticipantPresentation *self,
                                              DDS_DomainParticipant *participant, DDS_DomainParticipantQos *qos,
                                              DDS_Boolean sizeBuffers, REDAWorker *worker) {
    const char *m = __func__;
    PRESParticipantProperty *property = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&property, PRESParticipantProperty)) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_CREATION_FAILURE_s, "participant property");
        return 1;
    }
    PRESParticipantProperty_getDefault(property);
    // The partition is copied into a buffer the record provides: without
    // one the QoS read back would have none.
    char *partition = nullptr;
    const int32_t partitionSize = std::max<int32_t>(
        kPartitionBufferMin, DDS_DomainParticipant_get_max_partition_cumulative_charactersI(participant) +
                                 DDS_DomainParticipant_get_max_partitionsI(participant) + 1);
    if (sizeBuffers && ZUVOsapiHeap_allocateString(&partition, partitionSize)) {
        PRESParticipantProperty_setPartitionBuffer(property, partition, static_cast<uint32_t>(partitionSize) + 1);
    }
    // This has to precede the read, because the core writes into the buffers that are attached to
    // the property here.
    if (sizeBuffers &&
        DDS_DomainParticipantQos_setup_presentation_qosI(
            qos, property, DDS_DomainParticipant_get_participant_user_data_max_lengthI(participant),
            DDS_DomainParticipant_get_participant_property_list_max_lengthI(participant),
            DDS_DomainParticipant_get_participant_property_string_max_lengthI(participant)) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_GET_FAILURE_s, "DDS_DomainParticipantQos");
    }
    int result = 0;
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_getProperty(self->core, &reason, property, worker)) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_GET_FAILURE_s, "QoS");
        result = 1;
    } else {
        DDS_DomainParticipantQos_from_participant_property(qos, property);
        // The cached copies go in after the conversion so that they have the last word. The chain
        // stops at the first copy that fails, and the result is then 1.
        if (DDS_TransportUnicastQosPolicy_copy(&qos->default_unicast, &self->default_unicast) == nullptr) {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_COPY_FAILURE_s, "default_unicast");
            result = 1;
        } else if (DDS_TransportMulticastMappingQosPolicy_copy(&qos->multicast_mapping, &self->multicast_mapping) ==
                   nullptr) {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_COPY_FAILURE_s, "multicast_mapping");
            result = 1;
        } else if (DDS_DiscoveryQosPolicy_copy(&qos->discovery, &self->discovery) == nullptr) {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_COPY_FAILURE_s, "discovery");
            result = 1;
        }
        qos->wire_protocol.rtps_well_known_ports = self->well_known_ports;
        qos->wire_protocol.rtps_reserved_port_mask = self->reserved_port_mask;
    }
    // Runs after a failed read as well, and before the partition string and the structure are
    // freed, because it still works on the property.
    if (DDS_DomainParticipantQos_finalize_presentation_qosI(property) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, m, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", "Presentation QoS");
        result = 1;
    }
    ZUVOsapiHeap_freeString(partition);
    ZUVOsapiHeap_freeStructure(property);
    return result;
}

// Refuses changes to fixed policies first, so an immutable-policy error leaves both core and
// record as they were. After that it translates the QoS on top of the core's current property,
// hands it to the core, and refreshes the cache once the core has accepted it.
DDS_ReturnCode_t DDS_DomainParticipantPresentation_set_qos(DDS_DomainParticipantPresentation *self,
                                                           const DDS_DomainParticipantQos *qos, REDAWorker *worker) {
    const char *m = __func__;
    if (!DDS_TransportUnicastQosPolicy_is_equalI(&qos->default_unicast, &self->default_unicast, DDS_BOOLEAN_FALSE)) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_IMMUTABLE_POLICY_s, "default_unicast");
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    PRESGuid guid{};
    PRESParticipant_getGuid(self->core, &guid);
    const DDS_WireProtocolQosPolicy &wire = qos->wire_protocol;
    // An id of 0 means "not specified" and matches anything; a non-zero id must equal the one in
    // the participant's GUID. With a host id of 7 in the GUID, 0 and 7 are accepted and 9 is an
    // immutable-policy error.
    if ((wire.rtps_host_id != 0 && wire.rtps_host_id != guid.hostId) ||
        (wire.rtps_app_id != 0 && wire.rtps_app_id != guid.appId) ||
        (wire.rtps_instance_id != 0 && wire.rtps_instance_id != guid.instanceId)) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_IMMUTABLE_POLICY_s, "wire_protocol");
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    CoreProperty core;
    if (!core.allocate(kPartitionBufferMin - 1)) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_CREATION_FAILURE_s, "participant property");
        return DDS_RETCODE_ERROR;
    }
    if (DDS_DomainParticipantPresentation_translate_qos(self, core.property, qos, &guid, worker) != 0) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_COPY_FAILURE_s, "QoS");
        return DDS_RETCODE_ERROR;
    }
    // From here the destructor of core finalizes the translated array, on the failing paths below
    // as well as on success.
    core.translated = true;
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_setProperty(self->core, &reason, core.property, worker)) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_SET_FAILURE_s, "participant QoS");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    if (DDS_DomainParticipantPresentation_cache_irreversible_qos(self, qos) != 0) {
        DDSLog_exception(SUBMODULE, m, DDS_LOG_COPY_FAILURE_s, "QoS");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Checks the locators gathered in the record, collects the transport information, and then enables
// the core. Returns 0 on success and 1 on failure. Missing locators only cause warnings, but a
// discovery multicast locator with a non-multicast address stops the call before the core is
// touched.
int DDS_DomainParticipantPresentation_enable(DDS_DomainParticipantPresentation *self,
                                             const DDS_DomainParticipantQos *qos, void *argument, REDAWorker *worker) {
    const char *m = __func__;
    const uint32_t categories = ZUVOsapiActivityContext_getCategoryMask();
    ZUVOsapiActivityContext_setCategoryMask(categories | 0x1u);
    // Bit 0x1 is added to the logging activity mask for this call only. The destructor puts back
    // the saved mask on every return, so an early return needs no cleanup of its own.
    struct Restore {
        uint32_t categories;
        ~Restore() { ZUVOsapiActivityContext_setCategoryMask(categories); }
    } restore{categories};

    if (self->default_unicast_locators.count == 0) {
        DDSLog_warn(SUBMODULE, m, DDS_LOG_NO_DEFAULT_UNICAST_TRANSPORT_LOCATORS);
    }
    if (self->metatraffic_unicast_locators.count == 0 && self->metatraffic_multicast_locators.count == 0) {
        DDSLog_warn(SUBMODULE, m, DDS_LOG_NO_DISCOVERY_TRANSPORT_LOCATORS);
    }
    // Done before the array below is allocated, so this failure has nothing to free. One bad
    // address is enough to refuse the whole call.
    for (int32_t i = 0; i < self->metatraffic_multicast_locators.count; ++i) {
        const PRESLocator &l = self->metatraffic_multicast_locators.locator[i];
        if (!isMulticastAddress(l.address)) {
            char text[72] = "";
            (void)QOLV_Transport_Address_to_string(l.address, text, sizeof text);
            DDSLog_exception(SUBMODULE, m, DDS_LOG_INVALID_MULTICAST_GROUP_ADDRESS_s, text);
            return 1;
        }
    }
    PRESTransportInfoSeq info{0, 0, nullptr};
    const DDS_Long infoMax = qos->resource_limits.transport_info_list_max_length;
    // A limit of 0 is allowed: the list then stays empty with a null array, the fact is logged,
    // and enabling goes on.
    if (infoMax > 0) {
        if (!ZUVOsapiHeap_allocateArray(&info.element, infoMax, PRESTransportInfo)) {
            DDSLog_exception(SUBMODULE, m, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                             static_cast<int>(sizeof(PRESTransportInfo) * static_cast<size_t>(infoMax)));
            return 1;
        }
        // The capacity must be set before the configurator fills the list, because the list itself
        // tells it how many elements fit.
        info.maximum = static_cast<uint32_t>(infoMax);
        if (!ZUVNetioConfigurator_getTransportInfo(self->netio_configurator, &info, worker)) {
            DDSLog_exception(SUBMODULE, m, DDS_LOG_GET_TRANSPORT_INFO);
            ZUVOsapiHeap_freeArray(info.element);
            return 1;
        }
    } else {
        DDSLog_local(SUBMODULE, m, DDS_LOG_GET_TRANSPORT_INFO_SIZE_ZERO);
    }
    int reason = ZUV_RESULT_OK;
    const bool enabled = PRESParticipant_enable(self->core, &reason, argument, &self->default_unicast_locators,
                                                &self->metatraffic_unicast_locators,
                                                &self->metatraffic_multicast_locators, &info, worker) != 0;
    // The array belongs to this function and is released before the result is tested, so both
    // outcomes free it.
    ZUVOsapiHeap_freeArray(info.element);
    if (!enabled) {
        DDSLog_exception(SUBMODULE, m, ZUV_LOG_CREATION_FAILURE_s, "enable");
        return 1;
    }
    // The participant is already enabled here. What follows only builds log text, and cutting it
    // short does not change the result.
    if (localStatusEnabled()) {
        std::string peers;
        const DDS_Long n = DDS_StringSeq_get_length(&self->discovery.initial_peers);
        for (DDS_Long i = 0; i < n; ++i) {
            std::string peer = DDS_StringSeq_get(&self->discovery.initial_peers, i);
            // Each peer is cut to 210 characters and the joined list to 1023, so a single long
            // peer cannot crowd out the others.
            peers += (i > 0 ? "," : "") + peer.substr(0, 210);
        }
        peers = peers.substr(0, 1023);
        DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, m, ZUV_LOG_INITIALIZE_TEMPLATE,
                                  "Participant with initial peers: %s.\n", peers.c_str());
        const struct {
            const PRESLocatorQosPolicy *list;
            const char *format;
        } lists[] = {{&self->metatraffic_unicast_locators, "Participant with metatraffic unicast locators %s.\n"},
                     {&self->metatraffic_multicast_locators, "Participant with metatraffic multicast locators %s.\n"},
                     {&self->default_unicast_locators, "Participant with default unicast locators %s.\n"}};
        for (const auto &l : lists) {
            char text[1024];
            // A list that does not fit ends the loop, so the lists after it are not logged either.
            if (!locatorsText(*l.list, text, sizeof text)) {
                break;
            }
            if (text[0] != '\0') {
                DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, m, ZUV_LOG_INITIALIZE_TEMPLATE, l.format,
                                          text);
            }
        }
    }
    return 0;
}

// First teardown step: wakes the core ahead of its shutdown. Without a record or core there is
// nothing to wake, and that counts as success.
DDS_ReturnCode_t DDS_DomainParticipantPresentation_wakeup(DDS_DomainParticipantPresentation *self, REDAWorker *worker) {
    if (self == nullptr || self->core == nullptr) {
        return DDS_RETCODE_OK;
    }
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_preShutdownWakeup(self->core, &reason, worker)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "wake up participant core for shutdown");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

// Second teardown step: shuts the core down but keeps the pointer, because finalize still has to
// delete it.
DDS_ReturnCode_t DDS_DomainParticipantPresentation_prefinalize(DDS_DomainParticipantPresentation *self,
                                                               REDAWorker *worker) {
    if (self == nullptr || self->core == nullptr) {
        return DDS_RETCODE_OK;
    }
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_shutdown(self->core, &reason, worker)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "shut down participant core");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

// Last teardown step. If the core cannot be deleted the function returns at once, and the core
// pointer and cached policies stay in the record. Otherwise the policies are finalized and the
// record is cleared. initialize also uses it to undo a failed start.
DDS_ReturnCode_t DDS_DomainParticipantPresentation_finalize(DDS_DomainParticipantPresentation *self,
                                                            REDAWorker *worker) {
    if (self == nullptr) {
        return DDS_RETCODE_OK;
    }
    if (self->core != nullptr) {
        int reason = ZUV_RESULT_OK;
        if (!PRESParticipant_delete(self->core, &reason, worker)) {
            DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_DESTRUCTION_FAILURE_s, "participant core");
            return DDS_ReturnCode_from_presentation_return_codeI(reason);
        }
        self->core = nullptr;
    }
    DDS_TransportUnicastQosPolicy_finalize(&self->default_unicast);
    DDS_TransportMulticastMappingQosPolicy_finalize(&self->multicast_mapping);
    DDS_DiscoveryQosPolicy_finalize(&self->discovery);
    // Zeroing comes after the policies have released their memory, since it wipes their pointers.
    // It also leaves the core null, so later calls to wakeup, prefinalize or the shutdown check
    // return OK at once.
    std::memset(static_cast<void *>(self), 0, sizeof *self);
    return DDS_RETCODE_OK;
}

// Tells whether teardown may begin, without changing anything: a participant that still has a
// topic gives DDS_RETCODE_PRECONDITION_NOT_MET. Only topics are checked here.
DDS_ReturnCode_t DDS_DomainParticipantPresentation_checkShutdownPrecondition(DDS_DomainParticipantPresentation *self,
                                                                             REDAWorker *worker) {
    if (self == nullptr || self->core == nullptr) {
        return DDS_RETCODE_OK;
    }
    if (PRESParticipant_hasTopic(self->core, worker)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "participant has outstanding topics");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_DomainParticipantPresentation_is_participant_index_specified(
    const DDS_DomainParticipantPresentation *self) {
    return self->index_specified ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DomainParticipantPresentation_are_entryports_reserved(const DDS_DomainParticipantPresentation *self) {
    return self->entry_ports_reserved ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Reports what initialize derived from the reachability lease duration; set_qos does not recompute
// it.
DDS_Boolean DDS_DomainParticipantPresentation_is_locator_reachability_disabled(
    const DDS_DomainParticipantPresentation *self) {
    return self->locator_reachability_disabled ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// After a successful initialize this lies between 0 and DDS_PRESENTATION_LOCATOR_MAX, because the
// property value was checked against both bounds.
DDS_Long DDS_DomainParticipantPresentation_get_max_locator_list_size(const DDS_DomainParticipantPresentation *self) {
    return self->max_announced_locator_list_size;
}

}  // extern "C"
