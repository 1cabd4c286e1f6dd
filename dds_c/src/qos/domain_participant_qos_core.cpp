// The participant QoS into and out of the core's records: which policy
// feeds which record, in which order, and what the participant adds.
#include <strings.h>

#include <cstring>

#include "qos/domain_participant_qos_private.h"
#include "infrastructure/entity_impl.h"
#include "qolvcore/disc_property.h"
#include "qolvcore/pres_participant_property.h"
#include "qolvcore/pres_qos_participant.h"
#include "qos/policy_convention.h"

// Fills the core's participant, service, discovery, liveliness, locator ping and plug-in manager
// records from a participant QoS, and reads the participant and service records back. The policies
// go to their own converters, and the remaining fields are set here, several of them from named
// entries of the property policy. Conversions that return a result stop at the first failing step
// and leave the fields before it written; those that return nothing log a failure and go on. The
// records are written in place, and nothing is kept here between calls.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

using ParticipantQos = DDS_DomainParticipantQos;

const char *const kResourceBindingProperty = "dds.participant.receiver_pool.enable_resource_binding";
const char *const kLbThresholdProperty =
    "dds.participant.discovery_config.endpoint_type_object_lb_serialization_threshold";
const char *const kLbAlgorithmProperty =
    "dds.participant.discovery_config.endpoint_type_object_lb_serialization_algorithm";
const char *const kOptimizeLivelinessProperty = "dds.domain_participant.liveliness.optimize_automatic_liveliness";
// The longest entity name or role name a participant record receives.
constexpr DDS_Long kEntityNameMaxLength = 255;

// The method is passed in because __func__ in here would name this helper instead of the
// conversion that failed.
void setFailure(const char *method, const char *what) {
    DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, what);
}

void getFailure(const char *method, const char *what) {
    DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, what);
}

// A boolean property that reads as given when absent or unreadable.
int32_t booleanProperty(const DDS_PropertyQosPolicy &properties, const char *name, int32_t fallback) {
    int32_t value = 0;
    // The lookup's result alone decides; what a failed lookup may have left in value is ignored.
    // Callers choose the default: 0 for the discovery optimization, 1 for the liveliness one.
    return DDS_PropertyQosPolicyHelper_lookup_boolean_propertyI(&properties, &value, name) ? value : fallback;
}

// The value of name in the core's property sequence, or null.
const char *coreProperty(const PRESSequenceProperty &sequence, const char *name) {
    // The first entry with the name wins. The result points into the sequence and lasts only as
    // long as that entry; null can also mean a matching entry whose value is null.
    for (uint32_t i = 0; i < sequence.length; ++i) {
        const PRESProperty &p = sequence.element[i];
        if (p.name != nullptr && std::strcmp(p.name, name) == 0) return p.value;
    }
    return nullptr;
}

// A null name never matches. For "dds.sec." the length is 8, so "DDS.SEC.x" matches, while
// "dds.security" differs at the eighth character.
bool startsWithNoCase(const char *name, const char *prefix, size_t length) {
    return name != nullptr && strncasecmp(name, prefix, length) == 0;
}

// The security plug-ins' configuration (the "dds.sec." properties and
// those under the plug-in set's prefix) holds keys, passwords and document
// paths: it never goes into discovery data, whatever its propagate flag.
void keepSecurityPropertiesLocal(PRESSequenceProperty *sequence) {
    // The prefix is the value of the load property, not its name. It points into the sequence
    // being changed, which is fine because the loop touches only propagate flags. Without the
    // property just the "dds.sec." test applies.
    const char *pluginPrefix = coreProperty(*sequence, DDS_SECURITY_LOAD_PLUGIN_PROPERTY);
    const size_t pluginLength = pluginPrefix != nullptr ? std::strlen(pluginPrefix) : 0;
    for (uint32_t i = 0; i < sequence->length; ++i) {
        PRESProperty &p = sequence->element[i];
        // The dot test keeps the match to whole name parts: with the prefix "a.b", "a.b.key"
        // matches and "a.bc.key" does not. The index is in bounds because the name has already
        // matched pluginLength characters, so at worst this reads its terminator.
        const bool plugin = pluginPrefix != nullptr && startsWithNoCase(p.name, pluginPrefix, pluginLength) &&
                            p.name[pluginLength] == '.';
        // The flag is only ever cleared, so an entry outside both prefixes keeps the setting it
        // came with.
        if (plugin || startsWithNoCase(p.name, "dds.sec.", 8)) p.propagate = 0;
    }
}

