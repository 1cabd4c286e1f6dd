/* The PROFILE policy of the participant factory QoS: where the QoS
 * provider loads XML QoS profiles from, and which of the standard sources
 * it skips. */
#ifndef DDS_C_PROFILE_POLICY_H
#define DDS_C_PROFILE_POLICY_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;

typedef struct DDS_ProfileQosPolicy {
    /* XML documents given as text. */
    struct DDS_StringSeq string_profile;
    /* Locations of XML documents. */
    struct DDS_StringSeq url_profile;
    /* Skip the profile files of the working directory. */
    DDS_Boolean ignore_user_profile;
    /* Skip the profile list named by the environment. */
    DDS_Boolean ignore_environment_profile;
    /* Skip the installation's profile file. */
    DDS_Boolean ignore_resource_profile;
    /* Document type definition given as text. */
    struct DDS_StringSeq string_profile_dtd;
    /* Ignore the is_default_qos attribute of the profiles. */
    DDS_Boolean ignore_is_default_qos_attribute;
} DDS_ProfileQosPolicy;

/* Three empty sequences that own their buffers and four FALSE flags. */
#define DDS_ProfileQosPolicy_INITIALIZER                                                                             \
    {                                                                                                                \
        DDS_SEQUENCE_INITIALIZER, DDS_SEQUENCE_INITIALIZER, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE, \
            DDS_SEQUENCE_INITIALIZER, DDS_BOOLEAN_FALSE                                                              \
    }

extern DDS_DLLEXPORT const DDS_ProfileQosPolicy DDS_PROFILE_QOS_POLICY_DEFAULT;

DDS_DLLEXPORT void DDS_ProfileQosPolicy_initialize(DDS_ProfileQosPolicy *self);
/* Finalizes each sequence that owns its buffer; a loaned one is left as
 * it is. */
DDS_DLLEXPORT void DDS_ProfileQosPolicy_finalize(DDS_ProfileQosPolicy *self);
/* Deep copy; null when an argument is null or a sequence cannot be copied. */
DDS_DLLEXPORT DDS_ProfileQosPolicy *DDS_ProfileQosPolicy_copy(DDS_ProfileQosPolicy *self,
                                                              const DDS_ProfileQosPolicy *from);
DDS_DLLEXPORT DDS_Boolean DDS_ProfileQosPolicy_equals(const DDS_ProfileQosPolicy *left,
                                                      const DDS_ProfileQosPolicy *right);
/* Element "profile" with the members that differ from base (all of them
 * without a base); nothing when base is given and equal.  With commented
 * TRUE the element is written inside an XML comment. */
DDS_DLLEXPORT void DDS_ProfileQosPolicy_save(const DDS_ProfileQosPolicy *self, const DDS_ProfileQosPolicy *base,
                                             DDS_Boolean commented, struct ZUVXMLSaveContext *context);

DDS_C_END_DECLS

#endif
