// The user-object totals of each entity kind: the size rule applied to
// the kind's own record.
#include "dds_c/dds_c_entity_policies.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/condition_impl.h"
#include "infrastructure/entity_impl.h"
#include "publication/datawriter_impl.h"
#include "publication/flow_controller_impl.h"
#include "publication/publisher_impl.h"
#include "subscription/datareader_impl.h"
#include "subscription/read_condition_impl.h"
#include "subscription/subscriber_impl.h"
#include "topic/content_filtered_topic_impl.h"
#include "topic/topic_impl.h"

namespace {

// Every entity record starts with the entity base and every condition
// record with the condition base.  An entity kind whose own record is not
// defined in this library yet is sized by its base; once the record
// exists, its size replaces the base here.
constexpr DDS_Long kParticipantRecordSize = static_cast<DDS_Long>(sizeof(DDS_DomainParticipantImpl));
constexpr DDS_Long kReadConditionRecordSize = static_cast<DDS_Long>(sizeof(DDS_ReadConditionImpl));
constexpr DDS_Long kFlowControllerRecordSize = static_cast<DDS_Long>(sizeof(DDS_FlowControllerImpl));
constexpr DDS_Long kContentFilteredTopicRecordSize = static_cast<DDS_Long>(sizeof(DDS_ContentFilteredTopicImpl));
constexpr DDS_Long kTopicRecordSize = static_cast<DDS_Long>(sizeof(DDS_TopicImpl));
constexpr DDS_Long kDataWriterRecordSize = static_cast<DDS_Long>(sizeof(DDS_DataWriterImpl));
constexpr DDS_Long kPublisherRecordSize = static_cast<DDS_Long>(sizeof(DDS_PublisherImpl));
constexpr DDS_Long kSubscriberRecordSize = static_cast<DDS_Long>(sizeof(DDS_SubscriberImpl));
constexpr DDS_Long kDataReaderRecordSize = static_cast<DDS_Long>(sizeof(DDS_DataReaderImpl));

}  // namespace

extern "C" {

#define DDS_USER_OBJECT_TOTALS(KIND, RECORD_SIZE)                                        \
    DDS_Long KIND##_calculate_total_sizeI(const DDS_UserObjectSettings *settings) {      \
        return DDS_UserObjectSettings_calculate_total_sizeI(settings, RECORD_SIZE);      \
    }                                                                                    \
    DDS_Long KIND##_calculate_total_alignmentI(const DDS_UserObjectSettings *settings) { \
        return DDS_UserObjectSettings_calculate_total_alignmentI(settings);              \
    }

DDS_USER_OBJECT_TOTALS(DDS_DomainParticipant, kParticipantRecordSize)
DDS_USER_OBJECT_TOTALS(DDS_Topic, kTopicRecordSize)
DDS_USER_OBJECT_TOTALS(DDS_ContentFilteredTopic, kContentFilteredTopicRecordSize)
DDS_USER_OBJECT_TOTALS(DDS_Publisher, kPublisherRecordSize)
DDS_USER_OBJECT_TOTALS(DDS_DataWriter, kDataWriterRecordSize)
DDS_USER_OBJECT_TOTALS(DDS_FlowController, kFlowControllerRecordSize)
DDS_USER_OBJECT_TOTALS(DDS_Subscriber, kSubscriberRecordSize)
DDS_USER_OBJECT_TOTALS(DDS_DataReader, kDataReaderRecordSize)
// Query and index conditions share the read condition's record.
DDS_USER_OBJECT_TOTALS(DDS_ReadCondition, kReadConditionRecordSize)
DDS_USER_OBJECT_TOTALS(DDS_QueryCondition, kReadConditionRecordSize)
DDS_USER_OBJECT_TOTALS(DDS_IndexCondition, kReadConditionRecordSize)

#undef DDS_USER_OBJECT_TOTALS

}  // extern "C"
