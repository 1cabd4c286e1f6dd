/* The statuses of a data writer as the application sees them: the
 * records handed to the writer and publisher listeners and filled by the
 * writer's status getters, with their initialize, copy, finalize,
 * equality and core conversions.  Only DDS_OfferedIncompatibleQosStatus
 * owns memory (its policy counts) and must be finalized. */
#ifndef DDS_C_PUBLICATION_STATUS_H
#define DDS_C_PUBLICATION_STATUS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_qos_policy.h"

/* Holds a data writer's statuses as plain C structs, each with a matching static initializer, and
   declares the functions that move values between them and the core's PRES records. A from_
   function fills a public record out of a core one, and the to_ function of the same pair writes
   it back. A record starts from its INITIALIZER macro or its _initialize function, is then filled,
   copied or compared, and ends with _finalize. The initializers are positional, so a field that is
   added, removed or moved must be matched in the macro below its struct. */
DDS_C_BEGIN_DECLS

struct PRESLivelinessLostStatus;
/* The core's records are only named here, which is enough because the prototypes below take them
   by pointer. They must be declared at file scope before those prototypes: a struct first named
   inside a parameter list would be a separate type visible in that prototype alone, and callers'
   pointers would not match it. */
struct PRESOfferedDeadlineMissedStatus;
struct PRESOfferedIncompatibleQosStatus;
struct PRESPublicationMatchStatus;
struct PRESPublicationReliableQueueStatus;
struct PRESReliableCacheEventCount;
/* Feeds DDS_ReliableReaderActivityChangedStatus below; this header has no public
   liveliness-changed record of its own. */
struct PRESLivelinessChangedStatus;
struct PRESServiceRequestAcceptedStatus;
struct PRESDataWriterCacheStatus;
struct PRESDataWriterProtocolStatus;
struct PRESMatchedSubscriptionDataWriterProtocolStatus;
struct PRESMatchedDestinationDataWriterProtocolStatus;

/* ---- Liveliness lost ---- */
typedef struct DDS_LivelinessLostStatus {
    /* Grows over the writer's life, while the change field covers only the time since the status
       was last delivered or read. If it was read at 3 and two more losses follow, the next read
       gives total_count 5 and total_count_change 2. */
    DDS_Long total_count;
    DDS_Long total_count_change;
} DDS_LivelinessLostStatus;

#define DDS_LivelinessLostStatus_INITIALIZER \
    { 0, 0 }

/* ---- Offered deadline missed ---- */
typedef struct DDS_OfferedDeadlineMissedStatus {
    /* Missed periods accumulate, so an instance that stays unwritten for three deadline periods
       adds 3, not 1. */
    DDS_Long total_count;
    DDS_Long total_count_change;
    /* Only the latest instance is kept. When total_count_change is above 1, other instances may
       have missed their deadline too, and this handle does not tell which. */
    DDS_InstanceHandle_t last_instance_handle;
} DDS_OfferedDeadlineMissedStatus;

#define DDS_OfferedDeadlineMissedStatus_INITIALIZER \
    { 0, 0, DDS_HANDLE_NIL_NATIVE }

/* ---- Offered incompatible QoS ---- */
typedef struct DDS_OfferedIncompatibleQosStatus {
    DDS_Long total_count;
    DDS_Long total_count_change;
    /* Names a single policy even when one reader clashed on several; the full picture is in
       policies. */
    DDS_QosPolicyId_t last_policy_id;
    /* One count per policy, held in a sequence with its own buffer. A plain struct assignment
       would make two records share that buffer, so duplicate the record with
       DDS_OfferedIncompatibleQosStatus_copy. The counts can add up to more than total_count: one
       reader that clashes on two policies is one event but raises two entries. */
    DDS_QosPolicyCountSeq policies;
} DDS_OfferedIncompatibleQosStatus;

/* Gives the sequence a valid empty state, which it needs before a copy, a conversion or finalize
   can work on it. */
#define DDS_OfferedIncompatibleQosStatus_INITIALIZER \
    { 0, 0, DDS_INVALID_QOS_POLICY_ID, DDS_SEQUENCE_INITIALIZER }

