// Data writer records: creation in the publisher's core group, enable, the
// entity operations, the object id, destruction and the core's finalize
// hook.
#include <cstring>

#include "dds_c/dds_c_monitoring_listener.h"
#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/participant_access.h"
#include "infrastructure/activity_scope.h"
#include "publication/datawriter_forwarding.h"
#include "publication/datawriter_impl.h"
#include "publication/publication_helpers.h"
#include "publication/publisher_impl.h"
#include "qos/multi_channel_core.h"
#include "qolvcore/pres_ps_writer.h"
#include "qolvcore/pres_trust_forwarder.h"
#include "qolvcore/pres_writer_history_plugin.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "topic/topic_impl.h"

// Turns a publisher's request into a writer record that lives inside the core writer's own block,
// and keeps the two in step until the core gives the block up. Creation fixes an object id, builds
// and checks the core's property, has the core make the endpoint, then fills in the record found
// there. Enable, status and handle queries go through the record's presentation_writer, which also
// tells whether the record is set up. Destruction only asks the core to drop the endpoint; the
// policies the record owns are released in the finalize function. What has to be undone on failure
// therefore depends on whether the core writer exists yet.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

constexpr DDS_UnsignedLong kWriterResourceClass = 0x087D172C;

// The cast is right only while the entity part sits at the very start of the writer record; moving
// as_entity would break each entity callback below.
DDS_DataWriter *writerOf(DDS_Entity *entity) { return reinterpret_cast<DDS_DataWriter *>(entity); }

using qolv::workerOf;
using qolv::publication::listsAutoRepresentation;
using qolv::publication::participantOf;

// The result is zeroed first and the core's answer is ignored, so a record without a core writer
// yields an all-zero GUID instead of stale words. Callers use the GUID for log and monitoring
// text.
void guidOf(DDS_DataWriter *self, PRESGuid *guid) {
    *guid = PRESGuid{};
    if (self->presentation_writer != nullptr) (void)PRESPsWriter_getGuid(self->presentation_writer, guid);
}

// Only the low byte of the object id decides, the byte DDS_DataWriter_generateObjectId puts there.
// Example: id 0x00000503 has low byte 0x03 and reads as an unkeyed user datawriter. The text goes
// into the creation message and steers nothing.
const char *kindText(uint32_t objectId) {
    switch (objectId & 0xFFu) {
        case 0x02: return "keyed user datawriter";
        case 0x03: return "unkeyed user datawriter";
        case 0x82:
        case 0x83:
        case 0xC2:
        case 0xC3: return "builtin datawriter";
        case 0x8C:
        case 0xCC: return "builtin group datawriter";
        default: return "";
    }
}

// The application's area after the record, as the participant's settings
// place it in the block the core reserved.
void *userObjectOf(DDS_DataWriter *record, DDS_DomainParticipant *participant) {
    DDS_UserObjectQosPolicy policy;
    DDS_UserObjectQosPolicy_get_default(&policy);
    DDS_DomainParticipant_get_user_object_qosI(participant, &policy);
    const DDS_UserObjectSettings &settings = policy.data_writer_user_object;
    // No area was configured, so there is no address to give; the entity is then initialized with
    // a null user object.
    if (settings.size <= 0) return nullptr;
    const uintptr_t alignment = uintptr_t(DDS_UserObjectSettings_calculate_total_alignmentI(&settings));
    const uintptr_t after = reinterpret_cast<uintptr_t>(record) + sizeof(DDS_DataWriterImpl);
    // Rounds up to the next multiple of the alignment. With after = 1000 and alignment = 16 this
    // is 1015 / 16 = 63, times 16 = 1008; an address already on a multiple stays put. Division is
    // used instead of a bit mask, so the sum does not depend on a power of two.
    return reinterpret_cast<void *>((after + alignment - 1) / alignment * alignment);
}

// Releases what DDS_DataWriter_createI gave the record: four policies copied from the caller's QoS
// and the compiled channel filters handed over from its local variable. A policy newly kept in the
// record must be added here as well as in the creation.
void finalizeKeptPolicies(DDS_DataWriter *self) {
    DDS_TransportSelectionQosPolicy_finalize(&self->transport_selection);
    DDS_TransportUnicastQosPolicy_finalize(&self->unicast);
    DDS_TransportEncapsulationQosPolicy_finalize(&self->encapsulation);
    DDS_MultiChannelQosPolicy_finalize(&self->multi_channel);
    DDS_MultiChannelQosPolicy_finalize_compiledI(&self->channel_filters);
}

