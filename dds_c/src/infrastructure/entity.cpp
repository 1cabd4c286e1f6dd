// The entity base: initialisation, enable through the factory's hooks,
// status changes, handles, kinds, locking under the callback-legality
// rule, callback bookkeeping, built-in object ids and monitoring.
#include <cstring>
#include <mutex>

#include "infrastructure/factory_access.h"
#include "infrastructure/domain_participant_globals.h"
#include "infrastructure/entity_impl.h"
#include "monitoring/monitoring_metric_groups.h"
#include "qolvcore/reda_string.h"
#include "runtime/log_private.h"
#include "dds_c/dds_c_topic.h"

// Holds what all entities share in one DDS_Entity, whose function pointers lead to each kind's own
// enable, status and handle operations. Identity comes from the instance handle: its last four
// octets form the object id, from which the kind, the user or vendor origin and the fitness for
// monitoring are worked out. Locking and callback bookkeeping go through the participant, and an
// entity whose participant field is null stands for itself. DDS_Entity_initializeI, directly or
// through DDS_DomainEntity_initializeI, has to run before the other operations.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

namespace {

// The object id a participant has, compared as a whole word;
// DDS_Entity_instance_handle_to_participant_instance_handle writes the same four octets.
constexpr DDS_UnsignedLong kParticipantObjectId = 0x000001c1u;

DDS_UnsignedLong bigEndianWord(const DDS_Octet *p) {
    // Each octet is widened before the shift, since a plain one would be promoted to a signed int
    // and a top octet of 0x80 or more would not fit. The octets 00 00 01 c1 give 0x000001c1
    // whatever the byte order of the machine.
    return (static_cast<DDS_UnsignedLong>(p[0]) << 24) | (static_cast<DDS_UnsignedLong>(p[1]) << 16) |
           (static_cast<DDS_UnsignedLong>(p[2]) << 8) | p[3];
}

DDS_EntityKindCode kindOfObjectId(DDS_UnsignedLong objectId) {
    // Tested first and on the whole word, because the low octet 0xc1 matches none of the rules
    // below and would end as unknown.
    if (objectId == kParticipantObjectId) return DDS_PARTICIPANT_ENTITY_KIND;
    const DDS_UnsignedLong k = objectId & 0xffu;
    // Dropping the top two bits lets user, vendor and built-in endpoints share one rule: 0x02,
    // 0x83 and 0xc2 are all writers, 0x04, 0x8d and 0xc7 all readers. The values 0x3e and 0x3f are
    // compared with the full octet instead, so they count only with those two bits clear.
    const DDS_UnsignedLong k6 = k & 0x3fu;
    if (k != 0 && (k6 == 0x0a || k == 0x3f)) return DDS_TOPIC_ENTITY_KIND;
    if (k6 == 0x04 || k6 == 0x07 || k6 == 0x0d || k6 == 0x3c || k6 == 0x3d) return DDS_DATAREADER_ENTITY_KIND;
    if (k6 == 0x02 || k6 == 0x03 || k6 == 0x0c) return DDS_DATAWRITER_ENTITY_KIND;
    if (k6 == 0x08) return DDS_PUBLISHER_ENTITY_KIND;
    if (k6 == 0x09 || k == 0x3e) return DDS_SUBSCRIBER_ENTITY_KIND;
    return DDS_UNKNOWN_ENTITY_KIND;
}

// A participant has no participant of its own, so it is returned itself; callers can then use the
// result without telling the two cases apart.
DDS_Entity *participantOf(DDS_Entity *self) { return self->participant != nullptr ? self->participant : self; }

DDS_InstanceHandle_t handleOf(DDS_Entity *self) {
    // An entity without the hook has the nil handle, which DDS_Entity_get_entity_kind reports as a
    // failure.
    return self->get_instance_handle != nullptr ? self->get_instance_handle(self) : DDS_HANDLE_NIL;
}

// The last octet of the handle is the lowest octet of the object id, the part that tells the kind.
DDS_Octet kindOctet(DDS_Entity *self) { return handleOf(self).value[15]; }

}  // namespace