/* ---- Publication matched ---- */
typedef struct DDS_PublicationMatchedStatus {
    DDS_Long total_count;
    DDS_Long total_count_change;
    /* Unlike total_count this can fall, so its change can be negative. If two readers match and
       one then leaves, total_count is 2, current_count is 1 and current_count_peak stays at 2. */
    DDS_Long current_count;
    DDS_Long current_count_change;
    DDS_Long current_count_peak;
    /* The reader behind the latest change, which may be one that has just stopped matching. */
    DDS_InstanceHandle_t last_subscription_handle;
} DDS_PublicationMatchedStatus;

#define DDS_PublicationMatchedStatus_INITIALIZER \
    { 0, 0, 0, 0, 0, DDS_HANDLE_NIL_NATIVE }

/* ---- Reliable writer cache changed ---- */
typedef struct DDS_ReliableWriterCacheEventCount {
    DDS_Long total_count;
    DDS_Long total_count_change;
} DDS_ReliableWriterCacheEventCount;

#define DDS_ReliableWriterCacheEventCount_INITIALIZER \
    { 0, 0 }

/* cache_event_0 .. cache_event_3 count the core's cache events of kinds 0
 * to 3 (empty, full, low watermark, high watermark). */
typedef struct DDS_ReliableWriterCacheChangedStatus {
    /* The field order follows the event kind, and the numbered names are the only record of which
       kind a count belongs to, since DDS_ReliableWriterCacheEventCount does not store it. */
    DDS_ReliableWriterCacheEventCount cache_event_0;
    DDS_ReliableWriterCacheEventCount cache_event_1;
    DDS_ReliableWriterCacheEventCount cache_event_2;
    DDS_ReliableWriterCacheEventCount cache_event_3;
    DDS_Long queue_sample_count;
    DDS_Long queue_sample_count_peak;
    /* Wider than the other fields here; holding it in a DDS_Long could overflow on a long-lived
       writer. */
    DDS_LongLong queue_cumulative_count;
} DDS_ReliableWriterCacheChangedStatus;

/* Four nested event-count initializers come first, one for each kind, then three zeros for the
   queue fields. */
#define DDS_ReliableWriterCacheChangedStatus_INITIALIZER                                                          \
    {                                                                                                             \
        DDS_ReliableWriterCacheEventCount_INITIALIZER, DDS_ReliableWriterCacheEventCount_INITIALIZER,             \
            DDS_ReliableWriterCacheEventCount_INITIALIZER, DDS_ReliableWriterCacheEventCount_INITIALIZER, 0, 0, 0 \
    }

/* ---- Reliable reader activity changed ---- */
typedef struct DDS_ReliableReaderActivityChangedStatus {
    /* Both counts come before both changes, unlike the value and change pairs of the other
       records, so positional initializers must follow this order. A reader that goes from active
       to inactive moves both: from 3 active and 0 inactive to 2 and 1, with changes of -1 and 1. */
    DDS_Long active_count;
    DDS_Long inactive_count;
    DDS_Long active_count_change;
    DDS_Long inactive_count_change;
    DDS_InstanceHandle_t last_instance_handle;
} DDS_ReliableReaderActivityChangedStatus;

#define DDS_ReliableReaderActivityChangedStatus_INITIALIZER \
    { 0, 0, 0, 0, DDS_HANDLE_NIL_NATIVE }

/* ---- Service request accepted ---- */
typedef struct DDS_ServiceRequestAcceptedStatus {
    DDS_Long total_count;
    DDS_Long total_count_change;
    DDS_Long current_count;
    DDS_Long current_count_change;
    DDS_InstanceHandle_t last_request_handle;
    DDS_Long service_id;
} DDS_ServiceRequestAcceptedStatus;

/* The final zero belongs to service_id, which comes after the handle. */
#define DDS_ServiceRequestAcceptedStatus_INITIALIZER \
    { 0, 0, 0, 0, DDS_HANDLE_NIL_NATIVE, 0 }

/* ---- Writer cache (no listener) ---- */
typedef struct DDS_DataWriterCacheStatus {
    /* Here the peak precedes the current value, while the three instance pairs below put the
       current value first. All eight fields have the same type, so a positional mix-up compiles
       without complaint. */
    DDS_LongLong sample_count_peak;
    DDS_LongLong sample_count;
    DDS_LongLong alive_instance_count;
    DDS_LongLong alive_instance_count_peak;
    DDS_LongLong disposed_instance_count;
    DDS_LongLong disposed_instance_count_peak;
    DDS_LongLong unregistered_instance_count;
    DDS_LongLong unregistered_instance_count_peak;
} DDS_DataWriterCacheStatus;

