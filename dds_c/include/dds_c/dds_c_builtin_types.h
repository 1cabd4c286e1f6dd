/* The built-in data types: "DDS::Octets" (a length and an array of
 * octets), "DDS::KeyedOctets" (the same with a string key that makes each
 * key an instance), "DDS::String" (one string) and "DDS::KeyedString" (a
 * key string and a value string).
 *
 * A sample owns its buffers: strings are heap strings (DDS_String_alloc)
 * and an octets value a heap array of octets, each null when absent (a
 * null value only with length 0).  Copies into a sample's existing buffers
 * check that they fit; a sample whose buffers are too small is refused,
 * not overrun.
 *
 * Sizes come from the participant's (and the endpoint's) properties
 * "dds.builtin_type.<t>.*", <t> one of "string", "octets", "keyed_string"
 * and "keyed_octets": max_size / alloc_size (octets of a value, or
 * characters of a string counting its terminator), max_key_size /
 * alloc_key_size (characters of a key counting its terminator); -1 is
 * unbounded. */
#ifndef DDS_C_BUILTIN_TYPES_H
#define DDS_C_BUILTIN_TYPES_H

#include "dds_c/dds_c_allocation.h"
#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_infrastructure_types.h"
#include "dds_c/dds_c_print_format.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_typecode.h"
#include "dds_c/dds_c_typed_endpoint.h"
#include "qolvcore/pres_type_plugin.h"

/* Declares the C interface to the four built-in types, from the sample records up to the typed
   readers and writers. A sample is made by the plug-in support or type support functions, turned
   into CDR and back by the type plug-in the core calls, and carried by a typed reader or writer.
   Copies go into buffers the destination already has, so a destination must be sized before it is
   copied into and finalized when done. Octets, keyed octets and keyed strings are records, so
   macros declare their functions. A plain string is a bare character pointer to the application
   and a one-pointer record to the endpoint, so much of its interface is written out by hand. */
DDS_C_BEGIN_DECLS

typedef struct DDS_Octets {
    /* This count is what bounds value: the record has no field for the room in the buffer, so
       readers of value must stop here. Because finalizing keeps the count, a finalized record has
       to be initialized again before its length can be relied on. */
    DDS_Long length;
    /* Raw octets without a terminator, so a zero octet is ordinary data. The sample owns the
       array: pointing this at a local array or a constant and then finalizing the sample would
       hand memory to the heap that did not come from it. */
    DDS_Octet *value;
} DDS_Octets;

/* One update of one instance. Two samples with key "a" and different values are successive updates
   of the same instance, while keys "a" and "b" name two separate instances. */
typedef struct DDS_KeyedOctets {
    /* A terminated string, so its buffer needs one character more than the text: the key "abc"
       takes 4 characters, which is the key_size to ask for. */
    char *key;
    /* Counts the octets of value and has nothing to do with the key, which ends at its own
       terminator. */
    DDS_Long length;
    DDS_Octet *value;
} DDS_KeyedOctets;

/* Only the characters are const, not the pointer variable. In C it is therefore not a constant
   expression and cannot initialize a static object; read it at run time instead. */
extern DDS_DLLEXPORT const char *DDS_OctetsTYPENAME;      /* "DDS::Octets" */
extern DDS_DLLEXPORT const char *DDS_KeyedOctetsTYPENAME; /* "DDS::KeyedOctets" */

/* ---- Samples --------------------------------------------------------------
 * initialize: empty (no buffers); _w_size: a key of key_size - 1 characters
 * (key_size >= 1) and a value of size octets (size 0: none);
 * finalize: frees the buffers (length is kept); copy: into the
 * destination's existing buffers. */
DDS_DLLEXPORT DDS_Boolean DDS_Octets_initialize(DDS_Octets *self);
/* The variants of initialize all prepare a record that the caller supplies. None of them allocates
   the DDS_Octets itself, so a local variable will do, to be matched by a finalize and not by a
   delete. */
DDS_DLLEXPORT DDS_Boolean DDS_Octets_initialize_ex(DDS_Octets *self, DDS_Boolean allocate_pointers,
                                                   DDS_Boolean allocate_memory);
DDS_DLLEXPORT DDS_Boolean DDS_Octets_initialize_w_params(DDS_Octets *self, const DDS_TypeAllocationParams_t *params);
/* Here size counts octets of data, with nothing added for a terminator: size 16 makes room for 16
   octets. Use this form, not the plain initialize, for a sample that is to be the destination of a
   copy. */
DDS_DLLEXPORT DDS_Boolean DDS_Octets_initialize_w_size(DDS_Octets *self, DDS_Long size);
DDS_DLLEXPORT DDS_Boolean DDS_Octets_initialize_w_size_ex(DDS_Octets *self, DDS_Long size);
/* Takes the sizes from an endpoint's configuration instead of from an argument, so that a sample
   made for an endpoint agrees with the limits set by that endpoint's properties. */
DDS_DLLEXPORT DDS_Boolean
DDS_Octets_initialize_exI(DDS_Octets *self, DDS_Boolean allocate_pointers, DDS_Boolean allocate_memory,
                          const struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config);
DDS_DLLEXPORT DDS_Boolean
DDS_Octets_initializeI(DDS_Octets *self, const struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config);
/* Releases what the record points to but not the record, which stays with the caller. A record
   that came from DDS_Octets_new goes to DDS_Octets_delete instead. */
DDS_DLLEXPORT void DDS_Octets_finalize(DDS_Octets *self);
DDS_DLLEXPORT void DDS_Octets_finalize_ex(DDS_Octets *self, DDS_Boolean delete_pointers);
DDS_DLLEXPORT void DDS_Octets_finalize_w_params(DDS_Octets *self, const DDS_TypeDeallocationParams_t *params);
/* Does not grow the destination. Copying a value of 10 octets into a sample initialized with size
   8 gives FALSE, and a sample fresh from the plain initialize has no buffer, so it cannot take a
   value with any octets in it. Check the result before using dst. */
DDS_DLLEXPORT DDS_Boolean DDS_Octets_copy(DDS_Octets *dst, const DDS_Octets *src);
/* Takes no sample, participant or endpoint, so the type code cannot reflect size limits that were
   configured for one of them. */
DDS_DLLEXPORT DDS_TypeCode *DDS_Octets_get_typecode(void);

/* Leaves the sample without a key buffer as well as without a value buffer. That suits a sample
   whose pointers the caller will fill in; a sample that receives copies needs the sized form. */
DDS_DLLEXPORT DDS_Boolean DDS_KeyedOctets_initialize(DDS_KeyedOctets *self);
DDS_DLLEXPORT DDS_Boolean DDS_KeyedOctets_initialize_ex(DDS_KeyedOctets *self, DDS_Boolean allocate_pointers,
                                                        DDS_Boolean allocate_memory);
DDS_DLLEXPORT DDS_Boolean DDS_KeyedOctets_initialize_w_params(DDS_KeyedOctets *self,
                                                              const DDS_TypeAllocationParams_t *params);
/* The two sizes are counted differently. key_size includes the terminator, so 9 and 256 give a key
   of up to 8 characters and a value of 256 octets. key_size must be at least 1, while size may be
   0. Both parameters have the same type, so swapping them compiles without complaint. */