// An enabled writer that monitoring may see is registered under its
// publisher's resource, by its publication name.
DDS_ReturnCode_t registerWithMonitoring(DDS_DataWriter *self, const PRESGuid &guid) {
    // This helper and the others below log under the name of the entity operation that calls them,
    // so the log shows the public step that failed.
    static const char *const METHOD_NAME = "DDS_DataWriter_enableI";
    DDS_Entity *entity = &self->as_entity;
    const bool monitored = DDS_Entity_canBeMonitored(entity) != DDS_BOOLEAN_FALSE;
    if (!monitored && !DDS_Entity_isUserCreated(entity)) return DDS_RETCODE_OK;
    DDS_DataWriterQos qos;
    DDS_ReturnCode_t rc = DDS_DataWriterQos_initialize(&qos);
    // The short circuit keeps the QoS from being read into a structure whose initialization
    // failed; both failures end in the same message and result.
    if (rc != DDS_RETCODE_OK || DDS_DataWriter_get_qos(self, &qos) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "DataWriterQos\n");
        rc = DDS_RETCODE_ERROR;
    } else if (monitored) {
        // The name points into the local QoS, so it has to be used, for the registration and for
        // the error text, before the QoS is finalized below.
        const char *name = qos.publication_name.name;
        // The publisher's resource handle is passed as the parent, which places the writer beneath
        // it. The name may be null, which is why the message below leaves the NAME part out in
        // that case.
        if (!DDS_Entity_assertMonitoringDdsResource(entity, kWriterResourceClass, name, nullptr,
                                                    self->publisher->as_entity.monitoring_resource_handle)) {
            DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE,
                                     "Monitoring %s resource (GUID: 0x%08X,0x%08X,0x%08X:0x%08X%s%s)\n", "DW",
                                     guid.hostId, guid.appId, guid.instanceId, guid.objectId,
                                     name != nullptr ? ", NAME: " : "", name != nullptr ? name : "");
            rc = DDS_RETCODE_ERROR;
        }
    }
    // Reached on success and failure alike, so the strings read into the QoS are released either
    // way. A failure here turns an otherwise good result into an error.
    if (DDS_DataWriterQos_finalize(&qos) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", "DataWriter Qos");
        rc = DDS_RETCODE_ERROR;
    }
    return rc;
}

// An external built-in writer (of a monitoring topic) is unique in its
// participant: its bit is taken here, or the creation is refused.
bool claimExternalBuiltinBit(PRESParticipant *core, DDS_UnsignedLong objectId, DDS_TopicDescription *description,
                             const char *method) {
    // The value 1 takes the bit and a zero answer means it was already held. The same call with 0
    // gives it back, as failBeforeCore does in DDS_DataWriter_createI.
    if (PRESParticipant_setBitInVendorBuiltinEndpointMaskFromObjectId(core, objectId, 1) != 0) return true;
    DDSLog_exceptionTemplate(
        SUBMODULE, method, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE,
        "DataWriter. There is already an external built-in writer for the topic '%s' and type '%s' in that "
        "participant.\n",
        DDS_TopicDescription_get_name(description), DDS_TopicDescription_get_type_name(description));
    return false;
}

// The security state the participant gives the new writer, asked with the
// publisher's partition (its attribute words in *attributes).
bool askSecurityState(DDS_DomainParticipant *participant, DDS_Publisher *publisher, const DDS_DataWriterQos *qos,
                      DDS_TopicDescription *description, DDS_UnsignedLong objectId, REDAWorker *worker,
                      const char *method, PRESEndpointSecurityAttributes *attributes) {
    void *security = PRESParticipant_getSecurity(DDS_DomainParticipant_get_presentation_participantI(participant));
    DDS_PublisherQos publisherQos;
    // The steps are chained so that the publisher's QoS is read only into an initialized
    // structure, and the security question below is asked only when both have succeeded.
    bool ok = DDS_PublisherQos_initialize(&publisherQos) == DDS_RETCODE_OK &&
              DDS_Publisher_get_qos(publisher, &publisherQos) == DDS_RETCODE_OK;
    if (!ok) DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "publisher QoS");
    if (ok && !DDS_DomainParticipant_getLocalDataWriterSecurityState(participant, attributes, security,
                                                                     DDS_TopicDescription_get_name(description),
                                                                     &publisherQos.partition, qos, objectId, worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "local datawriter security state");
        ok = false;
    }
    // Finalized only after the security call, because that call receives a pointer to the
    // partition inside this QoS.
    DDS_PublisherQos_finalize(&publisherQos);
    return ok;
}