#define DDS_DataWriterCacheStatus_INITIALIZER \
    { 0, 0, 0, 0, 0, 0, 0, 0 }

/* ---- Writer protocol (no listener): the writer as a whole, towards one
 * matched subscription, or towards one destination locator ---- */
typedef struct DDS_DataWriterProtocolStatus {
    /* The counters run in groups of four: count, change in count, bytes, change in bytes. Seven
       groups follow this pattern, from pushed samples to sent gaps, which makes 28 fields. */
    DDS_LongLong pushed_sample_count;
    DDS_LongLong pushed_sample_count_change;
    DDS_LongLong pushed_sample_bytes;
    DDS_LongLong pushed_sample_bytes_change;
    DDS_LongLong filtered_sample_count;
    DDS_LongLong filtered_sample_count_change;
    DDS_LongLong filtered_sample_bytes;
    DDS_LongLong filtered_sample_bytes_change;
    DDS_LongLong sent_heartbeat_count;
    DDS_LongLong sent_heartbeat_count_change;
    DDS_LongLong sent_heartbeat_bytes;
    DDS_LongLong sent_heartbeat_bytes_change;
    DDS_LongLong pulled_sample_count;
    DDS_LongLong pulled_sample_count_change;
    DDS_LongLong pulled_sample_bytes;
    DDS_LongLong pulled_sample_bytes_change;
    DDS_LongLong received_ack_count;
    DDS_LongLong received_ack_count_change;
    DDS_LongLong received_ack_bytes;
    DDS_LongLong received_ack_bytes_change;
    DDS_LongLong received_nack_count;
    DDS_LongLong received_nack_count_change;
    DDS_LongLong received_nack_bytes;
    DDS_LongLong received_nack_bytes_change;
    DDS_LongLong sent_gap_count;
    DDS_LongLong sent_gap_count_change;
    DDS_LongLong sent_gap_bytes;
    DDS_LongLong sent_gap_bytes_change;
    /* Rejected samples have a count and its change but no byte totals, so the pattern of four ends
       here. */
    DDS_LongLong rejected_sample_count;
    DDS_LongLong rejected_sample_count_change;
    DDS_Long send_window_size;
    /* The sequence numbers describe the writer's present state rather than running totals, so they
       have no change fields. They start as unknown, not zero, so a record that was never filled
       can be told apart from one holding a real position. */
    DDS_SequenceNumber_t first_available_sample_sequence_number;
    DDS_SequenceNumber_t last_available_sample_sequence_number;
    DDS_SequenceNumber_t first_unacknowledged_sample_sequence_number;
    DDS_SequenceNumber_t first_available_sample_virtual_sequence_number;
    DDS_SequenceNumber_t last_available_sample_virtual_sequence_number;
    DDS_SequenceNumber_t first_unacknowledged_sample_virtual_sequence_number;
    /* Goes with first_unacknowledged_sample_sequence_number and stays nil until a subscription is
       recorded. */
    DDS_InstanceHandle_t first_unacknowledged_sample_subscription_handle;
    DDS_SequenceNumber_t first_unelapsed_keep_duration_sample_sequence_number;
    /* The fragment counters have no change fields, so a caller that wants a difference must keep
       the earlier value itself. */
    DDS_LongLong pushed_fragment_count;
    DDS_LongLong pushed_fragment_bytes;
    DDS_LongLong pulled_fragment_count;
    DDS_LongLong pulled_fragment_bytes;
    DDS_LongLong received_nack_fragment_count;
    DDS_LongLong received_nack_fragment_bytes;
} DDS_DataWriterProtocolStatus;

/* Traced by position: 31 zeros cover the 30 sample and message counters and send_window_size, six
   unknown sequence numbers follow, then the nil handle, one more unknown sequence number for the
   keep-duration field, and six zeros for the fragment counters. Inserting a field in the struct
   shifts everything after it. */
#define DDS_DataWriterProtocolStatus_INITIALIZER                                                                     \
    {                                                                                                                \
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                 \
            DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER, DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER,                        \
            DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER, DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER,                        \
            DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER, DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER, DDS_HANDLE_NIL_NATIVE, \
            DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER, 0, 0, 0, 0, 0, 0                                                \
    }

/* ---- Record operations ----
 * initialize, copy and finalize refuse null arguments with
 * DDS_RETCODE_BAD_PARAMETER; equals is true for two nulls and false for
 * one.  The conversions from and to the core's records cannot fail,
 * except the incompatible-QoS pair, which return the code of the
 * policy-count conversion. */