DDS_DLLEXPORT DDS_Boolean DDS_KeyedOctets_initialize_w_size(DDS_KeyedOctets *self, DDS_Long key_size, DDS_Long size);
DDS_DLLEXPORT DDS_Boolean DDS_KeyedOctets_initialize_w_size_ex(DDS_KeyedOctets *self, DDS_Long key_size, DDS_Long size);
/* The configuration supplies the key size as well as the value size here, which is why neither
   appears as an argument. */
DDS_DLLEXPORT DDS_Boolean
DDS_KeyedOctets_initialize_exI(DDS_KeyedOctets *self, DDS_Boolean allocate_pointers, DDS_Boolean allocate_memory,
                               const struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config);
DDS_DLLEXPORT DDS_Boolean DDS_KeyedOctets_initializeI(
    DDS_KeyedOctets *self, const struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config);
/* Both key and value go back to the heap. If the caller put a literal or its own storage into key
   for a write, that pointer must be taken out (set to null) before the sample is finalized. */
DDS_DLLEXPORT void DDS_KeyedOctets_finalize(DDS_KeyedOctets *self);
DDS_DLLEXPORT void DDS_KeyedOctets_finalize_ex(DDS_KeyedOctets *self, DDS_Boolean delete_pointers);
DDS_DLLEXPORT void DDS_KeyedOctets_finalize_w_params(DDS_KeyedOctets *self, const DDS_TypeDeallocationParams_t *params);
/* Key and value must both fit. The key "sensor1" has 7 characters and needs a key buffer of 8, so
   a destination made with key_size 7 is refused even when its value buffer is large enough. After
   FALSE, do not rely on what dst holds. */
DDS_DLLEXPORT DDS_Boolean DDS_KeyedOctets_copy(DDS_KeyedOctets *dst, const DDS_KeyedOctets *src);
DDS_DLLEXPORT DDS_TypeCode *DDS_KeyedOctets_get_typecode(void);

/* ---- Plug-in support: samples and key holders --------------------------------
 * The I forms size what they make from an endpoint's configuration. */
#define DDS_BUILTIN_TYPE_PLUGIN_SUPPORT_DECLARE(T, SIZE_ARGS)                                                          \
    DDS_DLLEXPORT T *T##PluginSupport_create_data(void);                                                               \
    DDS_DLLEXPORT T *T##PluginSupport_create_data_ex(DDS_Boolean allocate_pointers);                                   \
    DDS_DLLEXPORT T *T##PluginSupport_create_data_w_params(const DDS_TypeAllocationParams_t *p);                       \
    DDS_DLLEXPORT T *T##PluginSupport_create_data_w_size SIZE_ARGS;                                                    \
    DDS_DLLEXPORT void T##PluginSupport_destroy_data(T *sample);                                                       \
    DDS_DLLEXPORT void T##PluginSupport_destroy_data_ex(T *sample, DDS_Boolean delete_pointers);                       \
    DDS_DLLEXPORT void T##PluginSupport_destroy_data_w_params(T *sample, const DDS_TypeDeallocationParams_t *p);       \
    DDS_DLLEXPORT T *T##PluginSupport_create_data_exI(                                                                 \
        const struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config);                                      \
    DDS_DLLEXPORT DDS_Boolean T##PluginSupport_create_dataI(                                                           \
        T **sample, const struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config);                          \
    DDS_DLLEXPORT void T##PluginSupport_destroy_data_exI(T *sample);                                                   \
    DDS_DLLEXPORT void T##PluginSupport_destroy_dataI(T **sample);                                                     \
    DDS_DLLEXPORT DDS_Boolean T##PluginSupport_copy_data(T *dst, const T *src);                                        \
    DDS_DLLEXPORT void T##PluginSupport_print_data(const T *sample, const char *description, DDS_UnsignedLong indent); \
    DDS_DLLEXPORT T *T##PluginSupport_create_key(void);                                                                \
    DDS_DLLEXPORT T *T##PluginSupport_create_key_ex(DDS_Boolean allocate_pointers);                                    \
    DDS_DLLEXPORT void T##PluginSupport_destroy_key(T *key);                                                           \
    DDS_DLLEXPORT void T##PluginSupport_destroy_key_ex(T *key, DDS_Boolean delete_pointers);                           \
    DDS_DLLEXPORT T *T##PluginSupport_create_key_exI(                                                                  \
        const struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config);                                      \
    DDS_DLLEXPORT DDS_Boolean T##PluginSupport_create_keyI(                                                            \
        T **key, const struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config);                             \
    DDS_DLLEXPORT void T##PluginSupport_destroy_key_exI(T *key);                                                       \
    DDS_DLLEXPORT void T##PluginSupport_destroy_keyI(T **key)

DDS_BUILTIN_TYPE_PLUGIN_SUPPORT_DECLARE(DDS_Octets, (DDS_Long size));
/* Written out by hand because the macro has no entry for a sized form with a flag. It takes
   allocate_pointers, which DDS_OctetsTypeSupport_create_data_w_size_ex does not, so the two _ex
   forms are not interchangeable. */
DDS_DLLEXPORT DDS_Octets *DDS_OctetsPluginSupport_create_data_w_size_ex(DDS_Long size, DDS_Boolean allocate_pointers);
/* The parentheses round the two sizes keep their comma from splitting them into separate macro
   arguments. Key holders have the same type as samples, so _create_key also returns a
   DDS_KeyedOctets, meant to carry a key. */
DDS_BUILTIN_TYPE_PLUGIN_SUPPORT_DECLARE(DDS_KeyedOctets, (DDS_Long key_size, DDS_Long size));
/* Key size first, then value size, then the flag. The sizes are counted as in
   DDS_KeyedOctets_initialize_w_size: 9 and 256 mean 8 key characters and 256 octets. */
DDS_DLLEXPORT DDS_KeyedOctets *DDS_KeyedOctetsPluginSupport_create_data_w_size_ex(DDS_Long key_size, DDS_Long size,
                                                                                  DDS_Boolean allocate_pointers);

/* ---- Type plug-ins ------------------------------------------------------------
 * The operations the core calls through the records DDS_OctetsPlugin_new
 * and DDS_KeyedOctetsPlugin_new fill (freed with _delete once
 * registered). */
