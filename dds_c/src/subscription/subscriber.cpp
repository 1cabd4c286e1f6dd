// Subscriber records: creation over the core reader group, enable, the
// entity operations, destruction and the core's finalize hook.
#include <cstring>
#include <vector>

#include "dds_c/dds_c_builtin_topic_key.h"
#include "dds_c/dds_c_datareader.h"
#include "domain/domain_participant_concurrency.h"
#include "domain/domain_participant_factory_impl.h"
#include "domain/domain_participant_groups.h"
#include "domain/group_enable.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/result.h"
#include "qos/group_limits.h"
#include "monitoring/monitoring_collect.h"
#include "runtime/log_private.h"
#include "subscription/datareader_forwarding.h"
#include "subscription/subscriber_impl.h"
#include "subscription/subscription_helpers.h"

// A subscriber record is the user object of a core group: creating the group provides the record,
// and destroying the group runs DDS_Subscriber_finalizeI on it. Creation borrows an exclusive area
// from the participant, builds the group, fills the record and finally publishes it through
// is_initialized. The entity base carries function pointers to the enable, status, enabled-state
// and handle functions here, so generic entity code reaches them without knowing the type.
// Destruction removes the internal readers, refuses while other readers remain, and then destroys
// the group. The delicate rule is who returns the exclusive area, which changes hands once
// presentation_subscriber is set.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

constexpr DDS_UnsignedLong kUserGroupKind = 0x09;
constexpr DDS_UnsignedLong kVendorGroupKind = 0x49;

DDS_Entity *entityOf(DDS_DomainParticipant *participant) { return &participant->entity; }

using qolv::subscription::groupOf;
using qolv::subscription::participantOf;

REDAWorker *workerOf(DDS_DomainParticipant *participant) {
    return DDS_DomainParticipant_get_workerI(entityOf(participant));
}

// The result of the GUID lookup is ignored and the GUID starts zeroed, so a failed lookup does not
// stop the message or print uninitialized memory.
void logGroup(const ZUVLogMessageTemplate *which, const char *method, DDS_Subscriber *self) {
    PRESGuid guid{};
    (void)PRESGroup_getGuid(groupOf(self), &guid);
    DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, method, which,
                              "Local subscriber (GUID: 0x%08X,0x%08X,0x%08X:0x%08X).\n", guid.hostId, guid.appId,
                              guid.instanceId, guid.objectId);
}

// Finds the application's user object, which lies behind the record in the same block, or gives
// null when the participant's settings ask for none. The block must have been reserved with the
// same size and alignment settings, otherwise the address computed here points outside it.
void *userObjectOf(DDS_Subscriber *record, DDS_DomainParticipant *participant) {
    DDS_UserObjectQosPolicy policy;
    DDS_UserObjectQosPolicy_get_default(&policy);
    DDS_DomainParticipant_get_user_object_qosI(participant, &policy);
    const DDS_UserObjectSettings &settings = policy.subscriber_user_object;
    if (settings.size <= 0) return nullptr;
    const uintptr_t alignment = uintptr_t(DDS_UserObjectSettings_calculate_total_alignmentI(&settings));
    const uintptr_t after = reinterpret_cast<uintptr_t>(record) + sizeof(DDS_SubscriberImpl);
    // Rounds up to the next multiple of the alignment, which must not be zero: an end address of
    // 1004 with alignment 8 gives 1011 / 8 = 126, times 8 = 1008, while 1000 stays 1000.
    return reinterpret_cast<void *>((after + alignment - 1) / alignment * alignment);
}

// The format must hold one %s, which receives the return code's text. A failed delete is logged
// and the slot is cleared all the same, so a later destroy does not try that reader again.
void deleteInternalReader(DDS_Subscriber *self, DDS_DataReader **slot, const char *format) {
    if (*slot == nullptr) return;
    const DDS_ReturnCode_t rc = DDS_Subscriber_delete_datareader(self, *slot);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_Subscriber_destroyI", ZUV_LOG_FAILED_TO_DELETE_TEMPLATE, format,
                                 DDS_ReturnCode_toString(rc));
    }
    *slot = nullptr;
}

