/* Identity records: GUIDs and instance handles. */
#ifndef DDS_C_GUID_H
#define DDS_C_GUID_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

struct PRESGuid;
struct PRESOctetGuid;
struct PRESKeyHash;
struct PRESInstanceHandle;
struct ZUVXMLSaveContext;

/* ---- GUID ------------------------------------------------------------
 * 16 octets in network order: a 12-octet prefix, then the entity id. */
typedef struct DDS_GUID_t {
    DDS_Octet value[16];
} DDS_GUID_t;

#define DDS_GUID_INITIALIZER \
    {                        \
        { 0 }                \
    }

/* Three records, all zero; DDS_GUID_AUTO is also recognised by address. */
extern DDS_DLLEXPORT const DDS_GUID_t DDS_GUID_AUTO;
extern DDS_DLLEXPORT const DDS_GUID_t DDS_GUID_UNKNOWN;
extern DDS_DLLEXPORT const DDS_GUID_t DDS_GUID_ZERO;

/* True for the same pointer (two nulls included) or 16 equal octets. */
DDS_DLLEXPORT DDS_Boolean DDS_GUID_equals(const DDS_GUID_t *left, const DDS_GUID_t *right);
/* -1, 0 or 1: the octets as two big-endian 64-bit numbers; a null GUID
 * orders before any other. */
DDS_DLLEXPORT int DDS_GUID_compare(const DDS_GUID_t *left, const DDS_GUID_t *right);
DDS_DLLEXPORT void DDS_GUID_copy(DDS_GUID_t *self, const DDS_GUID_t *other);
DDS_DLLEXPORT void DDS_GUID_zero(DDS_GUID_t *self);

DDS_DLLEXPORT void DDS_GUID_copy_to_pres_guid(const DDS_GUID_t *self, struct PRESGuid *guid);
DDS_DLLEXPORT void DDS_GUID_copy_from_pres_guid(DDS_GUID_t *self, const struct PRESGuid *guid);
DDS_DLLEXPORT void DDS_GUID_copy_to_pres_octet_guid(const DDS_GUID_t *self, struct PRESOctetGuid *guid);
DDS_DLLEXPORT void DDS_GUID_copy_from_pres_octet_guid(DDS_GUID_t *self, const struct PRESOctetGuid *guid);
DDS_DLLEXPORT void DDS_GUID_copy_to_key_hash(const DDS_GUID_t *self, struct PRESKeyHash *keyHash);
DDS_DLLEXPORT void DDS_GUID_copy_from_key_hash(DDS_GUID_t *self, const struct PRESKeyHash *keyHash);

/* Prints the 16 octets as an array named desc. */
DDS_DLLEXPORT void DDS_GUID_print(const DDS_GUID_t *self, const char *desc, DDS_UnsignedLong indent);
/* Writes <tag><value>...</value></tag>: "GUID_AUTO" for a zero GUID, else
 * the octets in decimal separated by ",".  Nothing when the context has
 * failed or base is given and equal. */
DDS_DLLEXPORT void DDS_GUID_save(const char *tag, const DDS_GUID_t *self, const DDS_GUID_t *base,
                                 struct ZUVXMLSaveContext *context);

/* ---- Instance handle ----------------------------------------------------
 * A key hash, the number of its meaningful octets, and a validity code:
 * 0 not valid; 1 XCDR, 2 XCDR protected, 3 XCDR2, 4 XCDR2 protected. */
typedef struct DDS_InstanceHandle_t {
    DDS_Octet value[16];
    DDS_UnsignedLong length;
    DDS_UnsignedLong isValid;
} DDS_InstanceHandle_t;

#define DDS_HANDLE_NIL_NATIVE \
    { {0}, 16u, 0u }

/* All zero, length 16, not valid. */
extern DDS_DLLEXPORT const DDS_InstanceHandle_t DDS_HANDLE_NIL;

DDS_DLLEXPORT void DDS_GUID_to_instance_handle(const DDS_GUID_t *self, DDS_InstanceHandle_t *handle);
DDS_DLLEXPORT void DDS_GUID_from_instance_handle(DDS_GUID_t *self, const DDS_InstanceHandle_t *handle);

/* Equal codes, equal lengths and equal first length octets. */
DDS_DLLEXPORT DDS_Boolean DDS_InstanceHandle_equals(const DDS_InstanceHandle_t *left,
                                                    const DDS_InstanceHandle_t *right);
/* By code, then length, then octets. */
DDS_DLLEXPORT int DDS_InstanceHandle_compare(const DDS_InstanceHandle_t *left, const DDS_InstanceHandle_t *right);
DDS_DLLEXPORT void DDS_InstanceHandle_copy(DDS_InstanceHandle_t *self, const DDS_InstanceHandle_t *other);
DDS_DLLEXPORT void DDS_InstanceHandle_tcopy_to_pres_instance_handle(const DDS_InstanceHandle_t *self,
                                                                    struct PRESInstanceHandle *handle);
DDS_DLLEXPORT void DDS_InstanceHandle_tcopy_from_pres_instance_handle(DDS_InstanceHandle_t *self,
                                                                      const struct PRESInstanceHandle *handle);
DDS_DLLEXPORT void DDS_InstanceHandle_to_pres_guid(const DDS_InstanceHandle_t *self, struct PRESGuid *guid);

/* Prints desc (or a bare line), then value, length and isValid one level
 * deeper; "NULL" for a null handle. */
DDS_DLLEXPORT void DDS_InstanceHandle_tPlugin_print(const DDS_InstanceHandle_t *self, const char *desc,
                                                    DDS_UnsignedLong indent);

/* ---- Sample identity: the writer GUID and sequence number of a sample --- */
typedef struct DDS_SampleIdentity_t {
    DDS_GUID_t writer_guid;
    DDS_SequenceNumber_t sequence_number;
} DDS_SampleIdentity_t;

#define DDS_SAMPLE_IDENTITY_UNKNOWN_INITIALIZER \
    { DDS_GUID_INITIALIZER, DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER }

/* Both: zero GUID and sequence number (-1, 0xffffffff). */
extern DDS_DLLEXPORT const DDS_SampleIdentity_t DDS_AUTO_SAMPLE_IDENTITY;
extern DDS_DLLEXPORT const DDS_SampleIdentity_t DDS_UNKNOWN_SAMPLE_IDENTITY;

DDS_DLLEXPORT void DDS_SampleIdentity_t_initialize(DDS_SampleIdentity_t *self);
DDS_DLLEXPORT void DDS_SampleIdentity_t_finalize(DDS_SampleIdentity_t *self);
DDS_DLLEXPORT DDS_SampleIdentity_t *DDS_SampleIdentity_t_copy(DDS_SampleIdentity_t *self,
                                                              const DDS_SampleIdentity_t *other);
DDS_DLLEXPORT DDS_Boolean DDS_SampleIdentity_equals(const DDS_SampleIdentity_t *left,
                                                    const DDS_SampleIdentity_t *right);

DDS_SEQUENCE_DECLARE(DDS_GUIDSeq, DDS_GUID_t);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_GUIDSeq);
DDS_SEQUENCE_DECLARE(DDS_InstanceHandleSeq, DDS_InstanceHandle_t);

DDS_C_END_DECLS

#endif
