// Publisher records: creation over the core writer group, enable, the
// entity operations, destruction and the core's finalize hook.
#include <cstring>
#include <vector>

#include "dds_c/dds_c_datawriter.h"
#include "domain/domain_participant_concurrency.h"
#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_groups.h"
#include "domain/group_enable.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "publication/datawriter_forwarding.h"
#include "publication/publication_helpers.h"
#include "publication/publisher_impl.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/result.h"
#include "qos/group_limits.h"
#include "monitoring/monitoring_collect.h"
#include "runtime/log_private.h"

// Ties the life of a publisher record to a writer group in the core. Creation borrows an exclusive
// area from the participant, has the core make the group, and then fills in the record that the
// group carries as its user object. Setting presPublisher moves the duty to return the area from
// the creation code to the finalizer, and the initialized flag, stored last, shows the finished
// record to other threads. Destruction runs the other way: internal writers go first, then the
// group, and the finalizer releases what the record holds.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

constexpr DDS_UnsignedLong kUserGroupKind = 0x08;
constexpr DDS_UnsignedLong kVendorGroupKind = 0x48;

DDS_Entity *entityOf(DDS_DomainParticipant *participant) { return &participant->entity; }

using qolv::publication::groupOf;
using qolv::publication::participantOf;
using qolv::publication::workerOf;

// The GUID is cleared first and the call's result ignored, so a failed lookup still leaves defined
// values for the log line.
void guidOf(DDS_Publisher *self, PRESGuid *guid) {
    *guid = PRESGuid{};
    (void)PRESGroup_getGuid(groupOf(self), guid);
}

void logGroup(const ZUVLogMessageTemplate *which, const char *method, DDS_Publisher *self) {
    PRESGuid guid;
    guidOf(self, &guid);
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, method, which,
                              "Local publisher (GUID: 0x%08X,0x%08X,0x%08X:0x%08X).\n", guid.hostId, guid.appId,
                              guid.instanceId, guid.objectId);
}

// The application's area after the record, as the participant's settings
// place it in the block the core reserved.
void *userObjectOf(DDS_Publisher *record, DDS_DomainParticipant *participant) {
    // Filled with the defaults first, so the policy holds defined values before the participant's
    // settings are asked for.
    DDS_UserObjectQosPolicy policy;
    DDS_UserObjectQosPolicy_get_default(&policy);
    DDS_DomainParticipant_get_user_object_qosI(participant, &policy);
    const DDS_UserObjectSettings &settings = policy.publisher_user_object;
    if (settings.size <= 0) return nullptr;
    const uintptr_t alignment = uintptr_t(DDS_UserObjectSettings_calculate_total_alignmentI(&settings));
    const uintptr_t after = reinterpret_cast<uintptr_t>(record) + sizeof(DDS_PublisherImpl);
    // Rounds the end of the record up to the next multiple of the alignment, which must not be
    // zero. With the record ending at 1000 and an alignment of 16, (1000 + 15) / 16 * 16 gives
    // 1008; an end of 1008 stays at 1008.
    return reinterpret_cast<void *>((after + alignment - 1) / alignment * alignment);
}

// Deletes an internal writer of the publisher; a failure is logged and the
// slot forgotten either way.
void deleteInternalWriter(DDS_Publisher *self, DDS_DataWriter **slot, const char *prefix) {
    if (*slot == nullptr) return;
    // Takes the same road as an application's deletion, so the ownership check, the permission
    // check and the hook lookups apply to internal writers too.
    const DDS_ReturnCode_t rc = DDS_Publisher_delete_datawriter(self, *slot);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_Publisher_destroyI", ZUV_LOG_FAILED_TO_DELETE_TEMPLATE,
                                 "%sinstance state DataWriter ('%s')", prefix, DDS_ReturnCode_toString(rc));
    }
    *slot = nullptr;
}