// Destroying the group also runs the record's finalizer, so after success neither the group nor
// the record may be used. On failure the core's reason is translated into a DDS return code.
DDS_ReturnCode_t destroyGroup(DDS_DomainParticipant *participant, PRESGroup *group) {
    int reason = ZUV_RESULT_OK;
    if (!PRESParticipant_destroyGroup(DDS_DomainParticipant_get_presentation_participantI(participant), &reason, group,
                                      workerOf(participant))) {
        DDSLog_exception(SUBMODULE, "DDS_Subscriber_destroyI", ZUV_LOG_DESTRUCTION_FAILURE_s, "PRESGroup");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

// The compile-time description of a subscriber that the shared group enable template works from:
// its types, log texts and the functions to call. The names are what the template looks up, so
// renaming one here breaks the instantiation in DDS_Subscriber_enableI.
struct SubscriberEnable {
    using Group = DDS_Subscriber;
    using Qos = DDS_SubscriberQos;
    static constexpr uint32_t kSubmodule = SUBMODULE;
    static constexpr const char *kMethod = "DDS_Subscriber_enableI";
    static constexpr const char *kQosWord = "Subscriber QoS";
    static constexpr const char *kQosTypeLine = "DDS_SubscriberQos\n";
    static constexpr bool kQosFailureIsError = true;
    static constexpr auto enableAfter = &DDS_MonitoringListener::subscriber_enable_after;
    static constexpr auto isEnabled = DDS_Subscriber_is_enabledI;
    // The leading :: is needed because the member is already in scope in its own initializer and
    // would otherwise name itself.
    static constexpr auto groupOf = ::groupOf;
    static constexpr auto monitoringOf = DDS_Subscriber_get_monitoring_listenerI;
    static constexpr auto initialize = DDS_SubscriberQos_initialize;
    static constexpr auto finalize = DDS_SubscriberQos_finalize;
    static constexpr auto getQos = DDS_Subscriber_get_qos;
    static void logEnabled(DDS_Subscriber *self, const char *method) {
        logGroup(ZUV_LOG_ENABLE_TEMPLATE, method, self);
    }
    static constexpr auto collect = ZUV_Monitoring_collectSubscriberEntities;
};

}  // namespace

extern "C" {

// Returns null on failure, with the area given back and any group already created destroyed. The
// qos must not be null, since it is read without a check; needs_enable and listener may be. The
// last parameter is unnamed because the worker is taken from the participant.
DDS_Subscriber *DDS_Subscriber_createI(DDS_Boolean *needs_enable, DDS_DomainParticipant *participant,
                                       const DDS_SubscriberQos *qos, DDS_Boolean vendor_specific_entity,
                                       const DDS_SubscriberListener *listener, DDS_StatusMask mask,
                                       DDS_UnsignedLong object_kind, const DDS_MonitoringListener *monitoring_listener,
                                       REDAWorker *) {
    static const char *const METHOD_NAME = "DDS_Subscriber_createI";
    qolv::CategoryScope category(qolv::kLogCategoryLifecycle);
    // Cleared first so that every failure return leaves it false.
    if (needs_enable != nullptr) *needs_enable = DDS_BOOLEAN_FALSE;
    // A failure to print the QoS is logged and creation goes on.
    if (DDS_SubscriberQos_log(qos) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_PRINT_TEMPLATE, "%s", "Subscriber QoS");
    }
    REDAExclusiveArea *area = DDS_DomainParticipant_get_subscriber_exclusive_areaI(
        participant, qos->exclusive_area.use_shared_exclusive_area, qos->exclusive_area.level);
    // Nothing has been acquired yet, so this return has nothing to release.
    if (area == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "exclusive area");
        return nullptr;
    }
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    REDAWorker *worker = workerOf(participant);
    const DDS_UnsignedLong coreMask = DDS_StatusMask_get_presentation_maskI(mask);
    // An explicit object_kind wins. With 0, the QoS flag picks the vendor or the user kind; the
    // vendor_specific_entity argument plays no part here and goes into the conversion of the QoS
    // below.
    const DDS_UnsignedLong kind = object_kind != 0                       ? object_kind
                                  : qos->protocol.vendor_specific_entity ? kVendorGroupKind
                                                                         : kUserGroupKind;

    // Until the record is set up, the area is this road's to give back;
    // afterwards the record's finalizer gives it back (once).
    std::vector<char> partition(qolv::qos::partitionTextCapacity(qos->partition));
    // The property points into the partition vector, so the vector must stay alive and keep its
    // size until the group has been created and the property finalized.
    PRESPsReaderGroupProperty property{};
    property.partition.name = partition.data();
    property.partition.maximumLength = static_cast<uint32_t>(partition.size());
    if (DDS_SubscriberQos_to_presentation_qos(qos, vendor_specific_entity, &property) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "PRESPsReaderGroupProperty");
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s",
                                 "Presentation Subscriber");
        DDS_SubscriberQos_finalize_presentation_qosI(&property);
        DDS_DomainParticipant_return_subscriber_exclusive_areaI(participant, area);
        return nullptr;
    }
    int enableNow = 0;
    int reason = ZUV_RESULT_OK;
    // The core group gets the subscriber's table only with a listener.
    PRESGroup *group = PRESParticipant_createGroup(
        core, &reason, &enableNow, kind, &property,
        listener != nullptr ? &DDS_Subscriber_PRESENTATION_LISTENER : nullptr, coreMask, area, worker);
    // Runs before the null check so that the property is released whether or not the group was
    // created.
    DDS_SubscriberQos_finalize_presentation_qosI(&property);
    if (group == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_CREATION_FAILURE_s, "PRESGroup");
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s",
                                 "Presentation Subscriber");
        DDS_DomainParticipant_return_subscriber_exclusive_areaI(participant, area);
        return nullptr;
    }
    auto *self = static_cast<DDS_Subscriber *>(PRESGroup_getUserObject(group));
    // The default reader QoS has to be initialized before the participant's defaults are copied
    // into it further down.
    if (self == nullptr || DDS_DataReaderQos_initialize(&self->default_datareader_qos) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s", "DDS Subscriber");
        // presentation_subscriber is still null here, so the finalizer returns early and leaves
        // the area alone. That is why the area is returned explicitly on the next line; the later
        // failure path must not do so.
        destroyGroup(participant, group);
        DDS_DomainParticipant_return_subscriber_exclusive_areaI(participant, area);
        return nullptr;
    }
    // The base receives the area as well as the function pointers, and the finalizer reads the
    // area back from there. It must therefore be filled before presentation_subscriber is set.
    DDS_DomainEntity_initializeI(&self->as_entity, entityOf(participant), DDS_Subscriber_enableI,
                                 DDS_Subscriber_get_status_changesI, DDS_Subscriber_is_enabledI,
                                 DDS_Subscriber_get_instance_handleI, group, userObjectOf(self, participant), area);
    // This assignment marks the record as set up: the finalizer tests it, and from now on
    // returning the area is the finalizer's task.
    self->presentation_subscriber = PRESGroup_asReaderGroup(group);

    // From here on a failure destroys the group, whose finalizer releases
    // what the record holds, the area included.
    if (DDS_DomainParticipant_get_default_datareader_qos(participant, &self->default_datareader_qos) !=
            DDS_RETCODE_OK ||
        DDS_DomainParticipant_get_default_datareader_qos_profile_infoI(
            participant, &self->default_datareader_qos_from_profile, &self->default_datareader_qos_library,
            &self->default_datareader_qos_profile) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s",
                                 "Default DataReader QoS");
        // Only the group is destroyed here; returning the area as well would give it back twice.
        destroyGroup(participant, group);
        return nullptr;
    }
    self->exclusive_area = qos->exclusive_area;
    self->vendor_specific_entity = qos->protocol.vendor_specific_entity;
    self->instance_state_reader = nullptr;
    self->secure_instance_state_reader = nullptr;
    self->instance_state_user_reader = nullptr;
    // Without a listener an empty one is stored, so the field holds a defined value. Readers go
    // through the same latch in DDS_Subscriber_get_listenerXI.
    self->listener_latch.write(&self->listener, listener != nullptr ? *listener : DDS_SubscriberListener{});
    self->monitoring_listener = monitoring_listener;
    // The caller is asked to enable the subscriber when the core wants it and the participant is
    // itself enabled. If the participant is still disabled the answer is false, even if the core
    // asked.
    if (needs_enable != nullptr) {
        *needs_enable =
            enableNow != 0 && DDS_Entity_is_enabled(entityOf(participant)) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    // Published to the participant's walks over its subscribers.
    __atomic_store_n(&self->is_initialized, DDS_BOOLEAN_TRUE, __ATOMIC_RELEASE);
    logGroup(ZUV_LOG_CREATE_TEMPLATE, METHOD_NAME, self);
    return self;
}

