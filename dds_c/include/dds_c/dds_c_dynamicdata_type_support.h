/* DynamicData on the wire: a type known only at run time registered with
 * a participant through a type support, its samples written and read as
 * DDS_DynamicData by DynamicData writers and readers, and converted to
 * and from a CDR buffer outside any endpoint. */
#ifndef DDS_C_DYNAMICDATA_TYPE_SUPPORT_H
#define DDS_C_DYNAMICDATA_TYPE_SUPPORT_H

#include "dds_c/dds_c_domain.h"
#include "dds_c/dds_c_dynamicdata.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_typed_endpoint.h"

DDS_C_BEGIN_DECLS

/* The name every DynamicData endpoint carries, whatever its type's name. */
#define DDS_DYNAMIC_DATA_PLUGIN_TYPE_NAME  "@DynamicData"
#define DDS_DYNAMIC_DATA2_PLUGIN_TYPE_NAME "@DynamicData2"

/* How samples of a type support are serialized: the most octets a
 * sample may take (0xFFFFFFFF: unlimited; at least 2); the room a sample
 * kept in serialized form reserves (0xFFFFFFFF: sized from the type); a
 * new memory manager for every received sample; received samples kept
 * in serialized form instead of deserialized. */
typedef struct DDS_DynamicDataTypeSerializationProperty_t {
    DDS_Long reserved;
    DDS_UnsignedLong max_size_serialized;
    DDS_UnsignedLong cdr_buffer_size;
    DDS_Boolean trim_to_size;
    DDS_Boolean keep_cdr_format;
} DDS_DynamicDataTypeSerializationProperty_t;

/* The samples' property, then how they are serialized. */
typedef struct DDS_DynamicDataTypeProperty_t {
    DDS_DynamicDataProperty_t data;
    DDS_DynamicDataTypeSerializationProperty_t serialization;
} DDS_DynamicDataTypeProperty_t;

/* {DDS_DYNAMIC_DATA_PROPERTY_DEFAULT, {0, 0xFFFFFFFF, 0xFFFFFFFF, FALSE, FALSE}}. */
extern DDS_DLLEXPORT const DDS_DynamicDataTypeProperty_t DDS_DYNAMIC_DATA_TYPE_PROPERTY_DEFAULT;

/* ---- Serialized form ------------------------------------------------------
 * to_cdr_buffer: with a null buffer *length becomes the octets needed
 * (encapsulation header included); else the sample is written into the
 * *length octets of buffer and *length becomes the octets written.  Only
 * struct, value and union samples are serialized.  to_cdr_buffer uses
 * the XCDR representation; _ex the representation given (-1: the
 * type's).  from_cdr_buffer replaces the sample's values by those of a
 * serialized sample that starts with its encapsulation header.  The
 * stream forms are not supported. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_to_cdr_buffer(const DDS_DynamicData *self, char *buffer,
                                                             DDS_UnsignedLong *length);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_to_cdr_buffer_ex(const DDS_DynamicData *self, char *buffer,
                                                                DDS_UnsignedLong *length,
                                                                DDS_DataRepresentationId_t representation);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_from_cdr_buffer(DDS_DynamicData *self, const char *buffer,
                                                               DDS_UnsignedLong length);
/* The text of a serialized sample of type (header included) in the print
 * format, with the size protocol of DDS_DynamicData_to_string; the type's
 * cached layout is given back afterwards. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_cdr_to_stringI(const DDS_TypeCode *type, const char *cdr,
                                                              DDS_UnsignedLong length, char *str,
                                                              DDS_UnsignedLong *size, const DDS_PrintFormat *format);
/* The octets this sample serializes to in the representation, header
 * included (0 on failure). */
DDS_DLLEXPORT DDS_UnsignedLong DDS_DynamicData_get_serialized_size(const DDS_DynamicData *self,
                                                                   DDS_DataRepresentationId_t representation);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_serialized_sample_max_size(const DDS_DynamicData *self,
                                                                              DDS_UnsignedLong *size,
                                                                              DDS_Boolean include_encapsulation,
                                                                              DDS_UnsignedShort encapsulation_id);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_get_estimated_max_buffer_size(const DDS_DynamicData *self,
                                                                             DDS_UnsignedLong *size);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_to_stream(const DDS_DynamicData *self, void *stream);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_from_stream(DDS_DynamicData *self, void *stream);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_to_key_stream(const DDS_DynamicData *self, void *stream);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicData_from_key_streamI(DDS_DynamicData *self, void *stream);

/* ---- Type support ---------------------------------------------------------
 * Prepares the type once; registering it makes the participant keep a
 * reference to what was prepared, so the type support may be deleted
 * while the type stays registered. */
typedef struct DDS_DynamicDataTypeSupport DDS_DynamicDataTypeSupport;