#define DDS_BUILTIN_TYPE_PLUGIN_DECLARE(P)                                                                             \
    DDS_DLLEXPORT PRESTypePluginParticipantData P##_on_participant_attached(                                           \
        void *registration_data, const struct PRESTypePluginParticipantInfo *participant_info,                         \
        ZUVBoolean top_level_registration, void *container_plugin_context, const struct ZUVCdrTypeCode *type_code);    \
    DDS_DLLEXPORT void P##_on_participant_detached(PRESTypePluginParticipantData participant_data);                    \
    DDS_DLLEXPORT PRESTypePluginEndpointData P##_on_endpoint_attached(                                                 \
        PRESTypePluginParticipantData participant_data, const struct PRESTypePluginEndpointInfo *endpoint_info,        \
        ZUVBoolean top_level_registration, void *container_plugin_context);                                            \
    DDS_DLLEXPORT void P##_on_endpoint_detached(PRESTypePluginEndpointData endpoint_data);                             \
    DDS_DLLEXPORT ZUVBoolean P##_copy(PRESTypePluginEndpointData endpoint_data, void *dst, const void *src);           \
    DDS_DLLEXPORT ZUVBoolean P##_serialize(PRESTypePluginEndpointData endpoint_data, const void *sample,               \
                                           struct ZUVCdrStream *stream, ZUVBoolean serialize_encapsulation,            \
                                           uint16_t encapsulation_id, ZUVBoolean serialize_sample,                     \
                                           void *endpoint_plugin_qos);                                                 \
    DDS_DLLEXPORT ZUVBoolean P##_deserialize(                                                                          \
        PRESTypePluginEndpointData endpoint_data, void **sample, ZUVBoolean *drop_sample, struct ZUVCdrStream *stream, \
        ZUVBoolean deserialize_encapsulation, ZUVBoolean deserialize_sample, void *endpoint_plugin_qos);               \
    DDS_DLLEXPORT uint32_t P##_get_serialized_sample_max_size(PRESTypePluginEndpointData endpoint_data,                \
                                                              ZUVBoolean include_encapsulation,                        \
                                                              uint16_t encapsulation_id, uint32_t current_alignment);  \
    DDS_DLLEXPORT uint32_t P##_get_serialized_sample_min_size(PRESTypePluginEndpointData endpoint_data,                \
                                                              ZUVBoolean include_encapsulation,                        \
                                                              uint16_t encapsulation_id, uint32_t current_alignment);  \
    DDS_DLLEXPORT uint32_t P##_get_serialized_sample_size(PRESTypePluginEndpointData endpoint_data,                    \
                                                          ZUVBoolean include_encapsulation, uint16_t encapsulation_id, \
                                                          uint32_t current_alignment, const void *sample);             \
    DDS_DLLEXPORT int32_t P##_get_key_kind(void);                                                                      \
    DDS_DLLEXPORT struct PRESTypePlugin *P##_new(void);                                                                \
    DDS_DLLEXPORT void P##_delete(struct PRESTypePlugin *plugin)

/* The key operations of a keyed built-in type's plug-in. */
#define DDS_BUILTIN_TYPE_KEYED_PLUGIN_DECLARE(P)                                                                    \
    DDS_DLLEXPORT ZUVBoolean P##_skip(PRESTypePluginEndpointData endpoint_data, struct ZUVCdrStream *stream,        \
                                      ZUVBoolean skip_encapsulation, ZUVBoolean skip_sample,                        \
                                      void *endpoint_plugin_qos);                                                   \
    DDS_DLLEXPORT uint32_t P##_get_serialized_key_max_size(PRESTypePluginEndpointData endpoint_data,                \
                                                           ZUVBoolean include_encapsulation,                        \
                                                           uint16_t encapsulation_id, uint32_t current_alignment);  \
    DDS_DLLEXPORT ZUVBoolean P##_instance_to_key(PRESTypePluginEndpointData endpoint_data, void *key,               \
                                                 const void *instance);                                             \
    DDS_DLLEXPORT ZUVBoolean P##_key_to_instance(PRESTypePluginEndpointData endpoint_data, void *instance,          \
                                                 const void *key);                                                  \
    DDS_DLLEXPORT ZUVBoolean P##_serialize_key(PRESTypePluginEndpointData endpoint_data, const void *key,           \
                                               struct ZUVCdrStream *stream, ZUVBoolean serialize_encapsulation,     \
                                               uint16_t encapsulation_id, ZUVBoolean serialize_key,                 \
                                               void *endpoint_plugin_qos);                                          \
    DDS_DLLEXPORT ZUVBoolean P##_deserialize_key(                                                                   \
        PRESTypePluginEndpointData endpoint_data, void **key, ZUVBoolean *drop_sample, struct ZUVCdrStream *stream, \
        ZUVBoolean deserialize_encapsulation, ZUVBoolean deserialize_key, void *endpoint_plugin_qos);               \
    DDS_DLLEXPORT ZUVBoolean P##_instance_to_keyhash(PRESTypePluginEndpointData endpoint_data,                      \
                                                     struct PRESKeyHash *key_hash, const void *instance,            \
                                                     uint16_t encapsulation_id);                                    \
    DDS_DLLEXPORT ZUVBoolean P##_serialized_sample_to_keyhash(                                                      \
        PRESTypePluginEndpointData endpoint_data, struct ZUVCdrStream *stream, struct PRESKeyHash *key_hash,        \
        ZUVBoolean deserialize_encapsulation, void *endpoint_plugin_qos)

/* Conversions of one sample: to a CDR buffer (a null buffer only stores
 * the size needed in *length; else *length is the room in, the octets
 * written out), from a CDR buffer, and to text (see
 * DDS_PrintFormatProperty; a null text stores the size needed). */
#define DDS_BUILTIN_TYPE_CONVERSIONS_DECLARE(P, T)                                                                     \
    DDS_DLLEXPORT DDS_Boolean P##_serialize_to_cdr_buffer(char *buffer, DDS_UnsignedLong *length, const T *sample);    \
    DDS_DLLEXPORT DDS_Boolean P##_serialize_to_cdr_buffer_ex(char *buffer, DDS_UnsignedLong *length, const T *sample,  \
                                                             DDS_Short representation);                                \
    DDS_DLLEXPORT DDS_Boolean P##_deserialize_from_cdr_buffer(T *sample, const char *buffer, DDS_UnsignedLong length); \
    DDS_DLLEXPORT DDS_ReturnCode_t P##_data_to_string(const T *sample, char *str, DDS_UnsignedLong *str_size,          \
                                                      const DDS_PrintFormatProperty *property)

/* The signatures fix the order of calls. Attaching to a participant yields the participant data
   that attaching an endpoint needs, and that yields the endpoint data passed first to copy,
   serialize, deserialize and the size functions. Detaching runs the other way, endpoints before
   their participant, since the endpoint data was made from the participant data. Samples travel as
   void pointers, so the compiler does not check that a DDS_Octets is passed. */
DDS_BUILTIN_TYPE_PLUGIN_DECLARE(DDS_OctetsPlugin);
/* These take no endpoint data and so work without any entity. Serializing takes two calls when the
   size is not known: the first with a null buffer stores, say, 24 in *length, the caller allocates
   24 octets, and the second call writes them and stores the count written. Set *length to the real
   room before the second call, because it is read as well as written. */
DDS_BUILTIN_TYPE_CONVERSIONS_DECLARE(DDS_OctetsPlugin, DDS_Octets);
/* The same operations as for DDS_OctetsPlugin, under the prefix DDS_KeyedOctetsPlugin.
   _get_key_kind takes no argument, so its answer holds for the type as a whole and not for one
   sample or endpoint. */
DDS_BUILTIN_TYPE_PLUGIN_DECLARE(DDS_KeyedOctetsPlugin);
/* The operations that exist because the type has a key. _instance_to_key and _key_to_instance move
   a key between a sample and a key holder. A key hash can be made from a sample in memory or
   straight from a serialized one, and both ways must agree for the same key; otherwise one
   instance would be taken for two. A change to how the key is serialized therefore touches both. */
