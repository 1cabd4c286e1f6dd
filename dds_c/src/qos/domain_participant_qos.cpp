// The participant QoS record: initial image and defaults (with the system
// properties), copy, equality, the security and header-extension tests,
// the limited-bandwidth discovery properties, XML save and text.
#include "qos/domain_participant_qos_private.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "qolvcore/osapi_thread.h"
#include "qos/entity_qos.h"
#include "qos/policy_convention.h"
#include "qos/qos_text.h"

// Treats the participant's QoS record as a set of policies, each handled by its own functions, and
// adds the rules that concern several of them. An image built at program start supplies the
// starting values of new records, the measure for rarely changed policies in the XML save, and the
// address that asks for complete text output. Members that own memory are initialized separately
// in every record, so that none shares storage with the image, and the same members are finalized
// at the end. Comparison returns the first differing policy's name, used for both equality and
// saving.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

using namespace qolv::qos;

namespace {

using ParticipantQos = DDS_DomainParticipantQos;

// The type name goes into the text descriptor below. The property names that follow are the keys
// under which the header-extension test and the limited-bandwidth setup look up or store their
// values.
const char *const kParticipantTypeName = "DDS_DomainParticipantQos";
const char *const kLbedLibraryProperty = "dds.discovery.endpoint.lbediscovery.library";
const char *const kLbedCreateFunctionProperty = "dds.discovery.endpoint.lbediscovery.create_function";
const char *const kMessageLengthProperty = "dds.participant.wire_protocol.enable_message_length_header_extension";
const char *const kTimestampProperty = "dds.participant.wire_protocol.enable_timestamp_header_extension";
using qolv::domain::kCrcKindProperty;

// Every member at its initial value: plain members at their policy's
// default, the members that own memory empty.
ParticipantQos initialImage() {
    ParticipantQos q;
    // Clears the whole record, padding included, before the policies are filled in. Every byte
    // then has a known value when the image is later copied with memcpy.
    std::memset(static_cast<void *>(&q), 0, sizeof q);
    DDS_UserDataQosPolicy_initialize(&q.user_data);
    q.entity_factory.autoenable_created_entities = DDS_BOOLEAN_TRUE;
    DDS_WireProtocolQosPolicy_get_default(&q.wire_protocol);
    q.transport_builtin.mask = DDS_TRANSPORTBUILTIN_MASK_DEFAULT;
    DDS_TransportUnicastQosPolicy_initialize(&q.default_unicast);
    DDS_DiscoveryQosPolicy_initialize(&q.discovery);
    DDS_DomainParticipantResourceLimitsQosPolicy_initialize(&q.resource_limits);
    DDS_EventQosPolicy_initialize(&q.event);
    DDS_ReceiverPoolQosPolicy_initialize(&q.receiver_pool);
    DDS_DatabaseQosPolicy_initialize(&q.database);
    DDS_DiscoveryConfigQosPolicy_initialize(&q.discovery_config);
    DDS_ExclusiveAreaQosPolicy_get_default(&q.exclusive_area);
    // The property list starts empty here. The system properties are added only by get_defaultI,
    // so a record made by initialize does not carry them.
    DDS_PropertyQosPolicy_initialize(&q.property);
    DDS_EntityNameQosPolicy_initialize(&q.participant_name);
    DDS_TransportMulticastMappingQosPolicy_initialize(&q.multicast_mapping);
    DDS_ServiceQosPolicy_get_default(&q.service);
    DDS_PartitionQosPolicy_initialize(&q.partition);
    DDS_UserObjectQosPolicy_get_default(&q.user_object);
    DDS_DomainParticipantProtocolQosPolicy_get_default(&q.protocol);
    DDS_TypeSupportQosPolicy_get_default(&q.type_support);
    // Handing the record back by value works because the members that own memory are still empty
    // at this point. Filling one of them above would make the image an owner.
    return q;
}

// The first policy that differs, by its type name; null when all are equal.
const char *firstDifference(const ParticipantQos &a, const ParticipantQos &b, DDS_Boolean report) {
    // The order of these tests decides which policy is named when several differ. With both
    // database and user_data changed, the database is reported and the user data is never
    // compared.
    if (!DDS_DatabaseQosPolicy_equals(&a.database, &b.database)) return "DDS_DatabaseQosPolicy";
    if (!DDS_TransportUnicastQosPolicy_equals(&a.default_unicast, &b.default_unicast)) {
        return "DDS_TransportUnicastQosPolicy";
    }
    if (!DDS_DiscoveryQosPolicy_equals(&a.discovery, &b.discovery)) return "DDS_DiscoveryQosPolicy";
    if (!DDS_DiscoveryConfigQosPolicy_equals(&a.discovery_config, &b.discovery_config)) {
        return "DDS_DiscoveryConfigQosPolicy";
    }
    if (!DDS_EntityFactoryQosPolicy_equals(&a.entity_factory, &b.entity_factory)) return "DDS_EntityFactoryQosPolicy";
    if (!DDS_EventQosPolicy_equals(&a.event, &b.event)) return "DDS_EventQosPolicy";
    if (!DDS_ExclusiveAreaQosPolicy_equals(&a.exclusive_area, &b.exclusive_area)) return "DDS_ExclusiveAreaQosPolicy";
    // The mapping's own comparison names a difference in the number of
    // mappings; it speaks only when this comparison reports.
    if (!DDS_TransportMulticastMappingQosPolicy_is_equalI(&a.multicast_mapping, &b.multicast_mapping, report)) {
        return "DDS_TransportMulticastQosPolicy";
    }
    if (!DDS_ServiceQosPolicy_equals(&a.service, &b.service)) return "DDS_ServiceQosPolicy";
    if (!DDS_PartitionQosPolicy_equals(&a.partition, &b.partition)) return "DDS_PartitionQosPolicy";
    if (!DDS_EntityNameQosPolicy_equals(&a.participant_name, &b.participant_name)) return "DDS_EntityNameQosPolicy";
    // The reserved port mask is not the only detail to watch here: the property comparison takes a
    // flag of its own, fixed to FALSE, and it does not follow report.
    if (!DDS_PropertyQosPolicy_equals(&a.property, &b.property, DDS_BOOLEAN_FALSE)) return "DDS_PropertyQosPolicy";
    if (!DDS_DomainParticipantProtocolQosPolicy_equals(&a.protocol, &b.protocol)) {
        return "DDS_DomainParticipantProtocolQosPolicy";
    }
    if (!DDS_ReceiverPoolQosPolicy_equals(&a.receiver_pool, &b.receiver_pool)) return "DDS_ReceiverPoolQosPolicy";
    if (!DDS_DomainParticipantResourceLimitsQosPolicy_equals(&a.resource_limits, &b.resource_limits)) {
        return "DDS_DomainParticipantResourceLimitsQosPolicy";
    }
    if (!DDS_TransportBuiltinQosPolicy_equals(&a.transport_builtin, &b.transport_builtin)) {
        return "DDS_TransportBuiltinQosPolicy";
    }
    if (!DDS_TypeSupportQosPolicy_equals(&a.type_support, &b.type_support)) return "DDS_TypeSupportQosPolicy";
    if (!DDS_UserDataQosPolicy_equals(&a.user_data, &b.user_data)) return "DDS_UserDataQosPolicy";
    if (!DDS_UserObjectQosPolicy_equals(&a.user_object, &b.user_object)) return "DDS_UserObjectQosPolicy";
    if (!DDS_WireProtocolQosPolicy_equals(&a.wire_protocol, &b.wire_protocol)) return "DDS_WireProtocolQosPolicy";
    return nullptr;
}

// Adds one system property; a failure is reported and the others still go.
void addSystemProperty(DDS_PropertyQosPolicy *policy, const char *name, const char *value) {
    // Failure leads to a warning and not to a return value, so a caller cannot tell from here
    // whether the property is in the list.
    if (DDS_PropertyQosPolicyHelper_add_property(policy, name, value, DDS_BOOLEAN_TRUE) != DDS_RETCODE_OK) {
        ParticipantQosLog_warn(ZUV_LOG_ADD_FAILURE_s, name);
    }
}

// A boolean property read for the header-extension test: an unreadable
// value counts as FALSE and is reported through the template given.
bool headerExtensionSwitch(const DDS_PropertyQosPolicy *policy, const char *name,
                           const ZUVLogMessageTemplate *failureTemplate) {
    DDS_Boolean value = DDS_BOOLEAN_FALSE;
    // Three outcomes are kept apart: a missing property is a quiet FALSE, a value that cannot be
    // read is logged and then FALSE, and a readable one gives its own value.
    const DDS_ReturnCode_t rc =
        DDS_PropertyQosPolicyHelper_lookup_boolean_property(policy, &value, name, DDS_BOOLEAN_FALSE);
    if (rc == DDS_RETCODE_NO_DATA) return false;
    if (rc != DDS_RETCODE_OK) {
        // The public function's name is written out, because __func__ would name this helper in
        // the log.
        DDSLog_exceptionTemplate(SUBMODULE, "DDSDomainParticipantQos_isRtpsHeaderExtensionEnabled", failureTemplate,
                                 "Invalid property \"%s\" value.\n", name);
        return false;
    }
    return value != DDS_BOOLEAN_FALSE;
}

// Asserts one of the limited-bandwidth discovery properties.
bool assertLbedProperty(DDS_PropertyQosPolicy *policy, const char *name, const char *value) {
    // Returns false after logging, and leaves it to the caller to take back the properties
    // asserted before this one.
    if (DDS_PropertyQosPolicyHelper_assert_property(policy, name, value, DDS_BOOLEAN_FALSE) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_DomainParticipantQos_assertLBEDProperties",
                                 ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE, "LBED property %s", name);
        return false;
    }
    return true;
}