// A writer that names its writer-history plug-in needs it registered with
// the participant.
bool historyPluginRegistered(DDS_DomainParticipant *participant, const DDS_DataWriterQos *qos, const char *method) {
    const DDS_Property_t *named =
        DDS_PropertyQosPolicyHelper_lookup_property(&qos->property, PRES_WRITER_HISTORY_PLUGIN_NAME_PROPERTY);
    // A writer that names no plug-in, or gives the property no value, has nothing to look up and
    // passes.
    if (named == nullptr || named->value == nullptr) return true;
    // Only the presence of the plug-in is tested; the pointer found is not kept. Testing before
    // the endpoint is created lets a misspelt name fail with a message that quotes it.
    if (PRESPsService_getWriterHistoryPlugin(DDS_DomainParticipant_get_publish_subscribe_serviceI(participant),
                                             named->value, nullptr) != nullptr) {
        return true;
    }
    DDSLog_exception(SUBMODULE, method, DDS_LOG_INSTALL_WRITERHISTORY_PLUGINS_s, named->value);
    return false;
}

// A user writer that recovers instance states answers through its
// publisher's instance-state writer; an unkeyed one has no instances.
bool assertInstanceStateWriter(DDS_DataWriter *self, const DDS_DataWriterQos *qos, REDAWorker *worker) {
    static const char *const kMethod = "DDS_DataWriter_createI";
    // Writers not created by the user, and those with any other consistency kind, need no
    // companion writer, which counts as success.
    if (!DDS_Entity_isUserCreated(&self->as_entity) ||
        qos->reliability.instance_state_consistency_kind != DDS_RECOVER_INSTANCE_STATE_CONSISTENCY) {
        return true;
    }
    DDS_Long keyKind = 0;
    // A key kind that cannot be read is treated like an unkeyed topic: a warning is logged and the
    // creation goes on without the companion writer.
    if (DDS_TopicDescription_get_key_kind(DDS_Topic_as_topicdescription(self->topic), &keyKind) != DDS_RETCODE_OK ||
        keyKind == 0) {
        DDSLog_warnTemplate(SUBMODULE, kMethod, ZUV_LOG_INCONSISTENT_FAILURE_TEMPLATE,
                            "instanceStateConsistencyKind is configured as '%s' but the DataWriter is unkeyed and "
                            "therefore does not use instances. Not creating instance state datawriter.",
                            "RECOVER_INSTANCE_STATE_CONSISTENCY");
        return true;
    }
    // This is the one path on which the function can fail. The caller then destroys the writer it
    // has just built.
    if (DDS_Publisher_assertInstanceStateWriter(self->publisher, DDS_BOOLEAN_FALSE, worker)) return true;
    DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE, "%s",
                             "Instance state consistency writer in publisher");
    return false;
}

// The writer's entries of the activity context: its topic's name is the
// core topic's own (it outlives the writer).
void makeActivityEntries(DDS_DataWriter *self, REDAWorker *worker) {
    ZUVOsapiActivityEntry_initEntity(&self->activity_entity, self, "DW",
                                     PRESTopic_getTopicName(DDS_Topic_get_presentation_topicI(self->topic), worker));
    // The activity entries are indexed by the core's write kind, so a write, an unregister and a
    // dispose each find their entry directly. A further kind would need its own entry here.
    ZUVOsapiActivityEntry_initActivity(&self->activity_changes[PRES_WRITE_KIND_DATA], DDS_ACTIVITY_WRITE);
    ZUVOsapiActivityEntry_initActivity(&self->activity_changes[PRES_WRITE_KIND_UNREGISTER], DDS_ACTIVITY_UNREGISTER);
    ZUVOsapiActivityEntry_initActivity(&self->activity_changes[PRES_WRITE_KIND_DISPOSE], DDS_ACTIVITY_DISPOSE);
}

}  // namespace

