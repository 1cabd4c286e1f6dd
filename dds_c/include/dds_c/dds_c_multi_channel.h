/* A writer's multicast channels: each channel has its multicast settings,
 * a filter expression (the samples that pass it go to the channel) and a
 * publication priority; the policy names the content filter that
 * evaluates the expressions.  The record's value operations live here;
 * compiling the expressions and the core conversion belong to the content
 * filters. */
#ifndef DDS_C_MULTI_CHANNEL_H
#define DDS_C_MULTI_CHANNEL_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_filter_names.h"
#include "dds_c/dds_c_policy_participant.h"
#include "dds_c/dds_c_sequence.h"

DDS_C_BEGIN_DECLS

struct ZUVXMLSaveContext;

typedef struct DDS_ChannelSettings_t {
    DDS_TransportMulticastSettingsSeq multicast_settings;
    /* Owned; "" lets every sample through. */
    char *filter_expression;
    /* DDS_PUBLICATION_PRIORITY_UNDEFINED (0), _AUTOMATIC (-1) or a value. */
    DDS_Long priority;
} DDS_ChannelSettings_t;

/* Empty settings, no expression, priority 0. */
DDS_DLLEXPORT DDS_Boolean DDS_ChannelSettings_t_initialize(DDS_ChannelSettings_t *self);
DDS_DLLEXPORT void DDS_ChannelSettings_t_finalize(DDS_ChannelSettings_t *self);
/* Deep copy reusing an expression buffer that is long enough; FALSE when
 * memory runs out. */
DDS_DLLEXPORT DDS_Boolean DDS_ChannelSettings_t_copy(DDS_ChannelSettings_t *self, const DDS_ChannelSettings_t *src);
DDS_DLLEXPORT DDS_Boolean DDS_ChannelSettings_t_equals(const DDS_ChannelSettings_t *left,
                                                       const DDS_ChannelSettings_t *right);

DDS_SEQUENCE_DECLARE(DDS_ChannelSettingsSeq, DDS_ChannelSettings_t);
DDS_SEQUENCE_DECLARE_EQUALS(DDS_ChannelSettingsSeq);

typedef struct DDS_MultiChannelQosPolicy {
    DDS_ChannelSettingsSeq channels;
    /* DDS_STRINGMATCHFILTER_NAME (held as the constant) by default; any
     * other name is owned and released with
     * DDS_ContentFilter_free_filter_name. */
    char *filter_name;
} DDS_MultiChannelQosPolicy;

/* No channels, the string-match filter. */
DDS_DLLEXPORT void DDS_MultiChannelQosPolicy_initialize(DDS_MultiChannelQosPolicy *self);
/* The same, releasing the name held before. */
DDS_DLLEXPORT void DDS_MultiChannelQosPolicy_get_default(DDS_MultiChannelQosPolicy *self);
/* Releases the name; finalizes an owned channel sequence and re-initializes
 * a loaned one (its buffer stays its lender's). */
DDS_DLLEXPORT void DDS_MultiChannelQosPolicy_finalize(DDS_MultiChannelQosPolicy *self);
/* Null when an argument is null or memory runs out. */
DDS_DLLEXPORT DDS_MultiChannelQosPolicy *DDS_MultiChannelQosPolicy_copy(DDS_MultiChannelQosPolicy *self,
                                                                        const DDS_MultiChannelQosPolicy *src);
/* Two nulls are equal; the names count only when both are set. */
DDS_DLLEXPORT DDS_Boolean DDS_MultiChannelQosPolicy_equals(const DDS_MultiChannelQosPolicy *left,
                                                           const DDS_MultiChannelQosPolicy *right);
/* Element "multi_channel" with "channels" and "filter_name", each written
 * when it differs from base's. */
DDS_DLLEXPORT void DDS_MultiChannelQosPolicy_save(const DDS_MultiChannelQosPolicy *self,
                                                  const DDS_MultiChannelQosPolicy *base,
                                                  struct ZUVXMLSaveContext *context);

DDS_C_END_DECLS

#endif