// Installed in the entity base by creation; the steps come from the shared template, filled in by
// SubscriberEnable.
DDS_ReturnCode_t DDS_Subscriber_enableI(DDS_Entity *entity) {
    return qolv::group_ops::enable<SubscriberEnable>(entity);
}

DDS_StatusMask DDS_Subscriber_get_status_changesI(DDS_Entity *entity) {
    // The cast holds as long as the entity base is the first member of the record; the other
    // functions taking a DDS_Entity depend on the same layout.
    auto *self = reinterpret_cast<DDS_Subscriber *>(entity);
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(entity->participant);
    // The core is asked for the status after the legality check passes. An illegal call gives an
    // empty mask, which the caller cannot tell from no changes except through the log.
    if (!DDS_DomainParticipant_is_operation_legalI(entity->participant, entity->exclusive_area, DDS_BOOLEAN_FALSE,
                                                   nullptr, worker)) {
        DDSLog_exception(SUBMODULE, "DDS_Subscriber_get_status_changesI", DDS_LOG_ILLEGAL_OPERATION);
        return DDS_STATUS_MASK_NONE;
    }
    return DDS_StatusMask_get_dds_maskI(PRESPsReaderGroup_getStatusChange(self->presentation_subscriber, worker));
}

// The enabled state is not stored in the record but asked of the core group, so there is no second
// copy to keep in step.
int DDS_Subscriber_is_enabledI(DDS_Entity *entity) {
    return PRESGroup_isEnabled(groupOf(reinterpret_cast<DDS_Subscriber *>(entity)));
}