extern "C" {

// Tries three sources in order: an id reserved for an external built-in topic, one for a group
// built-in topic, and last the id from the protocol policy joined with a kind byte. The first two
// return 0 when the topic is not theirs. A key kind that cannot be read makes the whole function
// return 0.
DDS_UnsignedLong DDS_DataWriter_generateObjectId(DDS_Publisher *publisher, DDS_TopicDescription *topic,
                                                 const DDS_DataWriterProtocolQosPolicy *protocol) {
    static const char *const METHOD_NAME = "DDS_DataWriter_generateObjectId";
    DDS_Long keyKind = 0;
    if (DDS_TopicDescription_get_key_kind(topic, &keyKind) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "key kind");
        return 0;
    }
    // The reserved ids come first and win over whatever the protocol policy asks for.
    DDS_UnsignedLong id = DDS_Entity_generateExternalBuiltinObjectId(2, topic, 0);
    if (id != 0) return id;
    // The group form depends on the publisher, so the publisher's GUID is fetched only after the
    // first source has declined.
    DDS_GUID_t groupGuid;
    DDS_Entity_get_guid(&publisher->as_entity, &groupGuid);
    id = DDS_Entity_generateGroupBuiltinObjectId(2, topic, &groupGuid);
    if (id != 0) return id;
    // Rows: vendor specific, meta entity; columns: the key kind.
    static constexpr DDS_Octet kKinds[2][2][3] = {{{0x03, 0x02, 0x02}, {0xC3, 0xC2, 0xC2}},
                                                  {{0x43, 0x42, 0x42}, {0x83, 0x82, 0x82}}};
    DDS_Octet kind = 0;
    // The range test protects the last index of the table, which has three columns, for key kinds
    // 0 to 2.
    if (keyKind < 0 || keyKind > 2) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "unknown key kind");
    } else {
        // Both policy flags are reduced to 0 or 1 before they serve as indexes. Example: vendor
        // specific set, meta entity clear and key kind 1 select row 1, row 0, column 1, which is
        // 0x42.
        kind = kKinds[protocol->vendor_specific_entity ? 1 : 0][protocol->meta_entity ? 1 : 0][keyKind];
    }
    // The policy's id takes the upper three bytes and the kind the lowest. Example: rtps_object_id
    // 5 on an unkeyed topic with both flags clear gives 5 << 8 | 0x03 = 0x503. Only the low 24
    // bits of rtps_object_id survive the shift.
    return (protocol->rtps_object_id << 8) | kind;
}

