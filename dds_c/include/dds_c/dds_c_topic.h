/* Topics: the topic listener. */
#ifndef dds_c_topic_h
#define dds_c_topic_h

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_entity_handles.h"
#include "dds_c/dds_c_infrastructure.h"

DDS_C_BEGIN_DECLS

struct DDS_InconsistentTopicStatus;

typedef void (*DDS_TopicListener_InconsistentTopicCallback)(void *listener_data, DDS_Topic *topic,
                                                            const struct DDS_InconsistentTopicStatus *status);

/* What a topic calls back; a null callback is not called.  The record
 * owns nothing: listener_data is handed back to every callback. */
struct DDS_TopicListener {
    void *listener_data;
    DDS_TopicListener_InconsistentTopicCallback on_inconsistent_topic;
};
typedef struct DDS_TopicListener DDS_TopicListener;

#define DDS_TopicListener_INITIALIZER { NULL, NULL }

/* Does nothing; the callback of the topic's no-op listener. */
DDS_DLLEXPORT void DDS_TopicListener_on_inconsistent_topic_noop(void *listener_data, DDS_Topic *topic,
                                                                const struct DDS_InconsistentTopicStatus *status);

/* Whether the listener can serve the mask: every status of the mask needs
 * its callback.  A null listener or an empty mask passes (with strict set,
 * a listener with an empty mask is warned about). */
DDS_DLLEXPORT DDS_Boolean DDS_Topic_check_listener_maskI(const struct DDS_TopicListener *listener,
                                                         DDS_StatusMask mask, DDS_Boolean strict);

DDS_C_END_DECLS

#endif
