// The consistency rules of the participant QoS, in the order they run.
#include <cstring>

#include "qos/domain_participant_qos_private.h"
#include "infrastructure/entity_impl.h"
#include "qolvcore/reda_string.h"
#include "qolvcore/reda_worker.h"
#include "qos/policy_convention.h"

// Decides whether a participant QoS record can be accepted by running the rules in sequence and
// stopping at the first one that fails, which is logged and turned into a return code. The entry
// point rejects a bad record pointer, then gives checkRules the record and a Working that holds
// the scratch data for that one call. A null participant is accepted and skips the comparison with
// current values. The property rules read through a pointer that may lead into the Working, so it
// has to outlive them.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

using ParticipantQos = DDS_DomainParticipantQos;

const ZUVLogMessageTemplate kInconsistentQosProperty[1] = {{0x020F0C90u, "inconsistent QoS property\n"}};
// The %s takes the kind of entity, which checkMutability fills with "DomainParticipant".
const ZUVLogMessageTemplate kImmutableProperty[1] = {
    {0x020F0C91u,
     "A property is immutable and cannot be modified: some properties can't be changed after %s creation, some not "
     "after enablement\n"}};

// Passed to the log calls of the helpers, so that a message names the function the caller invoked
// and not the internal helper that found the problem.
const char *const kConsistencyMethod = "DDS_DomainParticipantQos_is_consistentI";
const char *const kValidationActionProperty = "dds.participant.property_validation_action";
const char *const kValidateMutabilityProperty = "dds.participant.validate_property_mutability";
// Not a complete property name: it is looked up with the value of the security load property as
// its prefix.
const char *const kAadSuffix = "cryptography.enable_additional_authenticated_data";
using qolv::domain::kCrcKindProperty;
// A domain tag travels in a field of 255 characters.
constexpr size_t kDomainTagMaxLength = 255;

DDS_ReturnCode_t inconsistentPolicy(const char *member) {
    DDSLog_exception(SUBMODULE, kConsistencyMethod, DDS_LOG_INCONSISTENT_POLICY_s, member);
    return DDS_RETCODE_INCONSISTENT_POLICY;
}

// For rules that relate two members. Both are named because changing either one can resolve the
// conflict.
DDS_ReturnCode_t inconsistentPolicies(const char *first, const char *second) {
    DDSLog_exception(SUBMODULE, kConsistencyMethod, DDS_LOG_INCONSISTENT_POLICIES_ss, first, second);
    return DDS_RETCODE_INCONSISTENT_POLICY;
}

// The property list the property rules examine, and the records the
// checks read, released on every exit.
class Working {
public:
    // The property list is initialized at once because the destructor finalizes it
    // unconditionally. The participant record is only marked absent, so calls that don't compare
    // against a participant never set it up.
    Working() {
        DDS_PropertyQosPolicy_initialize(&properties_);
        current_.present = false;
    }
    // Runs after the verdict has been computed, so a failed finalize can only be logged and
    // doesn't alter the returned code.
    ~Working() {
        DDS_PropertyQosPolicy_finalize(&properties_);
        if (current_.present && DDS_DomainParticipantQos_finalize(&current_.qos) != DDS_RETCODE_OK) {
            DDSLog_warn(SUBMODULE, kConsistencyMethod, DDS_LOG_FINALIZE_FAILURE_s, "participant qos");
        }
    }
    // A copy would leave two destructors finalizing the same records.
    Working(const Working &) = delete;
    Working &operator=(const Working &) = delete;

    DDS_PropertyQosPolicy *properties() { return &properties_; }
    // A record to read the participant's QoS into (initialized once).
    ParticipantQos *current() {
        // A second call returns the same record untouched. Initializing it again would discard
        // what had been read into it.
        if (!current_.present) {
            DDS_DomainParticipantQos_initialize(&current_.qos);
            current_.present = true;
        }
        return &current_.qos;
    }

private:
    DDS_PropertyQosPolicy properties_;
    // While present is false, qos is uninitialized memory and must be neither read nor finalized.
    struct {
        ParticipantQos qos;
        bool present;
    } current_;
};

