// The data reader QoS into and out of the core's reader property, and the
// preparation and release of the property's buffers.
#include <algorithm>
#include <cstring>

#include "dds_c/dds_c_datareader_qos.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qos/endpoint_qos_core.h"
#include "qos/endpoint_topic.h"
#include "qos/entity_qos.h"

// Converts a data reader's QoS record to the core's property and back, one policy at a time, and
// gives up at the first checked step that fails. On the way in, the reader kind is settled first
// and the plain policies follow. Then come the transport aliases and the multicast policy, which
// must be in place before the locators are computed from them. The settings that depend on the
// topic's type come near the end. Separate functions size the property's buffers and release them,
// either through the policies' own finalizers or by freeing the arrays directly.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

using namespace qolv::qos;

namespace {

using ReaderQos = DDS_DataReaderQos;

// Object ids of the built-in readers that keep no per-writer state.
constexpr DDS_UnsignedLong kParticipantBootstrapReader = 0x00010087;
constexpr DDS_UnsignedLong kParticipantAnnouncementReader = 0x000100c7;
constexpr DDS_UnsignedLong kLocatorPingReader = 0x00020187;
// Object-id kinds with this bit are the built-in and meta kinds.
constexpr DDS_UnsignedLong kBuiltinKindBit = 0x80;

// The name alone is not enough: isolated() also looks at the value stored under it.
const char kIsolatedProperty[] = "dds.data_reader.is_isolated";
// The kind of a reader, from its protocol policy and object id.  Of the
// stateless readers only the participant stateless-message reader and the
// participant bootstrap reader (not run by this build, which is logged)
// are accepted.
DDS_ReturnCode_t readerKindToCore(const ReaderQos &q, DDS_UnsignedLong objectId, PRESPsReaderProperty *p,
                                  const char *method) {
    // The built-in mark depends on the id alone and is set before the protocol check, so a reader
    // that is not stateless can get it too. For example, 0x000100c7 & 0x80 is 0x80 and sets it,
    // while an id ending in 0x07 leaves the field as the caller had it.
    if ((objectId & kBuiltinKindBit) != 0) p->builtinEndpoint = 1;
    // For any other reader the kind bits in endpointFlags stay as they were, and the object id is
    // not checked against the cases below.
    if (!DDS_DataReaderProtocolQosPolicy_is_stateless_reader(&q.protocol)) return DDS_RETCODE_OK;
    // Clearing the whole kind mask first replaces an earlier kind instead of mixing its bits with
    // the stateless one. Flags outside the mask survive.
    p->endpointFlags = (p->endpointFlags & ~PRES_ENDPOINT_KIND_MASK) | PRES_ENDPOINT_KIND_STATELESS;
    switch (objectId) {
        case kParticipantBootstrapReader:
            DDSLog_exception(SUBMODULE, method, DDS_LOG_UNSUPPORTED_s, "SPDP2 participant bootstrap reader");
            return DDS_RETCODE_OK;
        case kParticipantStatelessMessageReader:
            // This is the only case that names a peer, the writer of the same stateless-message
            // pair.
            p->peerObjectId = kParticipantStatelessMessageWriter;
            return DDS_RETCODE_OK;
        // Unlike the bootstrap reader, this one stops the conversion: the caller returns the error
        // before any policy has been converted.
        case kParticipantAnnouncementReader:
            DDSLog_exception(SUBMODULE, method, DDS_LOG_UNSUPPORTED_s, "spdp participant reader");
            return DDS_RETCODE_ERROR;
        case kLocatorPingReader:
            DDSLog_exception(SUBMODULE, method, DDS_LOG_UNSUPPORTED_s, "locator ping reader");
            return DDS_RETCODE_ERROR;
        // A stateless protocol policy under any other object id, an ordinary user reader's
        // included, is refused here.
        default: DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "object-id"); return DDS_RETCODE_ERROR;
    }
}

// True when the reader carries the property with the value true, yes or 1. The two words are
// compared with REDAString_iCompare, while 1 must match exactly. A missing property, a null value
// or other text such as "on" means not isolated.
bool isolated(const ReaderQos &q) {
    const DDS_Property_t *p = DDS_PropertyQosPolicyHelper_lookup_property(&q.property, kIsolatedProperty);
    return p != nullptr && p->value != nullptr &&
           (REDAString_iCompare(p->value, "true") == 0 || REDAString_iCompare(p->value, "yes") == 0 ||
            std::strcmp(p->value, "1") == 0);
}

