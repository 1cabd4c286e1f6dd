// The topic listener: its no-op callback and the check of a listener
// against a status mask.
#include "dds_c/dds_c_topic.h"
#include "runtime/log_private.h"

// Supplies a do-nothing inconsistent-topic callback and decides whether a listener can serve the
// statuses its mask asks for.
#define SUBMODULE DDS_SUBMODULE_MASK_TOPIC

extern "C" {

void DDS_TopicListener_on_inconsistent_topic_noop(void *, DDS_Topic *, const struct DDS_InconsistentTopicStatus *) {}

// The one refused case is a status bit set with its callback null. Mask 0 passes even with an
// empty listener, and a null listener passes with the bit set; strict only adds a warning for a
// listener given with mask 0.
DDS_Boolean DDS_Topic_check_listener_maskI(const DDS_TopicListener *listener, DDS_StatusMask mask, DDS_Boolean strict) {
    if (mask == 0) {
        if (listener != nullptr && strict) {
            DDSLog_warn(SUBMODULE, __func__, ZUV_LOG_LISTENER_MASK_NONE_WARN);
        }
        return DDS_BOOLEAN_TRUE;
    }
    if (listener != nullptr && (mask & DDS_INCONSISTENT_TOPIC_STATUS) != 0 &&
        listener->on_inconsistent_topic == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s",
                                 "DDS_INCONSISTENT_TOPIC_STATUS is set in status mask, but on_inconsistent_topic in "
                                 "listener is NULL\n");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

}  // extern "C"