namespace {

// Guards every entity's monitoring handle (rarely stored, read per status
// change).
std::mutex &handleMutex() {
    // Allocated and not deleted, so entities torn down late, during static destruction, can still
    // lock it.
    static std::mutex *mutex = new std::mutex();  // lives as long as the process
    return *mutex;
}

}  // namespace

extern "C" {

// ---- Creation and accessors ----------------------------------------------------------

void DDS_Entity_initializeI(DDS_Entity *self, DDS_DomainParticipantFactory *factory, DDS_Entity_EnableFunction enable,
                            DDS_Entity_GetStatusChangesFunction get_status_changes,
                            DDS_Entity_IsEnabledFunction is_enabled,
                            DDS_Entity_GetInstanceHandleFunction get_instance_handle, void *core_object,
                            void *user_data, REDAExclusiveArea *exclusive_area) {
    self->enable = enable;
    self->get_status_changes = get_status_changes;
    self->is_enabled = is_enabled;
    self->get_instance_handle = get_instance_handle;
    // Null marks the entity as its own participant; DDS_DomainEntity_initializeI fills the field
    // in afterwards.
    self->participant = nullptr;
    self->participant_factory = factory;
    self->user_data = user_data;
    self->exclusive_area = exclusive_area;
    DDS_StatusCondition_initialize(&self->status_condition, self, core_object);
    // Stored without handleMutex, so initialisation has to be over before another thread can reach
    // the entity.
    self->monitoring_resource_handle = ZUV_MONITORING_RESOURCE_HANDLE_NIL;
}

void DDS_DomainEntity_initializeI(DDS_Entity *self, DDS_Entity *participant, DDS_Entity_EnableFunction enable,
                                  DDS_Entity_GetStatusChangesFunction get_status_changes,
                                  DDS_Entity_IsEnabledFunction is_enabled,
                                  DDS_Entity_GetInstanceHandleFunction get_instance_handle, void *core_object,
                                  void *user_data, REDAExclusiveArea *exclusive_area) {
    DDS_Entity_initializeI(self, DDS_DomainParticipant_get_participant_factoryI(participant), enable,
                           get_status_changes, is_enabled, get_instance_handle, core_object, user_data, exclusive_area);
    // Has to follow the base initialisation, which sets this field to null.
    self->participant = participant;
}

REDAWorker *DDS_DomainEntity_get_workerI(DDS_Entity *self) {
    // Passes the field as it is, without the fallback of participantOf, so this is for entities
    // set up by DDS_DomainEntity_initializeI and not for a participant.
    return DDS_DomainParticipant_get_workerI(self->participant);
}

REDAWorker *DDS_DomainEntity_create_worker_with_nameI(DDS_Entity *self, const char *name) {
    return DDS_DomainParticipant_create_worker_with_nameI(self->participant, name);
}

DDS_DomainParticipantFactory *DDS_Entity_get_participant_factoryI(DDS_Entity *self) {
    return self->participant_factory;
}

REDAExclusiveArea *DDS_Entity_get_exclusive_area(DDS_Entity *self) {
    if (self == nullptr) {
        ZUVLogMessageParamString_printWithParams(-1, DDS_LOG_LEVEL_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__,
                                                 "DDS_Entity_get_exclusive_area",
                                                 ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s", "self");
        return nullptr;
    }
    // A null result can also come from a valid entity: it then has no area, and DDS_Entity_lock
    // has nothing to enter.
    return self->exclusive_area;
}

DDS_StatusCondition *DDS_Entity_get_statuscondition(DDS_Entity *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Entity_get_statuscondition", DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    // The condition is a member of the entity, so the pointer is valid only as long as the entity
    // and is not to be freed.
    return &self->status_condition;
}

void *DDS_Entity_get_user_dataI(DDS_Entity *self) { return self->user_data; }
void DDS_Entity_set_user_dataI(DDS_Entity *self, void *data) { self->user_data = data; }
void *DDS_Entity_get_reserved_dataI(DDS_Entity *self) { return self->reserved_data; }
DDS_ReturnCode_t DDS_Entity_set_reserved_dataI(DDS_Entity *self, void *data) {
    self->reserved_data = data;
    return DDS_RETCODE_OK;
}
void *DDS_Entity_get_reserved_cxx_dataI(DDS_Entity *self) { return self->reserved_cxx_data; }
DDS_ReturnCode_t DDS_Entity_set_reserved_cxx_dataI(DDS_Entity *self, void *data) {
    self->reserved_cxx_data = data;
    return DDS_RETCODE_OK;
}

// ---- Through the entity's own operations --------------------------------------------------

DDS_ReturnCode_t DDS_Entity_enable(DDS_Entity *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Entity_enable", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The listener belongs to the factory and wraps the enabling of each entity that has one;
    // without a factory or a listener only the entity's own hook runs.
    DDS_DomainParticipantFactoryEntityListener *listener =
        self->participant_factory != nullptr
            ? DDS_DomainParticipantFactory_get_entity_listener(self->participant_factory)
            : nullptr;
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    void *cookie = nullptr;
    if (listener != nullptr && listener->on_before_enable != nullptr) {
        // The hook can veto by setting result to anything but DDS_RETCODE_OK, and what it returns
        // is carried to the hook that runs afterwards.
        cookie = listener->on_before_enable(self, &result, listener->listener_data);
    }
    // Skipped after a veto. An entity without an enable hook counts as enabled with success.
    if (result == DDS_RETCODE_OK && self->enable != nullptr) result = self->enable(self);
    // Runs after a veto or a failure too, with the final result, so whatever the first hook put
    // behind the cookie can be released here. The cookie is null when there was no first hook.
    if (listener != nullptr && listener->on_after_enable != nullptr) {
        listener->on_after_enable(self, result, cookie, listener->listener_data);
    }
    return result;
}

DDS_StatusMask DDS_Entity_get_status_changes(DDS_Entity *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Entity_get_status_changes", DDS_LOG_BAD_PARAMETER_s, "self");
        return 0;
    }
    return self->get_status_changes != nullptr ? self->get_status_changes(self) : 0;
}

DDS_Boolean DDS_Entity_is_enabled(DDS_Entity *self) {
    // A null entity is answered with false and no log entry, unlike in the neighbouring accessors.
    if (self == nullptr || self->is_enabled == nullptr) return DDS_BOOLEAN_FALSE;
    // The hook may return any non-zero value for yes; callers get exactly DDS_BOOLEAN_TRUE.
    return self->is_enabled(self) != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_InstanceHandle_t DDS_Entity_get_instance_handle(DDS_Entity *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Entity_get_instance_handle", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_HANDLE_NIL;
    }
    return handleOf(self);
}

void DDS_Entity_get_guid(DDS_Entity *self, DDS_GUID_t *guid) {
    // Starts as nil so that guid is written even for a null entity, and the caller does not read
    // an uninitialised value.
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Entity_get_guid", DDS_LOG_BAD_PARAMETER_s, "self");
    } else {
        handle = handleOf(self);
    }
    DDS_GUID_from_instance_handle(guid, &handle);
}

