// The content-filtered topic record, the multi-topic record, and what the
// participant, the subscriber and the factory call of them.
//
// A content-filtered topic record is the user object of its core
// filtered topic, which reserves it (with the application's area after
// it), zero-fills it and frees it after the participant's hook ran.
#ifndef DDS_C_TOPIC_CONTENT_FILTERED_TOPIC_IMPL_H
#define DDS_C_TOPIC_CONTENT_FILTERED_TOPIC_IMPL_H

#include "dds_c/dds_c_content_filtered_topic.h"
#include "topic/topic_impl.h"

struct PRESContentFilteredTopic;

struct DDS_ContentFilteredTopicImpl {
    DDS_TopicDescription *as_topic_description;  // &description
    struct DDS_ContentFilteredTopicImpl *self;
    struct DDS_TopicDescriptionImpl description;
    void *user_data;  // the application's area, or null
    DDS_DomainParticipant *participant;
    DDS_Topic *related_topic;
    DDS_Boolean vendor_specific_entity;
};

struct DDS_MultiTopicImpl {
    struct DDS_TopicDescriptionImpl description;
    char *subscription_expression;
    DDS_StringSeq expression_parameters;
};

extern "C" {

// The participant checked its arguments.  Null on failure (logged).
DDS_ContentFilteredTopic *DDS_ContentFilteredTopic_createI(DDS_DomainParticipant *participant, const char *name,
                                                           DDS_Topic *related_topic, const char *expression,
                                                           const DDS_StringSeq *parameters, const char *class_name);
// A null record gives DDS_RETCODE_OK.
DDS_ReturnCode_t DDS_ContentFilteredTopic_deleteI(DDS_ContentFilteredTopic *self);
// The core's finalize hook (finalizer: the factory's DDS_EntityFinalizeListener or null).
// Its type is the core's PRESEntityFinalizeCallback, the type the core calls it through.
void DDS_ContentFilteredTopic_finalizeI(void *finalizer, void *record, struct REDAWorker *worker);
// The record behind a core filtered topic.
DDS_ContentFilteredTopic *DDS_ContentFilteredTopic_get_facadeI(struct PRESContentFilteredTopic *core);
void *DDS_ContentFilteredTopic_get_user_dataI(DDS_ContentFilteredTopic *self);
// The subscriber's create and delete of readers on a filtered topic.
DDS_ReturnCode_t DDS_ContentFilteredTopic_associate_reader(DDS_Entity *entity, DDS_TopicDescription *description,
                                                           DDS_DataReader *reader);
DDS_ReturnCode_t DDS_ContentFilteredTopic_disassociate_reader(DDS_Subscriber *subscriber, DDS_DataReader *reader);

DDS_MultiTopic *DDS_MultiTopic_createI(DDS_DomainParticipant *participant, const char *type_name,
                                       const char *subscription_expression, const DDS_StringSeq *parameters);
void DDS_MultiTopicImpl_deleteI(DDS_MultiTopic *self);

// The participant's teardown: user filters, then the built-in ones.
void DDS_ContentFilter_unregister_allI(DDS_DomainParticipant *participant);
// The built-in filters every participant gets at creation.
DDS_ReturnCode_t DDS_ContentFilter_register_builtinsI(DDS_DomainParticipant *participant,
                                                      const struct DDS_DomainParticipantQos *qos);

}  // extern "C"

#endif