#define DDS_PUBLICATION_STATUS_RECORD_OPERATIONS(TYPE)                          \
    DDS_DLLEXPORT DDS_ReturnCode_t TYPE##_initialize(TYPE *self);               \
    DDS_DLLEXPORT DDS_ReturnCode_t TYPE##_copy(TYPE *self, const TYPE *source); \
    DDS_DLLEXPORT DDS_ReturnCode_t TYPE##_finalize(TYPE *self);                 \
    DDS_DLLEXPORT DDS_Boolean TYPE##_equals(const TYPE *left, const TYPE *right);

/* Each line expands to four prototypes, for example DDS_LivelinessLostStatus_initialize, _copy,
   _finalize and _equals. The macro body supplies the last semicolon, so none is written here.
   DDS_ReliableWriterCacheEventCount is not listed because it lives inside the cache-changed
   record; it gets only the equals function below. */
DDS_PUBLICATION_STATUS_RECORD_OPERATIONS(DDS_LivelinessLostStatus)
DDS_PUBLICATION_STATUS_RECORD_OPERATIONS(DDS_OfferedDeadlineMissedStatus)
DDS_PUBLICATION_STATUS_RECORD_OPERATIONS(DDS_OfferedIncompatibleQosStatus)
DDS_PUBLICATION_STATUS_RECORD_OPERATIONS(DDS_PublicationMatchedStatus)
DDS_PUBLICATION_STATUS_RECORD_OPERATIONS(DDS_ReliableWriterCacheChangedStatus)
DDS_PUBLICATION_STATUS_RECORD_OPERATIONS(DDS_ReliableReaderActivityChangedStatus)
DDS_PUBLICATION_STATUS_RECORD_OPERATIONS(DDS_ServiceRequestAcceptedStatus)
DDS_PUBLICATION_STATUS_RECORD_OPERATIONS(DDS_DataWriterCacheStatus)
DDS_PUBLICATION_STATUS_RECORD_OPERATIONS(DDS_DataWriterProtocolStatus)

DDS_DLLEXPORT DDS_Boolean DDS_ReliableWriterCacheEventCount_equals(const DDS_ReliableWriterCacheEventCount *left,
                                                                   const DDS_ReliableWriterCacheEventCount *right);

/* In the from_ functions self is the destination, and in the to_ functions it is the const source. */
DDS_DLLEXPORT void DDS_LivelinessLostStatus_from_presentation_status(DDS_LivelinessLostStatus *self,
                                                                     const struct PRESLivelinessLostStatus *src);
DDS_DLLEXPORT void DDS_LivelinessLostStatus_to_presentation_status(const DDS_LivelinessLostStatus *self,
                                                                   struct PRESLivelinessLostStatus *dst);
DDS_DLLEXPORT void DDS_OfferedDeadlineMissedStatus_from_presentation_status(
    DDS_OfferedDeadlineMissedStatus *self, const struct PRESOfferedDeadlineMissedStatus *src);
DDS_DLLEXPORT void DDS_OfferedDeadlineMissedStatus_to_presentation_status(const DDS_OfferedDeadlineMissedStatus *self,
                                                                          struct PRESOfferedDeadlineMissedStatus *dst);
/* The caller must check the result, because filling policies can fail where the plain counters
   cannot. self keeps ownership of its sequence and still has to be finalized afterwards. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OfferedIncompatibleQosStatus_from_presentation_status(
    DDS_OfferedIncompatibleQosStatus *self, const struct PRESOfferedIncompatibleQosStatus *src);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_OfferedIncompatibleQosStatus_to_presentation_status(
    const DDS_OfferedIncompatibleQosStatus *self, struct PRESOfferedIncompatibleQosStatus *dst);
DDS_DLLEXPORT void DDS_PublicationMatchedStatus_from_presentation_status(DDS_PublicationMatchedStatus *self,
                                                                         const struct PRESPublicationMatchStatus *src);
DDS_DLLEXPORT void DDS_PublicationMatchedStatus_to_presentation_status(const DDS_PublicationMatchedStatus *self,
                                                                       struct PRESPublicationMatchStatus *dst);
DDS_DLLEXPORT void DDS_ReliableWriterCacheEventCount_from_presentation_count(
    DDS_ReliableWriterCacheEventCount *self, const struct PRESReliableCacheEventCount *src);
/* The public count does not know its own kind, so the caller passes it for the core record:
   cache_event_2, for instance, goes with kind 2. */
