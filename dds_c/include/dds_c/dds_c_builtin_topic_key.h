/* The key of every built-in topic sample: the four 32-bit words of an
 * entity's GUID in host order (host id, application id, instance id,
 * object id), and its conversions to GUIDs, instance handles and the
 * core's GUID and key-hash records.  A GUID or key hash holds the words
 * big-endian, one after the other. */
#ifndef DDS_C_BUILTIN_TOPIC_KEY_H
#define DDS_C_BUILTIN_TOPIC_KEY_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure_types.h"

DDS_C_BEGIN_DECLS

struct PRESGuid;
struct PRESKeyHash;

/* Object id of a participant's key: entity key 1, kind 0xC1. */
#define DDS_BUILTIN_TOPIC_KEY_PARTICIPANT_OBJECT_ID 0x1C1u

/* Each logs a null argument and does nothing more (FALSE where there is a
 * result). */
DDS_DLLEXPORT DDS_Boolean DDS_BuiltinTopicKey_equals(const DDS_BuiltinTopicKey_t *self,
                                                     const DDS_BuiltinTopicKey_t *other);
DDS_DLLEXPORT void DDS_BuiltinTopicKey_copy(DDS_BuiltinTopicKey_t *dst, const DDS_BuiltinTopicKey_t *src);
DDS_DLLEXPORT void DDS_BuiltinTopicKey_to_guid(const DDS_BuiltinTopicKey_t *self, DDS_GUID_t *guid);
DDS_DLLEXPORT void DDS_BuiltinTopicKey_from_guid(DDS_BuiltinTopicKey_t *self, const DDS_GUID_t *guid);
/* Length 16, isValid 1. */
DDS_DLLEXPORT DDS_Boolean DDS_BuiltinTopicKey_to_instance_handle(const DDS_BuiltinTopicKey_t *self,
                                                                 DDS_InstanceHandle_t *handle);
/* The handle's length and isValid are not looked at. */
DDS_DLLEXPORT DDS_Boolean DDS_BuiltinTopicKey_from_instance_handle(DDS_BuiltinTopicKey_t *self,
                                                                   const DDS_InstanceHandle_t *handle);

/* Internal forms: no checks. */
DDS_DLLEXPORT void DDS_BuiltinTopicKey_initializeI(DDS_BuiltinTopicKey_t *self);
DDS_DLLEXPORT void DDS_BuiltinTopicKey_from_mig_rtps_guidI(DDS_BuiltinTopicKey_t *self, const struct PRESGuid *guid);
DDS_DLLEXPORT void DDS_BuiltinTopicKey_to_mig_rtps_guidI(const DDS_BuiltinTopicKey_t *self, struct PRESGuid *guid);
DDS_DLLEXPORT void DDS_BuiltinTopicKey_from_mig_rtps_keyHashI(DDS_BuiltinTopicKey_t *self,
                                                              const struct PRESKeyHash *key_hash);
/* Length 16. */
DDS_DLLEXPORT void DDS_BuiltinTopicKey_to_mig_rtps_keyHashI(const DDS_BuiltinTopicKey_t *self,
                                                            struct PRESKeyHash *key_hash);
DDS_DLLEXPORT DDS_Boolean DDS_BuiltinTopicKey_is_participant_keyI(const DDS_BuiltinTopicKey_t *self);
DDS_DLLEXPORT void DDS_BuiltinTopicKey_set_host_idI(DDS_BuiltinTopicKey_t *self, DDS_UnsignedLong value);
DDS_DLLEXPORT void DDS_BuiltinTopicKey_set_app_idI(DDS_BuiltinTopicKey_t *self, DDS_UnsignedLong value);
DDS_DLLEXPORT void DDS_BuiltinTopicKey_set_instance_idI(DDS_BuiltinTopicKey_t *self, DDS_UnsignedLong value);
DDS_DLLEXPORT void DDS_BuiltinTopicKey_set_object_idI(DDS_BuiltinTopicKey_t *self, DDS_UnsignedLong value);
/* Words 0 to 2: the GUID prefix. */
DDS_DLLEXPORT void DDS_BuiltinTopicKey_copy_prefixI(DDS_BuiltinTopicKey_t *dst, const DDS_BuiltinTopicKey_t *src);
DDS_DLLEXPORT DDS_UnsignedLong DDS_BuiltinTopicKey_get_object_idI(const DDS_BuiltinTopicKey_t *self);
/* The object id's entity key (the object id shifted right by 8). */
DDS_DLLEXPORT DDS_UnsignedLong DDS_BuiltinTopicKey_get_mig_rtps_object_keyI(const DDS_BuiltinTopicKey_t *self);

DDS_C_END_DECLS

#endif