DDS_BUILTIN_TYPE_KEYED_PLUGIN_DECLARE(DDS_KeyedOctetsPlugin);
/* Prefix and sample type are separate macro arguments because the function names carry "Plugin"
   while the sample type does not. The _ex serializer differs from the plain one in letting the
   caller choose the data representation. */
DDS_BUILTIN_TYPE_CONVERSIONS_DECLARE(DDS_KeyedOctetsPlugin, DDS_KeyedOctets);

/* ---- Type supports ----------------------------------------------------------
 * The participant-free operations; results of true/false operations as
 * DDS_RETCODE_OK / DDS_RETCODE_ERROR. */
#define DDS_BUILTIN_TYPE_SUPPORT_DECLARE(TS, T)                                                                        \
    DDS_DLLEXPORT const char *TS##_get_type_name(void);                                                                \
    DDS_DLLEXPORT DDS_TypeCode *TS##_get_typecode(void);                                                               \
    DDS_DLLEXPORT void TS##_finalize(void);                                                                            \
    DDS_DLLEXPORT T *TS##_create_data(void);                                                                           \
    DDS_DLLEXPORT T *TS##_create_data_ex(DDS_Boolean allocate_pointers);                                               \
    DDS_DLLEXPORT T *TS##_create_data_w_params(const DDS_TypeAllocationParams_t *params);                              \
    DDS_DLLEXPORT DDS_ReturnCode_t TS##_delete_data(T *sample);                                                        \
    DDS_DLLEXPORT DDS_ReturnCode_t TS##_delete_data_ex(T *sample, DDS_Boolean delete_pointers);                        \
    DDS_DLLEXPORT DDS_ReturnCode_t TS##_delete_data_w_params(T *sample, const DDS_TypeDeallocationParams_t *params);   \
    DDS_DLLEXPORT DDS_ReturnCode_t TS##_initialize_data(T *sample);                                                    \
    DDS_DLLEXPORT DDS_ReturnCode_t TS##_initialize_data_ex(T *sample, DDS_Boolean allocate_pointers);                  \
    DDS_DLLEXPORT DDS_ReturnCode_t TS##_initialize_data_w_params(T *sample, const DDS_TypeAllocationParams_t *params); \
    DDS_DLLEXPORT DDS_ReturnCode_t TS##_finalize_data(T *sample);                                                      \
    DDS_DLLEXPORT DDS_ReturnCode_t TS##_finalize_data_ex(T *sample, DDS_Boolean delete_pointers);                      \
    DDS_DLLEXPORT DDS_ReturnCode_t TS##_finalize_data_w_params(T *sample, const DDS_TypeDeallocationParams_t *params); \
    DDS_DLLEXPORT DDS_ReturnCode_t TS##_copy_data(T *dst, const T *src);                                               \
    DDS_DLLEXPORT void TS##_print_data(const T *sample);                                                               \
    DDS_DLLEXPORT DDS_ReturnCode_t TS##_serialize_data_to_cdr_buffer(char *buffer, DDS_UnsignedLong *length,           \
                                                                     const T *sample);                                 \
    DDS_DLLEXPORT DDS_ReturnCode_t TS##_serialize_data_to_cdr_buffer_ex(char *buffer, DDS_UnsignedLong *length,        \
                                                                        const T *sample, DDS_Short representation);    \
    DDS_DLLEXPORT DDS_ReturnCode_t TS##_deserialize_data_from_cdr_buffer(T *sample, const char *buffer,                \
                                                                         DDS_UnsignedLong length);                     \
    DDS_DLLEXPORT DDS_ReturnCode_t TS##_data_to_string(T *sample, char *str, DDS_UnsignedLong *str_size,               \
                                                       const DDS_PrintFormatProperty *property)

/* Wraps the operations above for applications and turns their TRUE or FALSE into return codes, so
   a copy that does not fit comes back as DDS_RETCODE_ERROR. The _create_data functions return a
   pointer and have no code, so test that pointer before use. Registration with a participant is
   declared in dds_c_builtin_type_registration.h. */
DDS_BUILTIN_TYPE_SUPPORT_DECLARE(DDS_OctetsTypeSupport, DDS_Octets);
DDS_DLLEXPORT DDS_Octets *DDS_OctetsTypeSupport_create_data_w_size(DDS_Long size);
/* Takes the same single argument as the form without _ex; the allocate_pointers flag of the
   plug-in support form is not offered here. */
DDS_DLLEXPORT DDS_Octets *DDS_OctetsTypeSupport_create_data_w_size_ex(DDS_Long size);
/* For a record the caller already has, such as a local variable. Finalize a record that still owns
   buffers before initializing it again, or its old pointers may be lost. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OctetsTypeSupport_initialize_data_w_size(DDS_Octets *sample, DDS_Long size);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OctetsTypeSupport_initialize_data_w_size_ex(DDS_Octets *sample, DDS_Long size);
/* Allocates the record itself, unlike DDS_Octets_initialize, which works on one the caller
   supplies. Pair it with DDS_Octets_delete. */
DDS_DLLEXPORT DDS_Octets *DDS_Octets_new(void);
DDS_DLLEXPORT DDS_Octets *DDS_Octets_new_w_size(DDS_Long size);
/* For samples that came from the heap. A local DDS_Octets must go to DDS_Octets_finalize, since
   here the record is released along with its buffers. */
DDS_DLLEXPORT void DDS_Octets_delete(DDS_Octets *sample);

/* The same set of functions as for DDS_OctetsTypeSupport. None of them takes a key by itself: a
   key travels inside the sample record, and the functions with a separate key string belong to the
   writers and readers further down. */
DDS_BUILTIN_TYPE_SUPPORT_DECLARE(DDS_KeyedOctetsTypeSupport, DDS_KeyedOctets);
/* Key size comes first and counts the terminator; size counts plain octets and may be 0 for a
   sample that carries a key and no value. */
DDS_DLLEXPORT DDS_KeyedOctets *DDS_KeyedOctetsTypeSupport_create_data_w_size(DDS_Long key_size, DDS_Long size);
DDS_DLLEXPORT DDS_KeyedOctets *DDS_KeyedOctetsTypeSupport_create_data_w_size_ex(DDS_Long key_size, DDS_Long size);
/* Sizes both buffers of a record the caller owns. This is the form to use before
   DDS_KeyedOctetsTypeSupport_copy_data, whose destination must already have room for the key and
   the value. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedOctetsTypeSupport_initialize_data_w_size(DDS_KeyedOctets *sample,
                                                                                 DDS_Long key_size, DDS_Long size);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedOctetsTypeSupport_initialize_data_w_size_ex(DDS_KeyedOctets *sample,
                                                                                    DDS_Long key_size, DDS_Long size);
DDS_DLLEXPORT DDS_KeyedOctets *DDS_KeyedOctets_new(void);
/* With key_size 33 and size 0 the sample can hold a key of 32 characters and has no value array.
   Release it with DDS_KeyedOctets_delete. */
DDS_DLLEXPORT DDS_KeyedOctets *DDS_KeyedOctets_new_w_size(DDS_Long key_size, DDS_Long size);
DDS_DLLEXPORT void DDS_KeyedOctets_delete(DDS_KeyedOctets *sample);