DDS_InstanceHandle_t DDS_Subscriber_get_instance_handleI(DDS_Entity *entity) {
    // Starts as the nil handle, so the return value is defined whatever the core writes; the cast
    // has the core fill the DDS handle in place.
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    PRESPsReaderGroup_getInstanceHandle(reinterpret_cast<DDS_Subscriber *>(entity)->presentation_subscriber,
                                        reinterpret_cast<PRESInstanceHandle *>(&handle));
    return handle;
}

// The acquire load pairs with the release store at the end of creation: a thread that sees true
// here also sees the fields written before that store.
DDS_Boolean DDS_Subscriber_isInitialized(DDS_Subscriber *self) {
    return __atomic_load_n(&self->is_initialized, __ATOMIC_ACQUIRE);
}

// Null counts as already destroyed. On success the record is gone with its group. A refusal
// because of remaining readers leaves the subscriber in place, but its internal readers have been
// deleted by then and their slots are null.
DDS_ReturnCode_t DDS_Subscriber_destroyI(DDS_Subscriber *self) {
    if (self == nullptr) return DDS_RETCODE_OK;
    // The internal readers go first because they belong to this subscriber too and would otherwise
    // keep the endpoint count below above zero.
    deleteInternalReader(self, &self->secure_instance_state_reader, "Instance state DataReader ('%s')");
    deleteInternalReader(self, &self->instance_state_reader, "Instance state DataReader ('%s')");
    deleteInternalReader(self, &self->instance_state_user_reader, "User instance state DataReader ('%s')");
    // The application deletes its readers first.
    if (PRESGroup_getEndpointCount(groupOf(self)) > 0) {
        DDSLog_exception(SUBMODULE, "DDS_Subscriber_destroyI", ZUV_LOG_DESTRUCTION_FAILURE_s,
                         "subscriber with outstanding readers");
        return DDS_RETCODE_PRECONDITION_NOT_MET;
    }
    return destroyGroup(participantOf(self), groupOf(self));
}