// Supplies the shared group enable routine with the publisher's types, functions and log words.
// The struct is passed as a template argument and never instantiated, so its members must be
// static.
struct PublisherEnable {
    using Group = DDS_Publisher;
    using Qos = DDS_PublisherQos;
    static constexpr uint32_t kSubmodule = SUBMODULE;
    static constexpr const char *kMethod = "DDS_Publisher_enableI";
    static constexpr const char *kQosWord = "Publisher QoS";
    static constexpr const char *kQosTypeLine = "DDS_PublisherQos\n";
    static constexpr bool kQosFailureIsError = false;
    static constexpr auto enableAfter = &DDS_MonitoringListener::publisher_enable_after;
    static constexpr auto isEnabled = DDS_Publisher_is_enabledI;
    // The leading :: is needed: without it the name would refer to the member being declared, not
    // to the function.
    static constexpr auto groupOf = ::groupOf;
    static constexpr auto monitoringOf = DDS_Publisher_get_monitoring_listenerI;
    static constexpr auto initialize = DDS_PublisherQos_initialize;
    static constexpr auto finalize = DDS_PublisherQos_finalize;
    static constexpr auto getQos = DDS_Publisher_get_qos;
    static void logEnabled(DDS_Publisher *self, const char *method) { logGroup(ZUV_LOG_ENABLE_TEMPLATE, method, self); }
    static constexpr auto collect = ZUV_Monitoring_collectPublisherEntities;
};

}  // namespace

