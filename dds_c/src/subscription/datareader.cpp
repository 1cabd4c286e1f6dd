// Data reader records: creation over a core reader endpoint in the
// subscriber's group, enable, the entity operations, deletion and the
// core's finalize hook.
#include <strings.h>

#include <cstring>

#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_impl.h"
#include "dds_c/dds_c_datareader_qos.h"
#include "dds_c/dds_c_monitoring_listener.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/entity_hooks.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/pres_trust_forwarder.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_forwarding.h"
#include "subscription/datareader_impl.h"
#include "subscription/subscriber_impl.h"
#include "subscription/subscription_helpers.h"
#include "topic/topic_impl.h"

// Keeps each DDS data reader as a record inside the user object of its core reader, so the
// record's storage comes and goes with that endpoint. Creation settles the object id, translates
// the QoS and asks for the security state before the core reader is made; only then is there a
// record to fill in. Failures before that point are undone by hand, later ones by destroying the
// endpoint. Enabling is a separate step that needs an enabled subscriber and topic. Deletion asks
// the core to destroy the endpoint, and the finalize hook releases what the record holds. A null
// presentation_reader marks a record that is not set up or already finalized.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

using qolv::workerOf;
using qolv::subscription::participantOf;

// Finds the place for the application's own data directly behind the record, in the same buffer.
// The first address after the record is rounded up to the configured alignment: with after = 1005
// and alignment = 8, (1005 + 7) / 8 * 8 gives 1008, while an address that is already a multiple
// stays as it is. A size of zero or less means no user object, and the result is null.
void *userObjectOf(DDS_DataReader *record, DDS_DomainParticipant *participant) {
    DDS_UserObjectQosPolicy policy;
    DDS_UserObjectQosPolicy_get_default(&policy);
    DDS_DomainParticipant_get_user_object_qosI(participant, &policy);
    const DDS_UserObjectSettings &settings = policy.data_reader_user_object;
    if (settings.size <= 0) return nullptr;
    const uintptr_t alignment = uintptr_t(DDS_UserObjectSettings_calculate_total_alignmentI(&settings));
    const uintptr_t after = reinterpret_cast<uintptr_t>(record) + sizeof(DDS_DataReaderImpl);
    return reinterpret_cast<void *>((after + alignment - 1) / alignment * alignment);
}

// Releases the five policy copies; each is left empty, so a second call
// (the finalize hook after a failed creation) releases nothing twice.
void finalizePolicies(DDS_DataReader *self) {
    DDS_TransportSelectionQosPolicy_finalize(&self->transport_selection);
    DDS_TransportUnicastQosPolicy_finalize(&self->unicast);
    DDS_TransportMulticastQosPolicy_finalize(&self->multicast);
    DDS_TransportEncapsulationQosPolicy_finalize(&self->encapsulation);
    DDS_DataRepresentationQosPolicy_finalize(&self->representation);
    DDS_TransportSelectionQosPolicy_initialize(&self->transport_selection);
    DDS_TransportUnicastQosPolicy_initialize(&self->unicast);
    DDS_TransportMulticastQosPolicy_initialize(&self->multicast);
    DDS_TransportEncapsulationQosPolicy_initialize(&self->encapsulation);
    DDS_DataRepresentationQosPolicy_initialize(&self->representation);
}

// The automatic representation accepts what writers offer for it (XCDR,
// their resolution of it) and XCDR2; the core matches listed ids only.
void acceptAutomaticRepresentation(PRESDataRepresentationQosPolicy *representation) {
    // The entries are rewritten in place, so a list holding only the automatic id becomes XCDR,
    // XCDR2. A list of automatic and XCDR2 becomes XCDR, XCDR2 with nothing appended, and a list
    // without the automatic id is left unchanged, even when it lacks XCDR2.
    bool automatic = false, xcdr2 = false;
    for (int32_t i = 0; i < representation->length; ++i) {
        if (representation->value[i] == DDS_AUTO_DATA_REPRESENTATION) {
            representation->value[i] = DDS_XCDR_DATA_REPRESENTATION;
            automatic = true;
        }
        xcdr2 = xcdr2 || representation->value[i] == DDS_XCDR2_DATA_REPRESENTATION;
    }
    // The sequence's own maximum limits the append only when it is positive and below
    // PRES_DATA_REPRESENTATION_MAX; otherwise that constant is the limit. If the list is already
    // full, XCDR2 is not added and the list keeps its length.
    const int32_t capacity = representation->maximum > 0 && representation->maximum < PRES_DATA_REPRESENTATION_MAX
                                 ? representation->maximum
                                 : PRES_DATA_REPRESENTATION_MAX;
    if (automatic && !xcdr2 && representation->length < capacity) {
        representation->value[representation->length++] = DDS_XCDR2_DATA_REPRESENTATION;
    }
}

