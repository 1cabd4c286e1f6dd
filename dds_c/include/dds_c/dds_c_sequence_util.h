/* Conversions beside the octet and string sequences, and raw octet
 * buffers. */
#ifndef DDS_C_SEQUENCE_UTIL_H
#define DDS_C_SEQUENCE_UTIL_H

#include <stddef.h>
#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

struct PRESSequenceOctet;

/* ---- Octet sequences ------------------------------------------------------ */
/* Sets the length to 0. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OctetSeq_get_defaultI(DDS_OctetSeq *self);
/* Grows the maximum to at least min_maximum. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OctetSeq_allocate_at_leastI(DDS_OctetSeq *self, DDS_Long min_maximum);
/* The core sequence becomes a view of the sequence's buffer (no copy); it
 * stays valid while the sequence keeps its buffer. */
DDS_DLLEXPORT void DDS_OctetSeq_to_presentation_sequenceI(const DDS_OctetSeq *self, struct PRESSequenceOctet *dst);
/* Copies the core's octets into the sequence (growing an owned one). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OctetSeq_from_presentation_sequenceI(DDS_OctetSeq *self,
                                                                        const struct PRESSequenceOctet *src);
/* Prints "%02x:" per octet (or "%d:" per value), then a line break. */
DDS_DLLEXPORT void DDS_OctetSeq_print(const DDS_OctetSeq *self);
DDS_DLLEXPORT void DDS_UInt8Seq_print(const DDS_UInt8Seq *self);
DDS_DLLEXPORT void DDS_Int8Seq_print(const DDS_Int8Seq *self);

/* ---- String sequences ------------------------------------------------------ */
/* Appends a copy of the string (one more slot per append). */
DDS_DLLEXPORT DDS_Boolean DDS_StringSeq_addElement(DDS_StringSeq *self, const char *str);
/* Joins the elements with the delimiter into buffer of size characters
 * (terminator included).  DDS_RETCODE_OUT_OF_RESOURCES when they do not
 * fit and DDS_RETCODE_BAD_PARAMETER for a null element, both leaving the
 * empty string. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringSeq_to_delimited_string(const DDS_StringSeq *self, char *buffer,
                                                                 DDS_UnsignedLongLong size, char delimiter);
/* As to_delimited_string into a new string (free it with DDS_String_free);
 * *size receives the allocated size. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringSeq_to_delimited_string_w_alloc(const DDS_StringSeq *self, char **str,
                                                                         DDS_UnsignedLongLong *size, char delimiter);
/* Splits src at the delimiter into the sequence.  A loaned sequence
 * receives each token in the string its slot already holds, and only
 * when that string's storage can hold it (DDS_RETCODE_OUT_OF_RESOURCES
 * otherwise): the storage is the string's heap block, or for memory the
 * heap cannot size, the string's current length plus its terminator. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringSeq_from_delimited_string(DDS_StringSeq *self, const char *src,
                                                                   char delimiter);
/* Copies count strings (null ones stay null); count 0 changes nothing. */
DDS_DLLEXPORT DDS_Boolean DDS_StringSeq_from_string_array(DDS_StringSeq *self, const char *const array[],
                                                          DDS_Long count);
DDS_DLLEXPORT DDS_Boolean DDS_StringSeq_contains_null_strings(const DDS_StringSeq *self);
/* True when an element is the empty string (null elements are skipped). */
DDS_DLLEXPORT DDS_Boolean DDS_StringSeq_contains_empty_strings(const DDS_StringSeq *self);
/* Fills the sequence from the environment variable, or else the file, of
 * that name, split at the delimiter (the lines of a file are joined with
 * it).  DDS_RETCODE_NO_DATA when neither gives a value. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_StringSeq_from_environment_variable_or_file(DDS_StringSeq *self,
                                                                               const char *variable_name,
                                                                               const char *file_name, char delimiter,
                                                                               char second_delimiter);

/* ---- Raw octet buffers ------------------------------------------------------ */
DDS_DLLEXPORT unsigned char *DDS_OctetBuffer_alloc(DDS_UnsignedLong size);
DDS_DLLEXPORT void DDS_OctetBuffer_free(unsigned char *buffer);
/* A new buffer holding the first size octets of src; null for a null src. */
DDS_DLLEXPORT unsigned char *DDS_OctetBuffer_dup(const unsigned char *src, DDS_UnsignedLong size);

DDS_C_END_DECLS

#endif
