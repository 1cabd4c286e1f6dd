// The entity base record and its internal operations.
#ifndef DDS_C_INFRASTRUCTURE_ENTITY_IMPL_H
#define DDS_C_INFRASTRUCTURE_ENTITY_IMPL_H

#include "dds_c/dds_c_entity.h"
#include "infrastructure/condition_impl.h"
#include "monitoring/monitoring_globals.h"

// Lays down the base record the entity kinds share and declares the operations that work on it. A
// kind hands its own functions, core object and exclusive area to one of the two initializers, and
// common code then works on the base without knowing the kind. The shared listener and status
// templates reach it as as_entity: they take the participant from it to get a worker and to ask
// whether the operation is legal, and the factory to find listener hooks. Worker lookup and
// callback bookkeeping come in pairs, one taking an entity and one taking its participant.
typedef DDS_ReturnCode_t (*DDS_Entity_EnableFunction)(DDS_Entity *self);
typedef DDS_StatusMask (*DDS_Entity_GetStatusChangesFunction)(DDS_Entity *self);
typedef int (*DDS_Entity_IsEnabledFunction)(DDS_Entity *self);
typedef DDS_InstanceHandle_t (*DDS_Entity_GetInstanceHandleFunction)(DDS_Entity *self);

// Keep status_condition at offset zero when adding fields: code that treats an entity pointer as a
// condition pointer would otherwise read the wrong bytes.
struct DDS_EntityImpl {
    // First: a pointer to the entity is a pointer to its status condition.
    struct DDS_ConditionImpl status_condition;
    void *user_data;
    // Passed to DDS_DomainParticipant_is_operation_legalI before a listener is set or a status
    // read; a refusal there becomes DDS_RETCODE_ILLEGAL_OPERATION.
    struct REDAExclusiveArea *exclusive_area;
    void *reserved_data;
    void *reserved_cxx_data;
    // The shared listener and status templates pass this on without a null check when they fetch
    // the worker.
    struct DDS_EntityImpl *participant;  // null for a participant
    DDS_Entity_EnableFunction enable;
    DDS_Entity_GetStatusChangesFunction get_status_changes;
    DDS_Entity_IsEnabledFunction is_enabled;
    DDS_Entity_GetInstanceHandleFunction get_instance_handle;
    // When null, hooksOf gives no hooks: setting a listener skips the before and after calls, and
    // getting one reads the entity's own record.
    DDS_DomainParticipantFactory *participant_factory;
    // Go through the get and set functions below instead of this field, since a plain read could
    // overlap a store from another thread.
    struct ZUV_MonitoringResourceHandle monitoring_resource_handle;
};