/* ---- Strings ---------------------------------------------------------------------
 * A "DDS::String" sample is the character buffer itself; endpoints keep
 * such samples as DDS_StringWrapper records (one owned string), which is
 * also the layout the core's operations take (the address of a string
 * pointer). */
typedef struct DDS_StringWrapper {
    /* Must stay the first and only member. A pointer to a struct also points to its first member,
       so the address of a wrapper can serve as the address of a string pointer, which is what the
       core's operations expect. Putting a field before this one would make them read the wrong
       word. */
    char *value;
} DDS_StringWrapper;

/* Both members are terminated strings, so the record needs no length. The value therefore ends at
   its first zero character; data that may contain zeros belongs in DDS_KeyedOctets. */
typedef struct DDS_KeyedString {
    /* Names the instance, as in DDS_KeyedOctets, and is owned by the sample. */
    char *key;
    /* Owned separately from key: the two are distinct heap strings, so one can be replaced without
       touching the other. */
    char *value;
} DDS_KeyedString;

/* The same text under which DDS_BuiltinTypes_register_typesI registers the type, so a topic that
   uses this name matches the automatic registration. */
extern DDS_DLLEXPORT const char *DDS_StringTYPENAME;      /* "DDS::String" */
extern DDS_DLLEXPORT const char *DDS_KeyedStringTYPENAME; /* "DDS::KeyedString" */

/* initialize and finalize make the caller's buffer the empty string (it is
 * not freed); copy copies into the destination buffer when it is known to
 * hold the text (a heap string's capacity, else its current length). */
DDS_DLLEXPORT DDS_Boolean DDS_String_initialize(char *self);
/* self is passed by value, so none of the flags can give the caller a new or larger buffer. The
   buffer must already exist and have room for at least the terminator. */
DDS_DLLEXPORT DDS_Boolean DDS_String_initialize_ex(char *self, DDS_Boolean allocate_pointers,
                                                   DDS_Boolean allocate_memory);
DDS_DLLEXPORT DDS_Boolean DDS_String_initialize_w_params(char *self, const DDS_TypeAllocationParams_t *params);
/* The size cannot enlarge anything, because the caller keeps the same pointer. To obtain a string
   of a given size, call DDS_StringTypeSupport_create_data_w_size. */
DDS_DLLEXPORT DDS_Boolean DDS_String_initialize_w_size(char *self, DDS_Long size);
DDS_DLLEXPORT DDS_Boolean DDS_String_initialize_w_size_ex(char *self, DDS_Long size);
/* *self becomes a new empty string of the configured size (null when
 * unbounded). */
DDS_DLLEXPORT DDS_Boolean
DDS_String_initialize_exI(char **self, DDS_Boolean allocate_pointers, DDS_Boolean allocate_memory,
                          const struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config);
/* Takes the address of the pointer, unlike the functions above, because it has to store a new
   string there. Pass a pointer that owns nothing, since its old value is replaced. The address of
   a wrapper's value fits this parameter. */
DDS_DLLEXPORT DDS_Boolean
DDS_String_initializeI(char **self, const struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config);
/* Differs from DDS_Octets_finalize, which frees. For this type the buffer is the sample, so
   freeing it here would leave the caller with a dangling pointer;
   DDS_StringTypeSupport_delete_data is the call that releases it. */
DDS_DLLEXPORT void DDS_String_finalize(char *self);
DDS_DLLEXPORT void DDS_String_finalize_ex(char *self, DDS_Boolean delete_pointers);
DDS_DLLEXPORT void DDS_String_finalize_w_params(char *self, const DDS_TypeDeallocationParams_t *params);
/* The room depends on where dst came from. A heap string allocated for 10 characters accepts 10
   even while it is empty. A plain array of 32 characters that holds "abc" accepts at most 3,
   because its current length is all that can be known about it, and one that holds the empty
   string accepts no text at all. */
DDS_DLLEXPORT DDS_Boolean DDS_String_copy(char *dst, const char *src);
DDS_DLLEXPORT DDS_TypeCode *DDS_String_get_typecode(void);

/* Works on the record, so unlike DDS_String_initialize it can set the string pointer and does not
   need an existing buffer. */
DDS_DLLEXPORT DDS_Boolean DDS_StringWrapper_initialize(DDS_StringWrapper *self);
DDS_DLLEXPORT DDS_Boolean DDS_StringWrapper_initialize_ex(DDS_StringWrapper *self, DDS_Boolean allocate_pointers,
                                                          DDS_Boolean allocate_memory);
/* Frees the owned string, where DDS_String_finalize would empty it. Do not call it on a temporary
   wrapper placed round an application's string, or the application loses its buffer. */
DDS_DLLEXPORT void DDS_StringWrapper_finalize(DDS_StringWrapper *self);
DDS_DLLEXPORT void DDS_StringWrapper_finalize_ex(DDS_StringWrapper *self, DDS_Boolean delete_pointers);
/* Both sides are wrappers. An application string can be the source by putting its pointer in a
   temporary wrapper, which must then not be finalized. */
DDS_DLLEXPORT DDS_Boolean DDS_StringWrapper_copy(DDS_StringWrapper *dst, const DDS_StringWrapper *src);

/* Leaves key and value null. Fill in both pointers or use a sized form before the sample has to
   receive a copy. */
DDS_DLLEXPORT DDS_Boolean DDS_KeyedString_initialize(DDS_KeyedString *self);
DDS_DLLEXPORT DDS_Boolean DDS_KeyedString_initialize_ex(DDS_KeyedString *self, DDS_Boolean allocate_pointers,
                                                        DDS_Boolean allocate_memory);
DDS_DLLEXPORT DDS_Boolean DDS_KeyedString_initialize_w_params(DDS_KeyedString *self,
                                                              const DDS_TypeAllocationParams_t *params);
/* Two sizes of the same type, key first, as for DDS_KeyedOctets; the compiler does not notice if
   they are swapped. A key_size of 9 holds a key of 8 characters. */
DDS_DLLEXPORT DDS_Boolean DDS_KeyedString_initialize_w_size(DDS_KeyedString *self, DDS_Long key_size, DDS_Long size);
DDS_DLLEXPORT DDS_Boolean DDS_KeyedString_initialize_w_size_ex(DDS_KeyedString *self, DDS_Long key_size, DDS_Long size);
DDS_DLLEXPORT DDS_Boolean
DDS_KeyedString_initialize_exI(DDS_KeyedString *self, DDS_Boolean allocate_pointers, DDS_Boolean allocate_memory,
                               const struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config);
/* Without the two allocation flags this has just the sample and the configuration, from which the
   room for both strings is taken. */
DDS_DLLEXPORT DDS_Boolean DDS_KeyedString_initializeI(
    DDS_KeyedString *self, const struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config);
/* Frees two heap strings. A literal assigned to key or value must be removed first, because the
   function has no means of telling it from an owned string. */
DDS_DLLEXPORT void DDS_KeyedString_finalize(DDS_KeyedString *self);
DDS_DLLEXPORT void DDS_KeyedString_finalize_ex(DDS_KeyedString *self, DDS_Boolean delete_pointers);
DDS_DLLEXPORT void DDS_KeyedString_finalize_w_params(DDS_KeyedString *self, const DDS_TypeDeallocationParams_t *params);
/* Succeeds when key and value both fit the strings that dst already has. It does not replace them
   with larger ones, so size dst for the longest text expected. */