// Gives the wording for the creation log message from the low octet of the object id. Other
// octets, such as the 0x44 and 0x47 of vendor-specific readers or the 0x3C and 0x3D of isolated
// ones, give an empty text rather than null, because the result goes straight into a %s.
const char *entityKindText(uint32_t octet) {
    switch (octet) {
        case 0x04: return "unkeyed user datareader";
        case 0x07: return "keyed user datareader";
        case 0x84:
        case 0x87:
        case 0xC4:
        case 0xC7: return "builtin datareader";
        default: return "";
    }
}

// Reads the isolation switch from the property list. The property name must match exactly, while
// "true" and "yes" are accepted in any letter case and "1" as it is; any other text, a null value
// or a missing property means not isolated.
bool isIsolated(const DDS_DataReaderQos *qos) {
    const char *value = nullptr;
    for (DDS_Long i = 0; i < DDS_PropertySeq_get_length(&qos->property.value); ++i) {
        const DDS_Property_t *p = DDS_PropertySeq_get_reference(&qos->property.value, i);
        // The loop does not stop at the first match, so with duplicate entries the last one
        // decides, even if its value is null.
        if (p->name != nullptr && std::strcmp(p->name, "dds.data_reader.is_isolated") == 0) value = p->value;
    }
    if (value == nullptr) return false;
    return strcasecmp(value, "true") == 0 || strcasecmp(value, "yes") == 0 || std::strcmp(value, "1") == 0;
}

// Endpoint security attributes: valid, with discovery protection.
constexpr DDS_UnsignedLong kDiscoveryProtected = 0x80000004u;
constexpr DDS_UnsignedLong kReaderResourceClass = 0x0AB57F51u;

// An external built-in reader (of a monitoring topic) is unique in its
// participant: its bit is taken here, or the creation is refused.
bool claimExternalBuiltinBit(PRESParticipant *core, DDS_UnsignedLong objectId, DDS_TopicDescription *topic,
                             const char *method) {
    if (PRESParticipant_setBitInVendorBuiltinEndpointMaskFromObjectId(core, objectId, 1) != 0) return true;
    DDSLog_exceptionTemplate(
        SUBMODULE, method, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE,
        "DataReader. There is already an external built-in reader for the topic '%s' and type '%s' in that "
        "participant.\n",
        DDS_TopicDescription_get_name(topic), DDS_TopicDescription_get_type_name(topic));
    return false;
}

// The security state the participant gives the new reader (its attribute
// words in *attributes).
bool askSecurityState(DDS_DomainParticipant *participant, DDS_Subscriber *subscriber, const DDS_DataReaderQos *qos,
                      const char *topicName, DDS_UnsignedLong objectId, REDAWorker *worker,
                      PRESEndpointSecurityAttributes *attributes) {
    static const char *const METHOD_NAME = "DDS_DataReader_createI";
    // The subscriber's QoS is fetched because the participant's answer depends on the subscriber's
    // partition as well as on the reader's own QoS and topic. The temporary QoS is finalized on
    // the single way out, so a new failure case should clear ok instead of returning early.
    void *security = PRESParticipant_getSecurity(DDS_DomainParticipant_get_presentation_participantI(participant));
    DDS_SubscriberQos subscriberQos;
    bool ok = DDS_SubscriberQos_initialize(&subscriberQos) == DDS_RETCODE_OK &&
              DDS_Subscriber_get_qos(subscriber, &subscriberQos) == DDS_RETCODE_OK;
    if (!ok) DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "subscriber QoS");
    if (ok && !DDS_DomainParticipant_getLocalDataReaderSecurityState(participant, attributes, security, topicName,
                                                                     &subscriberQos.partition, qos, objectId, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "local datareader security state");
        ok = false;
    }
    DDS_SubscriberQos_finalize(&subscriberQos);
    return ok;
}