void DDS_Entity_instance_handle_to_participant_instance_handle(const DDS_InstanceHandle_t *handle,
                                                               DDS_InstanceHandle_t *participant) {
    *participant = *handle;
    // The first twelve octets are the prefix that the entities of one participant share, so
    // replacing only the object id names the participant. The copy comes first, which lets both
    // pointers refer to the same handle.
    participant->value[12] = 0x00;
    participant->value[13] = 0x00;
    participant->value[14] = 0x01;
    participant->value[15] = 0xc1;
}

// ---- Classification -------------------------------------------------------------------------

DDS_EntityKindCode DDS_Entity_get_entity_kind(DDS_Entity *self) {
    static const char *const METHOD_NAME = "DDS_Entity_get_entity_kind";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_UNKNOWN_ENTITY_KIND;
    }
    const DDS_InstanceHandle_t handle = handleOf(self);
    // Without a handle there is no object id to classify, so this is logged. An id that matches no
    // rule also gives the unknown kind, but silently.
    if (DDS_InstanceHandle_equals(&handle, &DDS_HANDLE_NIL)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "instance_handle");
        return DDS_UNKNOWN_ENTITY_KIND;
    }
    return kindOfObjectId(bigEndianWord(handle.value + 12));
}

DDS_EntityKindCode DDS_Entity_get_entity_kind_by_builtin_topic_keyI(const DDS_UnsignedLong key[4]) {
    // The key already holds the object id as a number, so it is not assembled from octets as a
    // handle is.
    return kindOfObjectId(key[3]);
}

