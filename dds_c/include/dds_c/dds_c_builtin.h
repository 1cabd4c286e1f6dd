/* The names of the topics and types the system itself creates inside a
 * participant: the discovery topics its built-in subscriber reads, and the
 * service and message topics of its internal endpoints. */
#ifndef DDS_C_BUILTIN_H
#define DDS_C_BUILTIN_H

#include "dds_c/dds_c_infrastructure.h"

#ifdef __cplusplus
extern "C" {
#endif

/* These are pointer variables defined once in the library and shared by its users, not macros or
   arrays. sizeof therefore gives the size of a pointer, and in C they cannot initialize a static
   object. Names are matched by content with strcmp, since an equal string held elsewhere has
   another address. The const covers the characters only: the pointers themselves remain
   assignable, and an assignment would be seen by all code that reads them. */
extern DDS_DLLEXPORT const char *DDS_PARTICIPANT_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_PARTICIPANT_BOOTSTRAP_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_PARTICIPANT_CONFIG_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_PARTICIPANT_TRUSTED_CONFIG_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_PARTICIPANT_TRUSTED_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_PARTICIPANT_MESSAGE_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_PARTICIPANT_MESSAGE_TRUSTED_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_PARTICIPANT_PROXY_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_PARTICIPANT_STATE_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_TOPIC_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_PUBLICATION_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_PUBLICATION_TRUSTED_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_SUBSCRIPTION_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_SUBSCRIPTION_TRUSTED_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_PARTICIPANT_GENERIC_MESSAGE_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_PARTICIPANT_STATELESS_MESSAGE_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_PARTICIPANT_TRUSTED_VOLATILE_MESSAGE_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_VIRTUAL_SUBSCRIPTION_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_SERVICE_REQUEST_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_SERVICE_REQUEST_TRUSTED_TOPIC_NAME;
extern DDS_DLLEXPORT const char *DDS_INSTANCE_STATE_TOPIC_NAME;
/* From here on the strings name types, not topics, so they do not belong where a topic name is
   expected. This one is spelled TYPENAME, without the underscore the next two have. */
extern DDS_DLLEXPORT const char *DDS_VirtualSubscriptionBuiltinTopicDataTYPENAME;
extern DDS_DLLEXPORT const char *DDS_SERVICE_REQUEST_TYPE_NAME;
extern DDS_DLLEXPORT const char *DDS_PARTICIPANT_GENERIC_MESSAGE_TYPE_NAME;

#ifdef __cplusplus
}
#endif

#endif