DDS_DLLEXPORT DDS_DynamicDataTypeSupport *DDS_DynamicDataTypeSupport_new(const DDS_TypeCode *type,
                                                                         const DDS_DynamicDataTypeProperty_t *props);
DDS_DLLEXPORT void DDS_DynamicDataTypeSupport_delete(DDS_DynamicDataTypeSupport *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataTypeSupport_register_type(DDS_DynamicDataTypeSupport *self,
                                                                        DDS_DomainParticipant *participant,
                                                                        const char *type_name);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataTypeSupport_unregister_type(DDS_DynamicDataTypeSupport *self,
                                                                          DDS_DomainParticipant *participant,
                                                                          const char *type_name);
DDS_DLLEXPORT const DDS_TypeCode *DDS_DynamicDataTypeSupport_get_data_type(const DDS_DynamicDataTypeSupport *self);
DDS_DLLEXPORT const char *DDS_DynamicDataTypeSupport_get_type_name(const DDS_DynamicDataTypeSupport *self);
DDS_DLLEXPORT void *DDS_DynamicDataTypeSupport_get_registration_data(const DDS_DynamicDataTypeSupport *self);
/* A new sample of the type (null when it cannot be made). */
DDS_DLLEXPORT DDS_DynamicData *DDS_DynamicDataTypeSupport_create_data(DDS_DynamicDataTypeSupport *self);
DDS_DLLEXPORT DDS_DynamicData *DDS_DynamicDataTypeSupport_create_data_ex(DDS_DynamicDataTypeSupport *self,
                                                                         DDS_Boolean allocate_pointers);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataTypeSupport_delete_data(DDS_DynamicDataTypeSupport *self,
                                                                      DDS_DynamicData *a_data);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataTypeSupport_delete_data_ex(DDS_DynamicDataTypeSupport *self,
                                                                         DDS_DynamicData *a_data,
                                                                         DDS_Boolean delete_pointers);
/* A handle in the caller's storage. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataTypeSupport_initialize_data(DDS_DynamicDataTypeSupport *self,
                                                                          DDS_DynamicData *a_data);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataTypeSupport_initialize_data_ex(DDS_DynamicDataTypeSupport *self,
                                                                             DDS_DynamicData *a_data,
                                                                             DDS_Boolean allocate_pointers);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataTypeSupport_finalize_data(DDS_DynamicDataTypeSupport *self,
                                                                        DDS_DynamicData *a_data);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataTypeSupport_finalize_data_ex(DDS_DynamicDataTypeSupport *self,
                                                                           DDS_DynamicData *a_data,
                                                                           DDS_Boolean delete_pointers);
DDS_DLLEXPORT void DDS_DynamicDataTypeSupport_print_data(const DDS_DynamicDataTypeSupport *self,
                                                         const DDS_DynamicData *a_data);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DynamicDataTypeSupport_copy_data(const DDS_DynamicDataTypeSupport *self,
                                                                    DDS_DynamicData *dest,
                                                                    const DDS_DynamicData *source);
/* The type's plug-in record, for code that registers it itself. */
DDS_DLLEXPORT struct PRESTypePlugin *DDS_DynamicDataTypePlugin_newI(const char *type_name,
                                                                    DDS_DynamicDataTypeSupport *type_support);
DDS_DLLEXPORT void DDS_DynamicDataTypePlugin_delete(struct PRESTypePlugin *plugin);

/* ---- Readers and writers ----------------------------------------------------
 * Elements of a DDS_DynamicDataSeq are handles: prepared without a type,
 * they take the type of what is copied into them. */
DDS_SEQUENCE_DECLARE(DDS_DynamicDataSeq, DDS_DynamicData);
DDS_TYPED_DATAREADER_DECLARE(DDS_DynamicDataReader, DDS_DynamicData, DDS_DynamicDataSeq);
DDS_TYPED_DATAWRITER_DECLARE_ROAD(DDS_DynamicDataWriter, DDS_DynamicData);

/* A new sample of the endpoint's type (delete it with delete_data). */
DDS_DLLEXPORT DDS_DynamicData *DDS_DynamicDataReader_create_data_w_property(DDS_DynamicDataReader *reader,
                                                                            const DDS_DynamicDataProperty_t *property);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicDataReader_delete_data(DDS_DynamicDataReader *reader, DDS_DynamicData *sample);
DDS_DLLEXPORT DDS_DynamicData *DDS_DynamicDataWriter_create_data_w_property(DDS_DynamicDataWriter *writer,
                                                                            const DDS_DynamicDataProperty_t *property);
DDS_DLLEXPORT DDS_Boolean DDS_DynamicDataWriter_delete_data(DDS_DynamicDataWriter *writer, DDS_DynamicData *sample);

DDS_C_END_DECLS

#endif
