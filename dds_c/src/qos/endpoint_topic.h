// What the QoS of a writer or reader reads of its topic: the data
// representations its type allows, and whether it is one of the internal
// instance-state response topics.
#ifndef DDS_C_QOS_ENDPOINT_TOPIC_H
#define DDS_C_QOS_ENDPOINT_TOPIC_H

#include "dds_c/dds_c_domain.h"

namespace qolv::qos {

// The representations the topic's type allows, asked of participant (or,
// when null, of the topic's own participant); without a topic XCDR and
// XCDR2, not FlatData.  False after "allowed data representation".
bool topicRepresentation(DDS_DomainParticipant *participant, DDS_TopicDescription *topic,
                         DDS_DataRepresentationMask *mask, DDS_Boolean *flat_data, DDS_UnsignedLong submodule,
                         const char *method);

bool isInstanceStateResponseTopic(const char *topic_name);

// The mutability rule of an existing writer's or reader's properties:
// unless next turns validate_property (default true) off, next may change
// only what current allows in the endpoint's state.  False after the
// immutable-property message naming entity.
bool propertiesMutable(const DDS_PropertyQosPolicy &next, const DDS_PropertyQosPolicy &current, bool enabled,
                       const char *validate_property, const char *entity, DDS_UnsignedLong submodule,
                       const char *method);

}  // namespace qolv::qos

#endif