// An enabled reader that monitoring may see is registered under its
// subscriber's resource, by its subscription name.
DDS_ReturnCode_t registerWithMonitoring(DDS_DataReader *self, const PRESGuid &guid) {
    static const char *const METHOD_NAME = "DDS_DataReader_enableI";
    DDS_Entity *entity = &self->as_entity;
    const bool monitored = DDS_Entity_canBeMonitored(entity) != DDS_BOOLEAN_FALSE;
    // Readers that are neither monitored nor made by the user skip the QoS copy altogether. From
    // here on the copy is finalized at the end whatever happens in between.
    if (!monitored && !DDS_Entity_isUserCreated(entity)) return DDS_RETCODE_OK;
    DDS_DataReaderQos qos;
    DDS_ReturnCode_t rc = DDS_DataReaderQos_initialize(&qos);
    if (rc != DDS_RETCODE_OK || DDS_DataReader_get_qos(self, &qos) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "DataReaderQos\n");
        rc = DDS_RETCODE_ERROR;
    } else if (monitored) {
        // The name points into the local QoS copy, so it can be used only until that copy is
        // finalized below. It may be null, in which case the failure message leaves out the NAME
        // part.
        const char *name = qos.subscription_name.name;
        if (!DDS_Entity_assertMonitoringDdsResource(entity, kReaderResourceClass, name, nullptr,
                                                    self->subscriber->as_entity.monitoring_resource_handle)) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE,
                                     "Monitoring %s resource (GUID:0x%08X,0x%08X,0x%08X:0x%08X%s%s)\n", "DR",
                                     guid.hostId, guid.appId, guid.instanceId, guid.objectId,
                                     name != nullptr ? ", NAME:" : "", name != nullptr ? name : "");
            rc = DDS_RETCODE_ERROR;
        }
    }
    // A failure to finalize replaces an earlier success with an error, so the caller can get an
    // error even though the resource was registered.
    if (DDS_DataReaderQos_finalize(&qos) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s",
                                 "DDS_DataReaderQos\n");
        rc = DDS_RETCODE_ERROR;
    }
    return rc;
}

}  // namespace

namespace {

// A user reader that recovers instance states needs its subscriber's
// instance-state reader; an unkeyed one has no instances to recover.
bool assertInstanceStateReader(DDS_DataReader *self, const DDS_DataReaderQos *qos, REDAWorker *worker) {
    static const char *const kMethod = "DDS_DataReader_createI";
    // True means that creation may go on, not that an instance-state reader exists: readers that
    // don't ask for recovery pass here, and unkeyed ones pass below with a warning. Only the
    // subscriber's failure to provide its reader gives false, which makes creation fail.
    if (!DDS_Entity_isUserCreated(&self->as_entity) ||
        qos->reliability.instance_state_consistency_kind != DDS_RECOVER_INSTANCE_STATE_CONSISTENCY) {
        return true;
    }
    DDS_Long keyKind = 0;
    if (DDS_TopicDescription_get_key_kind(self->topic_description, &keyKind) != DDS_RETCODE_OK || keyKind == 0) {
        DDSLog_warnTemplate(SUBMODULE, kMethod, ZUV_LOG_INCONSISTENT_FAILURE_TEMPLATE,
                            "instanceStateConsistencyKind is configured as '%s' but the DataReader is unkeyed and "
                            "therefore does not use instances. Not creating instance state datareader.",
                            "RECOVER_INSTANCE_STATE_CONSISTENCY");
        return true;
    }
    if (DDS_Subscriber_assertInstanceStateReader(self->subscriber, DDS_BOOLEAN_FALSE, worker)) return true;
    DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE, "%s",
                             "Instance state consistency reader in subscriber");
    return false;
}

// A discovery reader made in the participant's built-in subscriber is the
// participant's own view of the domain (discovery feeds it): the core
// keeps it out of what the other participants see.
bool isDiscoveryView(DDS_Subscriber *subscriber, DDS_UnsignedLong requestedKind, const char *topicName) {
    DDS_Long kind = 0;
    // All three conditions must hold: the built-in reader kind was requested, the subscriber is
    // the built-in one, and the topic name is that of a built-in topic. The kind that the lookup
    // writes is not used, only whether it found one.
    return requestedKind == DDS_BUILTIN_READER_KIND && DDS_Subscriber_is_builtinI(subscriber) &&
           DDS_Builtin_get_topic_kindI(&kind, topicName);
}

}  // namespace

