/* What a language binding built on this library needs beyond the standard
 * interface: the slot of an entity and the user object of a condition
 * where the binding keeps its own object, and a guard condition created
 * with its user object already set.  Applications do not call these. */
#ifndef DDS_C_CXX_SUPPORT_H
#define DDS_C_CXX_SUPPORT_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_condition.h"
#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_entity.h"

DDS_C_BEGIN_DECLS

/* The entity's binding slot: null until the binding stores a pointer. */
DDS_DLLEXPORT void *DDS_Entity_get_reserved_cxx_dataI(DDS_Entity *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_Entity_set_reserved_cxx_dataI(DDS_Entity *self, void *data);

/* The condition's user object: null until the binding stores a pointer. */
DDS_DLLEXPORT void *DDS_Condition_get_user_objectI(DDS_Condition *self);
DDS_DLLEXPORT void DDS_Condition_set_user_objectI(DDS_Condition *self, void *user_object);

/* The trigger value, read without the calling thread's worker (a binding's
 * dispatch reads it for every triggered condition); false for null. */
DDS_DLLEXPORT DDS_Boolean DDS_Condition_get_trigger_valueI(DDS_Condition *self);

/* A guard condition of the factory with its user object; null on failure. */
DDS_DLLEXPORT DDS_GuardCondition *DDS_GuardCondition_newI(DDS_DomainParticipantFactory *factory, void *user_object);

DDS_C_END_DECLS

#endif
