/* An application that includes the one public header, as the README tells
 * it to, reads the built-in topics by the names and types that header
 * declares: this C11 translation unit includes nothing else and compiles
 * only while dds_c/dds_c.h declares them. */
#include "dds_c/dds_c.h"

int qolv_umbrella_declares_builtin_topics(void);

int qolv_umbrella_declares_builtin_topics(void) {
    const char *names[] = {DDS_PARTICIPANT_TOPIC_NAME,
                           DDS_PUBLICATION_TOPIC_NAME,
                           DDS_SUBSCRIPTION_TOPIC_NAME,
                           DDS_TOPIC_TOPIC_NAME,
                           DDS_ParticipantBuiltinTopicDataTYPENAME,
                           DDS_PublicationBuiltinTopicDataTYPENAME,
                           DDS_SubscriptionBuiltinTopicDataTYPENAME,
                           DDS_TopicBuiltinTopicDataTYPENAME};
    DDS_ParticipantBuiltinTopicData participant;
    DDS_PublicationBuiltinTopicData publication;
    DDS_SubscriptionBuiltinTopicData subscription;
    DDS_TopicBuiltinTopicData topic;
    (void)participant;
    (void)publication;
    (void)subscription;
    (void)topic;
    return (int)(sizeof names / sizeof names[0]);
}