DDS_DLLEXPORT DDS_Boolean DDS_KeyedString_copy(DDS_KeyedString *dst, const DDS_KeyedString *src);
DDS_DLLEXPORT DDS_TypeCode *DDS_KeyedString_get_typecode(void);

/* Plug-in support of "DDS::String": application samples are strings, the
 * endpoint's samples wrappers. */
DDS_DLLEXPORT char *DDS_StringPluginSupport_create_data(void);
DDS_DLLEXPORT char *DDS_StringPluginSupport_create_data_ex(DDS_Boolean allocate_pointers);
DDS_DLLEXPORT char *DDS_StringPluginSupport_create_data_w_params(const DDS_TypeAllocationParams_t *params);
/* The returned string is the sample itself, with no record round it. Writing past the requested
   size overruns the heap block, as with any C string. */
DDS_DLLEXPORT char *DDS_StringPluginSupport_create_data_w_size(DDS_Long size);
DDS_DLLEXPORT char *DDS_StringPluginSupport_create_data_w_size_ex(DDS_Long size, DDS_Boolean allocate_pointers);
/* Frees the string, so it must come from one of the create functions here or from
   DDS_String_alloc, never from a literal or an array. The pointer is passed by value, so the
   caller's copy is left dangling and should be cleared. */
DDS_DLLEXPORT void DDS_StringPluginSupport_destroy_data(char *sample);
DDS_DLLEXPORT void DDS_StringPluginSupport_destroy_data_ex(char *sample, DDS_Boolean delete_pointers);
DDS_DLLEXPORT void DDS_StringPluginSupport_destroy_data_w_params(char *sample,
                                                                 const DDS_TypeDeallocationParams_t *params);
DDS_DLLEXPORT DDS_Boolean DDS_StringPluginSupport_copy_data(char *dst, const char *src);
DDS_DLLEXPORT void DDS_StringPluginSupport_print_data(const char *sample, const char *description,
                                                      DDS_UnsignedLong indent);
/* Makes the endpoint's form of the sample, a wrapper and not a string. It has to be released with
   DDS_StringPluginSupport_destroy_data_exI; DDS_StringPluginSupport_destroy_data would treat the
   record as characters and lose the string it owns. */
DDS_DLLEXPORT DDS_StringWrapper *DDS_StringPluginSupport_create_data_exI(
    const struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config);
/* Reports success as a result and hands the wrapper back through sample.
   DDS_StringPluginSupport_destroy_dataI is its counterpart and takes the same kind of double
   pointer. */
DDS_DLLEXPORT DDS_Boolean DDS_StringPluginSupport_create_dataI(
    DDS_StringWrapper **sample, const struct PRESTypePluginDefaultEndpointBuiltinTypeConfigData *config);
DDS_DLLEXPORT void DDS_StringPluginSupport_destroy_data_exI(DDS_StringWrapper *sample);
DDS_DLLEXPORT void DDS_StringPluginSupport_destroy_dataI(DDS_StringWrapper **sample);

/* Keyed strings can use the common macro because application and endpoint share one record type.
   Plain strings cannot: the macro has a single T, and they need char in some places and
   DDS_StringWrapper in others. */
DDS_BUILTIN_TYPE_PLUGIN_SUPPORT_DECLARE(DDS_KeyedString, (DDS_Long key_size, DDS_Long size));
DDS_DLLEXPORT DDS_KeyedString *DDS_KeyedStringPluginSupport_create_data_w_size_ex(DDS_Long key_size, DDS_Long size,
                                                                                  DDS_Boolean allocate_pointers);

/* The common plug-in macro does fit plain strings, because its samples are void pointers. What
   goes through them is the address of a string pointer (a wrapper), not the characters; passing a
   char pointer would compile and then be read as a pointer to a pointer. */
DDS_BUILTIN_TYPE_PLUGIN_DECLARE(DDS_StringPlugin);
/* Takes the characters directly, unlike DDS_StringPlugin_serialize. It is declared by hand because
   the conversion macro would give deserializing a plain T pointer, and a string has to be
   replaceable. The null-buffer call for the size works as for the other types. */
DDS_DLLEXPORT DDS_Boolean DDS_StringPlugin_serialize_to_cdr_buffer(char *buffer, DDS_UnsignedLong *length,
                                                                   const char *sample);
DDS_DLLEXPORT DDS_Boolean DDS_StringPlugin_serialize_to_cdr_buffer_ex(char *buffer, DDS_UnsignedLong *length,
                                                                      const char *sample, DDS_Short representation);
/* *sample is a heap string (or null): replaced by one that fits. */
DDS_DLLEXPORT DDS_Boolean DDS_StringPlugin_deserialize_from_cdr_buffer(char **sample, const char *buffer,
                                                                       DDS_UnsignedLong length);
/* Call it first with a null str to learn the size, allocate that much, then call again with the
   size in *str_size. The text is shaped by property and is not simply a copy of the sample. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringPlugin_data_to_string(const char *sample, char *str,
                                                               DDS_UnsignedLong *str_size,
                                                               const DDS_PrintFormatProperty *property);
DDS_BUILTIN_TYPE_PLUGIN_DECLARE(DDS_KeyedStringPlugin);
/* The key operations deal with the key string alone, so they are the same set as for
   DDS_KeyedOctetsPlugin although the values differ in kind. The hash of a sample and the hash of
   its serialized form must agree here too. */
DDS_BUILTIN_TYPE_KEYED_PLUGIN_DECLARE(DDS_KeyedStringPlugin);
/* Deserializing takes a DDS_KeyedString that stays where it is, whereas the plain string version
   may replace the caller's string. */
DDS_BUILTIN_TYPE_CONVERSIONS_DECLARE(DDS_KeyedStringPlugin, DDS_KeyedString);

/* Type supports. */
DDS_DLLEXPORT const char *DDS_StringTypeSupport_get_type_name(void);
DDS_DLLEXPORT DDS_TypeCode *DDS_StringTypeSupport_get_typecode(void);
DDS_DLLEXPORT void DDS_StringTypeSupport_finalize(void);
/* Returns the string an application writes or reads into. Release it with
   DDS_StringTypeSupport_delete_data; finalizing it would empty it and keep the memory. */