extern "C" {

// Builds the publisher in a fixed order: exclusive area, core QoS, core group, record. The record
// is not allocated here but comes from the group, so it lives no longer than the group does. Each
// failure path must undo just what has been done so far, and who returns the area depends on
// whether presPublisher is already set. The qos pointer is dereferenced without a check, so
// callers must pass a real record.
DDS_Publisher *DDS_Publisher_createI(DDS_Boolean *needs_enable, DDS_DomainParticipant *participant,
                                     const DDS_PublisherQos *qos, DDS_Boolean vendor_specific_entity,
                                     const DDS_PublisherListener *listener, DDS_StatusMask mask,
                                     DDS_UnsignedLong group_entity_kind,
                                     const DDS_MonitoringListener *monitoring_listener, REDAWorker *) {
    static const char *const METHOD_NAME = "DDS_Publisher_createI";
    qolv::CategoryScope category(qolv::kLogCategoryLifecycle);
    // Set before anything can fail, so each early return leaves the caller with a defined answer.
    if (needs_enable != nullptr) *needs_enable = DDS_BOOLEAN_FALSE;
    // A failure to print the QoS is logged and creation goes on; nothing later depends on it.
    if (DDS_PublisherQos_log(qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_PRINTING_QOS_FAILURE_s, "DDS_PublisherQos");
    }
    REDAExclusiveArea *area = DDS_DomainParticipant_get_publisher_exclusive_areaI(
        participant, qos->exclusive_area.use_shared_exclusive_area, qos->exclusive_area.level);
    if (area == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "exclusive area");
        return nullptr;
    }
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    REDAWorker *worker = workerOf(participant);
    const DDS_UnsignedLong coreMask = DDS_StatusMask_get_presentation_maskI(mask);

    // Until the record is set up, the area is this road's to give back;
    // afterwards the record's finalizer gives it back.
    std::vector<char> partition(qolv::qos::partitionTextCapacity(qos->partition));
    PRESPsWriterGroupProperty property{};
    // The property only borrows this buffer, so the vector has to stay alive until the group is
    // created and the property finalized.
    property.partition.name = partition.data();
    property.partition.maximumLength = static_cast<uint32_t>(partition.size());
    if (DDS_PublisherQos_to_presentation_qos(qos, vendor_specific_entity, &property) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_Publisher_create_presentation_publisher", ZUV_LOG_CREATION_FAILURE_s,
                         "presentation QoS");
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "PRESPsWriterGroup");
        // The property is finalized even though the conversion failed, as it may have been partly
        // filled by then.
        DDS_PublisherQos_finalize_presentation_qosI(&property);
        DDS_DomainParticipant_return_publisher_exclusive_areaI(participant, area);
        return nullptr;
    }
    // An explicit kind from the caller wins. With 0, the QoS decides: a vendor-specific entity
    // gets 0x48, any other publisher 0x08.
    const DDS_UnsignedLong kind = group_entity_kind != 0                 ? group_entity_kind
                                  : qos->protocol.vendor_specific_entity ? kVendorGroupKind
                                                                         : kUserGroupKind;
    int enableNow = 0;
    int reason = ZUV_RESULT_OK;
    // The core calls the publisher's table only when the application gave
    // a listener.
    PRESGroup *group = PRESParticipant_createGroup(core, &reason, &enableNow, kind, &property,
                                                   listener != nullptr ? &DDS_Publisher_PRESENTATION_LISTENER : nullptr,
                                                   coreMask, area, worker);
    // Finalized before the result is examined, so success and failure share this one call.
    DDS_PublisherQos_finalize_presentation_qosI(&property);
    if (group == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Publisher_create_presentation_publisher", ZUV_LOG_CREATION_FAILURE_s,
                         "presentation publisher");
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "PRESPsWriterGroup");
        DDS_DomainParticipant_return_publisher_exclusive_areaI(participant, area);
        return nullptr;
    }
    auto *self = static_cast<DDS_Publisher *>(PRESGroup_getUserObject(group));
    // The default writer QoS is initialized before the record is put to use, because the copy from
    // the participant further down and the finalizer both work on it.
    if (self == nullptr || DDS_DataWriterQos_initialize(&self->default_datawriter_qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "userdata");
        if (DDS_Publisher_delete_presentation_publisher(participant, PRESGroup_asWriterGroup(group)) !=
            DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_DESTRUCTION_FAILURE_s, "publisher internals");
        }
        // At this point presPublisher has not been set, and DDS_Publisher_finalizeI does nothing
        // while it is null, so the area must be given back by hand.
        DDS_DomainParticipant_return_publisher_exclusive_areaI(participant, area);
        return nullptr;
    }
    DDS_DomainEntity_initializeI(&self->as_entity, entityOf(participant), DDS_Publisher_enableI,
                                 DDS_Publisher_get_status_changesI, DDS_Publisher_is_enabledI,
                                 DDS_Publisher_get_instance_handleI, group, userObjectOf(self, participant), area);
    // This assignment arms the finalizer. Once it is made, destroying the group also returns the
    // area, and returning it here as well would give it back twice.
    self->presPublisher = PRESGroup_asWriterGroup(group);

    // From here on a failure destroys the group, whose finalizer releases
    // what the record holds, the area included.
    const char *failure = nullptr;
    if (DDS_DomainParticipant_get_default_datawriter_qos(participant, &self->default_datawriter_qos) !=
        DDS_RETCODE_OK) {
        failure = "default DataWriter QoS";
    } else if (DDS_DomainParticipant_get_default_datawriter_qos_profile_infoI(
                   participant, &self->default_datawriter_qos_from_profile, &self->default_datawriter_qos_library,
                   &self->default_datawriter_qos_profile) != DDS_RETCODE_OK) {
        failure = "default DataWriter QoS profile info";
    }
    // One exit serves both lookups. Only the group is destroyed and the area is not mentioned,
    // because the finalizer takes care of it; self must not be used after the deletion.
    if (failure != nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, failure);
        DDS_Publisher_delete_presentation_publisher(participant, self->presPublisher);
        return nullptr;
    }

    self->exclusive_area = qos->exclusive_area;
    // Read later when writers are created: a publisher with this set refuses a writer whose
    // publish mode is asynchronous.
    self->disable_asynchronous_write = qos->asynchronous_publisher.disable_asynchronous_write;
    self->vendor_specific_entity = qos->protocol.vendor_specific_entity;
    self->instance_state_writer = nullptr;
    self->secure_instance_state_writer = nullptr;
    // Without a listener an empty one is stored, so the field is written on either path.
    self->listener_latch.write(&self->listener, listener != nullptr ? *listener : DDS_PublisherListener{});
    self->monitoring_listener = monitoring_listener;
    // The caller is told to enable only if the core asked for it and the participant is itself
    // enabled. If enableNow is 1 under a participant that is still disabled, the answer is false.
    if (needs_enable != nullptr) {
        *needs_enable =
            enableNow != 0 && DDS_Entity_is_enabled(entityOf(participant)) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    // Published to the participant's walks over its publishers.
    __atomic_store_n(&self->initialized, DDS_BOOLEAN_TRUE, __ATOMIC_RELEASE);
    logGroup(ZUV_LOG_CREATE_TEMPLATE, METHOD_NAME, self);
    return self;
}