extern "C" {

// core_object begins with a PRESLocalEntity (its status condition).
void DDS_Entity_initializeI(DDS_Entity *self, DDS_DomainParticipantFactory *factory, DDS_Entity_EnableFunction enable,
                            DDS_Entity_GetStatusChangesFunction get_status_changes,
                            DDS_Entity_IsEnabledFunction is_enabled,
                            DDS_Entity_GetInstanceHandleFunction get_instance_handle, void *core_object,
                            void *user_data, struct REDAExclusiveArea *exclusive_area);
// Takes the participant where DDS_Entity_initializeI takes the factory.
void DDS_DomainEntity_initializeI(DDS_Entity *self, DDS_Entity *participant, DDS_Entity_EnableFunction enable,
                                  DDS_Entity_GetStatusChangesFunction get_status_changes,
                                  DDS_Entity_IsEnabledFunction is_enabled,
                                  DDS_Entity_GetInstanceHandleFunction get_instance_handle, void *core_object,
                                  void *user_data, struct REDAExclusiveArea *exclusive_area);
struct REDAWorker *DDS_DomainEntity_get_workerI(DDS_Entity *self);
struct REDAWorker *DDS_DomainEntity_create_worker_with_nameI(DDS_Entity *self, const char *name);
DDS_DomainParticipantFactory *DDS_Entity_get_participant_factoryI(DDS_Entity *self);
// The entity's monitoring resource handle, read and stored whole: the
// listener thread reads it while an enable may be storing it.
ZUV_MonitoringResourceHandle DDS_Entity_get_monitoring_resource_handle(DDS_Entity *self);
void DDS_Entity_set_monitoring_resource_handleI(DDS_Entity *self, const ZUV_MonitoringResourceHandle *handle);
DDS_DLLEXPORT struct REDAExclusiveArea *DDS_Entity_get_exclusive_area(DDS_Entity *self);
void *DDS_Entity_get_user_dataI(DDS_Entity *self);
void DDS_Entity_set_user_dataI(DDS_Entity *self, void *data);
void *DDS_Entity_get_reserved_dataI(DDS_Entity *self);
// Unlike DDS_Entity_set_user_dataI this can report failure, so check the code.
DDS_ReturnCode_t DDS_Entity_set_reserved_dataI(DDS_Entity *self, void *data);
int DDS_Entity_isUserCreated(DDS_Entity *self);
// The array parameter is really a pointer, so the compiler does not enforce its length; the caller
// must supply four words.
DDS_EntityKindCode DDS_Entity_get_entity_kind_by_builtin_topic_keyI(const DDS_UnsignedLong key[4]);
// Listener-callback bookkeeping around each user callback; non-zero when
// recorded / cleared.
DDS_DLLEXPORT int DDS_Entity_set_callback_infoI(DDS_Entity *self, DDS_StatusMask status_kind,
                                                DDS_Boolean allow_recursion, struct REDAWorker *worker);
// Success is non-zero here, the reverse of DDS_ReturnCode_t, where DDS_RETCODE_OK is 0.
DDS_DLLEXPORT int DDS_Entity_clear_callback_infoI(DDS_Entity *self, struct REDAWorker *worker);
DDS_UnsignedLong DDS_Entity_generateGroupBuiltinObjectId(int side, void *topic_description,
                                                         const DDS_GUID_t *group_guid);
DDS_UnsignedLong DDS_Entity_generateExternalBuiltinObjectId(int side, void *topic_description, DDS_Octet reader_kind);
DDS_Boolean DDS_Entity_canBeMonitored(DDS_Entity *self);
DDS_Boolean DDS_Entity_assertMonitoringDdsResource(DDS_Entity *self, DDS_UnsignedLong resource_class, const char *name,
                                                   void *metric_group, struct ZUV_MonitoringResourceHandle parent);

// What the entity base needs of the participant (defined with the
// participant record; the worker and callback bookkeeping go through the
// process globals).
struct REDAWorker *DDS_DomainParticipant_get_workerI(DDS_Entity *participant);
struct REDAWorker *DDS_DomainParticipant_create_worker_with_nameI(DDS_Entity *participant, const char *name);
DDS_DomainParticipantFactory *DDS_DomainParticipant_get_participant_factoryI(DDS_Entity *participant);
DDS_Boolean DDS_DomainParticipant_is_vendor_specificI(DDS_Entity *participant);
// setListener asks this before it takes the entity lock, so a refusal returns with nothing to
// unlock. The shared templates pass false for use_table_area and null for entity_being_deleted.
DDS_Boolean DDS_DomainParticipant_is_operation_legalI(DDS_Entity *participant, struct REDAExclusiveArea *area,
                                                      DDS_Boolean use_table_area, void *entity_being_deleted,
                                                      struct REDAWorker *worker);
// The flag is named in the opposite sense to allow_recursion in DDS_Entity_set_callback_infoI, so
// do not carry a value across by position alone.
int DDS_DomainParticipant_set_callback_infoI(DDS_Entity *participant, DDS_Entity *entity,
                                             struct REDAExclusiveArea *area, DDS_StatusMask status_kind,
                                             DDS_Boolean no_recursion, struct REDAWorker *worker);
// Neither entity nor status kind is passed, so the record to clear is found from the participant
// and worker; give the same worker as when it was set.
int DDS_DomainParticipant_clear_callback_infoI(DDS_Entity *participant, struct REDAWorker *worker);

}  // extern "C"

#endif