// The participant's GUID prefix words.
void guidPrefixOf(DDS_DomainParticipant *participant, uint32_t *host, uint32_t *app, uint32_t *instance) {
    // Goes through the core's GUID form because that one holds the prefix as three words; the
    // entity id is dropped. The participant must not be null, which the callers ensure by finding
    // its core participant first.
    DDS_GUID_t guid;
    DDS_Entity_get_guid(qolv::domain::entityOf(participant), &guid);
    PRESGuid words;
    DDS_GUID_copy_to_pres_guid(&guid, &words);
    *host = words.hostId;
    *app = words.appId;
    *instance = words.instanceId;
}

REDAWorker *workerOf(DDS_DomainParticipant *participant) {
    return participant != nullptr ? DDS_DomainParticipant_get_workerI(qolv::domain::entityOf(participant)) : nullptr;
}

}  // namespace

extern "C" {

// ---- Core participant record -------------------------------------------------------

DDS_Boolean DDS_DomainParticipantQos_to_participant_property(const ParticipantQos *self,
                                                             PRESParticipantProperty *property) {
    // Every failure after this one returns false with the earlier fields already written, so the
    // record is complete only on true.
    if (qolv::qos::nullConversionArguments(self, property, __func__)) return DDS_BOOLEAN_FALSE;
    DDS_UserDataQosPolicy_to_presentation_qos_policy(&self->user_data, &property->userData);
    property->autoenable = self->entity_factory.autoenable_created_entities ? 1 : 0;
    DDS_WireProtocolQosPolicy_to_facade_property(&self->wire_protocol, &property->facade.wireProtocol);
    DDS_DomainParticipantResourceLimitsQosPolicy_to_participant_property(&self->resource_limits, property);
    DDS_EventQosPolicy_to_facade_property(&self->event, &property->facade);
    DDS_ReceiverPoolQosPolicy_to_facade_property(&self->receiver_pool, &property->facade);

    // An absent property gives DDS_RETCODE_NO_DATA and leaves binding on. A code other than these
    // two stops the conversion, which is stricter than booleanProperty with its silent fallback.
    DDS_Boolean binding = DDS_BOOLEAN_TRUE;
    const DDS_ReturnCode_t rc = DDS_PropertyQosPolicyHelper_lookup_boolean_property(
        &self->property, &binding, kResourceBindingProperty, DDS_BOOLEAN_TRUE);
    if (rc != DDS_RETCODE_OK && rc != DDS_RETCODE_NO_DATA) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                                 "Invalid property \"%s\" value.\n", kResourceBindingProperty);
        return DDS_BOOLEAN_FALSE;
    }
    // The bit is set or cleared explicitly, after the receiver pool policy has gone into the same
    // facade, so the property overrides what that step left there. The other flags are kept in
    // both branches.
    if (binding) {
        property->facade.receiverPool.flags |= PRES_RECEIVER_POOL_FLAG_RESOURCE_BINDING;
    } else {
        property->facade.receiverPool.flags &= ~PRES_RECEIVER_POOL_FLAG_RESOURCE_BINDING;
    }

    DDS_DatabaseQosPolicy_to_facade_property(&self->database, &property->facade);
    DDS_DiscoveryConfigQosPolicy_to_participant_property(&self->discovery_config, &property->discovery);
    // The converters do not share a result convention. This one answers a boolean, so zero is
    // failure; the partition, property and service ones answer a return code, where DDS_RETCODE_OK
    // is zero. Mixing up the tests would turn success into failure.
    if (!DDS_UserObjectQosPolicy_to_participant_property(&self->user_object, property)) {
        setFailure(__func__, "UserObject Qos could not be converted");
        return DDS_BOOLEAN_FALSE;
    }
    if (DDS_PartitionQosPolicy_to_presentation_policy(&self->partition, &property->partition) != DDS_RETCODE_OK) {
        setFailure(__func__, "partition cannot be converted");
        return DDS_BOOLEAN_FALSE;
    }
    // This has to run before the two steps below, since both the security filter and the domain
    // tag read the core's converted sequence.
    if (DDS_PropertyQosPolicy_to_presentation_qos_policy(&self->property, &property->property) != DDS_RETCODE_OK) {
        setFailure(__func__, "Property QoS could not be parsed");
        return DDS_BOOLEAN_FALSE;
    }
    // Works on the record's sequence and not on the QoS, so the application's own propagate flags
    // stay as they were set.
    keepSecurityPropertiesLocal(&property->property);
    const char *tag = coreProperty(property->property, DDS_DOMAIN_TAG_PROPERTY);
    // An absent or empty tag leaves the record's domainTag as the caller prepared it, so a default
    // set beforehand survives.
    if (tag != nullptr && tag[0] != '\0') property->domainTag = tag;
    // References into the QoS: the core copies the names it keeps.
    property->entityName.name = const_cast<char *>(self->participant_name.name);
    // The record's name fields are not const, hence the casts. The QoS must stay alive and
    // unchanged until the core has taken its copies.
    property->entityName.roleName = const_cast<char *>(self->participant_name.role_name);
    if (DDS_ServiceQosPolicy_to_presentation_qos_policy(&self->service, &property->service.kind) != DDS_RETCODE_OK) {
        ParticipantQosLog_exception(DDS_LOG_COPY_FAILURE_s, "Service QoS Policy");
        return DDS_BOOLEAN_FALSE;
    }
    DDS_TypeSupportQosPolicy_to_presentation_qos_policy(&self->type_support, &property->typeSupport);
    // Only the presence of the load property counts here; its value is not looked at.
    property->securityEnabled =
        DDS_PropertyQosPolicyHelper_lookup_property(&self->property, DDS_SECURITY_LOAD_PLUGIN_PROPERTY) != nullptr;
    // The record holds the opposite of the mask bit: a user unicast port reserved in the mask
    // gives 0, one left out gives 1.
    property->userUnicastPortUnreserved =
        (self->wire_protocol.rtps_reserved_port_mask & DDS_RTPS_RESERVED_PORT_USER_UNICAST) == 0;
    return DDS_BOOLEAN_TRUE;
}

