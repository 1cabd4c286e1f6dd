/* Policies made of sequences: partition names and the opaque user, topic
 * and group data. */
#ifndef DDS_C_POLICY_DATA_H
#define DDS_C_POLICY_DATA_H

#include "dds_c/dds_c_qos_policy.h"
#include "dds_c/dds_c_sequence.h"
#include "dds_c/dds_c_sequence_util.h"

/* Declares the partition policy and the three opaque data policies, each a record around one
   sequence, with functions to set up, compare, copy, save and convert them. The public side keeps
   partitions as a sequence of names, while the core keeps one comma-separated text, so the
   conversions join and split. The opaque policies carry octets and get the same set of functions
   from one macro. Because the sequences can own memory, a record is initialized before its first
   use and finalized after its last. */
DDS_C_BEGIN_DECLS

struct PRESPartitionQosPolicy;
/* Only pointers to the core's octet sequence appear here, so its tag is enough and the core's
   headers stay out of this one. */
struct PRESSequenceOctet;

/* ---- Partition ------------------------------------------------------- */

typedef struct DDS_PartitionQosPolicy {
    /* The comma separates names in the core's text: "A" and "B" travel as "A,B" and split back
       into two. A single name "A,B" would give the same text, so a comma cannot be part of a name
       that has to survive the round trip. */
    DDS_StringSeq name;
} DDS_PartitionQosPolicy;

/* Has one pair of braces for the record and takes the sequence's own initializer inside; a member
   added to the policy needs its value here too. */
#define DDS_PartitionQosPolicy_INITIALIZER \
    { DDS_SEQUENCE_INITIALIZER }

DDS_DLLEXPORT void DDS_PartitionQosPolicy_initialize(DDS_PartitionQosPolicy *self);
/* Meant for names the policy owns. Names filled in by the _w_loansI form lie in the caller's
   buffer, which must outlive their use and stays the caller's to release. */
DDS_DLLEXPORT void DDS_PartitionQosPolicy_finalize(DDS_PartitionQosPolicy *self);
DDS_DLLEXPORT DDS_PartitionQosPolicy *DDS_PartitionQosPolicy_copy(DDS_PartitionQosPolicy *self,
                                                                  const DDS_PartitionQosPolicy *from);
DDS_DLLEXPORT DDS_Boolean DDS_PartitionQosPolicy_equals(const DDS_PartitionQosPolicy *left,
                                                        const DDS_PartitionQosPolicy *right);
/* Both limits come from the caller because the record does not hold them. */
DDS_DLLEXPORT DDS_Boolean DDS_PartitionQosPolicy_is_consistent(const DDS_PartitionQosPolicy *self,
                                                               DDS_Long maxPartitions,
                                                               DDS_Long maxCumulativeCharacters);
/* Joins the names with ',' into the core's buffer (bounded by its
 * capacity). */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_PartitionQosPolicy_to_presentation_policy(const DDS_PartitionQosPolicy *self,
                                                                             struct PRESPartitionQosPolicy *dst);
/* Splits the core's text at ',' into owned names. */
DDS_DLLEXPORT DDS_ReturnCode_t
DDS_PartitionQosPolicy_from_presentation_policy(DDS_PartitionQosPolicy *self, const struct PRESPartitionQosPolicy *src);
/* Allocation-free form: the caller lends an array of maxNames name
 * pointers and a character buffer of bufferSize bytes; the names point
 * into the buffer.  0 on success, 1 when the names or the text do not fit. */
DDS_DLLEXPORT int DDS_PartitionQosPolicy_from_presentation_policy_w_loansI(DDS_PartitionQosPolicy *self,
                                                                           const struct PRESPartitionQosPolicy *src,
                                                                           char **names, DDS_Long maxNames,
                                                                           char *buffer, DDS_UnsignedLong bufferSize);
DDS_DLLEXPORT void DDS_PartitionQosPolicy_save(const DDS_PartitionQosPolicy *self, const DDS_PartitionQosPolicy *base,
                                               struct ZUVXMLSaveContext *context);

/* ---- User, topic and group data ----------------------------------------- */

#define DDS_OPAQUE_DATA_POLICY_DECLARE(P)                                                                          \
    typedef struct P {                                                                                             \
        DDS_OctetSeq value;                                                                                        \
    } P;                                                                                                           \
    DDS_DLLEXPORT void P##_initialize(P *self);                                                                    \
    DDS_DLLEXPORT void P##_finalize(P *self);                                                                      \
    DDS_DLLEXPORT P *P##_copy(P *self, const P *src);                                                              \
    DDS_DLLEXPORT DDS_Boolean P##_equals(const P *left, const P *right);                                           \
    DDS_DLLEXPORT void P##_get_default(P *self);                                                                   \
    DDS_DLLEXPORT DDS_ReturnCode_t P##_to_presentation_qos_policy(const P *self, struct PRESSequenceOctet *dst);   \
    DDS_DLLEXPORT DDS_ReturnCode_t P##_from_presentation_qos_policy(P *self, const struct PRESSequenceOctet *src); \
    DDS_DLLEXPORT DDS_ReturnCode_t P##_setup_presentation_policyI(P *self, struct PRESSequenceOctet *dst,          \
                                                                  DDS_Long maxLength);                             \
    DDS_DLLEXPORT DDS_ReturnCode_t P##_allocate_at_leastI(P *self, DDS_Long length);                               \
    DDS_DLLEXPORT void P##_save(const P *self, const P *base, struct ZUVXMLSaveContext *context)

/* The three policies expand from one macro, so a change there reaches them together, yet they stay
   distinct C types that cannot be passed for one another. The value is octets with a length, not
   text: a zero octet does not end it. */
DDS_OPAQUE_DATA_POLICY_DECLARE(DDS_UserDataQosPolicy);
DDS_OPAQUE_DATA_POLICY_DECLARE(DDS_TopicDataQosPolicy);
DDS_OPAQUE_DATA_POLICY_DECLARE(DDS_GroupDataQosPolicy);

DDS_C_END_DECLS

#endif
