// What a writer's multicast channels need of its participant: the limits
// they are checked against, and their conversion into the core's channel
// list.
#ifndef DDS_C_QOS_MULTI_CHANNEL_CORE_H
#define DDS_C_QOS_MULTI_CHANNEL_CORE_H

#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_multi_channel.h"
#include "qolvcore/pres_content_filter.h"

struct PRESLocatorFilterQosPolicy;
struct PRESLocatorFilterPolicy;
struct PRESFilterSampleInfo;
struct PRESTypePlugin;
struct ZUVNetioConfigurator;
struct REDAWorker;

extern "C" {

// No channels is consistent; otherwise the channel count, the filter
// name, each channel's multicast settings and expression must fit the
// participant's limits.
DDS_Boolean DDS_MultiChannelQosPolicy_is_consistentI(const DDS_MultiChannelQosPolicy *self,
                                                     DDS_DomainParticipant *participant);
// Fills the core's channel list: an owned array of the sequence's maximum
// (the writer property's free releases it), each entry with the
// channel's multicast locators, its expression (borrowed) and priority.
// No channels leaves the list empty.  The filter name is borrowed.
DDS_ReturnCode_t DDS_MultiChannelQosPolicy_to_presentation_qos_property(
    const DDS_MultiChannelQosPolicy *self, struct PRESLocatorFilterQosPolicy *property, DDS_Long max_locators,
    DDS_Long domain_id, const DDS_RtpsWellKnownPorts_t *ports, const char *enabled_aliases,
    const struct ZUVNetioConfigurator *configurator, struct REDAWorker *worker);

// Compiles the channels' expressions into policy with the filter the
// policy names: 0 on success; BAD_PARAMETER for a null argument or a
// channel without expression; 1 when the filter is not found, an
// expression does not compile or memory runs out (what compiled stays in
// policy for DDS_MultiChannelQosPolicy_finalize_compiledI).  No channels
// leaves policy empty.
DDS_ReturnCode_t DDS_MultiChannelQosPolicy_compile(DDS_DomainParticipant *participant, DDS_TopicDescription *topic,
                                                   const struct PRESTypePlugin *type_plugin,
                                                   const DDS_MultiChannelQosPolicy *self,
                                                   struct PRESLocatorFilterPolicy *policy, struct REDAWorker *worker);
// Finalizes each compiled channel filter, frees the array and clears
// the policy.
void DDS_MultiChannelQosPolicy_finalize_compiledI(struct PRESLocatorFilterPolicy *policy);

// The operations the core calls on channels compiled by the SQL and the
// priority filters.
int DDS_MultiChannelFilter_SQL_evaluate_wrapperI(void *unused, void *filter_data, void *compiled, const void *sample,
                                                 const struct PRESFilterSampleInfo *info);
int DDS_MultiChannelFilter_SQL_evaluate_on_serialize_wrapperI(void *unused, void *filter_data, void *compiled,
                                                              const void *sample,
                                                              const struct PRESFilterSampleInfo *info);
void DDS_MultiChannelFilter_SQL_finalize_wrapperI(void *unused, void *filter_data, void *compiled);
int DDS_MultiChannelFilter_PRI_evaluate_wrapperI(void *unused, void *filter_data, void *compiled, const void *sample,
                                                 const struct PRESFilterSampleInfo *info);
void DDS_MultiChannelFilter_PRI_finalize_wrapperI(void *unused, void *filter_data, void *compiled);

}  // extern "C"

#endif