DDS_DLLEXPORT char *DDS_StringTypeSupport_create_data(void);
DDS_DLLEXPORT char *DDS_StringTypeSupport_create_data_ex(DDS_Boolean allocate_pointers);
DDS_DLLEXPORT char *DDS_StringTypeSupport_create_data_w_params(const DDS_TypeAllocationParams_t *params);
DDS_DLLEXPORT char *DDS_StringTypeSupport_create_data_w_size(DDS_Long size);
DDS_DLLEXPORT char *DDS_StringTypeSupport_create_data_w_size_ex(DDS_Long size);
/* Ends the life of the string, so the code it returns is the last thing to look at: sample must
   not be used afterwards. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_delete_data(char *sample);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_delete_data_ex(char *sample, DDS_Boolean delete_pointers);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_delete_data_w_params(char *sample,
                                                                          const DDS_TypeDeallocationParams_t *params);
/* Needs a buffer that already exists and makes it the empty string; it is no substitute for
   DDS_StringTypeSupport_create_data. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_initialize_data(char *sample);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_initialize_data_ex(char *sample, DDS_Boolean allocate_pointers);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_initialize_data_w_params(char *sample,
                                                                              const DDS_TypeAllocationParams_t *params);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_initialize_data_w_size(char *sample, DDS_Long size);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_initialize_data_w_size_ex(char *sample, DDS_Long size);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_finalize_data(char *sample);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_finalize_data_ex(char *sample, DDS_Boolean delete_pointers);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_finalize_data_w_params(char *sample,
                                                                            const DDS_TypeDeallocationParams_t *params);
/* Follows the fitting rule of DDS_String_copy, with a refusal reported as DDS_RETCODE_ERROR. A
   destination with a known capacity should therefore come from
   DDS_StringTypeSupport_create_data_w_size and not be a bare array. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_copy_data(char *dst, const char *src);
DDS_DLLEXPORT void DDS_StringTypeSupport_print_data(const char *sample);
/* Has no _ex companion here, unlike the other type supports. To choose the data representation for
   a string, call DDS_StringPlugin_serialize_to_cdr_buffer_ex. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_serialize_data_to_cdr_buffer(char *buffer,
                                                                                  DDS_UnsignedLong *length,
                                                                                  const char *sample);
/* Takes the address of the caller's pointer because the string may be exchanged for one that fits.
   Other copies of the old pointer are stale afterwards, and *sample must be null or a heap string,
   never an array. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_deserialize_data_from_cdr_buffer(char **sample, const char *buffer,
                                                                                      DDS_UnsignedLong length);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringTypeSupport_data_to_string(char *sample, char *str, DDS_UnsignedLong *str_size,
                                                                    const DDS_PrintFormatProperty *property);

/* Declares the same functions as for the octets types, with DDS_KeyedString as the sample. The
   sized forms follow by hand because the macro takes no size list. */
DDS_BUILTIN_TYPE_SUPPORT_DECLARE(DDS_KeyedStringTypeSupport, DDS_KeyedString);
DDS_DLLEXPORT DDS_KeyedString *DDS_KeyedStringTypeSupport_create_data_w_size(DDS_Long key_size, DDS_Long size);
DDS_DLLEXPORT DDS_KeyedString *DDS_KeyedStringTypeSupport_create_data_w_size_ex(DDS_Long key_size, DDS_Long size);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedStringTypeSupport_initialize_data_w_size(DDS_KeyedString *sample,
                                                                                 DDS_Long key_size, DDS_Long size);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedStringTypeSupport_initialize_data_w_size_ex(DDS_KeyedString *sample,
                                                                                    DDS_Long key_size, DDS_Long size);
DDS_DLLEXPORT DDS_KeyedString *DDS_KeyedString_new(void);
/* Allocates the record and sizes both strings, key first. Pair it with DDS_KeyedString_delete,
   which also releases a record made by DDS_KeyedString_new. */
DDS_DLLEXPORT DDS_KeyedString *DDS_KeyedString_new_w_size(DDS_Long key_size, DDS_Long size);
DDS_DLLEXPORT void DDS_KeyedString_delete(DDS_KeyedString *sample);

/* ---- Sequences, typed readers and writers ------------------------------------------
 * The string reader and writer take strings where the others take sample
 * records, and a DDS_StringSeq. */
DDS_SEQUENCE_DECLARE(DDS_OctetsSeq, DDS_Octets);
/* Comparison comes from a macro of its own, so declaring a sequence does not bring it along; a new
   sample type needs both lines. */
DDS_SEQUENCE_DECLARE_EQUALS(DDS_OctetsSeq);
DDS_SEQUENCE_DECLARE(DDS_KeyedOctetsSeq, DDS_KeyedOctets);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_KeyedOctetsSeq);
/* The sequences stand before the readers because a typed reader hands over its samples in one.
   Plain strings have no sequence of their own here and use DDS_StringSeq. */
DDS_SEQUENCE_DECLARE(DDS_KeyedStringSeq, DDS_KeyedString);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_KeyedStringSeq);

/* One argument is enough because the names are built from the sample type, here
   DDS_OctetsDataReader and DDS_OctetsSeq. A type whose names do not follow that pattern needs the
   longer macros used for strings below. */
DDS_DATAREADER_DECLARE(DDS_Octets);
DDS_DATAWRITER_DECLARE(DDS_Octets);
DDS_DATAREADER_DECLARE(DDS_KeyedOctets);
DDS_DATAWRITER_DECLARE(DDS_KeyedOctets);
DDS_DATAREADER_DECLARE(DDS_KeyedString);
DDS_DATAWRITER_DECLARE(DDS_KeyedString);
/* Names the reader, its sample type and its sequence explicitly. Building the names from the
   sample type would start from "char" and give neither DDS_StringDataReader nor DDS_StringSeq. */
DDS_TYPED_DATAREADER_DECLARE_BASE(DDS_StringDataReader, char, DDS_StringSeq);
/* The sample type is char, so a sample pointer in the writer's operations is the string itself and
   not a wrapper. */
DDS_TYPED_DATAWRITER_DECLARE(DDS_StringDataWriter, char);

/* Writing octets without a sample record: an array of length octets
 * (null only with length 0) or a DDS_OctetSeq, which may hold a
 * discontiguous loan (its octets are then gathered into a temporary
 * array). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OctetsDataWriter_write_octets(DDS_OctetsDataWriter *self, const DDS_Octet *octets,
                                                                 DDS_Long length, const DDS_InstanceHandle_t *handle);
/* Like the plain form, with the time of the sample given by the caller instead of being left to
   the writer. length must match the array, since a bare pointer carries no count. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OctetsDataWriter_write_octets_w_timestamp(DDS_OctetsDataWriter *self,
                                                                             const DDS_Octet *octets, DDS_Long length,
                                                                             const DDS_InstanceHandle_t *handle,
                                                                             const DDS_Time_t *source_timestamp);
/* The handle and the timestamp are not separate arguments here; such details travel in params. It
   is not const, so a call may change it: set it up again before using it for another write. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OctetsDataWriter_write_octets_w_params(DDS_OctetsDataWriter *self,
                                                                          const DDS_Octet *octets, DDS_Long length,
                                                                          DDS_WriteParams_t *params);
/* Needs no length argument because the sequence knows its own. A loan whose octets 1, 2 and 3 lie
   in three separate places is first gathered into one array 1, 2, 3, which costs an allocation and
   a copy that can fail; octets that already lie together avoid this. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OctetsDataWriter_write_octets_seq(DDS_OctetsDataWriter *self,
                                                                     const DDS_OctetSeq *octets,
                                                                     const DDS_InstanceHandle_t *handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OctetsDataWriter_write_octets_seq_w_timestamp(DDS_OctetsDataWriter *self,
                                                                                 const DDS_OctetSeq *octets,
                                                                                 const DDS_InstanceHandle_t *handle,
                                                                                 const DDS_Time_t *source_timestamp);
/* Combines the gathering of a discontiguous sequence with the params form, so both the temporary
   array and a changed params are possible effects of the call. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OctetsDataWriter_write_octets_seq_w_params(DDS_OctetsDataWriter *self,
                                                                              const DDS_OctetSeq *octets,
                                                                              DDS_WriteParams_t *params);

/* The key operations of the keyed types with the key as a string.  A key
 * buffer that receives a key must hold the type's maximum key size. */
