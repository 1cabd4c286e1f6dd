/*
 * Three independent helpers for endpoint QoS code: they look up the representations a topic
 * allows, recognize two reserved topic names and judge a property change. They keep no state
 * between calls. The two that can log take the submodule and method from the caller, so a message
 * names the operation that asked.
 */
#include "qos/endpoint_topic.h"

#include <cstring>
#include <initializer_list>

#include "dds_c/dds_c_policy_property.h"
#include "runtime/log_private.h"

namespace qolv::qos {

bool topicRepresentation(DDS_DomainParticipant *participant, DDS_TopicDescription *topic,
                         DDS_DataRepresentationMask *mask, DDS_Boolean *flat_data, DDS_UnsignedLong submodule,
                         const char *method) {
    *mask = DDS_DATA_REPRESENTATION_MASK_TOPIC_DEFAULT;
    if (flat_data != nullptr) *flat_data = DDS_BOOLEAN_FALSE;
    // Both outputs already hold their defaults here, so a missing topic counts as success and
    // needs no participant.
    if (topic == nullptr) return true;
    DDS_DomainParticipant *owner = participant != nullptr ? participant : DDS_TopicDescription_get_participant(topic);
    if (DDS_DomainParticipant_get_topic_allowed_data_representation(owner, topic, mask, flat_data)) return true;
    DDSLog_exception(submodule, method, DDS_LOG_GET_FAILURE_s, "allowed data representation");
    return false;
}

bool isInstanceStateResponseTopic(const char *topic_name) {
    if (topic_name == nullptr) return false;
    for (const char *name : {"PRESInstanceStateDataResponse", "PRESInstanceStateDataResponseSecure"}) {
        // The whole name must match, case included; a longer name that merely starts with one of
        // these is an ordinary topic.
        if (std::strcmp(topic_name, name) == 0) return true;
    }
    return false;
}

bool propertiesMutable(const DDS_PropertyQosPolicy &next, const DDS_PropertyQosPolicy &current, bool enabled,
                       const char *validate_property, const char *entity, DDS_UnsignedLong submodule,
                       const char *method) {
    static const ZUVLogMessageTemplate kImmutableProperty[1] = {
        {0x020F0C91u,
         "A property is immutable and cannot be modified: some properties can't be changed after %s creation, some "
         "not after enablement\n"}};
    DDS_Boolean validate = DDS_BOOLEAN_TRUE;
    if (DDS_PropertyQosPolicyHelper_lookup_boolean_property(&next, &validate, validate_property, DDS_BOOLEAN_TRUE) !=
        DDS_RETCODE_OK) {
        validate = DDS_BOOLEAN_TRUE;  // unreadable: checked
    }
    // With validation off the two policies are not compared at all; otherwise enabled selects
    // which stage of the entity's life the change is judged for.
    if (!validate ||
        DDS_PropertyQosPolicy_isMutabilityConsistent(&next, &current, enabled ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE)) {
        return true;
    }
    DDSLog_exception(submodule, method, kImmutableProperty, entity);
    return false;
}

}  // namespace qolv::qos
