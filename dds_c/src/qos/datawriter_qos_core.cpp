// The data writer QoS into and out of the core's writer property, and the
// preparation and release of the property's buffers.
#include <algorithm>

#include "dds_c/dds_c_datawriter_qos.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_endpoint_property.h"
#include "qos/endpoint_qos_core.h"
#include "qos/endpoint_topic.h"
#include "qos/entity_qos.h"
#include "qos/multi_channel_core.h"

// Translates a data writer's QoS record to the core's writer property and back, and prepares and
// releases the buffers in that property. Setup sizes the buffers first, then the conversion to the
// core fills them, starting with the writer's kind because later steps depend on it. Both
// conversions run through a ConversionSteps object that turns the first failing policy into a
// logged error and a return code, leaving earlier steps in place. Locators, flow controllers and
// channels belong to the participant, so those steps depend on having one. The transport helper at
// the end serves the conversion and can also be called by itself.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

using namespace qolv::qos;

namespace {

using WriterQos = DDS_DataWriterQos;

// Object ids of the built-in writers that keep no per-reader state.
constexpr DDS_UnsignedLong kParticipantAnnouncementWriter = 0x000100c2;
constexpr DDS_UnsignedLong kParticipantBootstrapWriter = 0x00010082;
constexpr DDS_UnsignedLong kLocatorPingWriter = 0x00020182;
// Handled apart from the three above: it matters only when the protocol policy is not stateless,
// and then turns on stateless delivery without changing the endpoint kind.
constexpr DDS_UnsignedLong kVolatileSecureMessageWriter = 0xff0202c3;

// The kind of a writer, from its protocol policy and object id.  Only the
// participant stateless-message writer may be a stateless one here.
DDS_ReturnCode_t writerKindToCore(const WriterQos &q, DDS_UnsignedLong objectId, PRESPsWriterProperty *p,
                                  const char *method) {
    // For an ordinary writer the property keeps the kind and the delivery setting it came with.
    // Only the volatile secure message writer has its delivery changed.
    if (!DDS_DataWriterProtocolQosPolicy_is_stateless_writer(&q.protocol)) {
        if (objectId == kVolatileSecureMessageWriter) p->statelessDelivery = 1;
        return DDS_RETCODE_OK;
    }
    // Clears the kind bits before setting the new ones, so the old kind cannot mix with the
    // stateless one and the other flags survive. This happens before the id is checked, so the
    // property is already changed when an id is refused below.
    p->endpointFlags = (p->endpointFlags & ~PRES_ENDPOINT_KIND_MASK) | PRES_ENDPOINT_KIND_STATELESS;
    p->statelessDelivery = 1;
    const char *unsupported = nullptr;
    switch (objectId) {
        // The one accepted case: it marks the endpoint and records the object id of the reader it
        // talks to.
        case kParticipantStatelessMessageWriter:
            p->endpointFlags |= PRES_ENDPOINT_FLAG_PARTICIPANT_STATELESS_MESSAGE;
            p->peerObjectId = kParticipantStatelessMessageReader;
            return DDS_RETCODE_OK;
        // These ids are known but not supported here. They leave the switch with a name for the
        // shared message below, while an unknown id is logged as a bad parameter; both end in an
        // error.
        case kParticipantAnnouncementWriter: unsupported = "spdp participant writer"; break;
        case kParticipantBootstrapWriter: unsupported = "SPDP2 participant bootstrap writer"; break;
        case kLocatorPingWriter: unsupported = "locator ping writer"; break;
        default: DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "object-id"); return DDS_RETCODE_ERROR;
    }
    DDSLog_exception(SUBMODULE, method, DDS_LOG_UNSUPPORTED_s, unsupported);
    return DDS_RETCODE_ERROR;
}

}  // namespace

