// The listeners whose every callback does nothing: what the factory's
// before-create and before-set-listener hooks start from when the
// application gives no listener.
#ifndef DDS_C_INFRASTRUCTURE_NOOP_LISTENERS_H
#define DDS_C_INFRASTRUCTURE_NOOP_LISTENERS_H

#include "dds_c/dds_c_publication.h"
#include "dds_c/dds_c_subscription.h"
#include "dds_c/dds_c_topic.h"

namespace qolv {

// Constant listener records whose first member is null and whose remaining slots name do-nothing
// functions. The publisher and subscriber records copy the writer and reader records at compile
// time, so those two have to stay defined above them. Being inline constexpr, the records need no
// run-time initialization and can be included by several source files.
inline constexpr DDS_TopicListener kNoopTopicListener = {nullptr, DDS_TopicListener_on_inconsistent_topic_noop};

// The entries are positional and must follow the field order of the struct. A callback added at
// its end without an entry here would be null instead of a no-op.
inline constexpr DDS_DataWriterListener kNoopDataWriterListener = {
    nullptr,
    DDS_DataWriterListener_on_offered_deadline_missed_noop,
    DDS_DataWriterListener_on_offered_incompatible_qos_noop,
    DDS_DataWriterListener_on_liveliness_lost_noop,
    DDS_DataWriterListener_on_publication_matched_noop,
    DDS_DataWriterListener_on_reliable_writer_cache_changed_noop,
    DDS_DataWriterListener_on_reliable_reader_activity_changed_noop,
    DDS_DataWriterListener_on_destination_unreachable_noop,
    DDS_DataWriterListener_on_data_request_noop,
    DDS_DataWriterListener_on_data_return_noop,
    DDS_DataWriterListener_on_sample_removed_noop,
    DDS_DataWriterListener_on_instance_replaced_noop,
    DDS_DataWriterListener_on_application_acknowledgement_noop,
    DDS_DataWriterListener_on_service_request_accepted_noop,
    DDS_DataWriterListener_on_empty_virtual_writer_noop,
};

// The leading null fills the first member; the callbacks start at the second, again in field
// order.
inline constexpr DDS_DataReaderListener kNoopDataReaderListener = {
    nullptr,
    DDS_DataReaderListener_on_requested_deadline_missed_noop,
    DDS_DataReaderListener_on_requested_incompatible_qos_noop,
    DDS_DataReaderListener_on_sample_rejected_noop,
    DDS_DataReaderListener_on_liveliness_changed_noop,
    DDS_DataReaderListener_on_data_available_noop,
    DDS_DataReaderListener_on_subscription_matched_noop,
    DDS_DataReaderListener_on_sample_lost_noop,
};

inline constexpr DDS_PublisherListener kNoopPublisherListener = {kNoopDataWriterListener};

// The reader record fills the nested first member, and the subscriber's own callback comes after
// it.
inline constexpr DDS_SubscriberListener kNoopSubscriberListener = {kNoopDataReaderListener,
                                                                   DDS_SubscriberListener_on_data_on_readers_noop};

}  // namespace qolv

#endif