void removeLbedProperty(DDS_PropertyQosPolicy *policy, const char *name) {
    // A failed removal is only a warning. The caller is already on its way to returning FALSE, and
    // any further removals should still be tried.
    if (DDS_PropertyQosPolicyHelper_remove_property(policy, name) != DDS_RETCODE_OK) {
        DDSLog_warnTemplate(SUBMODULE, "DDS_DomainParticipantQos_assertLBEDProperties",
                            ZUV_LOG_FAILED_TO_REMOVE_TEMPLATE, "LBED property %s", name);
    }
}

bool hasExtraInitialPeers(const ZUVXMLSaveContext *ctx) {
    // The context holds the peers as an untyped pointer, and this cast fixes their type as a
    // DDS_StringSeq. A null pointer and an empty sequence both mean that there are no extra peers.
    const auto *peers = static_cast<const DDS_StringSeq *>(ctx->additionalPeers);
    return peers != nullptr && DDS_StringSeq_get_length(peers) > 0;
}

// Gives the typed save the untyped signature that the text descriptor asks for, and passes no
// element name.
void saveParticipantQos(const void *qos, const void *base, ZUVXMLSaveContext *ctx, const DDS_QosPrintFormat *format) {
    DDS_DomainParticipantQos_save(static_cast<const ParticipantQos *>(qos), static_cast<const ParticipantQos *>(base),
                                  nullptr, ctx, format);
}