DDS_ReturnCode_t DDS_Publisher_enableI(DDS_Entity *entity) { return qolv::group_ops::enable<PublisherEnable>(entity); }

DDS_StatusMask DDS_Publisher_get_status_changesI(DDS_Entity *) {
    DDSLog_exception(SUBMODULE, "DDS_Publisher_get_status_changesI", DDS_LOG_GET_FAILURE_s,
                     "status changes for Publisher not implemented");
    return 0;
}

int DDS_Publisher_is_enabledI(DDS_Entity *entity) {
    // The cast relies on as_entity being the first member of the record, so that both pointers
    // hold the same address.
    return PRESGroup_isEnabled(groupOf(reinterpret_cast<DDS_Publisher *>(entity)));
}

DDS_InstanceHandle_t DDS_Publisher_get_instance_handleI(DDS_Entity *entity) {
    // Starts as nil, so the caller gets a nil handle if the core does not fill it in.
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    PRESPsWriterGroup_getInstanceHandle(reinterpret_cast<DDS_Publisher *>(entity)->presPublisher,
                                        reinterpret_cast<PRESInstanceHandle *>(&handle));
    return handle;
}

DDS_Boolean DDS_Publisher_isInitialized(DDS_Publisher *self) {
    // Pairs with the release store at the end of creation: a thread that reads true here also sees
    // the fields written before that store.
    return __atomic_load_n(&self->initialized, __ATOMIC_ACQUIRE);
}

DDS_ReturnCode_t DDS_Publisher_delete_presentation_publisher(DDS_DomainParticipant *participant,
                                                             PRESPsWriterGroup *group) {
    // A missing group counts as already deleted. After a successful call the record is gone with
    // its group, so callers must not touch the publisher again.
    if (group == nullptr) return DDS_RETCODE_OK;
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_destroyGroup(DDS_DomainParticipant_get_presentation_participantI(participant), &reason,
                                      PRESPsWriterGroup_asGroup(group), workerOf(participant))) {
        DDSLog_exception(SUBMODULE, "DDS_Publisher_delete_presentation_publisher", ZUV_LOG_DESTRUCTION_FAILURE_s,
                         "PRESGroup");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_Publisher_destroyI(DDS_Publisher *self) {
    if (self == nullptr) return DDS_RETCODE_OK;
    // Internal writers must go before the endpoint count is taken, or they would be counted as
    // outstanding and block the deletion. Their slots are cleared even if the call is then
    // refused, so a repeated call skips them.
    deleteInternalWriter(self, &self->instance_state_writer, "");
    deleteInternalWriter(self, &self->secure_instance_state_writer, "secure ");
    // The application deletes its writers first.
    if (PRESGroup_getEndpointCount(groupOf(self)) > 0) {
        DDSLog_exception(SUBMODULE, "DDS_Publisher_destroyI", ZUV_LOG_DESTRUCTION_FAILURE_s,
                         "publisher with outstanding writers");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    const DDS_ReturnCode_t rc = DDS_Publisher_delete_presentation_publisher(participantOf(self), self->presPublisher);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, "DDS_Publisher_destroyI", ZUV_LOG_DESTRUCTION_FAILURE_s, "PRESGroup");
    }
    return rc;
}