// Called as the group is destroyed, both by DDS_Subscriber_destroyI and by creation's failure
// paths, so it must cope with a record that was only partly filled.
void DDS_Subscriber_finalizeI(void *finalize_listener, void *subscriber, REDAWorker *worker) {
    auto *self = static_cast<DDS_Subscriber *>(subscriber);
    // A record the creation road never set up holds nothing: that road
    // gave the area back itself.
    if (self == nullptr || self->presentation_subscriber == nullptr) return;
    auto *listener = static_cast<DDS_EntityFinalizeListener *>(finalize_listener);
    // The application's callback runs for user entities, not internal ones, and before anything is
    // released, so the user data is handed over while the record is still whole.
    if (listener != nullptr && listener->subscriber.callback != nullptr && DDS_Entity_is_user(&self->as_entity)) {
        listener->subscriber.callback(listener->subscriber.data, DDS_Entity_get_user_dataI(&self->as_entity), worker);
    }
    DDS_DataReaderQos_finalize(&self->default_datareader_qos);
    for (char **s : {&self->default_profile, &self->default_library, &self->default_profile_library,
                     &self->default_datareader_qos_library, &self->default_datareader_qos_profile}) {
        DDS_String_free(*s);
        *s = nullptr;
    }
    // The area is read from the entity base, so it has to be returned before that field is
    // cleared.
    DDS_DomainParticipant_return_subscriber_exclusive_areaI(participantOf(self), self->as_entity.exclusive_area);
    self->as_entity.exclusive_area = nullptr;
    // Cleared last: the early return above tests this field, so a second call on the same record
    // would release nothing again.
    self->presentation_subscriber = nullptr;
}

// ---- What readers need ------------------------------------------------------------

const DDS_MonitoringListener *DDS_Subscriber_get_monitoring_listenerI(DDS_Subscriber *self) {
    // The listener is reported only while the participant also has its monitoring flag set, so
    // callers need to test nothing but null.
    DDS_DomainParticipant *participant = participantOf(self);
    return self->monitoring_listener != nullptr && participant != nullptr && participant->monitoring_listener_set
               ? self->monitoring_listener
               : nullptr;
}

PRESPsReaderGroup *DDS_Subscriber_get_presentation_subscriberI(DDS_Subscriber *self) {
    return self->presentation_subscriber;
}

// The way back from a core reader group to its record, through the group's user object; a null
// group gives null.
DDS_Subscriber *DDS_Subscriber_get_facadeI(PRESPsReaderGroup *group) {
    return group != nullptr ? static_cast<DDS_Subscriber *>(PRESGroup_getUserObject(PRESPsReaderGroup_asGroup(group)))
                            : nullptr;
}

REDAExclusiveArea *DDS_Subscriber_get_exclusive_areaI(DDS_Subscriber *self) { return self->as_entity.exclusive_area; }

REDAWorker *DDS_Subscriber_get_workerI(DDS_Subscriber *self) { return workerOf(participantOf(self)); }

DDS_Boolean DDS_Subscriber_is_implicitI(DDS_Subscriber *self) {
    // The participant decides this, since the record carries no flag for it.
    return DDS_DomainParticipant_is_implicit_subscriberI(participantOf(self), self);
}

void DDS_Subscriber_unset_monitoring_listenerI(DDS_Subscriber *self) {
    // After this DDS_Subscriber_get_monitoring_listenerI gives null for this subscriber, whatever
    // the participant's flag says.
    if (self != nullptr) self->monitoring_listener = nullptr;
}

DDS_ReturnCode_t DDS_Subscriber_get_listenerXI(DDS_Subscriber *self, DDS_SubscriberListener *listener) {
    static const char *const METHOD_NAME = "DDS_Subscriber_get_listenerXI";
    // When both arguments are null, self is the one named in the log.
    if (self == nullptr || listener == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "listener");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *listener = self->listener_latch.read(self->listener);
    return DDS_RETCODE_OK;
}

// ---- Public accessors ---------------------------------------------------------------

DDS_Entity *DDS_Subscriber_as_entity(DDS_Subscriber *self) { return self != nullptr ? &self->as_entity : nullptr; }

DDS_DomainParticipant *DDS_Subscriber_get_participant(DDS_Subscriber *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Subscriber_get_participant", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    return participantOf(self);
}

DDS_ReturnCode_t DDS_Subscriber_get_builtin_topic_key(DDS_Subscriber *self, DDS_BuiltinTopicKey_t *key) {
    static const char *const METHOD_NAME = "DDS_Subscriber_get_builtin_topic_key";
    if (self == nullptr || key == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, self == nullptr ? "self" : "key");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // Zeroed first, because the lookup's result is ignored and the key is built from whatever the
    // GUID then holds.
    PRESGuid guid{};
    (void)PRESGroup_getGuid(groupOf(self), &guid);
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(key, &guid);
    return DDS_RETCODE_OK;
}

}  // extern "C"