DDS_DLLEXPORT void DDS_ReliableWriterCacheEventCount_to_presentation_count(
    const DDS_ReliableWriterCacheEventCount *self, struct PRESReliableCacheEventCount *dst, DDS_Long kind);
DDS_DLLEXPORT void DDS_ReliableWriterCacheChangedStatus_from_presentation_status(
    DDS_ReliableWriterCacheChangedStatus *self, const struct PRESPublicationReliableQueueStatus *src);
DDS_DLLEXPORT void DDS_ReliableWriterCacheChangedStatus_to_presentation_status(
    const DDS_ReliableWriterCacheChangedStatus *self, struct PRESPublicationReliableQueueStatus *dst);
/* The core describes reader activity with its liveliness-changed record, so the type names on the
   two sides differ. */
DDS_DLLEXPORT void DDS_ReliableReaderActivityChangedStatus_from_presentation_status(
    DDS_ReliableReaderActivityChangedStatus *self, const struct PRESLivelinessChangedStatus *src);
DDS_DLLEXPORT void DDS_ReliableReaderActivityChangedStatus_to_presentation_status(
    const DDS_ReliableReaderActivityChangedStatus *self, struct PRESLivelinessChangedStatus *dst);
DDS_DLLEXPORT void DDS_ServiceRequestAcceptedStatus_from_presentation_status(
    DDS_ServiceRequestAcceptedStatus *self, const struct PRESServiceRequestAcceptedStatus *src);
DDS_DLLEXPORT void DDS_ServiceRequestAcceptedStatus_to_presentation_status(
    const DDS_ServiceRequestAcceptedStatus *self, struct PRESServiceRequestAcceptedStatus *dst);
DDS_DLLEXPORT void DDS_DataWriterCacheStatus_from_presentation_status(DDS_DataWriterCacheStatus *self,
                                                                      const struct PRESDataWriterCacheStatus *src);
DDS_DLLEXPORT void DDS_DataWriterCacheStatus_to_presentation_status(const DDS_DataWriterCacheStatus *self,
                                                                    struct PRESDataWriterCacheStatus *dst);
DDS_DLLEXPORT void DDS_DataWriterProtocolStatus_from_presentation_status(
    DDS_DataWriterProtocolStatus *self, const struct PRESDataWriterProtocolStatus *src);
DDS_DLLEXPORT void DDS_DataWriterProtocolStatus_to_presentation_status(const DDS_DataWriterProtocolStatus *self,
                                                                       struct PRESDataWriterProtocolStatus *dst);
/* Both matched views reuse DDS_DataWriterProtocolStatus, and nothing in the record tells which
   view filled it. The caller has to remember that and choose the to_ function of the same view. */
DDS_DLLEXPORT void DDS_DataWriterProtocolStatus_from_matched_subscription_presentation_status(
    DDS_DataWriterProtocolStatus *self, const struct PRESMatchedSubscriptionDataWriterProtocolStatus *src);
DDS_DLLEXPORT void DDS_DataWriterProtocolStatus_to_matched_subscription_presentation_status(
    const DDS_DataWriterProtocolStatus *self, struct PRESMatchedSubscriptionDataWriterProtocolStatus *dst);
DDS_DLLEXPORT void DDS_DataWriterProtocolStatus_from_matched_destination_presentation_status(
    DDS_DataWriterProtocolStatus *self, const struct PRESMatchedDestinationDataWriterProtocolStatus *src);
DDS_DLLEXPORT void DDS_DataWriterProtocolStatus_to_matched_destination_presentation_status(
    const DDS_DataWriterProtocolStatus *self, struct PRESMatchedDestinationDataWriterProtocolStatus *dst);

/* Diagnostics: "name:" (or a bare line) at indent, then every field one
 * level deeper; a null record prints "NULL". */
DDS_DLLEXPORT void DDS_DataWriterCacheStatus_printI(const DDS_DataWriterCacheStatus *self, const char *name,
                                                    DDS_UnsignedLong indent);
DDS_DLLEXPORT void DDS_DataWriterProtocolStatus_printI(const DDS_DataWriterProtocolStatus *self, const char *name,
                                                       DDS_UnsignedLong indent);

/* Closes the block opened after the includes; new prototypes belong above this line. */
DDS_C_END_DECLS

#endif