extern "C" {

// Composes the reader's object id from the entity key in the upper 24 bits and a kind octet in the
// lowest 8. Ids reserved for particular topics win over the computed one, first those of the
// external built-in topics and then those tied to the subscriber's group. A null subscriber skips
// the group lookup. Zero is returned when the topic's key kind can't be read.
DDS_UnsignedLong DDS_DataReader_generateObjectId(DDS_Subscriber *subscriber, DDS_TopicDescription *topic,
                                                 DDS_UnsignedLong requested_kind,
                                                 const DDS_DataReaderProtocolQosPolicy *protocol) {
    static const char *const METHOD_NAME = "DDS_DataReader_generateObjectId";
    DDS_Long keyKind = 0;
    if (DDS_TopicDescription_get_key_kind(topic, &keyKind) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "key kind");
        return 0;
    }
    // The monitoring and instance-state response topics have ids of their
    // own.
    DDS_UnsignedLong id = DDS_Entity_generateExternalBuiltinObjectId(1, topic, DDS_Octet(requested_kind));
    if (id != 0) return id;
    if (subscriber != nullptr) {
        DDS_GUID_t groupGuid;
        DDS_Entity_get_guid(&subscriber->as_entity, &groupGuid);
        id = DDS_Entity_generateGroupBuiltinObjectId(1, topic, &groupGuid);
        if (id != 0) return id;
    }
    // The shift makes room for the kind octet: rtps_object_id 5 gives 0x500, and a keyed user
    // reader then gets 0x507. An explicitly requested kind replaces the computed octet, but only
    // for readers that are not meta entities; requested_kind 0x3D would give 0x53D. The requested
    // kind is not masked, so it has to fit in one octet to leave the key intact.
    const DDS_UnsignedLong key = protocol->rtps_object_id << 8;
    if (!protocol->meta_entity && requested_kind != 0) return key | requested_kind;
    DDS_UnsignedLong octet = 0;
    // Key kinds 1 and 2 both count as keyed and 0 as unkeyed. A larger value is logged and leaves
    // the kind octet at zero.
    if (keyKind > 2) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s, "unknown key kind");
    } else {
        const bool keyed = keyKind != 0;
        if (protocol->meta_entity) {
            octet = protocol->vendor_specific_entity ? (keyed ? 0x87 : 0x84) : (keyed ? 0xC7 : 0xC4);
        } else {
            octet = protocol->vendor_specific_entity ? (keyed ? 0x47 : 0x44) : (keyed ? 0x07 : 0x04);
        }
    }
    return key | octet;
}

void DDS_DataReader_resolve_auto_representationI(PRESPsReaderProperty *property) {
    acceptAutomaticRepresentation(&property->representation);
}