#define DDS_BUILTIN_KEYED_WRITER_W_KEY_DECLARE(TWriter)                                                           \
    DDS_DLLEXPORT DDS_InstanceHandle_t TWriter##_register_instance_w_key(TWriter *self, const char *key);         \
    DDS_DLLEXPORT DDS_InstanceHandle_t TWriter##_register_instance_w_key_w_timestamp(                             \
        TWriter *self, const char *key, const DDS_Time_t *source_timestamp);                                      \
    DDS_DLLEXPORT DDS_InstanceHandle_t TWriter##_register_instance_w_key_w_params(TWriter *self, const char *key, \
                                                                                  DDS_WriteParams_t *params);     \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_unregister_instance_w_key(TWriter *self, const char *key,            \
                                                                       const DDS_InstanceHandle_t *handle);       \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_unregister_instance_w_key_w_timestamp(                               \
        TWriter *self, const char *key, const DDS_InstanceHandle_t *handle, const DDS_Time_t *source_timestamp);  \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_unregister_instance_w_key_w_params(TWriter *self, const char *key,   \
                                                                                DDS_WriteParams_t *params);       \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_dispose_w_key(TWriter *self, const char *key,                        \
                                                           const DDS_InstanceHandle_t *handle);                   \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_dispose_w_key_w_timestamp(                                           \
        TWriter *self, const char *key, const DDS_InstanceHandle_t *handle, const DDS_Time_t *source_timestamp);  \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_dispose_w_key_w_params(TWriter *self, const char *key,               \
                                                                    DDS_WriteParams_t *params);                   \
    DDS_DLLEXPORT DDS_ReturnCode_t TWriter##_get_key_value_w_key(TWriter *self, char *key,                        \
                                                                 const DDS_InstanceHandle_t *handle);             \
    DDS_DLLEXPORT DDS_InstanceHandle_t TWriter##_lookup_instance_w_key(TWriter *self, const char *key)

/* Readers get lookups in the two directions, handle to key and key to handle, and none of the
   writer's register, unregister or dispose functions. key is const when looked up and writable
   when received. With a max_key_size of 64 the receiving buffer must have 64 characters, 63 and
   the terminator, even if the keys in use are shorter, as the function is not told how much room
   there is. */
#define DDS_BUILTIN_KEYED_READER_W_KEY_DECLARE(TReader)                                               \
    DDS_DLLEXPORT DDS_ReturnCode_t TReader##_get_key_value_w_key(TReader *self, char *key,            \
                                                                 const DDS_InstanceHandle_t *handle); \
    DDS_DLLEXPORT DDS_InstanceHandle_t TReader##_lookup_instance_w_key(TReader *self, const char *key)

/* The usual course is to register a key once, keep the handle for writes, and dispose or
   unregister the instance at the end. Each function here takes a key and no value, which is why
   one macro serves octets and strings alike. The _w_params forms have no handle argument; it goes
   into params. */
DDS_BUILTIN_KEYED_WRITER_W_KEY_DECLARE(DDS_KeyedOctetsDataWriter);
/* Gives the reader DDS_KeyedOctetsDataReader_get_key_value_w_key and the matching lookup, so an
   application can work with string keys without building a DDS_KeyedOctets to hold one. */
DDS_BUILTIN_KEYED_READER_W_KEY_DECLARE(DDS_KeyedOctetsDataReader);
/* Same functions and same rules as for keyed octets; the writer's name is all that changes. */
DDS_BUILTIN_KEYED_WRITER_W_KEY_DECLARE(DDS_KeyedStringDataWriter);
DDS_BUILTIN_KEYED_READER_W_KEY_DECLARE(DDS_KeyedStringDataReader);

/* Saves building a sample record: key and octets are given side by side. The handle, when not the
   nil handle, must belong to the instance that key names. octets may be null if length is 0. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedOctetsDataWriter_write_octets_w_key(DDS_KeyedOctetsDataWriter *self,
                                                                            const char *key, const DDS_Octet *octets,
                                                                            DDS_Long length,
                                                                            const DDS_InstanceHandle_t *handle);
/* Here the handle comes before the timestamp, the same order as in the writer's dispose and
   unregister functions with a key and a timestamp. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedOctetsDataWriter_write_octets_w_key_w_timestamp(
    DDS_KeyedOctetsDataWriter *self, const char *key, const DDS_Octet *octets, DDS_Long length,
    const DDS_InstanceHandle_t *handle, const DDS_Time_t *source_timestamp);
/* Writes an array under a key with the remaining details in params, which may be changed by the
   call, so it should not be shared between writes without being set again. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedOctetsDataWriter_write_octets_w_key_w_params(DDS_KeyedOctetsDataWriter *self,
                                                                                     const char *key,
                                                                                     const DDS_Octet *octets,
                                                                                     DDS_Long length,
                                                                                     DDS_WriteParams_t *params);
/* The count comes from the sequence, so key and octets are enough to describe the sample. A
   discontiguous loan is gathered first, as in DDS_OctetsDataWriter_write_octets_seq. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedOctetsDataWriter_write_octets_seq_w_key(DDS_KeyedOctetsDataWriter *self,
                                                                                const char *key,
                                                                                const DDS_OctetSeq *octets,
                                                                                const DDS_InstanceHandle_t *handle);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedOctetsDataWriter_write_octets_seq_w_key_w_timestamp(
    DDS_KeyedOctetsDataWriter *self, const char *key, const DDS_OctetSeq *octets, const DDS_InstanceHandle_t *handle,
    const DDS_Time_t *source_timestamp);
/* The fullest of the octets forms: key as a string, data as a sequence, everything else in params. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedOctetsDataWriter_write_octets_seq_w_key_w_params(
    DDS_KeyedOctetsDataWriter *self, const char *key, const DDS_OctetSeq *octets, DDS_WriteParams_t *params);

/* str is terminated, so there is no length argument. key and str have the same type and a swapped
   call compiles, which would write the value as the name of an instance. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedStringDataWriter_write_string_w_key(DDS_KeyedStringDataWriter *self,
                                                                            const char *key, const char *str,
                                                                            const DDS_InstanceHandle_t *handle);
/* The handle, if it is not nil, has to name the same instance as key, and source_timestamp is the
   caller's own time for the sample. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedStringDataWriter_write_string_w_key_w_timestamp(
    DDS_KeyedStringDataWriter *self, const char *key, const char *str, const DDS_InstanceHandle_t *handle,
    const DDS_Time_t *source_timestamp);
/* No handle or timestamp argument: params carries them, and key still selects the instance that is
   written. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_KeyedStringDataWriter_write_string_w_key_w_params(DDS_KeyedStringDataWriter *self,
                                                                                     const char *key, const char *str,
                                                                                     DDS_WriteParams_t *params);

DDS_C_END_DECLS

#endif