extern "C" {

// Fills the property step by step and stops at the first failure, with the earlier policies
// already written, so a property from a failed call should not be used. Fields that no step writes
// keep the values they had on entry, which is why the caller passes a property that already holds
// its initial settings and prepared buffers. Three orders matter: the writer kind comes before the
// remote reader limits, and the transport aliases come before both the unicast locators and the
// channels.
DDS_ReturnCode_t DDS_DataWriterQos_to_presentation_qosI(const WriterQos *self, PRESPsWriterProperty *property,
                                                        DDS_DomainParticipant *participant, DDS_UnsignedLong object_id,
                                                        DDS_TopicDescription *topic) {
    // A disabled participant's transports are not up yet: its writers'
    // locators are computed when it enables.  The publish mode's flow
    // controller and the channels' locators are the participant's: without
    // a participant they are left as they are.  Without a topic the type
    // is taken to allow XCDR and XCDR2.
    if (nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    const WriterQos &q = *self;
    PRESPsWriterProperty &p = *property;
    // An unsupported kind ends the conversion before any policy is translated.
    DDS_ReturnCode_t rc = writerKindToCore(q, object_id, property, __func__);
    if (rc != DDS_RETCODE_OK) return rc;

    // Each call takes a policy's result and its label and yields false on failure. In the chains
    // below, the short-circuit then skips the policies that follow, and result gives the code to
    // return.
    ConversionSteps set(DDS_LOG_SET_FAILURE_s, SUBMODULE, __func__);
    if (!set(DDS_DurabilityQosPolicy_to_presentation_qos_policy(&q.durability, &p.durability), "durability") ||
        !set(DDS_DurabilityServiceQosPolicy_to_presentation_qos_policy(&q.durability_service, &p.durabilityService),
             "durability_service")) {
        return set.result();
    }
    // The core keeps durations in NTP form. These conversions report no result, so they stand
    // outside the checked chains.
    toNtp(q.deadline.period, &p.deadline);
    toNtp(q.latency_budget.duration, &p.latencyBudget);
    if (!set(DDS_LivelinessQosPolicy_to_presentation_qos_policy(&q.liveliness, &p.liveliness), "liveliness") ||
        !set(DDS_ReliabilityQosPolicy_to_presentation_qos_policy(&q.reliability, &p.reliability), "reliability") ||
        !set(DDS_DestinationOrderQosPolicy_to_presentation_qos_policy(&q.destination_order, &p.destinationOrder),
             "destination_order") ||
        !set(DDS_HistoryQosPolicy_to_presentation_qos_policy(&q.history, &p.history), "history") ||
        !set(DDS_ResourceLimitsQosPolicy_to_presentation_qos_policy(&q.resource_limits, &p.resourceLimits),
             "resource_limits")) {
        return set.result();
    }
    toNtp(q.lifespan.duration, &p.lifespan);
    DDS_UserDataQosPolicy_to_presentation_qos_policy(&q.user_data, &p.userData);
    if (!set(DDS_OwnershipQosPolicy_to_presentation_qos_policy(&q.ownership, &p.ownership), "ownership")) {
        return set.result();
    }
    p.ownershipStrength = q.ownership_strength.value;
    // The writer's resource limits are converted with the general resource limits as an extra
    // input, so the two policies are taken from the same record.
    if (!set(DDS_WriterDataLifecycleQosPolicy_to_presentation_qos_policy(&q.writer_data_lifecycle,
                                                                         &p.writerDataLifecycle),
             "writer data lifecycle") ||
        !set(DDS_DataWriterResourceLimitsQosPolicy_to_presentation_qos_policy(
                 &q.writer_resource_limits, &p.writerResourceLimits, &q.resource_limits),
             "data writer resource limits")) {
        return set.result();
    }
    // A stateless writer keeps no state per reader, so one remote reader state is enough both to
    // start with and as the maximum. The test reads the kind bits in the property, which
    // writerKindToCore has settled above.
    if ((p.endpointFlags & PRES_ENDPOINT_KIND_MASK) == PRES_ENDPOINT_KIND_STATELESS) {
        p.initialRemoteReaderStates = 1;
        p.maxRemoteReaderStates = 1;
    }
    DDS_DataWriterProtocolQosPolicy_to_presentation_qosI(&q.protocol, property);
    p.transportPriority = q.transport_priority.value;
    // Must come before the transport step and the multi-channel step, since both read the alias
    // list from the property to choose transports.
    rc = DDS_TransportSelectionQosPolicy_AliasList_from_StringSeq(p.enabledTransportAliases,
                                                                  &q.transport_selection.enabled_transports);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_ENABLED_TRANSPORT_ALIASES);
        return rc;
    }
    // With no participant, or one not yet enabled, the unicast locators and the encapsulation stay
    // as they came. The transport helper can be called later for the same property once the
    // participant's transports are available.
    if (participant != nullptr && DDS_Entity_is_enabled(DDS_DomainParticipant_as_entity(participant))) {
        if (!set(DDS_DataWriterQosHelper_transport_qos_policies_to_presentation_qos(
                     property, &q.transport_selection, &q.unicast, &q.encapsulation, participant,
                     q.protocol.meta_entity, DDS_BOOLEAN_TRUE),
                 "transport Qos policies")) {
            return set.result();
        }
    }
    // Handed over as it is; the property and the record then refer to the same plugin data.
    p.typeSupport.pluginData = q.type_support.plugin_data;
    // The conversion works on a DDS_Long, so the field goes through a local variable. It starts
    // from the current value and is written back only on success, so a failure leaves the field
    // unchanged.
    DDS_Long padding = p.typeSupport.cdrPaddingKind;
    if (!set(DDS_TypeSupportQosPolicy_to_presentation_padding_kind(&q.type_support, &padding), "type_support")) {
        return set.result();
    }
    p.typeSupport.cdrPaddingKind = padding;
    // A missing flow controller would leave the writer synchronous without
    // a word: it fails the conversion.
    if (participant != nullptr &&
        !set(DDS_PublishModeQosPolicy_to_presentation_qos_policy(
                 &q.publish_mode, &p.publishMode, DDS_DomainParticipant_get_presentation_participantI(participant),
                 DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(participant))),
             "publish_mode")) {
        return set.result();
    }
    // These policies need nothing from the participant and are converted whether or not there is
    // one.
    if (!set(DDS_PropertyQosPolicy_to_presentation_qos_policy(&q.property, &p.property), "property") ||
        !set(DDS_DataTagQosPolicy_to_presentation_qos_policy(&q.data_tags, &p.dataTags), "data_tags") ||
        !set(DDS_ServiceQosPolicy_to_presentation_qos_policy(&q.service, &p.service), "service") ||
        !set(DDS_BatchQosPolicy_to_presentation_qos_policy(&q.batch, &p.batch), "batch")) {
        return set.result();
    }
    // Channels have locators of their own, so this step needs the participant's list bound, domain
    // id, ports and network configurator, along with the aliases stored in the property earlier.
    if (participant != nullptr &&
        !set(DDS_MultiChannelQosPolicy_to_presentation_qos_property(
                 &q.multi_channel, &p.channels, DDS_DomainParticipant_get_max_locator_list_size(participant),
                 static_cast<DDS_Long>(DDS_DomainParticipant_get_domain_id(participant)),
                 DDS_DomainParticipant_get_well_known_portsI(participant), p.enabledTransportAliases,
                 DDS_DomainParticipant_get_netio_configuratorI(participant),
                 DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(participant))),
             "multi_channel")) {
        return set.result();
    }
    if (!set(DDS_AvailabilityQosPolicy_to_presentation_qos_policy(&q.availability, &p.availability), "availability") ||
        !set(DDS_EntityNameQosPolicy_to_presentation_qos_policy(&q.publication_name, &p.entityName),
             "publication_name") ||
        !set(DDS_TopicQueryDispatchQosPolicy_to_presentation_qos_policy(&q.topic_query_dispatch, &p.topicQueryDispatch),
             "topic_query_dispatch")) {
        return set.result();
    }
    // Starts with the mask used when there is no topic to ask; topicRepresentation can replace it
    // with what the topic's type allows. The next step checks the writer's representation against
    // this mask, so the lookup has to come first.
    DDS_DataRepresentationMask allowed = DDS_DATA_REPRESENTATION_MASK_TOPIC_DEFAULT;
    // Returns the error directly and not through set, because the lookup reports a plain yes or no
    // and receives the submodule and method for its own messages.
    if (!topicRepresentation(participant, topic, &allowed, nullptr, SUBMODULE, __func__)) return DDS_RETCODE_ERROR;
    if (!set(DDS_DataRepresentationQosPolicy_to_presentation_qos(&q.representation, &p.representation, allowed),
             "data representation")) {
        return set.result();
    }
    // Writers of the instance state response topic have recovery switched off here. For other
    // topics, or with none, the field keeps the value it came with.
    if (topic != nullptr && isInstanceStateResponseTopic(DDS_TopicDescription_get_name(topic))) {
        p.instanceStateRecovery = 0;
    }
    return DDS_RETCODE_OK;
}