int DDS_Entity_isUserCreated(DDS_Entity *self) {
    if (self->participant == nullptr) return 1;
    const DDS_Octet k = kindOctet(self);
    // Takes kinds below 0x40 except 0x3c to 0x3f: 0x02 gives 1, while 0x3d and 0xc2 give 0. The
    // entity must not be null here, as nothing checks it.
    return k < 0x40 && (k & 0xfc) != 0x3c;
}

DDS_Boolean DDS_Entity_is_user_created(DDS_Entity *self) {
    return DDS_Entity_isUserCreated(self) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_Entity_is_user(DDS_Entity *self) {
    if (self == nullptr || self->get_instance_handle == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Entity_is_user", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    if (self->participant == nullptr) return DDS_BOOLEAN_TRUE;
    // Wider than DDS_Entity_isUserCreated: the kinds 0x3c to 0x3f pass here, so 0x3d is a user
    // entity without being user-created.
    return kindOctet(self) < 0x40 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_Entity_is_vendor_specific(DDS_Entity *self) {
    if (self == nullptr || self->get_instance_handle == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Entity_is_vendor_specific", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    if (self->participant == nullptr) return DDS_DomainParticipant_is_vendor_specificI(self);
    // The top two bits tell the origin: 0x8c has 0x80 and is vendor-specific, while 0x02 with
    // neither bit and 0xc2 with both are not. A participant is asked separately, since its kind
    // octet does not show this.
    const DDS_Octet top = kindOctet(self) & 0xc0;
    return top == 0x40 || top == 0x80 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// ---- Locking -------------------------------------------------------------------------------

DDS_ReturnCode_t DDS_Entity_lock(DDS_Entity *self) {
    static const char *const METHOD_NAME = "DDS_Entity_lock";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // An entity without an area needs no lock and reports success; DDS_Entity_unlock makes the
    // same test, so the pair stays balanced.
    if (self->exclusive_area == nullptr) return DDS_RETCODE_OK;
    DDS_Entity *participant = participantOf(self);
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(participant);
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "NULL worker");
        return DDS_RETCODE_ERROR;
    }
    // Checked before the area is entered, so a call refused because of a running callback returns
    // with nothing held. Only DDS_RETCODE_OK may be followed by DDS_Entity_unlock.
    if (!DDS_DomainParticipant_is_operation_legalI(participant, self->exclusive_area, DDS_BOOLEAN_FALSE, nullptr,
                                                   worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    if (!REDAWorker_enterExclusiveArea(worker, nullptr, self->exclusive_area)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "lock");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_Entity_unlock(DDS_Entity *self) {
    static const char *const METHOD_NAME = "DDS_Entity_unlock";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    if (self->exclusive_area == nullptr) return DDS_RETCODE_OK;
    // The worker is looked up again, not remembered from the lock, so the unlock has to come from
    // a context that yields the same worker. Legality is not checked again, which would only keep
    // a held area from being left.
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(participantOf(self));
    if (worker == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_GET_FAILURE_s, "NULL worker");
        return DDS_RETCODE_ERROR;
    }
    return REDAWorker_leaveExclusiveArea(worker, nullptr, self->exclusive_area) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
}

// ---- Callback bookkeeping --------------------------------------------------------------------

int DDS_Entity_set_callback_infoI(DDS_Entity *self, DDS_StatusMask status_kind, DDS_Boolean allow_recursion,
                                  REDAWorker *worker) {
    // The flag changes its sense on the way: a callback that allows recursion is recorded with
    // no_recursion false.
    return DDS_DomainParticipant_set_callback_infoI(participantOf(self), self, self->exclusive_area, status_kind,
                                                    allow_recursion ? DDS_BOOLEAN_FALSE : DDS_BOOLEAN_TRUE, worker);
}

int DDS_Entity_clear_callback_infoI(DDS_Entity *self, REDAWorker *worker) {
    // Only the worker is passed on, not the entity, because the callback record is kept per
    // worker.
    return DDS_DomainParticipant_clear_callback_infoI(participantOf(self), worker);
}

// ---- Object ids of built-in endpoints -----------------------------------------------------------

DDS_UnsignedLong DDS_Entity_generateGroupBuiltinObjectId(int side, void *topic_description,
                                                         const DDS_GUID_t *group_guid) {
    if (topic_description == nullptr || group_guid == nullptr) return 0;
    const char *name = DDS_TopicDescription_get_name(static_cast<DDS_TopicDescription *>(topic_description));
    if (name == nullptr) return 0;
    const DDS_UnsignedLong group = bigEndianWord(group_guid->value + 12);
    // Side 2 is the writer and any other value the reader, in line with kindOfObjectId, which
    // reads 0x8c as a writer and 0x8d as a reader.
    const DDS_UnsignedLong kind = side == 2 ? 0x8cu : 0x8du;
    // The group's id is kept and only its kind octet replaced, so each group gets its own
    // endpoint: 0x80000108 on side 2 becomes 0x8000018c. The secure topic also sets the top octet,
    // giving 0xff00018c, so the two do not collide. Zero means that no id applies.
    if (REDAString_compare(name, "PRESInstanceStateDataResponse") == 0) return (group & 0xffffff00u) | kind;
    if (REDAString_compare(name, "PRESInstanceStateDataResponseSecure") == 0) {
        return 0xff000000u | (group & 0x00ffff00u) | kind;
    }
    return 0;
}

DDS_UnsignedLong DDS_Entity_generateExternalBuiltinObjectId(int side, void *topic_description, DDS_Octet reader_kind) {
    struct Row {
        const char *topic;
        const char *type;
        DDS_UnsignedLong writer;
        DDS_UnsignedLong reader;
        DDS_UnsignedLong reader3c;
    };
    // The low octets 0x83 and 0x84 classify as writer and reader. The last column is the reader id
    // moved up one octet with 0x3c below it, so 0x184 becomes 0x1843c.
    static const Row kRows[] = {
        {"DCPSPeriodicStatusMonitoring", "dds::monitoring::Periodic", 0x183, 0x184, 0x1843c},
        {"DCPSEventStatusMonitoring", "dds::monitoring::Event", 0x283, 0x284, 0x2843c},
        {"DCPSLoggingStatusMonitoring", "dds::monitoring::Logging", 0x383, 0x384, 0x3843c},
    };
    if (topic_description == nullptr) return 0;
    auto *description = static_cast<DDS_TopicDescription *>(topic_description);
    const char *name = DDS_TopicDescription_get_name(description);
    const char *type = DDS_TopicDescription_get_type_name(description);
    if (name == nullptr || type == nullptr) return 0;
    for (const Row &row : kRows) {
        // Name and type must both match, so a topic that merely has the same name under another
        // type gets zero.
        if (REDAString_compare(name, row.topic) != 0 || REDAString_compare(type, row.type) != 0) continue;
        if (side == 2) return row.writer;
        return reader_kind == 0x3c ? row.reader3c : row.reader;
    }
    return 0;
}

// ---- Monitoring --------------------------------------------------------------------------------

DDS_Boolean DDS_Entity_canBeMonitored(DDS_Entity *self) {
    if (self == nullptr || self->get_instance_handle == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Entity_canBeMonitored", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_BOOLEAN_FALSE;
    }
    // Settled first because it also covers a participant that is vendor-specific, which the object
    // id test below would let through.
    if (DDS_Entity_is_vendor_specific(self)) return DDS_BOOLEAN_FALSE;
    DDS_GUID_t guid;
    DDS_Entity_get_guid(self, &guid);
    const DDS_UnsignedLong objectId = bigEndianWord(guid.value + 12);
    // The participant needs its own test, since 0xc1 has the top two bits set and would fail the
    // one below.
    if (objectId == kParticipantObjectId) return DDS_BOOLEAN_TRUE;
    const DDS_UnsignedLong k = objectId & 0xffu;
    // Leaves the user-created kinds: 0x02 can be monitored, 0xc2 and 0x3d cannot.
    return (k & 0xc0) == 0 && (k & 0xfc) != 0x3c ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

DDS_Boolean DDS_Entity_assertMonitoringDdsResource(DDS_Entity *self, DDS_UnsignedLong resource_class, const char *name,
                                                   void *metric_group, ZUV_MonitoringResourceHandle parent) {
    // Entities that hand no forwarder get the one of their kind.
    const auto *forwarder = metric_group != nullptr ? static_cast<const ZUV_MonitoringResourceForwarder *>(metric_group)
                                                    : ZUV_Monitoring_forwarderOfClassI(resource_class);
    ZUV_MonitoringGlobals *monitoring = ZUV_MonitoringGlobals_get_instance();
    // With monitoring off, no forwarder or an entity that is not monitored there is nothing to
    // register. This counts as success, so true does not prove that the entity has a handle.
    if (monitoring == nullptr || ZUV_Monitoring_get_classI() == nullptr || forwarder == nullptr ||
        !DDS_Entity_canBeMonitored(self)) {
        return DDS_BOOLEAN_TRUE;
    }
    DDS_GUID_t guid;
    DDS_Entity_get_guid(self, &guid);
    // Read before the registration and compared after a failure: if the number has moved,
    // monitoring was restarted in between and the nil handle is no error.
    const auto generation = __atomic_load_n(&monitoring->generation, __ATOMIC_ACQUIRE);
    const ZUV_MonitoringResourceHandle handle =
        ZUV_Monitoring_assert_resource(&guid, resource_class, name, self, forwarder, parent, DDS_BOOLEAN_FALSE);
    if (ZUV_MonitoringResourceHandle_is_nil(&handle)) {
        // Monitoring switched off (or over) meanwhile: there was nothing
        // to register the entity with.
        const bool switched = ZUV_Monitoring_get_classI() == nullptr ||
                              __atomic_load_n(&monitoring->generation, __ATOMIC_ACQUIRE) != generation;
        return switched ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    DDS_Entity_set_monitoring_resource_handleI(self, &handle);
    return DDS_BOOLEAN_TRUE;
}

ZUV_MonitoringResourceHandle DDS_Entity_get_monitoring_resource_handle(DDS_Entity *self) {
    if (self == nullptr) return ZUV_MONITORING_RESOURCE_HANDLE_NIL;
    std::lock_guard<std::mutex> lock(handleMutex());
    // The copy is made while the lock is held, so a caller never sees a handle half written by the
    // setter.
    return self->monitoring_resource_handle;
}

void DDS_Entity_set_monitoring_resource_handleI(DDS_Entity *self, const ZUV_MonitoringResourceHandle *handle) {
    if (self == nullptr || handle == nullptr) return;
    // The one lock serves all entities, so nothing more than the copy is done under it.
    std::lock_guard<std::mutex> lock(handleMutex());
    self->monitoring_resource_handle = *handle;
}

}  // extern "C"