// Builds the writer in two phases. Until the core endpoint exists, failures go through
// failBeforeCore, which undoes the bit, the filters and the property; afterwards the endpoint
// itself must be destroyed. The worker parameter is ignored in favour of the participant's own
// worker. Null is returned on each failure, after a message has been logged.
DDS_DataWriter *DDS_DataWriter_createI(DDS_Boolean *needs_enable, DDS_Publisher *publisher, DDS_Topic *topic,
                                       const DDS_DataWriterQos *qos, const DDS_DataWriterListener *listener,
                                       DDS_StatusMask mask, const DDS_MonitoringListener *monitoring_listener,
                                       REDAWorker *) {
    static const char *const METHOD_NAME = "DDS_DataWriter_createI";
    static const char *const CORE_METHOD = "DDS_DataWriter_create_presentation_writerI";
    qolv::CategoryScope category(qolv::kLogCategoryLifecycle);
    // Set before anything can fail, so a caller that gets null back also reads false here. The
    // argument is optional.
    if (needs_enable != nullptr) *needs_enable = DDS_BOOLEAN_FALSE;
    // A failure to print the QoS is logged but does not stop the creation.
    if (DDS_DataWriterQos_log(qos, participantOf(publisher)) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_PRINTING_QOS_FAILURE_s, "DDS_DataWriterQos");
    }
    DDS_DomainParticipant *participant = participantOf(publisher);
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(publisher->as_entity.participant);
    const DDS_UnsignedLong coreMask = DDS_StatusMask_get_presentation_maskI(mask);
    DDS_TopicDescription *description = DDS_Topic_as_topicdescription(topic);

    const DDS_UnsignedLong objectId = DDS_DataWriter_generateObjectId(publisher, description, &qos->protocol);
    // A refusal returns directly and not through failBeforeCore: the bit belongs to the writer
    // that already exists, and giving it back here would free it under that writer.
    if (!claimExternalBuiltinBit(core, objectId, description, CORE_METHOD)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "PRESPsWriter");
        return nullptr;
    }
    // From here on a failure before the core writer exists gives the bit
    // back; the core clears it when it destroys the writer.
    PRESLocatorFilterPolicy channelFilters{};
    // Common exit for failures between taking the bit and getting a core writer. Callers pass the
    // property while it still holds converted data and null once it has been released, because
    // releasing it twice would be wrong.
    auto failBeforeCore = [&](PRESPsWriterProperty *property) -> DDS_DataWriter * {
        // Each channel filter compiled so far is released with the array.
        DDS_MultiChannelQosPolicy_finalize_compiledI(&channelFilters);
        if (property != nullptr) {
            DDS_DataWriterQos_finalize_presentation_qosI(property);
            DDS_DataWriterQos_free_presentation_qosI(property);
        }
        (void)PRESParticipant_setBitInVendorBuiltinEndpointMaskFromObjectId(core, objectId, 0);
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "PRESPsWriter");
        return nullptr;
    };
    // Zero-initialized because a conversion that stops part way still hands the property to
    // failBeforeCore for release.
    PRESPsWriterProperty property{};
    if (DDS_DataWriterQos_to_presentation_qosI(qos, &property, participant, objectId, description) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, CORE_METHOD, DDS_LOG_SET_FAILURE_s, "writer QoS");
        return failBeforeCore(&property);
    }
    // With no channels the compile call is skipped and channelFilters stays empty. A compile that
    // fails part way leaves its partial result to failBeforeCore.
    if (DDS_ChannelSettingsSeq_get_length(&qos->multi_channel.channels) > 0 &&
        DDS_MultiChannelQosPolicy_compile(participant, description, DDS_Topic_get_type_pluginI(topic),
                                          &qos->multi_channel, &channelFilters, worker) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, CORE_METHOD, DDS_LOG_SET_FAILURE_s, "DDS_SequenceLocatorFilterPolicy");
        return failBeforeCore(&property);
    }
    PRESEndpointSecurityAttributes security{};
    // Both checks run before the core is asked for an endpoint, so that a refusal costs only the
    // release of local data. The security state is not asked for when the plug-in is missing.
    if (!historyPluginRegistered(participant, qos, CORE_METHOD) ||
        !askSecurityState(participant, publisher, qos, description, objectId, worker, CORE_METHOD, &security)) {
        return failBeforeCore(&property);
    }
    // The participant's answer has to be in the property before the endpoint is created, since the
    // property is how the core receives it.
    property.securityAttributes = security.mask;
    property.securityPluginAttributes = security.pluginAttributes;
    // Without locators of its own the writer takes the participant's.
    if (property.unicastLocators.count == 0) property.useParticipantLocators = 1;
    // The automatic representation is the types' own: XCDR.
    for (int32_t i = 0; i < property.representation.length; ++i) {
        if (property.representation.value[i] == DDS_AUTO_DATA_REPRESENTATION) {
            property.representation.value[i] = DDS_XCDR_DATA_REPRESENTATION;
        }
    }
    // Filled in by the core during the creation. It is only a wish at this point; the publisher's
    // own state is weighed further down.
    int enableNow = 0;
    int reason = ZUV_RESULT_OK;
    // The core calls the writer's table only when the application gave a
    // listener.
    auto *coreWriter = static_cast<PRESPsWriter *>(PRESParticipant_createLocalEndpoint(
        core, &reason, &enableNow, PRESPsWriterGroup_asGroup(DDS_Publisher_get_presentation_publisherI(publisher)),
        DDS_Topic_get_presentation_topicI(topic), objectId, &property,
        listener != nullptr ? &DDS_DataWriter_PRESENTATION_LISTENER : nullptr, coreMask, coreMask, worker));
    // The property has served its purpose whether or not the endpoint was made, so it is released
    // before the result is looked at. That is why the failure just below passes null.
    DDS_DataWriterQos_finalize_presentation_qosI(&property);
    DDS_DataWriterQos_free_presentation_qosI(&property);
    if (coreWriter == nullptr) {
        DDSLog_exception(SUBMODULE, CORE_METHOD, ZUV_LOG_CREATION_FAILURE_s, "LocalEndpoint");
        return failBeforeCore(nullptr);
    }
    // The record is not allocated here: it lies in the memory the core attached to its writer, so
    // it lives exactly as long as the core keeps that writer.
    auto *self = static_cast<DDS_DataWriter *>(PRESPsWriter_getUserObject(coreWriter));
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, CORE_METHOD, ZUV_LOG_CREATION_FAILURE_s, "userdata");
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "userdata");
        // The core writer exists by now, so failBeforeCore no longer fits: destroying the endpoint
        // clears the built-in bit. The filters were not yet handed to a record and must be
        // released by hand.
        DDS_MultiChannelQosPolicy_finalize_compiledI(&channelFilters);
        (void)PRESParticipant_destroyLocalEndpoint(
            core, &reason, PRESPsWriterGroup_asGroup(DDS_Publisher_get_presentation_publisherI(publisher)), coreWriter,
            worker);
        return nullptr;
    }
    // Installs the entity callbacks defined below and the publisher's exclusive area, so legality
    // checks on the writer are made against the area it shares with its publisher.
    DDS_DomainEntity_initializeI(&self->as_entity, publisher->as_entity.participant, DDS_DataWriter_enableI,
                                 DDS_DataWriter_get_status_changesI, DDS_DataWriter_is_enabledI,
                                 DDS_DataWriter_get_instance_handleI, coreWriter, userObjectOf(self, participant),
                                 DDS_Publisher_get_exclusive_areaI(publisher));
    // From this assignment on DDS_DataWriter_finalizeI regards the record as set up and will
    // release its policies. No return may be put between here and the end of the policy
    // initialization.
    self->presentation_writer = coreWriter;
    self->publisher = publisher;
    self->topic = topic;
    // Notes that the application left the object id at 0, which cannot be told later from the
    // finished id with its kind byte.
    self->object_id_is_automatic = qos->protocol.rtps_object_id == 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    // The four policies are initialized before they are copied into, since the copies need a valid
    // destination. The record keeps its own copies so that it does not depend on the caller's QoS.
    DDS_TransportSelectionQosPolicy_initialize(&self->transport_selection);
    DDS_TransportUnicastQosPolicy_initialize(&self->unicast);
    DDS_TransportEncapsulationQosPolicy_initialize(&self->encapsulation);
    DDS_MultiChannelQosPolicy_initialize(&self->multi_channel);
    DDS_TransportSelectionQosPolicy_copy(&self->transport_selection, &qos->transport_selection);
    DDS_TransportUnicastQosPolicy_copy(&self->unicast, &qos->unicast);
    DDS_TransportEncapsulationQosPolicy_copy(&self->encapsulation, &qos->encapsulation);
    DDS_MultiChannelQosPolicy_copy(&self->multi_channel, &qos->multi_channel);
    // A plain structure copy that hands the compiled filters to the record. From here
    // finalizeKeptPolicies releases them, so the local variable must not be finalized any more.
    self->channel_filters = channelFilters;
    self->data_consistency_check = qos->transfer_mode.shmem_ref_settings.enable_data_consistency_check;
    self->loaned_sample_allocation = qos->writer_resource_limits.writer_loaned_sample_allocation;
    self->initialize_loaned_sample = qos->writer_resource_limits.initialize_writer_loaned_sample;
    DDS_Octet flags = 0;
    // Taken from the application's QoS and not from the core property, where the loop above has
    // already replaced the automatic entry with XCDR.
    if (listsAutoRepresentation(qos->representation)) flags |= DDS_DATAWRITER_FLAG_AUTO_REPRESENTATION;
    if (qos->protocol.vendor_specific_entity) flags |= DDS_DATAWRITER_FLAG_VENDOR_SPECIFIC;
    if (qos->protocol.meta_entity) flags |= DDS_DATAWRITER_FLAG_META;
    if (DDS_DataWriterProtocolQosPolicy_is_stateless_writer(&qos->protocol)) flags |= DDS_DATAWRITER_FLAG_STATELESS;
    self->flags = flags;
    self->expected_handle_kind = PRESPsWriter_getInstanceHandleKind(coreWriter);
    makeActivityEntries(self, worker);
    // The listener is stored by value through the latch; a missing one is stored as an empty
    // listener, so readers always find a complete structure.
    self->listener_latch.write(&self->listener, listener != nullptr ? *listener : DDS_DataWriterListener{});
    // Only the pointer is kept, and DDS_DataWriter_enableI reads through it later, so the listener
    // must outlive the writer's use of it.
    self->monitoring_listener = monitoring_listener;
    // Asks the caller to enable the writer only when the core wants it and the publisher is
    // enabled, because DDS_DataWriter_enableI refuses a writer whose publisher is not.
    if (needs_enable != nullptr) {
        *needs_enable =
            enableNow != 0 && DDS_Entity_is_enabled(&publisher->as_entity) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    // The record is complete by now, so the ordinary destruction undoes everything. It happens
    // before the initialized flag is set, so walks that test the flag do not take up a writer
    // about to vanish.
    if (!assertInstanceStateWriter(self, qos, worker)) {
        DDS_DataWriter_destroyI(self);
        return nullptr;
    }
    // Published to the walks over the publisher's writers (a monitoring
    // collect among them) that may read it meanwhile.
    __atomic_store_n(&self->initialized, DDS_BOOLEAN_TRUE, __ATOMIC_RELEASE);
    PRESGuid guid;
    guidOf(self, &guid);
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, METHOD_NAME, ZUV_LOG_CREATE_TEMPLATE,
                              "Local %s (GUID: 0x%08X,0x%08X,0x%08X:0x%08X) for topic \"%s\".\n",
                              kindText(guid.objectId), guid.hostId, guid.appId, guid.instanceId, guid.objectId,
                              DDS_TopicDescription_get_name(description));
    return self;
}