// Reads the policies back. One that fails to convert is logged and the rest still follow, so the
// log is the only place where a failure shows. The domain tag, the security flag and the
// unreserved port flag are not read, as they were derived from the property and wire protocol
// policies.
void DDS_DomainParticipantQos_from_participant_property(ParticipantQos *self, const PRESParticipantProperty *property) {
    if (qolv::qos::nullConversionArguments(self, property, __func__)) return;
    if (DDS_UserDataQosPolicy_from_presentation_qos_policy(&self->user_data, &property->userData) != DDS_RETCODE_OK) {
        getFailure(__func__, "userData QoS Policy");
    }
    self->entity_factory.autoenable_created_entities = qolv::qos::boolFromCore(property->autoenable);
    DDS_WireProtocolQosPolicy_from_facade_property(&self->wire_protocol, &property->facade.wireProtocol);
    DDS_DomainParticipantResourceLimitsQosPolicy_from_participant_property(&self->resource_limits, property);
    DDS_EventQosPolicy_from_facade_property(&self->event, &property->facade);
    DDS_ReceiverPoolQosPolicy_from_facade_property(&self->receiver_pool, &property->facade);
    DDS_DatabaseQosPolicy_from_facade_property(&self->database, &property->facade);
    DDS_DiscoveryConfigQosPolicy_from_participant_property(&self->discovery_config, &property->discovery);
    DDS_UserObjectQosPolicy_from_participant_property(&self->user_object, property);
    if (DDS_PropertyQosPolicy_from_presentation_qos_policy(&self->property, &property->property) != DDS_RETCODE_OK) {
        getFailure(__func__, "PropertyQosPolicy");
    }
    DDS_EntityNameQosPolicy_from_participant_property(&self->participant_name, &property->entityName);
    if (DDS_ServiceQosPolicy_from_presentation_qos_policy(&self->service, &property->service.kind) != DDS_RETCODE_OK) {
        getFailure(__func__, "Service QoS Policy");
    }
    DDS_TypeSupportQosPolicy_from_presentation_qos_policy(&self->type_support, &property->typeSupport);
    if (DDS_PartitionQosPolicy_from_presentation_policy(&self->partition, &property->partition) != DDS_RETCODE_OK) {
        setFailure(__func__, "partition");
    }
}

