/* Conversions beside the octet and string sequences, and raw octet
 * buffers. */
#ifndef dds_c_sequence_util_h
#define dds_c_sequence_util_h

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
DDS_DLLEXPORT void DDS_OctetSeq_to_presentation_sequenceI(const DDS_OctetSeq *self,
                                                          struct PRESSequenceOctet *dst);
/* Copies the core's octets into the sequence (growing an owned one). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OctetSeq_from_presentation_sequenceI(DDS_OctetSeq *self,
                                                                        const struct PRESSequenceOctet *src);
/* Prints "%02x:" per octet (or "%d:" per value), then a line break. */
DDS_DLLEXPORT void DDS_OctetSeq_print(const DDS_OctetSeq *self);
DDS_DLLEXPORT void DDS_UInt8Seq_print(const DDS_UInt8Seq *self);
DDS_DLLEXPORT void DDS_Int8Seq_print(const DDS_Int8Seq *self);

/* ---- Raw octet buffers ------------------------------------------------------ */
DDS_DLLEXPORT unsigned char *DDS_OctetBuffer_alloc(DDS_UnsignedLong size);
DDS_DLLEXPORT void DDS_OctetBuffer_free(unsigned char *buffer);
/* A new buffer holding the first size octets of src; null for a null src. */
DDS_DLLEXPORT unsigned char *DDS_OctetBuffer_dup(const unsigned char *src, DDS_UnsignedLong size);

DDS_C_END_DECLS

#endif
