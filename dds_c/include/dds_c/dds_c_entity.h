/* The base of every entity: enable, status changes, instance handle,
 * kind, locking. */
#ifndef DDS_C_ENTITY_H
#define DDS_C_ENTITY_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_condition.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure.h"

/* Callers hold a pointer to a record whose layout is not given here, so an entity's state is
   reached through these functions. Kind, status changes and identity are read from it, while
   enable changes it. Each successful lock needs an unlock from the same thread, since the
   exclusive area is entered through that thread's worker. */
DDS_C_BEGIN_DECLS

typedef struct DDS_EntityImpl DDS_Entity;

typedef enum DDS_EntityKindCode {
    /* Zero is kept for no kind at all, so a zero-filled variable does not pass for a participant. */
    DDS_UNKNOWN_ENTITY_KIND = 0,
    DDS_PARTICIPANT_ENTITY_KIND = 1,
    DDS_PUBLISHER_ENTITY_KIND = 2,
    DDS_SUBSCRIBER_ENTITY_KIND = 3,
    DDS_TOPIC_ENTITY_KIND = 4,
    DDS_DATAREADER_ENTITY_KIND = 5,
    DDS_DATAWRITER_ENTITY_KIND = 6
} DDS_EntityKindCode;

DDS_DLLEXPORT DDS_ReturnCode_t DDS_Entity_enable(DDS_Entity *self);
DDS_DLLEXPORT DDS_StatusCondition *DDS_Entity_get_statuscondition(DDS_Entity *self);
DDS_DLLEXPORT DDS_StatusMask DDS_Entity_get_status_changes(DDS_Entity *self);
DDS_DLLEXPORT DDS_Boolean DDS_Entity_is_enabled(DDS_Entity *self);
DDS_DLLEXPORT DDS_InstanceHandle_t DDS_Entity_get_instance_handle(DDS_Entity *self);
DDS_DLLEXPORT void DDS_Entity_get_guid(DDS_Entity *self, DDS_GUID_t *guid);
/* Works from the handle alone, so it needs no pointer to the entity behind it; the result goes to
   participant. */
DDS_DLLEXPORT void DDS_Entity_instance_handle_to_participant_instance_handle(const DDS_InstanceHandle_t *handle,
                                                                             DDS_InstanceHandle_t *participant);
DDS_DLLEXPORT DDS_EntityKindCode DDS_Entity_get_entity_kind(DDS_Entity *self);
DDS_DLLEXPORT DDS_Boolean DDS_Entity_is_user_created(DDS_Entity *self);
DDS_DLLEXPORT DDS_Boolean DDS_Entity_is_user(DDS_Entity *self);
DDS_DLLEXPORT DDS_Boolean DDS_Entity_is_vendor_specific(DDS_Entity *self);
/* Enters the entity's exclusive area through the calling thread's worker
 * (DDS_RETCODE_ILLEGAL_OPERATION when a running listener callback forbids
 * it); unlock leaves it. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Entity_lock(DDS_Entity *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Entity_unlock(DDS_Entity *self);

DDS_C_END_DECLS

#endif