// Readies the parts of a record that depend on size limits. The caller gives the limits for user
// data and properties, while the names use the fixed 255. The first failing step ends the setup
// with its own code, and the steps before it stay done.
DDS_ReturnCode_t DDS_DomainParticipantQos_setup_presentation_qosI(ParticipantQos *self,
                                                                  PRESParticipantProperty *property,
                                                                  DDS_Long user_data_max_length,
                                                                  DDS_Long property_list_max_length,
                                                                  DDS_Long property_string_max_length) {
    if (qolv::qos::nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_ReturnCode_t rc =
        DDS_UserDataQosPolicy_setup_presentation_policyI(&self->user_data, &property->userData, user_data_max_length);
    if (rc != DDS_RETCODE_OK) return rc;
    rc = DDS_PropertyQosPolicy_setup_presentation_policyI(&property->property, property_list_max_length,
                                                          property_string_max_length);
    if (rc != DDS_RETCODE_OK) return rc;
    return DDS_EntityNameQosPolicy_setup_presentation_policyI(&self->participant_name, &property->entityName,
                                                              kEntityNameMaxLength);
}

DDS_ReturnCode_t DDS_DomainParticipantQos_finalize_presentation_qosI(PRESParticipantProperty *property) {
    if (participantQosBadParameter(property, "property", __func__)) return DDS_RETCODE_BAD_PARAMETER;
    const DDS_ReturnCode_t rc = DDS_EntityNameQosPolicy_finalize_presentation_policyI(&property->entityName);
    if (rc != DDS_RETCODE_OK) return rc;
    return DDS_PropertyQosPolicy_finalize_presentation_policyI(&property->property);
}

// ---- Publish-subscribe service -------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipantQos_to_service_property(const ParticipantQos *self,
                                                              PRESServiceProperty *property) {
    if (qolv::qos::nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    const DDS_ReturnCode_t rc =
        DDS_DomainParticipantResourceLimitsQosPolicy_to_service_property(&self->resource_limits, property);
    if (rc != DDS_RETCODE_OK) {
        setFailure(__func__, "resource_limits");
        return rc;
    }
    DDS_DiscoveryConfigQosPolicy_to_service_property(&self->discovery_config, property);
    if (!DDS_UserObjectQosPolicy_to_service_property(&self->user_object, property)) {
        setFailure(__func__, "UserObject QoS could not be converted");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Reads back the three policies that feed the service record and leaves the participant's other
// policies as they are.
void DDS_DomainParticipantQos_from_service_property(ParticipantQos *self, const PRESServiceProperty *property) {
    if (qolv::qos::nullConversionArguments(self, property, __func__)) return;
    DDS_DomainParticipantResourceLimitsQosPolicy_from_service_property(&self->resource_limits, property);
    DDS_DiscoveryConfigQosPolicy_from_service_property(&self->discovery_config, property);
    DDS_UserObjectQosPolicy_from_service_property(&self->user_object, property);
}

// Compares only what resource limits and the user object hold for the service, so participants
// that differ elsewhere, discovery_config included, still count as equal. Two null pointers are
// equal, and a null never equals a QoS. A difference is logged as a warning.
DDS_Boolean DDS_DomainParticipantQos_is_service_qos_equal(const ParticipantQos *left, const ParticipantQos *right) {
    if (left == nullptr || right == nullptr) return qolv::qos::toBoolean(left == right);
    if (!DDS_DomainParticipantResourceLimitsQosPolicy_is_service_qos_consistent(
            &left->resource_limits, &right->resource_limits, DDS_BOOLEAN_FALSE)) {
        ParticipantQosLog_warn(ZUV_LOG_ANY_FAILURE_s, "equal resource_limits");
        return DDS_BOOLEAN_FALSE;
    }
    if (!DDS_UserObjectQosPolicy_is_service_qos_equal(&left->user_object, &right->user_object)) {
        ParticipantQosLog_warn(ZUV_LOG_ANY_FAILURE_s, "equal user_object");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// ---- Discovery ---------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipantQos_to_spdp_base_property(
    const ParticipantQos *self, DISCSimpleParticipantDiscoveryBasePluginProperty *property, DDS_DomainParticipant *) {
    if (qolv::qos::nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_ReturnCode_t rc = DDS_DiscoveryQosPolicy_to_spdp_base_property(&self->discovery, property);
    if (rc != DDS_RETCODE_OK) {
        setFailure(__func__, "discovery QoS");
        return rc;
    }
    // The discovery configuration is the one step that also reads the property policy, and it
    // answers zero for success without a return code to pass on.
    if (DDS_DiscoveryConfigQosPolicy_to_spdp_base_property(&self->discovery_config, property, &self->property) != 0) {
        setFailure(__func__, "discoveryConfig QoS");
        return DDS_RETCODE_ERROR;
    }
    rc = DDS_DomainParticipantResourceLimitsQosPolicy_to_spdp_base_property(&self->resource_limits, property);
    if (rc != DDS_RETCODE_OK) {
        setFailure(__func__, "resource limits QoS");
        return rc;
    }
    rc = DDS_TypeSupportQosPolicy_to_spdp_base_property(&self->type_support, property);
    if (rc != DDS_RETCODE_OK) {
        setFailure(__func__, "type support QoS");
        return rc;
    }
    // Off unless the property says otherwise. The endpoint discovery record reads the same
    // property with the same default, so the two sides agree; change both together.
    property->rtpsDiscoveryOptimization = booleanProperty(self->property, DDS_RTPS_DISCOVERY_OPTIMIZATION_PROPERTY, 0);
    return DDS_RETCODE_OK;
}

// Every failure here, a null argument included, becomes DDS_RETCODE_ERROR, whatever code the
// failing step gave.
DDS_ReturnCode_t DDS_DomainParticipantQos_to_spdp_property(const ParticipantQos *self,
                                                           DISCSimpleParticipantDiscoveryPluginProperty *property,
                                                           DDS_DomainParticipant *participant) {
    if (qolv::qos::nullConversionArguments(self, property, __func__)) return DDS_RETCODE_ERROR;
    // This is also the null check for the participant: a null one has no core participant, so the
    // GUID and worker lookups below get a real one.
    PRESParticipant *core = qolv::domain::coreParticipantOf(participant);
    if (core == nullptr) {
        getFailure(__func__, "pres participant");
        return DDS_RETCODE_ERROR;
    }
    if (DDS_DomainParticipantQos_to_spdp_base_property(self, &property->base, participant) != DDS_RETCODE_OK) {
        setFailure(__func__, "discovery QoS to SPDP base property");
        return DDS_RETCODE_ERROR;
    }
    property->simpleParticipantDiscovery = 1;
    guidPrefixOf(participant, &property->hostId, &property->appId, &property->instanceId);
    if (DDS_DomainParticipantResourceLimitsQosPolicy_to_spdp_property(&self->resource_limits, property) !=
        DDS_RETCODE_OK) {
        setFailure(__func__, "resource limits QoS");
        return DDS_RETCODE_ERROR;
    }
    if (DDS_DiscoveryQosPolicy_to_spdp_property(&self->discovery, property) != DDS_RETCODE_OK) {
        setFailure(__func__, "discovery QoS");
        return DDS_RETCODE_ERROR;
    }
    if (DDS_DiscoveryConfigQosPolicy_to_spdp_property(&self->discovery_config, property, core, workerOf(participant)) !=
        DDS_RETCODE_OK) {
        setFailure(__func__, "discovery config QoS");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

// Like the conversion above, with DDS_RETCODE_ERROR for every failure, but only the discovery
// configuration and the GUID words add to the base part. Resource limits and the discovery policy
// reach this record through its base alone.
DDS_ReturnCode_t DDS_DomainParticipantQos_to_spdp2_property(const ParticipantQos *self,
                                                            DISCSimpleParticipantDiscoveryPlugin2Property *property,
                                                            DDS_DomainParticipant *participant) {
    if (qolv::qos::nullConversionArguments(self, property, __func__)) return DDS_RETCODE_ERROR;
    PRESParticipant *core = qolv::domain::coreParticipantOf(participant);
    if (core == nullptr) {
        getFailure(__func__, "pres participant");
        return DDS_RETCODE_ERROR;
    }
    if (DDS_DomainParticipantQos_to_spdp_base_property(self, &property->base, participant) != DDS_RETCODE_OK) {
        setFailure(__func__, "discovery QoS to SPDP base property");
        return DDS_RETCODE_ERROR;
    }
    DDS_DiscoveryConfigQosPolicy_to_spdp2_property(&self->discovery_config, property, core, workerOf(participant));
    guidPrefixOf(participant, &property->hostId, &property->appId, &property->instanceId);
    return DDS_RETCODE_OK;
}

// Unlike the two plug-in conversions above, this passes the failing step's own code on to the
// caller and answers DDS_RETCODE_BAD_PARAMETER for a null QoS or record.
DDS_ReturnCode_t DDS_DomainParticipantQos_to_sedp_property(const ParticipantQos *self,
                                                           DISCSimpleEndpointDiscoveryPluginProperty *property,
                                                           DDS_DomainParticipant *participant) {
    if (qolv::qos::nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_ReturnCode_t rc = DDS_DiscoveryQosPolicy_to_sedp_property(&self->discovery, property);
    if (rc != DDS_RETCODE_OK) {
        setFailure(__func__, "discovery QoS");
        return rc;
    }
    rc = DDS_DiscoveryConfigQosPolicy_to_sedp_property(
        &self->discovery_config, property, qolv::domain::coreParticipantOf(participant), workerOf(participant));
    if (rc != DDS_RETCODE_OK) {
        setFailure(__func__, "discoveryConfig QoS");
        return rc;
    }
    rc = DDS_DomainParticipantResourceLimitsQosPolicy_to_simple_endpoint_discovery_property(&self->resource_limits,
                                                                                            property);
    if (rc != DDS_RETCODE_OK) {
        setFailure(__func__, "resource limits QoS");
        return rc;
    }
    rc = DDS_TypeSupportQosPolicy_to_sedp_property(&self->type_support, property);
    if (rc != DDS_RETCODE_OK) {
        setFailure(__func__, "typeSupport QoS");
        return rc;
    }
    // Stored only when the lookup succeeds; otherwise the record keeps the threshold it already
    // holds and the 0 here goes nowhere.
    DDS_Long threshold = 0;
    if (DDS_PropertyQosPolicyHelper_lookup_integer_property(&self->property, &threshold, kLbThresholdProperty)) {
        property->typeObjectLbSerializationThreshold = threshold;
    }
    DDS_Long algorithm = -1;
    // The algorithm, in contrast, is always written: 2 in the property gives 2, and a missing or
    // unreadable one gives -1. The second assignment restores -1 in case a failed lookup has
    // touched the variable.
    if (!DDS_PropertyQosPolicyHelper_lookup_integer_property(&self->property, &algorithm, kLbAlgorithmProperty)) {
        algorithm = -1;
    }
    property->typeObjectLbSerializationAlgorithm = algorithm;
    property->rtpsDiscoveryOptimization = booleanProperty(self->property, DDS_RTPS_DISCOVERY_OPTIMIZATION_PROPERTY, 0);
    return DDS_RETCODE_OK;
}

// ---- Liveliness, locator ping, plug-in manager ---------------------------------------

void DDS_DomainParticipantQos_to_liveliness_property(const ParticipantQos *self, PRESLivelinessProperty *property) {
    // From here on a failed step is logged and the next ones still run, so the other fields are
    // filled in any case.
    if (qolv::qos::nullConversionArguments(self, property, __func__)) return;
    property->transportPriority = self->discovery.metatraffic_transport_priority;
    if (DDS_DiscoveryQosPolicy_to_enabled_transport_plugin_aliases(&self->discovery.enabled_transports,
                                                                   property->aliasList) != DDS_RETCODE_OK) {
        ParticipantQosLog_warn(ZUV_LOG_ANY_FAILURE_s, "transport alias list");
    }
    if (DDS_DomainParticipantResourceLimitsQosPolicy_to_liveliness_property(&self->resource_limits, property) !=
        DDS_RETCODE_OK) {
        setFailure(__func__, "liveliness QoS");
    }
    // The discovery configuration's part cannot fail.
    DDS_DiscoveryConfigQosPolicy_to_liveliness_property(&self->discovery_config, property);
    if (DDS_TypeSupportQosPolicy_to_liveliness_property(&self->type_support, property) != DDS_RETCODE_OK) {
        setFailure(__func__, "typeSupport QoS");
    }
    // On by default, so an application has to set the property to false to turn this off.
    property->optimizeAutomaticLiveliness = booleanProperty(self->property, kOptimizeLivelinessProperty, 1);
}

// Pings get the same metatraffic priority as liveliness messages, and nothing else of the QoS goes
// into their record.
void DDS_DomainParticipantQos_to_locator_ping_property(const ParticipantQos *self, PRESLocatorPingProperty *property) {
    if (qolv::qos::nullConversionArguments(self, property, __func__)) return;
    property->transportPriority = self->discovery.metatraffic_transport_priority;
}

void DDS_DomainParticipantQos_to_discovery_plugin_manager_property(const ParticipantQos *self,
                                                                   DISCPluginManagerProperty *property) {
    if (qolv::qos::nullConversionArguments(self, property, __func__)) return;
    property->endpointPluginRedundancyLevel = self->discovery_config.endpoint_plugin_redundancy_level;
    DDS_DomainParticipantResourceLimitsQosPolicy_to_discovery_plugin_manager_property(&self->resource_limits, property);
    // Set after the resource limits conversion into the same record, so enable_endpoint_discovery
    // decides this flag, as 1 or 0.
    property->enableEndpointDiscovery = self->discovery.enable_endpoint_discovery ? 1 : 0;
}

}  // extern "C"