// The reverse conversion, into an initialized record because several policies copy into memory the
// record owns. Transport selection, unicast, encapsulation, multi-channel and transfer mode are
// not read back and keep the values they had on entry, so the result equals the writer's original
// record only if those were set beforehand. A failure stops at that policy, with the earlier ones
// already replaced.
DDS_ReturnCode_t DDS_DataWriterQos_from_presentation_qos(WriterQos *self, const PRESPsWriterProperty *property,
                                                         DDS_DomainParticipant *participant) {
    // The publish mode names one of the participant's flow controllers:
    // without a participant it is left as it is.
    if (nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    WriterQos &q = *self;
    const PRESPsWriterProperty &p = *property;
    // Works like the object in the other direction, but its messages speak of a failed get.
    ConversionSteps get(DDS_LOG_GET_FAILURE_s, SUBMODULE, __func__);
    if (!get(DDS_DurabilityQosPolicy_from_presentation_qos_policy(&q.durability, &p.durability), "durability") ||
        !get(DDS_DurabilityServiceQosPolicy_from_presentation_qos_policy(&q.durability_service, &p.durabilityService),
             "durability_service")) {
        return get.result();
    }
    // Turns the core's NTP times back into DDS durations; as in the other direction, there is no
    // result to check.
    fromNtp(&q.deadline.period, p.deadline);
    fromNtp(&q.latency_budget.duration, p.latencyBudget);
    if (!get(DDS_LivelinessQosPolicy_from_presentation_qos_policy(&q.liveliness, &p.liveliness), "liveliness") ||
        !get(DDS_ReliabilityQosPolicy_from_presentation_qos_policy(&q.reliability, &p.reliability), "reliability") ||
        !get(DDS_DestinationOrderQosPolicy_from_presentation_qos_policy(&q.destination_order, &p.destinationOrder),
             "destination_order") ||
        !get(DDS_HistoryQosPolicy_from_presentation_qos_policy(&q.history, &p.history), "history") ||
        !get(DDS_ResourceLimitsQosPolicy_from_presentation_qos_policy(&q.resource_limits, &p.resourceLimits),
             "resource_limits")) {
        return get.result();
    }
    q.transport_priority.value = p.transportPriority;
    fromNtp(&q.lifespan.duration, p.lifespan);
    if (!get(DDS_UserDataQosPolicy_from_presentation_qos_policy(&q.user_data, &p.userData), "user_data") ||
        !get(DDS_OwnershipQosPolicy_from_presentation_qos_policy(&q.ownership, &p.ownership), "Ownership QoS Policy")) {
        return get.result();
    }
    q.ownership_strength.value = p.ownershipStrength;
    // The lifecycle policy is taken apart field by field: the core's flag becomes a DDS boolean,
    // and the two purge delays are converted as durations.
    q.writer_data_lifecycle.autodispose_unregistered_instances =
        boolFromCore(p.writerDataLifecycle.autodisposeUnregisteredInstances);
    fromNtp(&q.writer_data_lifecycle.autopurge_unregistered_instances_delay,
            p.writerDataLifecycle.autopurgeUnregisteredInstancesDelay);
    fromNtp(&q.writer_data_lifecycle.autopurge_disposed_instances_delay,
            p.writerDataLifecycle.autopurgeDisposedInstancesDelay);
    if (!get(DDS_DataWriterResourceLimitsQosPolicy_from_presentation_qos_policy(&q.writer_resource_limits,
                                                                                &p.writerResourceLimits),
             "data writer resource limits")) {
        return get.result();
    }
    DDS_DataWriterProtocolQosPolicy_from_presentation_qosI(&q.protocol, property);
    q.type_support.plugin_data = p.typeSupport.pluginData;
    // The result is discarded on purpose with the cast, so a publish mode that cannot be read back
    // does not fail the whole conversion.
    if (participant != nullptr) {
        (void)DDS_PublishModeQosPolicy_from_presentation_qos_policy(
            &q.publish_mode, &p.publishMode,
            DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(participant)));
    }
    DDS_BatchQosPolicy_from_presentation_qos_policy(&q.batch, &p.batch);
    // The last chain stops at its first failure like the others, so a failed type_support leaves
    // property, data tags and all later policies of the record as they were.
    if (!get(DDS_TypeSupportQosPolicy_from_presentation_padding_kind(&q.type_support, p.typeSupport.cdrPaddingKind),
             "type_support") ||
        !get(DDS_PropertyQosPolicy_from_presentation_qos_policy(&q.property, &p.property), "property") ||
        !get(DDS_DataTagQosPolicy_from_presentation_qos_policy(&q.data_tags, &p.dataTags), "data tags") ||
        !get(DDS_ServiceQosPolicy_from_presentation_qos_policy(&q.service, &p.service), "service") ||
        !get(DDS_AvailabilityQosPolicy_from_presentation_qos_policy(&q.availability, &p.availability),
             "availability") ||
        !get(DDS_EntityNameQosPolicy_from_endpoint_property(&q.publication_name, &p.entityName), "publication_name") ||
        !get(DDS_TopicQueryDispatchQosPolicy_from_presentation_qos_policy(&q.topic_query_dispatch,
                                                                          &p.topicQueryDispatch),
             "topic_query_dispatch") ||
        !get(DDS_DataRepresentationQosPolicy_from_presentation_qos(&q.representation, &p.representation),
             "data representation")) {
        return get.result();
    }
    return DDS_RETCODE_OK;
}