DDS_ReturnCode_t participantQosToString(const void *qos, char *buffer, DDS_UnsignedLong *size) {
    return DDS_DomainParticipantQos_to_string(static_cast<const ParticipantQos *>(qos), buffer, size);
}

// Used by to_string, print and log alike, so they all go through the same save function and the
// same type name.
const QosTextType kParticipantQosText = {kParticipantTypeName, saveParticipantQos, SUBMODULE};

}  // namespace

extern "C" {

// Filled by a function call during dynamic initialization, and zero until that has run. Static
// initializers in other source files must not rely on its values, as their order relative to this
// one is not fixed.
const DDS_DomainParticipantQos DDS_PARTICIPANT_QOS_DEFAULT = initialImage();
// Takes only the address of the image, so the pointer is valid from the start even while the image
// itself is still being filled.
const DDS_DomainParticipantQos *const DDS_DOMAINPARTICIPANT_QOS_PRINT_ALL = &DDS_PARTICIPANT_QOS_DEFAULT;

// ---- Life cycle ------------------------------------------------------------------

DDS_ReturnCode_t DDS_DomainParticipantQos_initialize(ParticipantQos *self) {
    if (participantQosBadParameter(self, "self", __func__)) return DDS_RETCODE_BAD_PARAMETER;
    // Copies the image byte by byte, which sets all the plain members in one step. Whatever the
    // record held before is overwritten without being released.
    std::memcpy(static_cast<void *>(self), &DDS_PARTICIPANT_QOS_DEFAULT, sizeof *self);
    // The members from here on own memory, and the copied bytes could make them refer to the
    // image's storage. Initializing each again gives the record its own empty state. The list
    // names the same members as finalize, and a new owning member belongs in both.
    DDS_UserDataQosPolicy_initialize(&self->user_data);
    DDS_TransportUnicastQosPolicy_initialize(&self->default_unicast);
    DDS_DiscoveryQosPolicy_initialize(&self->discovery);
    DDS_EventQosPolicy_initialize(&self->event);
    DDS_ReceiverPoolQosPolicy_initialize(&self->receiver_pool);
    DDS_DatabaseQosPolicy_initialize(&self->database);
    DDS_PropertyQosPolicy_initialize(&self->property);
    DDS_EntityNameQosPolicy_initialize(&self->participant_name);
    DDS_TransportMulticastMappingQosPolicy_initialize(&self->multicast_mapping);
    DDS_DiscoveryConfigQosPolicy_initialize(&self->discovery_config);
    DDS_PartitionQosPolicy_initialize(&self->partition);
    return DDS_RETCODE_OK;
}

// Goes further than initialize: policies are asked for their defaults, and the property list
// receives the system properties. The discovery defaults are the one step here whose failure is
// passed back to the caller.
DDS_ReturnCode_t DDS_DomainParticipantQos_get_defaultI(ParticipantQos *self) {
    if (participantQosBadParameter(self, "self", __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_UserDataQosPolicy_get_default(&self->user_data);
    self->entity_factory.autoenable_created_entities = DDS_BOOLEAN_TRUE;
    DDS_WireProtocolQosPolicy_get_default(&self->wire_protocol);
    self->transport_builtin.mask = DDS_TRANSPORTBUILTIN_MASK_DEFAULT;
    DDS_TransportUnicastQosPolicy_initialize(&self->default_unicast);
    const DDS_ReturnCode_t rc = DDS_DiscoveryQosPolicy_get_default(&self->discovery);
    // On this path the user data, entity factory, wire protocol, built-in transports and default
    // unicast are already set, while the resource limits and everything after them keep their
    // earlier contents.
    if (rc != DDS_RETCODE_OK) return rc;
    DDS_DomainParticipantResourceLimitsQosPolicy_get_default(&self->resource_limits);
    DDS_EventQosPolicy_get_default(&self->event);
    DDS_ReceiverPoolQosPolicy_get_default(&self->receiver_pool);
    DDS_DatabaseQosPolicy_get_default(&self->database);
    DDS_DiscoveryConfigQosPolicy_get_default(&self->discovery_config);
    DDS_UserObjectQosPolicy_get_default(&self->user_object);
    DDS_ExclusiveAreaQosPolicy_get_default(&self->exclusive_area);
    DDS_PropertyQosPolicy_get_default(&self->property);
    DDS_EntityNameQosPolicy_get_default(&self->participant_name);
    DDS_TransportMulticastMappingQosPolicy_initialize(&self->multicast_mapping);
    DDS_ServiceQosPolicy_get_default(&self->service);
    DDS_DomainParticipantProtocolQosPolicy_get_default(&self->protocol);
    DDS_TypeSupportQosPolicy_get_default(&self->type_support);
    // Has to follow the property policy's own defaults above. Called earlier, the additions would
    // be lost when that policy is set to its default.
    DDS_DomainParticipantQos_add_system_propertiesI(&self->property);
    DDS_PartitionQosPolicy_initialize(&self->partition);
    return DDS_RETCODE_OK;
}

// Each item is looked up and added by itself. One that the platform cannot supply is passed over
// without a message, and the remaining ones are still tried.
void DDS_DomainParticipantQos_add_system_propertiesI(DDS_PropertyQosPolicy *policy) {
    if (participantQosBadParameter(policy, "policy", __func__)) return;
    char buffer[1024];
    // The same buffer serves all the lookups except the process id, so each value has to be handed
    // over before the next lookup writes over it.
    if (ZUVOsapiHost_getHostName(buffer, sizeof buffer)) {
        addSystemProperty(policy, DDS_SYS_INFO_HOSTNAME_PROPERTY, buffer);
    }
    char pid[100];
    const int n = std::snprintf(pid, sizeof pid, "%llu", static_cast<unsigned long long>(ZUVOsapiProcess_getId()));
    // snprintf returns the length it needed, without the terminator. An id of 4242 gives 4 and is
    // added; a negative result means an error, and 100 or more would mean that the text was cut
    // off in the 100-byte array.
    if (n >= 1 && n <= 99) addSystemProperty(policy, DDS_SYS_INFO_PROCESS_ID_PROPERTY, pid);
    if (ZUVOsapiProcess_getExecutableFilePath(buffer, sizeof buffer)) {
        addSystemProperty(policy, DDS_SYS_INFO_EXECUTABLE_FILEPATH_PROPERTY, buffer);
    }
    if (ZUVOsapiSystem_getTargetName(buffer, sizeof buffer)) {
        addSystemProperty(policy, DDS_SYS_INFO_TARGET_PROPERTY, buffer);
    }
    if (ZUVOsapiProcess_getCreationTimestamp(buffer, sizeof buffer)) {
        addSystemProperty(policy, DDS_SYS_INFO_CREATION_TIMESTAMP_PROPERTY, buffer);
    }
    if (ZUVOsapiProcess_getExecutionTimestamp(buffer, sizeof buffer)) {
        addSystemProperty(policy, DDS_SYS_INFO_EXECUTION_TIMESTAMP_PROPERTY, buffer);
    }
    if (ZUVOsapiProcess_getUserName(buffer, sizeof buffer)) {
        addSystemProperty(policy, DDS_SYS_INFO_USERNAME_PROPERTY, buffer);
    }
}

// Releases the members that initialize sets up separately. The others have no finalize call here,
// so a member that begins to own memory must be added to this list.
DDS_ReturnCode_t DDS_DomainParticipantQos_finalize(ParticipantQos *self) {
    if (participantQosBadParameter(self, "self", __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_UserDataQosPolicy_finalize(&self->user_data);
    DDS_TransportUnicastQosPolicy_finalize(&self->default_unicast);
    DDS_DiscoveryQosPolicy_finalize(&self->discovery);
    DDS_EventQosPolicy_finalize(&self->event);
    DDS_ReceiverPoolQosPolicy_finalize(&self->receiver_pool);
    DDS_DatabaseQosPolicy_finalize(&self->database);
    DDS_PropertyQosPolicy_finalize(&self->property);
    DDS_EntityNameQosPolicy_finalize(&self->participant_name);
    DDS_TransportMulticastMappingQosPolicy_finalize(&self->multicast_mapping);
    DDS_DiscoveryConfigQosPolicy_finalize(&self->discovery_config);
    DDS_PartitionQosPolicy_finalize(&self->partition);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DomainParticipantQos_copy(ParticipantQos *out, const ParticipantQos *in) {
    if (participantQosBadParameter(out, "out", __func__) || participantQosBadParameter(in, "in", __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Passes TRUE, so the public copy takes the user data along. Callers that want to leave it out
    // use copyI.
    return DDS_DomainParticipantQos_copyI(out, in, DDS_BOOLEAN_TRUE);
}

DDS_ReturnCode_t DDS_DomainParticipantQos_copyI(ParticipantQos *out, const ParticipantQos *in,
                                                DDS_Boolean copy_user_data) {
    // Nothing to do when both are the same record, and the policy copies below never meet the same
    // object as source and target.
    if (out == in) return DDS_RETCODE_OK;
    // Every member copy reports its own failure: the record copied so far
    // stays (finalizable), the rest is not touched.
    auto failed = [](const char *member) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantQos_copyI", DDS_LOG_COPY_FAILURE_s, member);
        return DDS_RETCODE_ERROR;
    };
    // These members are copied by plain assignment, as are the resource limits, user object,
    // exclusive area and protocol further down. If one of them came to own memory, it would need a
    // copy function to avoid sharing it.
    out->entity_factory = in->entity_factory;
    out->wire_protocol = in->wire_protocol;
    out->transport_builtin = in->transport_builtin;
    if (DDS_TransportUnicastQosPolicy_copy(&out->default_unicast, &in->default_unicast) == nullptr) {
        return failed("default_unicast");
    }
    if (DDS_DiscoveryQosPolicy_copy(&out->discovery, &in->discovery) == nullptr) return failed("discovery");
    out->resource_limits = in->resource_limits;
    if (DDS_EventQosPolicy_copy(&out->event, &in->event) == nullptr) return failed("event");
    if (DDS_ReceiverPoolQosPolicy_copy(&out->receiver_pool, &in->receiver_pool) == nullptr) {
        return failed("receiver_pool");
    }
    // An example of a copy cut short: if this one fails, out already has the new discovery,
    // resource limits, event and receiver pool, but keeps its old discovery configuration,
    // property list and everything else below.
    if (DDS_DatabaseQosPolicy_copy(&out->database, &in->database) == nullptr) return failed("database");
    if (DDS_DiscoveryConfigQosPolicy_copy(&out->discovery_config, &in->discovery_config) == nullptr) {
        return failed("discovery_config");
    }
    out->user_object = in->user_object;
    out->exclusive_area = in->exclusive_area;
    if (DDS_EntityNameQosPolicy_copy(&out->participant_name, &in->participant_name) == nullptr) {
        return failed("participant_name");
    }
    if (DDS_TransportMulticastMappingQosPolicy_copy(&out->multicast_mapping, &in->multicast_mapping) == nullptr) {
        return failed("multicast_mapping");
    }
    if (DDS_ServiceQosPolicy_copy(&out->service, &in->service) == nullptr) return failed("service");
    out->protocol = in->protocol;
    if (DDS_PartitionQosPolicy_copy(&out->partition, &in->partition) == nullptr) return failed("partition");
    // The flag is tested first. When it is false, the user data copy is not called at all and out
    // keeps the user data it had.
    if (copy_user_data && DDS_UserDataQosPolicy_copy(&out->user_data, &in->user_data) == nullptr) {
        return failed("user_data");
    }
    if (DDS_PropertyQosPolicy_copy(&out->property, &in->property) == nullptr) return failed("property");
    if (DDS_TypeSupportQosPolicy_copy(&out->type_support, &in->type_support) == nullptr) {
        return failed("type_support");
    }
    return DDS_RETCODE_OK;
}

DDS_Boolean DDS_DomainParticipantQos_equals(const ParticipantQos *left, const ParticipantQos *right) {
    // Reports a difference. The save below calls firstDifference directly with FALSE, since a
    // difference from the base is nothing unusual there.
    return DDS_DomainParticipantQos_equals_w_params(left, right, DDS_BOOLEAN_TRUE);
}

DDS_Boolean DDS_DomainParticipantQos_equals_w_params(const ParticipantQos *left, const ParticipantQos *right,
                                                     DDS_Boolean report) {
    // Equal only if both are null. A single null pointer gives FALSE without naming a policy, as
    // there is no second record to compare.
    if (left == nullptr || right == nullptr) return toBoolean(left == right);
    const char *different = firstDifference(*left, *right, report);
    if (different == nullptr) return DDS_BOOLEAN_TRUE;
    if (report) reportUnequal("DDS_DomainParticipantQos_equals_w_params", different);
    return DDS_BOOLEAN_FALSE;
}

// ---- Security, header extension, limited-bandwidth discovery -----------------------

DDS_Boolean DDS_DomainParticipantQos_is_security_enabled(const ParticipantQos *self) {
    if (participantQosBadParameter(self, "self", __func__)) return DDS_BOOLEAN_FALSE;
    // The presence of the property is what counts. Its value is not read, so any text stored under
    // that name makes the answer TRUE.
    return toBoolean(DDS_PropertyQosPolicyHelper_lookup_property(&self->property, DDS_SECURITY_LOAD_PLUGIN_PROPERTY) !=
                     nullptr);
}

// The answer is TRUE as soon as one feature needs the extension: message length, timestamp, or a
// checksum kind that is carried there. The two switches are asked first, and the checksum settings
// matter only when both are off.
DDS_Boolean DDSDomainParticipantQos_isRtpsHeaderExtensionEnabled(const ParticipantQos *self) {
    if (participantQosBadParameter(self, "self", __func__)) return DDS_BOOLEAN_FALSE;
    // The second switch is read only if the first is off. With message length enabled, an
    // unreadable timestamp value is neither looked at nor logged.
    if (headerExtensionSwitch(&self->property, kMessageLengthProperty, ZUV_LOG_FAILED_TO_GET_TEMPLATE) ||
        headerExtensionSwitch(&self->property, kTimestampProperty, ZUV_LOG_CONFIG_FAILURE_TEMPLATE)) {
        return DDS_BOOLEAN_TRUE;
    }
    // Without checksum computation the kind property has no effect, whatever it says.
    if (!self->wire_protocol.compute_crc) return DDS_BOOLEAN_FALSE;
    const DDS_Property_t *kind = DDS_PropertyQosPolicyHelper_lookup_property(&self->property, kCrcKindProperty);
    // With checksums on and no kind chosen, the extension counts as enabled.
    if (kind == nullptr) return DDS_BOOLEAN_TRUE;
    const char *value = kind->value != nullptr ? kind->value : "";
    // Only the kinds in this list lead to TRUE. With checksums on, "CRC_64" matches the second
    // entry, while a name outside the list runs through the loop and ends at FALSE.
    for (const char *carried : {"CRC_32", "CRC_64", "CRC_128"}) {
        if (REDAString_iCompare(value, carried) == 0) return DDS_BOOLEAN_TRUE;
    }
    return DDS_BOOLEAN_FALSE;
}

// Sets three properties that belong together: the library, its create function and the plug-in to
// load. If a later one fails, the earlier ones are removed, so that the list is not left with half
// of the setup.
DDS_Boolean DDS_DomainParticipantQos_assertLBEDProperties(DDS_PropertyQosPolicy *policy) {
    if (participantQosBadParameter(policy, "policy", __func__)) return DDS_BOOLEAN_FALSE;
    if (!assertLbedProperty(policy, kLbedLibraryProperty, "zuvlbedisc")) return DDS_BOOLEAN_FALSE;
    if (!assertLbedProperty(policy, kLbedCreateFunctionProperty, "DDS_LBEDiscoveryPlugin_create")) {
        removeLbedProperty(policy, kLbedLibraryProperty);
        return DDS_BOOLEAN_FALSE;
    }
    // The load property comes last, after the library and create function it depends on. If it
    // cannot be set, both of those are taken out again.
    if (!assertLbedProperty(policy, DDS_LBED_LOAD_PLUGINS_PROPERTY, DDS_LBED_PLUGIN_NAME)) {
        removeLbedProperty(policy, kLbedLibraryProperty);
        removeLbedProperty(policy, kLbedCreateFunctionProperty);
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// ---- XML text ----------------------------------------------------------------------

void DDS_DomainParticipantQos_save(const ParticipantQos *self, const ParticipantQos *base, const char *name,
                                   ZUVXMLSaveContext *context, const DDS_QosPrintFormat *format) {
    // Missing arguments and an earlier error in the context are passed over silently. A caller
    // learns of a failure from the context, not from this function.
    if (self == nullptr || context == nullptr || context->error != 0) return;
    // Without a format the private members stay hidden. The flag goes on to several policies below
    // and also decides whether some of them are offered at all.
    const DDS_Boolean printPrivate = format != nullptr ? format->print_private : DDS_BOOLEAN_FALSE;
    QosElementFrame frame("domain_participant_qos", name, context, format);
    // The reserved port mask takes no part in the comparison of values but
    // is written all the same.
    if (base == nullptr || firstDifference(*self, *base, DDS_BOOLEAN_FALSE) != nullptr ||
        self->wire_protocol.rtps_reserved_port_mask != base->wire_protocol.rtps_reserved_port_mask) {
        // Each policy receives its counterpart from the base, and baseOf is given the base even
        // when it is null. The order of the calls is the order of the elements in the XML.
        DDS_UserDataQosPolicy_save(&self->user_data, baseOf(base, &ParticipantQos::user_data), context);
        DDS_EntityFactoryQosPolicy_save(&self->entity_factory, baseOf(base, &ParticipantQos::entity_factory), context);
        DDS_WireProtocolQosPolicy_save(&self->wire_protocol, baseOf(base, &ParticipantQos::wire_protocol), context);
        DDS_TransportBuiltinQosPolicy_save(&self->transport_builtin, baseOf(base, &ParticipantQos::transport_builtin),
                                           context);
        DDS_TransportUnicastQosPolicy_save("default_unicast", &self->default_unicast,
                                           baseOf(base, &ParticipantQos::default_unicast), context);
        // Without a base this is false, so the discovery policy is then always offered.
        const bool discoveryEqual =
            base != nullptr && DDS_DiscoveryQosPolicy_equals(&self->discovery, &base->discovery);
        const bool extraPeers = hasExtraInitialPeers(context);
        if (!discoveryEqual || extraPeers) {
            // Peers collected while saving go out even when the policy
            // itself matches the base.
            DDS_DiscoveryQosPolicy_save(&self->discovery,
                                        discoveryEqual ? nullptr : baseOf(base, &ParticipantQos::discovery), context);
        }
        DDS_DomainParticipantResourceLimitsQosPolicy_save(
            &self->resource_limits, baseOf(base, &ParticipantQos::resource_limits), printPrivate, context);
        DDS_EventQosPolicy_save(&self->event, baseOf(base, &ParticipantQos::event), printPrivate, context);
        DDS_ReceiverPoolQosPolicy_save(&self->receiver_pool, baseOf(base, &ParticipantQos::receiver_pool), printPrivate,
                                       context);
        DDS_DatabaseQosPolicy_save(&self->database, baseOf(base, &ParticipantQos::database), printPrivate, context);
        DDS_DiscoveryConfigQosPolicy_save(&self->discovery_config, baseOf(base, &ParticipantQos::discovery_config),
                                          printPrivate, context);
        // The exclusive area, service and protocol policies are measured against the initial image
        // to decide whether they are offered. The base is passed on to their save functions but
        // plays no part in that decision.
        const ParticipantQos &image = DDS_PARTICIPANT_QOS_DEFAULT;
        if (printPrivate || !DDS_ExclusiveAreaQosPolicy_equals(&self->exclusive_area, &image.exclusive_area)) {
            DDS_ExclusiveAreaQosPolicy_save(&self->exclusive_area, baseOf(base, &ParticipantQos::exclusive_area),
                                            DDS_BOOLEAN_TRUE, printPrivate, context);
        }
        DDS_PropertyQosPolicy_save(&self->property, baseOf(base, &ParticipantQos::property), context);
        DDS_EntityNameQosPolicy_save("participant_name", &self->participant_name,
                                     baseOf(base, &ParticipantQos::participant_name), context);
        DDS_TransportMulticastMappingQosPolicy_save(&self->multicast_mapping,
                                                    baseOf(base, &ParticipantQos::multicast_mapping), context);
        if (printPrivate || !DDS_ServiceQosPolicy_equals(&self->service, &image.service)) {
            DDS_ServiceQosPolicy_save(&self->service, baseOf(base, &ParticipantQos::service), DDS_BOOLEAN_TRUE,
                                      context);
        }
        DDS_PartitionQosPolicy_save(&self->partition, baseOf(base, &ParticipantQos::partition), context);
        // The user object has no comparison with the image: it appears only when private members
        // are asked for, whatever its values are.
        if (printPrivate) {
            DDS_UserObjectQosPolicy_save(&self->user_object, baseOf(base, &ParticipantQos::user_object),
                                         DDS_BOOLEAN_TRUE, context);
        }
        if (printPrivate || !DDS_DomainParticipantProtocolQosPolicy_equals(&self->protocol, &image.protocol)) {
            DDS_DomainParticipantProtocolQosPolicy_save(&self->protocol, baseOf(base, &ParticipantQos::protocol),
                                                        DDS_BOOLEAN_TRUE, context);
        }
        DDS_TypeSupportQosPolicy_save(&self->type_support, baseOf(base, &ParticipantQos::type_support), context);
    }
}

DDS_ReturnCode_t DDS_DomainParticipantQos_to_string_w_params(const ParticipantQos *self, char *buffer,
                                                             DDS_UnsignedLong *size, const ParticipantQos *base,
                                                             const DDS_QosPrintFormat *format) {
    // The tests run from left to right and stop at the first null, so one argument is named. The
    // buffer is not among them and goes to renderQosText as the caller gave it.
    if (participantQosBadParameter(self, "self", __func__) ||
        participantQosBadParameter(size, "string_size", __func__) ||
        participantQosBadParameter(format, "format", __func__) || participantQosBadParameter(base, "base", __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Recognized by address, not by value. The sentinel turns into a null base, so the save has
    // nothing to compare with and offers the whole record.
    const ParticipantQos *against = base == DDS_DOMAINPARTICIPANT_QOS_PRINT_ALL ? nullptr : base;
    return renderQosText(kParticipantQosText, self, against, buffer, size, format, __func__);
}

DDS_ReturnCode_t DDS_DomainParticipantQos_to_string(const ParticipantQos *self, char *buffer, DDS_UnsignedLong *size) {
    if (participantQosBadParameter(self, "self", __func__) ||
        participantQosBadParameter(size, "string_size", __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Its values match the image, but it lives at another address, so it is taken as an ordinary
    // base and the text shows differences. System properties added by get_defaultI are not in this
    // base.
    ParticipantQos initial;
    // A failure here returns before any text is produced, and without finalizing the record that
    // could not be set up.
    if (DDS_DomainParticipantQos_initialize(&initial) != DDS_RETCODE_OK) {
        ParticipantQosLog_exception(DDS_LOG_INITIALIZE_FAILURE_s, "DDS_DomainParticipantQos defaultQos");
        return DDS_RETCODE_ERROR;
    }
    const DDS_QosPrintFormat format = DDS_QosPrintFormat_INITIALIZER;
    const DDS_ReturnCode_t result = DDS_DomainParticipantQos_to_string_w_params(self, buffer, size, &initial, &format);
    if (result != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "%s",
                                 "Failed to obtain string for DDS_DomainParticipantQos object");
    }
    // The result is kept in a variable so that the temporary record can be finalized on success
    // and failure before it is returned.
    DDS_DomainParticipantQos_finalize(&initial);
    return result;
}

DDS_ReturnCode_t DDS_DomainParticipantQos_print(const ParticipantQos *self) {
    if (participantQosBadParameter(self, "self", __func__)) return DDS_RETCODE_BAD_PARAMETER;
    // Works through the callback, which calls to_string, so what is printed is the record's text
    // against the initial values.
    return printQosText(kParticipantQosText, self, participantQosToString, __func__);
}

DDS_ReturnCode_t DDS_DomainParticipantQos_log(const ParticipantQos *self) {
    if (participantQosBadParameter(self, "self", __func__)) return DDS_RETCODE_BAD_PARAMETER;
    // Unlike the factory record, this one passes the participant's name policy to the log helper
    // along with the text callback.
    return logEntityQosText(kParticipantQosText, self, participantQosToString, self->participant_name, __func__);
}

const ParticipantQos *DDS_DomainParticipantQos_get_print_all_sentinelI(void) {
    // Gives out the image's own address, the only pointer that to_string_w_params takes as a
    // request for the complete record.
    return DDS_DOMAINPARTICIPANT_QOS_PRINT_ALL;
}

}  // extern "C"