// The list rules 13 to 17 examine: the record's own, or with the
// limited-bandwidth endpoint discovery plug-in selected, a copy into which
// its load property is asserted.  Null on failure (logged).
const DDS_PropertyQosPolicy *examinedProperties(const ParticipantQos &self, Working *working) {
    // The plug-in setting is a bit mask, so one bit is tested and other selected plug-ins don't
    // matter. Without that bit, the caller reads the record's own list directly and nothing is
    // copied.
    if ((self.discovery_config.builtin_discovery_plugins & DDS_DISCOVERYCONFIG_BUILTIN_DPSE) == 0) {
        return &self.property;
    }
    // The record under examination is const, so the extra property goes into a copy. The copy has
    // to come first, since it replaces the contents of the destination.
    if (DDS_PropertyQosPolicy_copy(working->properties(), &self.property) == nullptr) {
        DDSLog_exception(SUBMODULE, kConsistencyMethod, DDS_LOG_COPY_FAILURE_s, "property");
        return nullptr;
    }
    // Asserting replaces a value that is already there, so a record that sets this property itself
    // doesn't fail here. The final false keeps the property from being propagated through
    // discovery. The size limits checked later in checkRules apply to the list with this entry
    // included.
    if (DDS_PropertyQosPolicyHelper_assert_property(working->properties(), DDS_LBED_LOAD_PLUGINS_PROPERTY,
                                                    DDS_LBED_PLUGIN_NAME, DDS_BOOLEAN_FALSE) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, kConsistencyMethod, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE, "%s",
                                 "LBED property " DDS_LBED_LOAD_PLUGINS_PROPERTY);
        return nullptr;
    }
    return working->properties();
}