// Makes the core reader and fills in the record found in its user object; null means that creation
// failed. The steps before PRESParticipant_createLocalEndpoint hold only the built-in bit and the
// translated property, which failBeforeCore gives back. Once the record's entity part is set up,
// failures go through DDS_DataReader_deleteI instead. The reader is not enabled here; needs_enable
// tells the caller whether to do so.
DDS_DataReader *DDS_DataReader_createI(DDS_Boolean *needs_enable, DDS_Subscriber *subscriber,
                                       DDS_TopicDescription *topic, const DDS_DataReaderQos *qos,
                                       const DDS_DataReaderListener *listener, DDS_StatusMask mask,
                                       DDS_StatusMask requested_mask, DDS_UnsignedLong requested_kind,
                                       const DDS_MonitoringListener *monitoring_listener, REDAWorker *) {
    static const char *const METHOD_NAME = "DDS_DataReader_createI";
    qolv::CategoryScope category(qolv::kLogCategoryLifecycle);
    if (needs_enable != nullptr) *needs_enable = DDS_BOOLEAN_FALSE;
    // This has to be worked out before the isolation check below, which may overwrite
    // requested_kind and with it the built-in kind being tested for.
    const bool discoveryView = isDiscoveryView(subscriber, requested_kind, DDS_TopicDescription_get_name(topic));
    DDS_TransportMulticastQosPolicy multicast;
    DDS_TransportMulticastQosPolicy_initialize(&multicast);
    // The guard finalizes the local multicast policy on every return, which is why none of the
    // exits below mention it. The record gets its own copy further down.
    struct MulticastGuard {
        DDS_TransportMulticastQosPolicy *p;
        ~MulticastGuard() { DDS_TransportMulticastQosPolicy_finalize(p); }
    } multicastGuard{&multicast};

    if (isIsolated(qos)) {
        DDS_Long keyKind = 0;
        if (DDS_TopicDescription_get_key_kind(topic, &keyKind) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "key kind");
            return nullptr;
        }
        // Isolation overrides the kind the caller asked for: 0x3D for a keyed topic, 0x3C for an
        // unkeyed one. DDS_DataReader_generateObjectId then uses it as the low octet, unless the
        // reader is a meta entity or its topic has a reserved id.
        requested_kind = keyKind != 0 ? 0x3D : 0x3C;
    }
    // Printing the QoS is only a diagnostic, so a failure is logged and creation goes on.
    if (DDS_DataReaderQos_log(qos) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_PRINT_TEMPLATE, "%s", "DDS_DataReaderQos");
    }
    DDS_DomainParticipant *participant = reinterpret_cast<DDS_DomainParticipant *>(subscriber->as_entity.participant);
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    // The worker comes from the subscriber; the one passed in as the last parameter is left
    // unnamed and is not used.
    REDAWorker *worker = DDS_Subscriber_get_workerI(subscriber);
    auto *coreTopic = static_cast<PRESTopic *>(DDS_TopicDescription_get_presentation_topicI(topic));
    const char *topicName = DDS_TopicDescription_get_name(topic);
    const DDS_UnsignedLong objectId =
        DDS_DataReader_generateObjectId(subscriber, topic, requested_kind, &qos->protocol);
    // On refusal the function returns directly and must not go through failBeforeCore: the bit
    // belongs to the reader that already exists, and clearing it would let a second one be created
    // beside it.
    if (!claimExternalBuiltinBit(core, objectId, topic, METHOD_NAME)) return nullptr;
    // Until the core reader exists a failure gives the bit back; the core
    // clears it when it destroys the reader.
    auto failBeforeCore = [&](PRESPsReaderProperty *property) -> DDS_DataReader * {
        if (property != nullptr) DDS_DataReaderQos_free_presentation_qosI(property);
        (void)PRESParticipant_setBitInVendorBuiltinEndpointMaskFromObjectId(core, objectId, 0);
        return nullptr;
    };

    PRESPsReaderProperty property{};
    if (DDS_DataReaderQos_to_presentation_qos(qos, &multicast, &property, topicName, participant, objectId, topic) !=
        DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "reader QoS");
        return failBeforeCore(&property);
    }
    // This comes after the QoS translation, which fills the list, and before the endpoint is
    // created, because the core works with the list it is given then. The record later copies the
    // representation policy from the caller's QoS, so it keeps the automatic id as it was
    // requested.
    DDS_DataReader_resolve_auto_representationI(&property);
    if (discoveryView) property.endpointFlags |= PRES_ENDPOINT_FLAG_DISCOVERY_VIEW;
    PRESEndpointSecurityAttributes security{};
    if (!askSecurityState(participant, subscriber, qos, topicName, objectId, worker, &security)) {
        return failBeforeCore(&property);
    }
    // The mask is kept in a local variable because it is needed twice: now in the property for the
    // core, and later to set discovery_protected on the record.
    const DDS_UnsignedLong securityAttributes = security.mask;
    property.securityAttributes = securityAttributes;
    property.securityPluginAttributes = security.pluginAttributes;
    int reason = ZUV_RESULT_OK;
    int enableNow = 0;
    // The core reader gets the reader's table only with a listener.
    auto *endpoint = static_cast<PRESPsReader *>(PRESParticipant_createLocalEndpoint(
        core, &reason, &enableNow, PRESPsReaderGroup_asGroup(DDS_Subscriber_get_presentation_subscriberI(subscriber)),
        coreTopic, objectId, &property, listener != nullptr ? &DDS_DataReader_PRESENTATION_LISTENER : nullptr,
        DDS_StatusMask_get_presentation_maskI(mask), DDS_StatusMask_get_presentation_maskI(requested_mask), worker));
    if (endpoint == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "LocalEndpoint");
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "reader");
        return failBeforeCore(&property);
    }
    // From here on the property is released and must not be used, and failBeforeCore is no longer
    // the right way out, since it would release the property again and clear a bit that the core
    // now looks after.
    DDS_DataReaderQos_free_presentation_qosI(&property);
    auto *self = static_cast<DDS_DataReader *>(PRESPsReader_getUserObject(endpoint));
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "object buffer");
        // Without a record there is nothing for DDS_DataReader_deleteI to work on, so the endpoint
        // is destroyed directly. The reason for this second failure is dropped because the caller
        // only gets null.
        int ignored = ZUV_RESULT_OK;
        (void)PRESParticipant_destroyLocalEndpoint(core, &ignored, PRESPsReader_getGroup(endpoint), endpoint, worker);
        return nullptr;
    }
    // The record is zero-filled: make its policies valid empty ones first,
    // so that the finalize hook can always release them.
    DDS_TransportSelectionQosPolicy_initialize(&self->transport_selection);
    DDS_TransportUnicastQosPolicy_initialize(&self->unicast);
    DDS_TransportMulticastQosPolicy_initialize(&self->multicast);
    DDS_TransportEncapsulationQosPolicy_initialize(&self->encapsulation);
    DDS_DataRepresentationQosPolicy_initialize(&self->representation);
    // The entity part receives this file's enable, status, is-enabled and instance handle
    // functions, through which the generic entity operations reach the reader. It also shares the
    // subscriber's exclusive area.
    DDS_DomainEntity_initializeI(&self->as_entity, &participant->entity, DDS_DataReader_enableI,
                                 DDS_DataReader_get_status_changesI, DDS_DataReader_is_enabledI,
                                 DDS_DataReader_get_instance_handleI, endpoint, userObjectOf(self, participant),
                                 DDS_Subscriber_get_exclusive_areaI(subscriber));
    // Setting this field makes the finalize hook treat the record as live, so it must come after
    // the policies have been initialized; the hook finalizes all five of them as soon as it sees a
    // non-null reader.
    self->presentation_reader = endpoint;
    self->subscriber = subscriber;
    self->topic_description = topic;
    ZUVOsapiActivityEntry_initEntity(&self->activity_entity, self, "DR", nullptr);
    ZUVOsapiActivityEntry_initActivity(&self->activity_read, DDS_ACTIVITY_READ);
    // The copies stop at the first failure, leaving the remaining policies empty but valid. The
    // multicast policy is taken from the local one passed to the QoS translation, not from the
    // caller's QoS.
    const bool copied =
        DDS_TransportSelectionQosPolicy_copy(&self->transport_selection, &qos->transport_selection) != nullptr &&
        DDS_TransportUnicastQosPolicy_copy(&self->unicast, &qos->unicast) != nullptr &&
        DDS_TransportMulticastQosPolicy_copy(&self->multicast, &multicast) != nullptr &&
        DDS_TransportEncapsulationQosPolicy_copy(&self->encapsulation, &qos->encapsulation) != nullptr;
    if (!copied || DDS_DataRepresentationQosPolicy_copy(&self->representation, &qos->representation) == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_COPY_FAILURE_s,
                         copied ? "dataRepresentationQosPolicy" : "transport policies");
        // Each copy is finalized once, here; the hook then finds them empty.
        finalizePolicies(self);
        DDS_DataReader_deleteI(self);
        return nullptr;
    }
    self->type_consistency_kind = static_cast<DDS_Long>(qos->type_consistency.kind);
    self->vendor_specific_entity = qos->protocol.vendor_specific_entity;
    self->meta_entity = qos->protocol.meta_entity;
    self->is_stateless = DDS_DataReaderProtocolQosPolicy_is_stateless_reader(&qos->protocol);
    // The constant has two bits, so the test compares with the whole constant instead of checking
    // for non-zero: 0x80000004 gives true, while 0x80000000 or 0x00000004 alone gives false.
    self->discovery_protected =
        (securityAttributes & kDiscoveryProtected) == kDiscoveryProtected ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    // The listener structure is stored by value, and a null listener becomes an empty one, so
    // readers of the field need no null check on the structure itself. The monitoring listener
    // below is kept as a pointer and must stay valid for as long as the reader may use it.
    self->listener_latch.write(&self->listener, listener != nullptr ? *listener : DDS_DataReaderListener{});
    self->monitoring_listener = monitoring_listener;
    // The caller is asked to enable the reader only if the core wants it and the subscriber is
    // enabled already, since DDS_DataReader_enableI refuses to work under a subscriber that is
    // not.
    if (needs_enable != nullptr) {
        *needs_enable =
            enableNow != 0 && DDS_Entity_is_enabled(&subscriber->as_entity) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    // This needs the subscriber, topic description and entity part set above. It runs before
    // is_initialized is set, so a reader that fails here is deleted without ever having been
    // marked as initialized.
    if (!assertInstanceStateReader(self, qos, worker)) {
        DDS_DataReader_deleteI(self);
        return nullptr;
    }
    self->is_initialized = DDS_BOOLEAN_TRUE;
    PRESGuid guid{};
    (void)PRESPsReader_getGuid(endpoint, &guid);
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, METHOD_NAME, ZUV_LOG_CREATE_TEMPLATE,
                              "Local %s (GUID: 0x%08X,0x%08X,0x%08X:0x%08X) for topic \"%s\".\n",
                              entityKindText(guid.objectId & 0xFF), guid.hostId, guid.appId, guid.instanceId,
                              guid.objectId, topicName);
    return self;
}