// The multicast setting the participant's multicast mapping chooses for the
// topic, on the receive port the reader asked for.
bool mappedMulticast(DDS_DomainParticipant *participant, const char *topicName, DDS_Long receivePort,
                     DDS_TransportMulticastQosPolicy *out) {
    // The mapping belongs to a participant and is looked up by topic name, so without either there
    // is nothing to map. The null checks come first, so the output is not resized in that case.
    // Otherwise it is sized to a single setting, the one filled in below.
    if (participant == nullptr || topicName == nullptr ||
        !DDS_TransportMulticastSettingsSeq_ensure_length(&out->value, 1, 1)) {
        return false;
    }
    out->kind = DDS_AUTOMATIC_TRANSPORT_MULTICAST_QOS;
    DDS_TransportMulticastSettings_t *setting = DDS_TransportMulticastSettingsSeq_get_reference(&out->value, 0);
    // The port goes in before the mapping call, which receives the same setting to complete. A
    // failure after this point leaves the output partly filled, which is why resolveMulticast
    // resets it.
    setting->receive_port = receivePort;
    DDS_DomainParticipantQos participantQos;
    if (DDS_DomainParticipantQos_initialize(&participantQos) != DDS_RETCODE_OK) return false;
    // The mapping is consulted only if the participant's QoS could be read. The outcome is kept in
    // a variable instead of being returned at once, so that participantQos is finalized on success
    // and failure alike.
    const bool mapped =
        DDS_DomainParticipant_get_qosI(participant, &participantQos, DDS_BOOLEAN_TRUE) == DDS_RETCODE_OK &&
        DDS_TransportMulticastMappingQosPolicy_to_TransportMulticastSettings(&participantQos.multicast_mapping,
                                                                             topicName, setting) == 0;
    DDS_DomainParticipantQos_finalize(&participantQos);
    return mapped;
}

// The multicast policy the reader keeps: its own, unless its first setting
// asks for an address from the participant's multicast mapping.
DDS_ReturnCode_t resolveMulticast(const ReaderQos &q, DDS_TransportMulticastQosPolicy *out, const char *topicName,
                                  DDS_DomainParticipant *participant, const char *method) {
    // Only the first setting is examined. If it asks for the mapping, the mapping's single setting
    // takes the place of the whole list and any further settings are not carried over. If it holds
    // an explicit address, the policy is copied as a whole.
    if (DDS_TransportMulticastSettingsSeq_get_length(&q.multicast.value) > 0) {
        const DDS_TransportMulticastSettings_t *first =
            DDS_TransportMulticastSettingsSeq_get_reference(&q.multicast.value, 0);
        const char *address = first->receive_address;
        // A null address and an empty one are treated alike, and they ask for the mapping only
        // when the policy's kind is automatic. The word AUTOMATIC asks for it whatever the kind.
        // It is matched with strcmp, so "automatic" in lower case is taken as an explicit address.
        const bool empty = address == nullptr || address[0] == '\0';
        if ((address != nullptr && std::strcmp(address, "AUTOMATIC") == 0) ||
            (empty && q.multicast.kind == DDS_AUTOMATIC_TRANSPORT_MULTICAST_QOS)) {
            if (!mappedMulticast(participant, topicName, first->receive_port, out)) {
                // Finalizing and initializing again discards what mappedMulticast had written, so
                // the caller gets back a policy in its initial state instead of one with an
                // unfinished setting.
                DDS_TransportMulticastQosPolicy_finalize(out);
                DDS_TransportMulticastQosPolicy_initialize(out);
                DDSLog_exception(SUBMODULE, method, DDS_LOG_MULTICAST_TRANSPORT_LOCATORS);
                return DDS_RETCODE_ERROR;
            }
            return DDS_RETCODE_OK;
        }
    }
    // An empty settings list also ends up here, so the output then takes over the reader's own
    // policy, its kind included.
    if (DDS_TransportMulticastQosPolicy_copy(out, &q.multicast) == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "multicast");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

}  // namespace

