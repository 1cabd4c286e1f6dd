// What a writer's multicast channels need of its participant: the limits
// they are checked against, and their conversion into the core's channel
// list.
#ifndef DDS_C_QOS_MULTI_CHANNEL_CORE_H
#define DDS_C_QOS_MULTI_CHANNEL_CORE_H

#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_multi_channel.h"

struct PRESLocatorFilterQosPolicy;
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

}  // extern "C"

#endif