// Enables the core reader and then tells the monitoring side. A reader that is already enabled
// returns OK at once, so repeated calls neither fail nor run the monitoring callback again. The
// parent, topic and exclusive area checks come first, so a refused call leaves the core reader
// untouched.
DDS_ReturnCode_t DDS_DataReader_enableI(DDS_Entity *entity) {
    static const char *const METHOD_NAME = "DDS_DataReader_enableI";
    auto *self = reinterpret_cast<DDS_DataReader *>(entity);
    if (DDS_DataReader_is_enabledI(entity)) return DDS_RETCODE_OK;
    if (!DDS_Entity_is_enabled(&self->subscriber->as_entity)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED_ERROR_s, "parent subscriber");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    DDS_Topic *topic = DDS_Topic_narrow(self->topic_description);
    // A topic description that can't be narrowed to a plain topic gives null, and the check for an
    // enabled topic is then skipped.
    if (topic != nullptr && !DDS_Entity_is_enabled(DDS_Topic_as_entity(topic))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED_ERROR_s, "associated topic");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    REDAWorker *worker = workerOf(self);
    if (!DDS_DomainParticipant_is_operation_legalI(entity->participant, entity->exclusive_area, DDS_BOOLEAN_FALSE,
                                                   nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    int reason = ZUV_RESULT_OK;
    if (!PRESLocalEndpoint_enable(self->presentation_reader, &reason, worker)) {
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    PRESGuid guid{};
    (void)PRESPsReader_getGuid(self->presentation_reader, &guid);
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, METHOD_NAME, ZUV_LOG_ENABLE_TEMPLATE,
                              "Local datareader (GUID: 0x%08X,0x%08X,0x%08X:0x%08X).\n", guid.hostId, guid.appId,
                              guid.instanceId, guid.objectId);
    if (self->monitoring_listener != nullptr && self->monitoring_listener->datareader_enable_after != nullptr) {
        self->monitoring_listener->datareader_enable_after(self, self->monitoring_listener->listener_data);
    }
    // The core reader is already enabled at this point and is not disabled again if registration
    // fails; the error then concerns monitoring only.
    return registerWithMonitoring(self, guid);
}

// An illegal call is logged and returns an empty mask, which the caller can't tell apart from a
// reader with no status changes.
DDS_StatusMask DDS_DataReader_get_status_changesI(DDS_Entity *entity) {
    auto *self = reinterpret_cast<DDS_DataReader *>(entity);
    REDAWorker *worker = workerOf(self);
    if (!DDS_DomainParticipant_is_operation_legalI(entity->participant, entity->exclusive_area, DDS_BOOLEAN_FALSE,
                                                   nullptr, worker)) {
        DDSLog_exception(SUBMODULE, "DDS_DataReader_get_status_changesI", DDS_LOG_ILLEGAL_OPERATION);
        return DDS_STATUS_MASK_NONE;
    }
    return DDS_StatusMask_get_dds_maskI(PRESPsReader_getStatusChange(self->presentation_reader, worker));
}

int DDS_DataReader_is_enabledI(DDS_Entity *entity) {
    auto *self = reinterpret_cast<DDS_DataReader *>(entity);
    // The null test makes a record that has been finalized or not yet set up count as not enabled,
    // instead of passing null to the core.
    return self->presentation_reader != nullptr && PRESPsReader_isEnabled(self->presentation_reader);
}

DDS_InstanceHandle_t DDS_DataReader_get_instance_handleI(DDS_Entity *entity) {
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    PRESPsReader_getInstanceHandle(reinterpret_cast<DDS_DataReader *>(entity)->presentation_reader,
                                   reinterpret_cast<PRESInstanceHandle *>(&handle));
    return handle;
}

// Asks the core to destroy the endpoint; a null reader counts as success. The record lives in the
// endpoint's user object, so after success neither it nor pointers into it may be used. When the
// core refuses, for example because samples are on loan or read conditions remain, its reason is
// returned as a DDS return code.
DDS_ReturnCode_t DDS_DataReader_deleteI(DDS_DataReader *self) {
    if (self == nullptr) return DDS_RETCODE_OK;
    int reason = ZUV_RESULT_OK;
    PRESPsReader *endpoint = self->presentation_reader;
    if (!PRESParticipant_destroyLocalEndpoint(DDS_DomainParticipant_get_presentation_participantI(participantOf(self)),
                                              &reason, PRESPsReader_getGroup(endpoint), endpoint, workerOf(self))) {
        if (reason == ZUV_RESULT_PRECONDITION_NOT_MET) {
            DDSLog_exception(SUBMODULE, "DDS_DataReader_deleteI", ZUV_LOG_ANY_s,
                             "reader still has samples on loan or read conditions");
        }
        DDSLog_exception(SUBMODULE, "DDS_DataReader_deleteI", ZUV_LOG_DESTRUCTION_FAILURE_s, "PRESLocalEndpoint");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

void DDS_DataReader_finalizeI(void *finalize_listener, void *reader, REDAWorker *worker) {
    auto *self = static_cast<DDS_DataReader *>(reader);
    // A record the creation road never set up holds nothing.
    if (self == nullptr || self->presentation_reader == nullptr) return;
    auto *listener = static_cast<DDS_EntityFinalizeListener *>(finalize_listener);
    // The application's callback runs before the policies are released and presentation_reader is
    // cleared, so the record is still complete while its user data is being torn down. It runs
    // only for user entities.
    if (listener != nullptr && listener->reader.callback != nullptr && DDS_Entity_is_user(&self->as_entity)) {
        listener->reader.callback(listener->reader.data, DDS_Entity_get_user_dataI(&self->as_entity), worker);
    }
    finalizePolicies(self);
    // Clearing the field makes a second call return at the top, so the callback can't run twice
    // for one reader.
    self->presentation_reader = nullptr;
}

// ---- Accessors ------------------------------------------------------------------------

DDS_Subscriber *DDS_DataReader_get_subscriberI(DDS_DataReader *self) { return self->subscriber; }
// The short accessors in this group read the record without a null check, so self must be a valid
// reader. The public getters further down check it and log a bad parameter.
DDS_TopicDescription *DDS_DataReader_get_topic_descriptionI(DDS_DataReader *self) { return self->topic_description; }
DDS_Boolean DDS_DataReader_is_initialized(DDS_DataReader *self) { return self->is_initialized; }
DDS_Boolean DDS_DataReader_is_meta(DDS_DataReader *self) { return self->meta_entity; }
PRESPsReader *DDS_DataReader_get_presentation_readerI(DDS_DataReader *self) { return self->presentation_reader; }
REDAWorker *DDS_DataReader_get_workerI(DDS_DataReader *self) { return workerOf(self); }

// Goes back from a core reader to its record through the user object, the same link that creation
// uses to find the record. A null reader gives null.
DDS_DataReader *DDS_DataReader_get_facadeI(PRESPsReader *reader) {
    return reader != nullptr ? static_cast<DDS_DataReader *>(PRESPsReader_getUserObject(reader)) : nullptr;
}

DDS_Entity *DDS_DataReader_as_entity(DDS_DataReader *self) { return self != nullptr ? &self->as_entity : nullptr; }

DDS_StatusCondition *DDS_DataReader_get_statuscondition(DDS_DataReader *self) {
    return self != nullptr ? DDS_Entity_get_statuscondition(&self->as_entity) : nullptr;
}

DDS_Subscriber *DDS_DataReader_get_subscriber(DDS_DataReader *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DataReader_get_subscriber", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return self->subscriber;
}

DDS_TopicDescription *DDS_DataReader_get_topicdescription(DDS_DataReader *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DataReader_get_topicdescription", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return self->topic_description;
}

DDS_ReturnCode_t DDS_DataReader_enable(DDS_DataReader *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DataReader_enable", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Goes through the generic entity operation rather than calling DDS_DataReader_enableI
    // directly, so that whatever the entity layer does on enabling also applies to readers.
    return DDS_Entity_enable(&self->as_entity);
}

// A null reader gives the nil handle without a log message.
DDS_InstanceHandle_t DDS_DataReader_get_instance_handle(DDS_DataReader *self) {
    return self != nullptr ? DDS_Entity_get_instance_handle(&self->as_entity) : DDS_HANDLE_NIL;
}

DDS_Boolean DDS_DataReader_compare_typeI(DDS_DataReader *self, const char *type_name) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DataReader_get_topicdescription", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    // The comparison is exact and case-sensitive, against the endpoint type name held by the topic
    // description. If either name is null the answer is false, so two missing names don't count as
    // equal.
    const char *mine = self->topic_description->_endpoint_type_name;
    return mine != nullptr && type_name != nullptr && std::strcmp(mine, type_name) == 0 ? DDS_BOOLEAN_TRUE
                                                                                        : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