// Releases what the record holds when its group goes away. The steps run from the application's
// callback to the exclusive area, and presPublisher is cleared at the end, so a second call on the
// same record returns at the first check.
void DDS_Publisher_finalizeI(void *finalize_listener, void *publisher, REDAWorker *worker) {
    auto *self = static_cast<DDS_Publisher *>(publisher);
    // A record the creation road never set up holds nothing.
    if (self == nullptr || self->presPublisher == nullptr) return;
    auto *listener = static_cast<DDS_EntityFinalizeListener *>(finalize_listener);
    // The callback runs before anything is released and only for publishers that count as user
    // entities, so internal ones never reach the application.
    if (listener != nullptr && listener->publisher.callback != nullptr && DDS_Entity_is_user(&self->as_entity)) {
        listener->publisher.callback(listener->publisher.data, DDS_Entity_get_user_dataI(&self->as_entity), worker);
    }
    DDS_DataWriterQos_finalize(&self->default_datawriter_qos);
    // Walks the addresses of the pointers rather than their values, so that each field can be set
    // to null after its string is freed.
    for (char **s : {&self->default_profile, &self->default_library, &self->default_profile_library,
                     &self->default_datawriter_qos_profile, &self->default_datawriter_qos_library}) {
        DDS_String_free(*s);
        *s = nullptr;
    }
    // The participant is reached through the record, so its link must still be intact at this
    // point.
    DDS_DomainParticipant_return_publisher_exclusive_areaI(participantOf(self), self->as_entity.exclusive_area);
    self->as_entity.exclusive_area = nullptr;
    self->presPublisher = nullptr;
}

// ---- What writers need ------------------------------------------------------------

const DDS_MonitoringListener *DDS_Publisher_get_monitoring_listenerI(DDS_Publisher *self) {
    DDS_DomainParticipant *participant = participantOf(self);
    // Both levels must agree: the publisher's own listener is returned only while the participant
    // has one set, so null here does not mean that the publisher's field is empty.
    return self->monitoring_listener != nullptr && participant != nullptr && participant->monitoring_listener_set
               ? self->monitoring_listener
               : nullptr;
}

PRESPsWriterGroup *DDS_Publisher_get_presentation_publisherI(DDS_Publisher *self) { return self->presPublisher; }

DDS_Publisher *DDS_Publisher_get_facadeI(PRESPsWriterGroup *group) {
    return group != nullptr ? static_cast<DDS_Publisher *>(PRESGroup_getUserObject(PRESPsWriterGroup_asGroup(group)))
                            : nullptr;
}

REDAExclusiveArea *DDS_Publisher_get_exclusive_areaI(DDS_Publisher *self) { return self->as_entity.exclusive_area; }

REDAWorker *DDS_Publisher_get_workerI(DDS_Publisher *self) { return workerOf(participantOf(self)); }

// Hands out the live record, not a copy, so changes affect later writers that use the default.
// While the default comes from a profile, the default lookup reads the profile and not this
// record.
DDS_DataWriterQos *DDS_Publisher_get_default_datawriter_qos_recordI(DDS_Publisher *self) {
    return &self->default_datawriter_qos;
}

DDS_Boolean DDS_Publisher_is_default_datawriter_qos_from_profileI(DDS_Publisher *self) {
    return self->default_datawriter_qos_from_profile;
}

DDS_Boolean DDS_Publisher_is_asynchronous_write_disabledI(DDS_Publisher *self) {
    return self->disable_asynchronous_write;
}

DDS_Boolean DDS_Publisher_is_implicitI(DDS_Publisher *self) {
    return DDS_DomainParticipant_is_implicit_publisherI(participantOf(self), self);
}

// ---- Public accessors ---------------------------------------------------------------

DDS_Entity *DDS_Publisher_as_entity(DDS_Publisher *self) { return self != nullptr ? &self->as_entity : nullptr; }

DDS_DomainParticipant *DDS_Publisher_get_participant(DDS_Publisher *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Publisher_get_participant", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return participantOf(self);
}

}  // extern "C"