// Prepares the property's variable-length parts to the given maxima, before a conversion writes
// into them. User data, publication name and durability also take the record's own policy, while
// property, data tags and availability depend on the maxima alone. The steps return at the first
// failure and do not release what earlier steps prepared, so cleaning up stays with the caller.
DDS_ReturnCode_t DDS_DataWriterQos_setup_presentation_qosI(
    WriterQos *self, PRESPsWriterProperty *property, DDS_Long user_data_max_length, DDS_Long property_list_max_length,
    DDS_Long property_string_max_length, DDS_Long data_tag_list_max_length, DDS_Long data_tag_string_max_length,
    DDS_Long endpoint_group_max_length, DDS_Long endpoint_group_string_max_length) {
    if (nullConversionArguments(self, property, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_ReturnCode_t rc =
        DDS_UserDataQosPolicy_setup_presentation_policyI(&self->user_data, &property->userData, user_data_max_length);
    if (rc != DDS_RETCODE_OK) return rc;
    rc = DDS_EntityNameQosPolicy_setup_presentation_policyI(&self->publication_name, &property->entityName,
                                                            DDS_ENTITY_NAME_MAX_LENGTH);
    if (rc != DDS_RETCODE_OK) return rc;
    // This function reports with an int in which zero means success, so any other value is turned
    // into a DDS error code. Its string bound is the same one used for the publication name.
    if (DDS_DurabilityQosPolicy_setup_presentation_policy(&self->durability, &property->durability,
                                                          DDS_ENTITY_NAME_MAX_LENGTH) != 0) {
        return DDS_RETCODE_ERROR;
    }
    rc = DDS_PropertyQosPolicy_setup_presentation_policyI(&property->property, property_list_max_length,
                                                          property_string_max_length);
    if (rc != DDS_RETCODE_OK) return rc;
    rc = DDS_DataTagQosPolicy_setup_presentation_policy(&property->dataTags, data_tag_list_max_length,
                                                        data_tag_string_max_length);
    if (rc != DDS_RETCODE_OK) return rc;
    // Another int result with zero for success, mapped to a return code in the same way.
    return DDS_AvailabilityQosPolicy_setup_presentation_policyI(&property->availability, endpoint_group_max_length,
                                                                endpoint_group_string_max_length) == 0
               ? DDS_RETCODE_OK
               : DDS_RETCODE_ERROR;
}

// Counterpart of setup for data tags, durability, property, entity name and availability. It does
// not stop at a failure, so one policy that cannot be released does not keep the others from being
// released.
DDS_ReturnCode_t DDS_DataWriterQos_finalize_presentation_qosI(PRESPsWriterProperty *property) {
    if (badParameter(property, "property", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    DDS_DataTagQosPolicy_finalize_presentation_policy(&property->dataTags);
    DDS_DurabilityQosPolicy_finalize_presentation_policy(&property->durability);
    DDS_ReturnCode_t rc = DDS_PropertyQosPolicy_finalize_presentation_policyI(&property->property);
    const DDS_ReturnCode_t nameRc = DDS_EntityNameQosPolicy_finalize_presentation_policyI(&property->entityName);
    // Keeps the first failure: if the property step fails its code is returned, whatever the name
    // step gave; if only the name step fails, that code is returned.
    if (rc == DDS_RETCODE_OK) rc = nameRc;
    DDS_AvailabilityQosPolicy_finalize_presentation_policyI(&property->availability);
    return rc;
}

// Frees the arrays of the property directly, without going through the policies' finalize
// functions. Besides the arrays that setup prepares, it covers the channels and the encapsulation,
// which the conversion to the core fills in.
DDS_ReturnCode_t DDS_DataWriterQos_free_presentation_qosI(PRESPsWriterProperty *property) {
    if (badParameter(property, "property", SUBMODULE, __func__)) return DDS_RETCODE_BAD_PARAMETER;
    // Takes the addresses of pointer, maximum and length, so that the three can be reset together
    // and the list does not keep a length without storage.
    freeArray(&property->property.element, &property->property.maximum, &property->property.length);
    freeArray(&property->dataTags.element, &property->dataTags.maximum, &property->dataTags.length);
    freeArray(&property->availability.endpointGroups, &property->availability.maximum, &property->availability.length);
    freeArray(&property->channels.element, &property->channels.maximum, &property->channels.length);
    DDS_TransportEncapsulationQosPolicy_free_presentation_qos_policy(&property->encapsulation);
    return DDS_RETCODE_OK;
}

// Works out the transport part of a writer property: its unicast locators, whether it uses the
// participant's locators, and its encapsulation if asked for. The property's alias list must be
// filled beforehand, because the locator computation reads it.
DDS_ReturnCode_t DDS_DataWriterQosHelper_transport_qos_policies_to_presentation_qos(
    PRESPsWriterProperty *property, const DDS_TransportSelectionQosPolicy *transport_selection,
    const DDS_TransportUnicastQosPolicy *unicast, const DDS_TransportEncapsulationQosPolicy *encapsulation,
    DDS_DomainParticipant *participant, DDS_Boolean meta_entity, DDS_Boolean convert_encapsulation) {
    if (property == nullptr || transport_selection == nullptr || unicast == nullptr || encapsulation == nullptr ||
        participant == nullptr) {
        // Any of the three policies being null is logged simply as policy. A null property is
        // named ahead of a null participant.
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_BAD_PARAMETER_s,
                         property == nullptr      ? "property"
                         : participant == nullptr ? "participant"
                                                  : "policy");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    ZUVNetioConfigurator *configurator = DDS_DomainParticipant_get_netio_configuratorI(participant);
    // Locators are computed only if the writer names unicast settings or restricts its transports;
    // with both lists empty the property's locators stay untouched. The bound is the smaller of
    // two limits: if the participant allowed 32 and the core's list held 16, at most 16 would be
    // written.
    if (DDS_TransportUnicastSettingsSeq_get_length(&unicast->value) > 0 ||
        DDS_StringSeq_get_length(&transport_selection->enabled_transports) > 0) {
        // The core's list holds no more than its own bound.
        const DDS_Long max =
            std::min<DDS_Long>(DDS_DomainParticipant_get_max_locator_list_size(participant), PRES_LOCATOR_LIST_MAX);
        // Counted in a local and stored only after success, so a failed computation does not
        // change the count in the property, though entries of the locator array may have been
        // written.
        DDS_Long count = 0;
        const DDS_ReturnCode_t rc = DDS_TransportUnicastQosPolicy_to_default_locators(
            unicast, property->unicastLocators.locator, &count, max,
            static_cast<DDS_Long>(DDS_DomainParticipant_get_domain_id(participant)),
            DDS_DomainParticipant_get_participant_indexI(participant),
            DDS_DomainParticipant_get_well_known_portsI(participant), property->enabledTransportAliases, configurator,
            meta_entity);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, __func__, DDS_LOG_UNICAST_TRANSPORT_LOCATORS);
            return rc;
        }
        property->unicastLocators.count = count;
    }
    // A writer with locators of its own stops using the participant's. This looks at the stored
    // count, so locators already present on entry have the same effect, and a count of zero leaves
    // the setting as it was.
    if (property->unicastLocators.count > 0) property->useParticipantLocators = 0;
    // A caller that needs only the locators passes false, and an empty list likewise leaves the
    // property's encapsulation alone. A failure here comes after the locators have been stored,
    // and they remain in the property.
    if (convert_encapsulation && DDS_TransportEncapsulationSettingsSeq_get_length(&encapsulation->value) > 0) {
        const DDS_ReturnCode_t rc = DDS_TransportEncapsulationQosPolicy_to_presentation_qos_policy(
            encapsulation, &property->encapsulation, 1, configurator);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, __func__, DDS_LOG_ENABLED_TRANSPORT_ALIASES);
            return rc;
        }
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