// Rule 16: properties that may no longer change on the participant.
DDS_ReturnCode_t checkMutability(const DDS_PropertyQosPolicy &properties, DDS_DomainParticipant *participant,
                                 Working *working) {
    DDS_Boolean validate = DDS_BOOLEAN_TRUE;
    // The proposed list itself can switch the rule off, but only with a value that reads as false.
    // In all other cases validation stays on.
    if (DDS_PropertyQosPolicyHelper_lookup_boolean_property(&properties, &validate, kValidateMutabilityProperty,
                                                            DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        validate = DDS_BOOLEAN_TRUE;  // absent or unreadable
    }
    if (!validate) return DDS_RETCODE_OK;
    ParticipantQos *current = working->current();
    // If the current values can't be read there is nothing to compare with, so the change is
    // refused instead of passing unchecked.
    if (DDS_DomainParticipant_get_qos(participant, current) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kConsistencyMethod, DDS_LOG_GET_FAILURE_s, "participant QoS");
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    // Some properties are fixed at creation and others only from enablement on, so the comparison
    // needs to know which stage the participant has reached.
    const DDS_Boolean enabled = DDS_Entity_is_enabled(qolv::domain::entityOf(participant));
    if (!DDS_PropertyQosPolicy_isMutabilityConsistent(&properties, &current->property, enabled)) {
        DDSLog_exception(SUBMODULE, kConsistencyMethod, kImmutableProperty, "DomainParticipant");
        // A code of its own, which checkRules passes on unchanged, lets the caller tell a
        // forbidden change from an inconsistent record.
        return DDS_RETCODE_IMMUTABLE_POLICY;
    }
    return DDS_RETCODE_OK;
}

// Rule 19: the header extension and legacy CRCs against security.
bool securityCombinationConsistent(const ParticipantQos &self) {
    const DDS_Property_t *security =
        DDS_PropertyQosPolicyHelper_lookup_property(&self.property, DDS_SECURITY_LOAD_PLUGIN_PROPERTY);
    // Without a security plug-in neither combination is restricted.
    if (security == nullptr) return true;
    // The header extension decides which rule applies. When it is enabled only the AAD setting is
    // examined, and the CRC kind further down is not looked at.
    if (DDSDomainParticipantQos_isRtpsHeaderExtensionEnabled(&self)) {
        // The value of the load property serves as the prefix of the plug-in's own properties. A
        // null value is replaced by an empty prefix so that no null pointer is passed on.
        const DDS_Property_t *aad = DDS_PropertyQosPolicyHelper_lookup_property_with_prefix(
            &self.property, security->value != nullptr ? security->value : "", kAadSuffix);
        // Only an explicit FALSE is refused. A missing property or a null value passes.
        if (aad != nullptr && aad->value != nullptr && REDAString_iCompare(aad->value, "FALSE") == 0) {
            DDSLog_exceptionTemplate(SUBMODULE, kConsistencyMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                                     "RTPS Header Extension is enabled and Additional Authenticated Data (AAD) is "
                                     "explicitly disabled. This is an invalid configuration when using security. "
                                     "Please enable AAD (%s).\n",
                                     kAadSuffix);
            return false;
        }
        return true;
    }
    // The CRC kind matters only if CRCs are computed or checked. With both switched off, even a
    // configured legacy kind is accepted.
    if (!self.wire_protocol.compute_crc && !self.wire_protocol.check_crc) return true;
    const DDS_Property_t *kind = DDS_PropertyQosPolicyHelper_lookup_property(&self.property, kCrcKindProperty);
    if (kind != nullptr && kind->value != nullptr && REDAString_iCompare(kind->value, "CRC_32_LEGACY") == 0) {
        DDSLog_exceptionTemplate(SUBMODULE, kConsistencyMethod, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s",
                                 "Legacy CRC can't be enabled when using security. Use Header Extension for a "
                                 "similar functionality.\n");
        return false;
    }
    return true;
}

// Rules 21 and 22: the built-in announcement writer's window within the
// local endpoint maximum, when there is one.
DDS_ReturnCode_t checkAnnouncementWriter(const DDS_RtpsReliableWriterProtocol_t &writer, DDS_Long maxCount,
                                         const char *highWatermark, const char *heartbeats, const char *limit) {
    // A negative maximum means no limit, so there is no bound to hold the two members against.
    if (maxCount < 0) return DDS_RETCODE_OK;
    // With a maximum of 16, the values 0 to 16 pass while 17 and -1 are refused. The test for
    // negative values keeps an unlimited setting from slipping under a finite maximum.
    if (writer.high_watermark < 0 || writer.high_watermark > maxCount) {
        return inconsistentPolicies(highWatermark, limit);
    }
    // Tested separately so that the log names the right member: with a maximum of 16, a watermark
    // of 10 and 20 heartbeats, the first test passes and this one fails.
    if (writer.heartbeats_per_max_samples < 0 || writer.heartbeats_per_max_samples > maxCount) {
        return inconsistentPolicies(heartbeats, limit);
    }
    return DDS_RETCODE_OK;
}

// Only the first failure is reported, so a record with several problems reveals them one call at a
// time. Moving a rule changes which message and code the caller gets.
DDS_ReturnCode_t checkRules(const ParticipantQos &self, DDS_DomainParticipant *participant, DDS_Long domainId,
                            Working *working) {
    const DDS_DomainParticipantResourceLimitsQosPolicy &limits = self.resource_limits;
    // A length equal to the maximum is accepted: with a maximum of 256, 256 octets pass and 257
    // fail.
    if (DDS_OctetSeq_get_length(&self.user_data.value) > limits.participant_user_data_max_length) {
        return inconsistentPolicies("user_data.value.length", "resource_limits.participant_user_data_max_length");
    }
    if (!DDS_TransportUnicastQosPolicy_is_consistentI(&self.default_unicast)) {
        return inconsistentPolicy("default_unicast");
    }
    if (!DDS_TransportMulticastMappingQosPolicy_is_consistentI(&self.multicast_mapping)) {
        // Logged as a warning where the other rules log an exception, hence no call to
        // inconsistentPolicy. The record is refused all the same.
        DDSLog_warn(SUBMODULE, kConsistencyMethod, DDS_LOG_INCONSISTENT_POLICY_s, "multicast_mapping");
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    // The only rule that depends on the domain id.
    if (!DDS_WireProtocolQosPolicy_is_consistentI(&self.wire_protocol, domainId)) {
        return inconsistentPolicy("wire_protocol");
    }
    if (!DDS_DiscoveryQosPolicy_is_consistentI(&self.discovery)) return inconsistentPolicy("discovery");
    if (!DDS_DomainParticipantResourceLimitsQosPolicy_is_consistent(&limits)) {
        return inconsistentPolicy("resource_limits");
    }
    if (!DDS_EventQosPolicy_is_consistentI(&self.event)) return inconsistentPolicy("event");
    if (!DDS_ReceiverPoolQosPolicy_is_consistentI(&self.receiver_pool)) return inconsistentPolicy("receiver_pool");
    if (!DDS_DatabaseQosPolicy_is_consistentI(&self.database)) return inconsistentPolicy("database");
    PRESParticipant *core = qolv::domain::coreParticipantOf(participant);
    REDAWorker *worker =
        participant != nullptr ? DDS_DomainParticipant_get_workerI(qolv::domain::entityOf(participant)) : nullptr;
    // Receives the record's own property list, because the examined list is not chosen until after
    // this rule.
    if (!DDS_DiscoveryConfigQosPolicy_is_consistent(&self.discovery_config, core, worker, &self.property)) {
        return inconsistentPolicy("discovery_config");
    }
    if (!DDS_UserObjectQosPolicy_is_consistentI(&self.user_object)) return inconsistentPolicy("user_object");

    // From here on the list may belong to the Working, so the pointer must not be kept beyond this
    // call.
    const DDS_PropertyQosPolicy *properties = examinedProperties(self, working);
    // The cause has already been logged by examinedProperties.
    if (properties == nullptr) return DDS_RETCODE_INCONSISTENT_POLICY;
    if (!DDS_PropertyQosPolicy_is_consistentI(properties, DDS_PROPERTY_ENTITY_KIND_PARTICIPANT,
                                              limits.participant_property_list_max_length,
                                              limits.participant_property_string_max_length)) {
        return inconsistentPolicy("property");
    }
    DDS_Long action = DDS_PROPERTY_VALIDATION_ACTION_EXCEPTION;
    if (!DDS_PropertyQosPolicy_parse_property_validation_action(&action, properties)) {
        DDSLog_exception(SUBMODULE, kConsistencyMethod, ZUV_LOG_PARSER_FAILURE_s, kValidationActionProperty);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    // The skip action bypasses the name check entirely. Any other action is handed to the
    // validator, whose result decides.
    if (action != DDS_PROPERTY_VALIDATION_ACTION_SKIP &&
        !DDS_PropertyQosPolicy_validate_property_names_per_entity(properties, DDS_PROPERTY_ENTITY_KIND_PARTICIPANT,
                                                                  action)) {
        DDSLog_exception(SUBMODULE, kConsistencyMethod, kInconsistentQosProperty);
        return DDS_RETCODE_INCONSISTENT_POLICY;
    }
    // Without a participant there are no current values a change could conflict with.
    if (participant != nullptr) {
        const DDS_ReturnCode_t rc = checkMutability(*properties, participant, working);
        if (rc != DDS_RETCODE_OK) return rc;
    }
    const DDS_Property_t *tag = DDS_PropertyQosPolicyHelper_lookup_property(properties, DDS_DOMAIN_TAG_PROPERTY);
    // The terminating null isn't counted, so a tag of 255 characters passes and one of 256 fails.
    // No tag, or one with a null value, is accepted.
    if (tag != nullptr && tag->value != nullptr && std::strlen(tag->value) > kDomainTagMaxLength) {
        return inconsistentPolicy(DDS_DOMAIN_TAG_PROPERTY);
    }
    // Measured against the limits in the same record, not those of an existing participant.
    if (!DDS_PartitionQosPolicy_is_consistent(&self.partition, limits.max_partitions,
                                              limits.max_partition_cumulative_characters)) {
        return inconsistentPolicy("partition");
    }
    if (!securityCombinationConsistent(self)) return DDS_RETCODE_INCONSISTENT_POLICY;
    if (!DDS_EntityNameQosPolicy_is_consistentI(&self.participant_name)) return inconsistentPolicy("participant_name");
    // The publication writer announces local writers, so its window is bounded by their maximum
    // count.
    const DDS_ReturnCode_t rc =
        checkAnnouncementWriter(self.discovery_config.publication_writer, limits.local_writer_allocation.max_count,
                                "discovery_config.publication_writer.high_watermark",
                                "discovery_config.publication_writer.heartbeats_per_max_samples",
                                "resource_limits.local_writer_allocation.max_count");
    if (rc != DDS_RETCODE_OK) return rc;
    // The subscription writer announces local readers and is therefore bounded by the reader
    // maximum.
    return checkAnnouncementWriter(self.discovery_config.subscription_writer, limits.local_reader_allocation.max_count,
                                   "discovery_config.subscription_writer.high_watermark",
                                   "discovery_config.subscription_writer.heartbeats_per_max_samples",
                                   "resource_limits.local_reader_allocation.max_count");
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DomainParticipantQos_is_consistentI(const ParticipantQos *self, DDS_DomainParticipant *participant,
                                                         DDS_Long domain_id) {
    // Has to come before the record is dereferenced below. The participant isn't tested because
    // null is a valid argument.
    if (participantQosBadParameter(self, "self", __func__)) return DDS_RETCODE_BAD_PARAMETER;
    Working working;
    return checkRules(*self, participant, domain_id, &working);
}

}  // extern "C"