extern "C" {

// Fills the property from the QoS and writes the resolved multicast policy to multicast, which
// belongs to the caller and must already be initialized because it is resized or copied into. The
// participant and the topic may be null. The first error is returned and nothing is rolled back:
// fields converted before it stay written, so the property should not be used after a failure.
DDS_ReturnCode_t DDS_DataReaderQos_to_presentation_qos(const ReaderQos *self,
                                                       DDS_TransportMulticastQosPolicy *multicast,
                                                       PRESPsReaderProperty *property, const char *topic_name,
                                                       DDS_DomainParticipant *participant, DDS_UnsignedLong object_id,
                                                       DDS_TopicDescription *topic) {
    // An automatic multicast address comes from the participant's mapping.
    // Without a topic the type is taken to allow XCDR and XCDR2.
    if (nullConversionArguments(self, property, __func__) ||
        badParameter(multicast, "multicast", SUBMODULE, __func__)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const ReaderQos &q = *self;
    PRESPsReaderProperty &p = *property;
    // The kind is settled first so that an unsupported stateless reader is refused early. At that
    // point only builtinEndpoint and endpointFlags can have changed.
    DDS_ReturnCode_t rc = readerKindToCore(q, object_id, property, __func__);
    if (rc != DDS_RETCODE_OK) return rc;

    // Each converter's return code passes through set together with the policy's name, and a false
    // result ends the function with set.result(). The || chains below stop at the first failure,
    // so the policies after it in a chain are not converted.
    ConversionSteps set(DDS_LOG_SET_FAILURE_s, SUBMODULE, __func__);
    if (!set(DDS_DurabilityQosPolicy_to_presentation_qos_policy(&q.durability, &p.durability), "durability")) {
        return set.result();
    }
    toNtp(q.deadline.period, &p.deadline);
    toNtp(q.latency_budget.duration, &p.latencyBudget);
    if (!set(DDS_LivelinessQosPolicy_to_presentation_qos_policy(&q.liveliness, &p.liveliness), "liveliness") ||
        !set(DDS_ReliabilityQosPolicy_to_presentation_qos_policy(&q.reliability, &p.reliability), "reliability")) {
        return set.result();
    }
    // This has to follow the reliability conversion, which would otherwise overwrite the forced
    // kind with the one in the QoS. An isolated reader is therefore best effort even if its QoS
    // asks for reliable delivery. The other reliability fields stay as converted.
    if (isolated(q)) {
        p.reliability.kind = PRES_BEST_EFFORT_RELIABILITY_QOS;
        p.instanceStateRecovery = 0;
    }
    if (!set(DDS_DestinationOrderQosPolicy_to_presentation_qos_policy(&q.destination_order, &p.destinationOrder),
             "destination_order") ||
        !set(DDS_HistoryQosPolicy_to_presentation_qos_policy(&q.history, &p.history), "history") ||
        !set(DDS_ResourceLimitsQosPolicy_to_presentation_qos_policy(&q.resource_limits, &p.resourceLimits),
             "resource_limits")) {
        return set.result();
    }
    DDS_UserDataQosPolicy_to_presentation_qos_policy(&q.user_data, &p.userData);
    if (!set(DDS_OwnershipQosPolicy_to_presentation_qos_policy(&q.ownership, &p.ownership), "ownership")) {
        return set.result();
    }
    DDS_TimeBasedFilterQosPolicy_to_ntp_time(&q.time_based_filter, &p.timeBasedFilter);
    if (!set(DDS_ReaderDataLifecycleQosPolicy_to_presentation_qos_policy(&q.reader_data_lifecycle,
                                                                         &p.readerDataLifecycle),
             "reader_data_lifecycle")) {
        return set.result();
    }
    DDS_DataReaderResourceLimitsQosPolicy_to_presentation_qos_policy(&q.reader_resource_limits,
                                                                     &p.readerResourceLimits);
    DDS_DataReaderProtocolQosPolicy_to_presentation_qosI(&q.protocol, property);
    // The aliases must be stored before the locators are computed, because the transport helper
    // reads them from the property and not from the QoS.
    rc = DDS_TransportSelectionQosPolicy_AliasList_from_StringSeq(p.enabledTransportAliases,
                                                                  &q.transport_selection.enabled_transports);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_ENABLED_TRANSPORT_ALIASES);
        return rc;
    }
    // The resolved policy, not q.multicast, is what the transport helper receives, so an automatic
    // address has been replaced by the mapped one by then. The step also runs for a disabled
    // participant, which leaves multicast filled in even though no locators are computed yet.
    rc = resolveMulticast(q, multicast, topic_name, participant, __func__);
    if (rc != DDS_RETCODE_OK) return rc;
    // A disabled participant's transports are not up yet: its readers'
    // locators are computed when it enables.
    if (participant != nullptr && DDS_Entity_is_enabled(DDS_DomainParticipant_as_entity(participant)) &&
        !set(DDS_DataReaderQosHelper_transport_qos_policies_to_presentation_qos(
                 property, &q.transport_selection, &q.unicast, multicast, &q.encapsulation, participant,
                 q.protocol.meta_entity, DDS_BOOLEAN_TRUE),
             "transport Qos policies")) {
        return set.result();
    }
    p.typeSupport.pluginData = q.type_support.plugin_data;
    // The converter works on a DDS_Long, so the padding kind travels through a local and is stored
    // only after success. Loading the current value first means that it is kept if the converter
    // leaves the variable alone.
    DDS_Long padding = p.typeSupport.cdrPaddingKind;
    if (!set(DDS_TypeSupportQosPolicy_to_presentation_padding_kind(&q.type_support, &padding), "type_support")) {
        return set.result();
    }
    p.typeSupport.cdrPaddingKind = padding;
    if (!set(DDS_PropertyQosPolicy_to_presentation_qos_policy(&q.property, &p.property), "property") ||
        !set(DDS_DataTagQosPolicy_to_presentation_qos_policy(&q.data_tags, &p.dataTags), "data_tags") ||
        !set(DDS_ServiceQosPolicy_to_presentation_qos_policy(&q.service, &p.service), "service") ||
        !set(DDS_AvailabilityQosPolicy_to_presentation_qos_policy(&q.availability, &p.availability), "availability") ||
        !set(DDS_EntityNameQosPolicy_to_presentation_qos_policy(&q.subscription_name, &p.entityName),
             "subscription_name")) {
        return set.result();
    }
    p.transportPriority = q.transport_priority.value;
    ConversionSteps get(DDS_LOG_GET_FAILURE_s, SUBMODULE, __func__);
    // Encapsulated data of a type that is not FlatData cannot be coerced
    // automatically.
    DDS_DomainParticipant *owner =
        participant != nullptr || topic == nullptr ? participant : DDS_TopicDescription_get_participant(topic);
    // True only for a topic that has at least one encapsulation setting and whose type is not
    // FlatData. The topic test must come first: owner is null when neither participant nor topic
    // was given, and the short circuit then keeps it from being used.
    const bool encapsulated = topic != nullptr &&
                              DDS_TransportEncapsulationSettingsSeq_get_length(&q.encapsulation.value) > 0 &&
                              !DDS_DomainParticipant_is_flat_data_type_plugin(owner, topic);
    if (!get(DDS_TypeConsistencyEnforcementQosPolicy_to_presentation_qos_policy(&q.type_consistency, &p.typeConsistency,
                                                                                toBoolean(encapsulated)),
             "type_consistency")) {
        return get.result();
    }
    DDS_DataRepresentationMask allowed = DDS_DATA_REPRESENTATION_MASK_TOPIC_DEFAULT;
    // This has to run before the representation is converted, because it can replace the default
    // mask with what the topic's type allows. The null argument stands where the consistency check
    // passes a FlatData flag, which is not needed here.
    if (!topicRepresentation(participant, topic, &allowed, nullptr, SUBMODULE, __func__)) return DDS_RETCODE_ERROR;
    if (!get(DDS_DataRepresentationQosPolicy_to_presentation_qos(&q.representation, &p.representation, allowed),
             "data representation")) {
        return get.result();
    }
    // Placed last so that no earlier conversion can turn recovery on again. A reader of such a
    // response topic has it off whatever its QoS asked for.
    if (isInstanceStateResponseTopic(topic_name)) p.instanceStateRecovery = 0;
    return DDS_RETCODE_OK;
}

