// The samples of the built-in topics as the tests hold them: each
// finalizes itself, and the value, transform and presentation tests of one
// topic share the kind.
#ifndef QOLV_TESTS_DDS_C_BUILTIN_BUILTIN_TOPIC_SAMPLE_H
#define QOLV_TESTS_DDS_C_BUILTIN_BUILTIN_TOPIC_SAMPLE_H

#include "dds_c/dds_c_participant_builtin_topic_data.h"
#include "dds_c/dds_c_publication_builtin_topic_data.h"
#include "dds_c/dds_c_subscription_builtin_topic_data.h"
#include "dds_c/dds_c_topic_builtin_topic_data.h"

namespace builtintopictest {

// A sample that finalizes itself.
template <typename Data, DDS_Boolean (*Initialize)(Data *), void (*Finalize)(Data *)>
struct BuiltinTopicSample {
    Data value{};
    BuiltinTopicSample() { Initialize(&value); }
    ~BuiltinTopicSample() { Finalize(&value); }
    Data *operator->() { return &value; }
    Data *get() { return &value; }
};

using ParticipantData = DDS_ParticipantBuiltinTopicData;
using PublicationData = DDS_PublicationBuiltinTopicData;
using SubscriptionData = DDS_SubscriptionBuiltinTopicData;
using TopicData = DDS_TopicBuiltinTopicData;

using ParticipantSample = BuiltinTopicSample<ParticipantData, DDS_ParticipantBuiltinTopicData_initialize,
                                             DDS_ParticipantBuiltinTopicData_finalize>;
using PublicationSample = BuiltinTopicSample<PublicationData, DDS_PublicationBuiltinTopicData_initialize,
                                             DDS_PublicationBuiltinTopicData_finalize>;
using SubscriptionSample = BuiltinTopicSample<SubscriptionData, DDS_SubscriptionBuiltinTopicData_initialize,
                                              DDS_SubscriptionBuiltinTopicData_finalize>;
using TopicSample =
    BuiltinTopicSample<TopicData, DDS_TopicBuiltinTopicData_initialize, DDS_TopicBuiltinTopicData_finalize>;

}  // namespace builtintopictest

#endif