// Enabling an enabled writer succeeds without repeating the work. Otherwise the parents are
// checked first, then whether the call is allowed in this context, and only then is the core
// touched; the notifications come after the core has agreed.
DDS_ReturnCode_t DDS_DataWriter_enableI(DDS_Entity *entity) {
    static const char *const METHOD_NAME = "DDS_DataWriter_enableI";
    DDS_DataWriter *self = writerOf(entity);
    REDAWorker *worker = workerOf(self);
    if (DDS_DataWriter_is_enabledI(entity)) return DDS_RETCODE_OK;
    if (!DDS_Entity_is_enabled(&self->publisher->as_entity)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED_ERROR_s, "parent publisher");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    if (!DDS_Entity_is_enabled(DDS_Topic_as_entityI(self->topic))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_NOT_ENABLED_ERROR_s, "associated topic");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    if (!DDS_DomainParticipant_is_operation_legalI(entity->participant, entity->exclusive_area, DDS_BOOLEAN_TRUE,
                                                   nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    qolv::CategoryScope category(qolv::kLogCategoryLifecycle);
    PRESPsWriterProperty property{};  // the core's own record, read only
    // Unlike the property built during creation, this one is not finalized here, because what it
    // refers to belongs to the core.
    if (!PRESPsWriter_getProperty(self->presentation_writer, &property, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "QoS");
        return DDS_RETCODE_ERROR;
    }
    int reason = ZUV_RESULT_OK;
    // The core reports its cause through reason, which is translated so that the caller learns
    // more than a general error.
    if (!PRESPsWriter_enable(self->presentation_writer, &reason, worker)) {
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    PRESGuid guid;
    guidOf(self, &guid);
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, METHOD_NAME, ZUV_LOG_ENABLE_TEMPLATE,
                              "Local datawriter (GUID: 0x%08X,0x%08X,0x%08X:0x%08X).\n", guid.hostId, guid.appId,
                              guid.instanceId, guid.objectId);
    // Called only after the core writer is enabled, so the callback sees a working writer. The
    // listener and this one function pointer are each optional.
    if (self->monitoring_listener != nullptr && self->monitoring_listener->datawriter_enable_after != nullptr) {
        self->monitoring_listener->datawriter_enable_after(self, self->monitoring_listener->listener_data);
    }
    // The core writer is enabled by now, so an error returned from here does not mean that it is
    // still disabled.
    return registerWithMonitoring(self, guid);
}

// Translates the core's status bits back to DDS bits, the reverse of the mask conversion during
// creation. An illegal call yields the empty mask, so only the log tells it from a writer without
// changes.
DDS_StatusMask DDS_DataWriter_get_status_changesI(DDS_Entity *entity) {
    DDS_DataWriter *self = writerOf(entity);
    REDAWorker *worker = workerOf(self);
    if (!DDS_DomainParticipant_is_operation_legalI(entity->participant, entity->exclusive_area, DDS_BOOLEAN_FALSE,
                                                   nullptr, worker)) {
        DDSLog_exception(SUBMODULE, "DDS_DataWriter_get_status_changesI", DDS_LOG_ILLEGAL_OPERATION);
        return DDS_STATUS_MASK_NONE;
    }
    return DDS_StatusMask_get_dds_maskI(PRESPsWriter_getStatusChange(self->presentation_writer, worker));
}

// The null test lets this be asked of a record that has no core writer, as after
// DDS_DataWriter_finalizeI; such a writer counts as not enabled.
int DDS_DataWriter_is_enabledI(DDS_Entity *entity) {
    DDS_DataWriter *self = writerOf(entity);
    return self->presentation_writer != nullptr && PRESPsWriter_isEnabled(self->presentation_writer);
}

// The core writes straight into the DDS handle through the cast, which requires both handle types
// to have the same layout. The handle starts as nil.
DDS_InstanceHandle_t DDS_DataWriter_get_instance_handleI(DDS_Entity *entity) {
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    PRESPsWriter_getInstanceHandle(writerOf(entity)->presentation_writer,
                                   reinterpret_cast<PRESInstanceHandle *>(&handle));
    return handle;
}

// The record lies in the core writer's memory, so callers must not touch it after a success. The
// kept policies are not released here but in DDS_DataWriter_finalizeI. A null writer counts as
// already destroyed.
DDS_ReturnCode_t DDS_DataWriter_destroyI(DDS_DataWriter *self) {
    if (self == nullptr) return DDS_RETCODE_OK;
    DDS_DomainParticipant *participant = participantOf(self->publisher);
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_destroyLocalEndpoint(
            DDS_DomainParticipant_get_presentation_participantI(participant), &reason,
            PRESPsWriterGroup_asGroup(DDS_Publisher_get_presentation_publisherI(self->publisher)),
            self->presentation_writer, workerOf(self))) {
        DDSLog_exception(SUBMODULE, "DDS_DataWriter_destroyI", ZUV_LOG_DESTRUCTION_FAILURE_s, "PRESPsWriter");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

void DDS_DataWriter_finalizeI(void *finalize_listener, void *writer, REDAWorker *worker) {
    auto *self = static_cast<DDS_DataWriter *>(writer);
    // A record the creation road never set up holds nothing.
    if (self == nullptr || self->presentation_writer == nullptr) return;
    auto *listener = static_cast<DDS_EntityFinalizeListener *>(finalize_listener);
    // The application's callback runs before the policies are released and the core pointer is
    // cleared, so it still meets a whole writer. Writers that are not the user's are passed over.
    if (listener != nullptr && listener->writer.callback != nullptr && DDS_Entity_is_user(&self->as_entity)) {
        listener->writer.callback(listener->writer.data, DDS_Entity_get_user_dataI(&self->as_entity), worker);
    }
    finalizeKeptPolicies(self);
    // Cleared last, so a repeated call stops at the test above and releases nothing twice.
    self->presentation_writer = nullptr;
}

// ---- Accessors ------------------------------------------------------------------------

DDS_Publisher *DDS_DataWriter_get_publisherI(DDS_DataWriter *self) { return self->publisher; }

PRESPsWriter *DDS_DataWriter_get_presentation_writerI(DDS_DataWriter *self) { return self->presentation_writer; }

// The way back from the core to the record, through the same user object the creation filled. A
// null core writer gives a null record.
DDS_DataWriter *DDS_DataWriter_get_facadeI(PRESPsWriter *writer) {
    return writer != nullptr ? static_cast<DDS_DataWriter *>(PRESPsWriter_getUserObject(writer)) : nullptr;
}

DDS_Boolean DDS_DataWriter_is_meta(DDS_DataWriter *self) {
    return (self->flags & DDS_DATAWRITER_FLAG_META) != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_DataWriter_is_initialized(DDS_DataWriter *self) { return self->initialized; }

void DDS_DataWriter_allow_write_within_participant_ea(DDS_DataWriter *) {}

DDS_Entity *DDS_DataWriter_as_entity(DDS_DataWriter *self) { return self != nullptr ? &self->as_entity : nullptr; }

// The checked counterpart of DDS_DataWriter_get_publisherI: a null writer is logged and answered
// with null, where the internal form dereferences it directly.
DDS_Publisher *DDS_DataWriter_get_publisher(DDS_DataWriter *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DataWriter_get_publisher", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return self->publisher;
}

DDS_Topic *DDS_DataWriter_get_topic(DDS_DataWriter *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DataWriter_get_topic", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return self->topic;
}

}  // extern "C"