// Reads the property back into an existing QoS record. The transport selection, unicast, multicast
// and encapsulation policies are not rebuilt from the locators, so self keeps whatever it held for
// them and must be initialized before the call. A failure part-way leaves the record partly
// overwritten.
DDS_ReturnCode_t DDS_DataReaderQos_from_presentation_qos(ReaderQos *self, const PRESPsReaderProperty *property) {
    if (nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    ReaderQos &q = *self;
    const PRESPsReaderProperty &p = *property;
    // Durability is handled before the step checker exists, so its failure code is returned
    // directly and no message is logged here.
    DDS_ReturnCode_t rc = DDS_DurabilityQosPolicy_from_presentation_qos_policy(&q.durability, &p.durability);
    if (rc != DDS_RETCODE_OK) return rc;
    fromNtp(&q.deadline.period, p.deadline);
    fromNtp(&q.latency_budget.duration, p.latencyBudget);
    ConversionSteps get(DDS_LOG_GET_FAILURE_s, SUBMODULE, __func__);
    // The values are those the core holds, not those first asked for. A reader that was isolated
    // on the way in therefore reads back as best effort, even if its original QoS said reliable.
    if (!get(DDS_LivelinessQosPolicy_from_presentation_qos_policy(&q.liveliness, &p.liveliness), "liveliness") ||
        !get(DDS_ReliabilityQosPolicy_from_presentation_qos_policy(&q.reliability, &p.reliability), "reliability") ||
        !get(DDS_DestinationOrderQosPolicy_from_presentation_qos_policy(&q.destination_order, &p.destinationOrder),
             "destination_order") ||
        !get(DDS_HistoryQosPolicy_from_presentation_qos_policy(&q.history, &p.history), "history") ||
        !get(DDS_ResourceLimitsQosPolicy_from_presentation_qos_policy(&q.resource_limits, &p.resourceLimits),
             "resource_limits") ||
        !get(DDS_UserDataQosPolicy_from_presentation_qos_policy(&q.user_data, &p.userData), "user_data") ||
        !get(DDS_OwnershipQosPolicy_from_presentation_qos_policy(&q.ownership, &p.ownership), "ownership")) {
        return get.result();
    }
    DDS_TimeBasedFilterQosPolicy_from_ntp_time(&q.time_based_filter, &p.timeBasedFilter);
    if (!get(DDS_ReaderDataLifecycleQosPolicy_from_presentation_qos_policy(&q.reader_data_lifecycle,
                                                                           &p.readerDataLifecycle),
             "reader_data_lifecycle")) {
        return get.result();
    }
    DDS_DataReaderResourceLimitsQosPolicy_from_presentation_qos_policy(&q.reader_resource_limits,
                                                                       &p.readerResourceLimits);
    DDS_DataReaderProtocolQosPolicy_from_presentation_qosI(&q.protocol, property);
    q.type_support.plugin_data = p.typeSupport.pluginData;
    if (!get(DDS_TypeSupportQosPolicy_from_presentation_padding_kind(&q.type_support, p.typeSupport.cdrPaddingKind),
             "type_support") ||
        !get(DDS_PropertyQosPolicy_from_presentation_qos_policy(&q.property, &p.property), "property") ||
        !get(DDS_DataTagQosPolicy_from_presentation_qos_policy(&q.data_tags, &p.dataTags), "data tags") ||
        !get(DDS_ServiceQosPolicy_from_presentation_qos_policy(&q.service, &p.service), "service") ||
        !get(DDS_AvailabilityQosPolicy_from_presentation_qos_policy(&q.availability, &p.availability),
             "availability") ||
        !get(DDS_EntityNameQosPolicy_from_endpoint_property(&q.subscription_name, &p.entityName),
             "subscription_name")) {
        return get.result();
    }
    q.transport_priority.value = p.transportPriority;
    if (!get(DDS_TypeConsistencyEnforcementQosPolicy_from_presentation_qos_policy(&q.type_consistency,
                                                                                  &p.typeConsistency),
             "type_consistency") ||
        !get(DDS_DataRepresentationQosPolicy_from_presentation_qos(&q.representation, &p.representation),
             "data representation")) {
        return get.result();
    }
    return DDS_RETCODE_OK;
}

// Prepares the variable-length parts of the property. User data, endpoint groups, properties and
// data tags are sized by the caller's maximums, while the entity name and durability steps use the
// fixed DDS_ENTITY_NAME_MAX_LENGTH. The first failure ends the function without releasing what
// earlier steps prepared, so cleaning up after an error is left to the caller.
DDS_ReturnCode_t DDS_DataReaderQos_setup_presentation_qosI(
    ReaderQos *self, PRESPsReaderProperty *property, DDS_Long user_data_max_length, DDS_Long property_list_max_length,
    DDS_Long property_string_max_length, DDS_Long data_tag_list_max_length, DDS_Long data_tag_string_max_length,
    DDS_Long endpoint_group_max_length, DDS_Long endpoint_group_string_max_length) {
    if (nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_ReturnCode_t rc =
        DDS_UserDataQosPolicy_setup_presentation_policyI(&self->user_data, &property->userData, user_data_max_length);
    if (rc != DDS_RETCODE_OK) return rc;
    // The availability and durability steps report success as zero. Any other value is turned into
    // DDS_RETCODE_ERROR instead of being passed on as a return code.
    if (DDS_AvailabilityQosPolicy_setup_presentation_policyI(&property->availability, endpoint_group_max_length,
                                                             endpoint_group_string_max_length) != 0) {
        return DDS_RETCODE_ERROR;
    }
    rc = DDS_EntityNameQosPolicy_setup_presentation_policyI(&self->subscription_name, &property->entityName,
                                                            DDS_ENTITY_NAME_MAX_LENGTH);
    if (rc != DDS_RETCODE_OK) return rc;
    if (DDS_DurabilityQosPolicy_setup_presentation_policy(&self->durability, &property->durability,
                                                          DDS_ENTITY_NAME_MAX_LENGTH) != 0) {
        return DDS_RETCODE_ERROR;
    }
    rc = DDS_PropertyQosPolicy_setup_presentation_policyI(&property->property, property_list_max_length,
                                                          property_string_max_length);
    if (rc != DDS_RETCODE_OK) return rc;
    return DDS_DataTagQosPolicy_setup_presentation_policy(&property->dataTags, data_tag_list_max_length,
                                                          data_tag_string_max_length);
}

// Releases the endpoint groups, names, properties, data tags and durability through each policy's
// own finalizer. A null property is refused with a bad-parameter code.
DDS_ReturnCode_t DDS_DataReaderQos_finalize_presentation_qosI(PRESPsReaderProperty *property) {
    if (badParameter(property, "property", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_AvailabilityQosPolicy_finalize_presentation_policyI(&property->availability);
    DDS_EntityNameQosPolicy_finalize_presentation_policyI(&property->entityName);
    // The result is held back, because returning at once on a failure would leave the data tags
    // and durability unreleased. Only this step decides the return value, and any failure becomes
    // DDS_RETCODE_ERROR.
    const DDS_ReturnCode_t rc = DDS_PropertyQosPolicy_finalize_presentation_policyI(&property->property);
    DDS_DataTagQosPolicy_finalize_presentation_policy(&property->dataTags);
    DDS_DurabilityQosPolicy_finalize_presentation_policy(&property->durability);
    return rc == DDS_RETCODE_OK ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// Frees the property, data tag and endpoint group arrays directly instead of through the policies'
// finalizers. The pointer, maximum and length of each are passed by address, so that freeArray can
// update the three together.
DDS_ReturnCode_t DDS_DataReaderQos_free_presentation_qosI(PRESPsReaderProperty *property) {
    if (badParameter(property, "property", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    freeArray(&property->property.element, &property->property.maximum, &property->property.length);
    freeArray(&property->dataTags.element, &property->dataTags.maximum, &property->dataTags.length);
    freeArray(&property->availability.endpointGroups, &property->availability.maximum, &property->availability.length);
    // The names were copied into buffers of the property's own.
    DDS_EntityNameQosPolicy_finalize_presentation_policyI(&property->entityName);
    return DDS_RETCODE_OK;
}

// Computes the reader's locators from its transport policies and the participant's ports, domain
// id and index. The property's enabledTransportAliases must already be filled, because the
// unicast, multicast and encapsulation steps all read them. On an error, the results of the steps
// before it stay in the property.
DDS_ReturnCode_t DDS_DataReaderQosHelper_transport_qos_policies_to_presentation_qos(
    PRESPsReaderProperty *property, const DDS_TransportSelectionQosPolicy *transport_selection,
    const DDS_TransportUnicastQosPolicy *unicast, const DDS_TransportMulticastQosPolicy *multicast,
    const DDS_TransportEncapsulationQosPolicy *encapsulation, DDS_DomainParticipant *participant,
    DDS_Boolean meta_entity, DDS_Boolean convert_encapsulation) {
    if (property == nullptr || transport_selection == nullptr || unicast == nullptr || multicast == nullptr ||
        encapsulation == nullptr || participant == nullptr) {
        // One message serves all six checks. A null property is named first, then a null
        // participant, and a null among the four policies is reported simply as "policy".
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s,
                         property == nullptr      ? "property"
                         : participant == nullptr ? "participant"
                                                  : "policy");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    ZUVNetioConfigurator *configurator = DDS_DomainParticipant_get_netio_configuratorI(participant);
    const DDS_RtpsWellKnownPorts_t *ports = DDS_DomainParticipant_get_well_known_portsI(participant);
    const DDS_Long domainId = static_cast<DDS_Long>(DDS_DomainParticipant_get_domain_id(participant));
    const DDS_Long participantIndex = DDS_DomainParticipant_get_participant_indexI(participant);
    // The core's lists hold no more than their own bound.
    const DDS_Long max =
        std::min<DDS_Long>(DDS_DomainParticipant_get_max_locator_list_size(participant), PRES_LOCATOR_LIST_MAX);
    // Unicast locators are computed only if the reader names its own unicast settings or enabled
    // transports. Otherwise the list and count already in the property are left alone.
    if (DDS_TransportUnicastSettingsSeq_get_length(&unicast->value) > 0 ||
        DDS_StringSeq_get_length(&transport_selection->enabled_transports) > 0) {
        // Counting in a local means that the property's count changes only on success, even if
        // some locators were already written to the array.
        DDS_Long count = 0;
        const DDS_ReturnCode_t rc = DDS_TransportUnicastQosPolicy_to_default_locators(
            unicast, property->unicastLocators.locator, &count, max, domainId, participantIndex, ports,
            property->enabledTransportAliases, configurator, meta_entity);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, __func__, DDS_LOG_UNICAST_TRANSPORT_LOCATORS);
            return rc;
        }
        property->unicastLocators.count = count;
    }
    // The stored count is tested, so locators that were in the property before the call matter as
    // much as new ones. With a count of zero the flag keeps its earlier value.
    if (property->unicastLocators.count > 0) property->useParticipantLocators = 0;
    DDS_Long multicastCount = 0;
    // Unlike the unicast step this one has no condition, so on success the earlier multicast count
    // is replaced even when the policy has no settings.
    DDS_ReturnCode_t rc = DDS_TransportMulticastQosPolicy_to_locators(multicast, property->multicastLocators.locator,
                                                                      &multicastCount, max, domainId, ports,
                                                                      property->enabledTransportAliases, configurator);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_MULTICAST_TRANSPORT_LOCATORS);
        return rc;
    }
    property->multicastLocators.count = multicastCount;
    // Encapsulation comes last because it works on the two locator lists built above. The unicast
    // count goes in with its current value and may come back changed: with 2 locators the step
    // starts from 2, and the count it returns is stored. The multicast count is passed by value
    // and stays the same.
    if (convert_encapsulation && DDS_TransportEncapsulationSettingsSeq_get_length(&encapsulation->value) > 0) {
        DDS_Long unicastCount = property->unicastLocators.count;
        rc = DDS_TransportEncapsulationQosPolicy_to_presentation_locators(
            encapsulation, property->unicastLocators.locator, &unicastCount, max, property->multicastLocators.locator,
            multicastCount, domainId, participantIndex, ports, property->enabledTransportAliases, configurator);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, __func__, DDS_LOG_SET_FAILURE_s, "encapsulation");
            return rc;
        }
        property->unicastLocators.count = unicastCount;
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
