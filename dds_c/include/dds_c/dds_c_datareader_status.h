/* The statuses of a data reader: the records its listener receives and
 * its getters fill, with their value operations and their conversions to
 * and from the core's records. */
#ifndef DDS_C_DATAREADER_STATUS_H
#define DDS_C_DATAREADER_STATUS_H

#include "dds_c/dds_c_basic_types.h"
#include "dds_c/dds_c_dll.h"
#include "dds_c/dds_c_guid.h"
#include "dds_c/dds_c_infrastructure.h"
#include "dds_c/dds_c_qos_policy.h"

/* Gives a data reader's status reporting one public C record per kind of event or counter set,
   each handled through the same small family of functions: initialize, copy, finalize, compare,
   and convert from and to a core record. Data normally flows from a core struct through a _from_
   function into an initialized DDS record, which the application reads and later finalizes; the
   _to_ functions run the other way. No state is shared between calls, since everything lives in
   the records the caller passes. Conversions that must translate a reason code or fill a list
   return an int to be checked, while the purely numeric ones return void. */
DDS_C_BEGIN_DECLS

struct PRESRequestedDeadlineMissedStatus;
/* The core records are named only through pointers, so incomplete types are enough and users of
   this header need not include the core's headers. The declarations must stay at file scope: in C,
   a struct tag first seen inside a parameter list is local to that prototype and would not match
   the caller's type. */
struct PRESRequestedIncompatibleQosStatus;
struct PRESSampleRejectedStatus;
struct PRESLivelinessChangedStatus;
/* The tag here says Match where the public record says Matched; both spellings are in use and have
   to be kept apart when searching or editing. */
struct PRESSubscriptionMatchStatus;
struct PRESSampleLostStatus;
struct PRESDataReaderCacheStatus;
/* This record and the next both convert to the single public DDS_DataReaderProtocolStatus. The
   first covers the whole reader, the second one matched writer, and they do not fill the same
   members. */
struct PRESDataReaderProtocolStatus;
struct PRESMatchedPublicationDataReaderProtocolStatus;

/* Every record is a plain value: initialize it before its first use and
 * finalize it after its last (only the incompatible-QoS record owns
 * memory).  _initialize, _copy and _finalize give
 * DDS_RETCODE_BAD_PARAMETER for a null argument; _equals holds two nulls
 * equal and a null and a record different. */

/* ---- Requested deadline missed ---- */
struct DDS_RequestedDeadlineMissedStatus {
    /* Cumulative count, paired with the change below it. With 5 misses already reported and 3 more
       since, the record shows total_count 8 and total_count_change 3. */
    DDS_Long total_count;
    DDS_Long total_count_change;
    /* Names one instance only, the latest. If several instances missed their deadline since the
       previous report, the counts show how many misses there were but not which other instances
       they concerned. It stays at the nil handle while nothing has been missed. */
    DDS_InstanceHandle_t last_instance_handle;
};
typedef struct DDS_RequestedDeadlineMissedStatus DDS_RequestedDeadlineMissedStatus;
/* The values are matched to members by position, so inserting or reordering members means changing
   this list too. A brace list like this works only where a variable is defined; a record that
   already exists is reset with the _initialize function. */
#define DDS_RequestedDeadlineMissedStatus_INITIALIZER \
    { 0, 0, DDS_HANDLE_NIL_NATIVE }

DDS_DLLEXPORT DDS_ReturnCode_t DDS_RequestedDeadlineMissedStatus_initialize(DDS_RequestedDeadlineMissedStatus *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_RequestedDeadlineMissedStatus_copy(DDS_RequestedDeadlineMissedStatus *self,
                                                                      const DDS_RequestedDeadlineMissedStatus *source);
/* This record owns no memory, but calling finalize anyway keeps the calling pattern identical to
   that of the incompatible-QoS record, where leaving it out would leak. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_RequestedDeadlineMissedStatus_finalize(DDS_RequestedDeadlineMissedStatus *self);
DDS_DLLEXPORT DDS_Boolean DDS_RequestedDeadlineMissedStatus_equals(const DDS_RequestedDeadlineMissedStatus *left,
                                                                   const DDS_RequestedDeadlineMissedStatus *right);
/* In both conversion directions self is the DDS record: here it is written, while in the _to_
   function it is const and the core record is the destination. The argument order therefore does
   not tell the direction; the function name and the const do. */
DDS_DLLEXPORT void DDS_RequestedDeadlineMissedStatus_from_presentation_status(
    DDS_RequestedDeadlineMissedStatus *self, const struct PRESRequestedDeadlineMissedStatus *src);
DDS_DLLEXPORT void DDS_RequestedDeadlineMissedStatus_to_presentation_status(
    const DDS_RequestedDeadlineMissedStatus *self, struct PRESRequestedDeadlineMissedStatus *dst);

/* ---- Requested incompatible QoS ---- */
struct DDS_RequestedIncompatibleQosStatus {
    DDS_Long total_count;
    DDS_Long total_count_change;
    /* Holds a single policy, so an endpoint refused for several policies cannot be described by
       this member alone; the per-policy list below gives the fuller picture.
       DDS_INVALID_QOS_POLICY_ID marks that no incompatibility has been recorded yet. */
    DDS_QosPolicyId_t last_policy_id;
    /* Per policy, how many times it was found incompatible; owned. */
    struct DDS_QosPolicyCountSeq policies;
};
typedef struct DDS_RequestedIncompatibleQosStatus DDS_RequestedIncompatibleQosStatus;
/* The list must start from DDS_SEQUENCE_INITIALIZER and not from stack garbage, because copy,
   conversion and finalize all work on it as an existing sequence. */
#define DDS_RequestedIncompatibleQosStatus_INITIALIZER \
    { 0, 0, DDS_INVALID_QOS_POLICY_ID, DDS_SEQUENCE_INITIALIZER }

DDS_DLLEXPORT DDS_ReturnCode_t DDS_RequestedIncompatibleQosStatus_initialize(DDS_RequestedIncompatibleQosStatus *self);
/* DDS_RETCODE_OUT_OF_RESOURCES when the policy list cannot be copied. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_RequestedIncompatibleQosStatus_copy(
    DDS_RequestedIncompatibleQosStatus *self, const DDS_RequestedIncompatibleQosStatus *source);
/* Releases the policy list, so it is needed after each record that was copied into or converted
   into. A plain struct assignment is no substitute for the copy function: both records would then
   refer to the same list, and finalizing both would release it twice. */
DDS_DLLEXPORT DDS_ReturnCode_t DDS_RequestedIncompatibleQosStatus_finalize(DDS_RequestedIncompatibleQosStatus *self);
DDS_DLLEXPORT DDS_Boolean DDS_RequestedIncompatibleQosStatus_equals(const DDS_RequestedIncompatibleQosStatus *left,
                                                                    const DDS_RequestedIncompatibleQosStatus *right);
/* 0 on success; otherwise the policy list could not be filled. */
DDS_DLLEXPORT int DDS_RequestedIncompatibleQosStatus_from_presentation_status(
    DDS_RequestedIncompatibleQosStatus *self, const struct PRESRequestedIncompatibleQosStatus *src);
/* Also returns an int because the policy list has to be carried across, not only the numbers.
   Check for 0 before relying on the list in dst. */
DDS_DLLEXPORT int DDS_RequestedIncompatibleQosStatus_to_presentation_status(
    const DDS_RequestedIncompatibleQosStatus *self, struct PRESRequestedIncompatibleQosStatus *dst);

/* ---- Sample rejected ---- */
typedef enum DDS_SampleRejectedStatusKind {
    /* Doubles as the fallback for a core reason that has no counterpart here. A record can thus
       show total_count 4 together with DDS_NOT_REJECTED; the non-zero result of the conversion is
       what tells this apart from a record with no rejection. */
    DDS_NOT_REJECTED = 0,
    DDS_REJECTED_BY_INSTANCES_LIMIT = 1,
    DDS_REJECTED_BY_SAMPLES_LIMIT = 2,
    DDS_REJECTED_BY_SAMPLES_PER_INSTANCE_LIMIT = 3,
    /* The numbering is not contiguous: it goes from 3 to 6, then to 9 and 10. Do not use the value
       as an index into a dense table of names, and do not renumber, since applications are
       compiled against these values. */
    DDS_REJECTED_BY_REMOTE_WRITERS_LIMIT = 6,
    DDS_REJECTED_BY_REMOTE_WRITERS_PER_INSTANCE_LIMIT = 9,
    DDS_REJECTED_BY_SAMPLES_PER_REMOTE_WRITER_LIMIT = 10
} DDS_SampleRejectedStatusKind;

struct DDS_SampleRejectedStatus {
    DDS_Long total_count;
    DDS_Long total_count_change;
    /* Describes the latest rejection only, while total_count covers rejections for all reasons. A
       count per reason cannot be derived from one record. */
    DDS_SampleRejectedStatusKind last_reason;
    DDS_InstanceHandle_t last_instance_handle;
};
typedef struct DDS_SampleRejectedStatus DDS_SampleRejectedStatus;
#define DDS_SampleRejectedStatus_INITIALIZER \
    { 0, 0, DDS_NOT_REJECTED, DDS_HANDLE_NIL_NATIVE }

DDS_DLLEXPORT DDS_ReturnCode_t DDS_SampleRejectedStatus_initialize(DDS_SampleRejectedStatus *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SampleRejectedStatus_copy(DDS_SampleRejectedStatus *self,
                                                             const DDS_SampleRejectedStatus *source);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SampleRejectedStatus_finalize(DDS_SampleRejectedStatus *self);
DDS_DLLEXPORT DDS_Boolean DDS_SampleRejectedStatus_equals(const DDS_SampleRejectedStatus *left,
                                                          const DDS_SampleRejectedStatus *right);
/* 0 on success; a reason without counterpart becomes DDS_NOT_REJECTED
 * (from the core) or the samples-limit reason (to the core), the rest is
 * still converted, and the result is non-zero. */
DDS_DLLEXPORT int DDS_SampleRejectedStatus_from_presentation_status(DDS_SampleRejectedStatus *self,
                                                                    const struct PRESSampleRejectedStatus *src);
/* The fallback differs from the opposite direction, so a reason that cannot be mapped does not
   survive a round trip. The counts and the handle are still written when the result is non-zero,
   which means dst is usable apart from its reason. */
DDS_DLLEXPORT int DDS_SampleRejectedStatus_to_presentation_status(const DDS_SampleRejectedStatus *self,
                                                                  struct PRESSampleRejectedStatus *dst);

/* ---- Liveliness changed ---- */
struct DDS_LivelinessChangedStatus {
    /* The two counts are current levels, not running totals, so both can fall as well as rise.
       When one of 3 alive writers loses its liveliness, alive_count becomes 2 and not_alive_count
       1, with changes of -1 and +1. */
    DDS_Long alive_count;
    DDS_Long not_alive_count;
    DDS_Long alive_count_change;
    DDS_Long not_alive_count_change;
    DDS_InstanceHandle_t last_publication_handle;
};
typedef struct DDS_LivelinessChangedStatus DDS_LivelinessChangedStatus;
/* Four zeros for the two levels and their two changes, then the handle. All four are DDS_Long, so
   swapping members of the struct would still compile here and go unnoticed. */
#define DDS_LivelinessChangedStatus_INITIALIZER \
    { 0, 0, 0, 0, DDS_HANDLE_NIL_NATIVE }

DDS_DLLEXPORT DDS_ReturnCode_t DDS_LivelinessChangedStatus_initialize(DDS_LivelinessChangedStatus *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_LivelinessChangedStatus_copy(DDS_LivelinessChangedStatus *self,
                                                                const DDS_LivelinessChangedStatus *source);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_LivelinessChangedStatus_finalize(DDS_LivelinessChangedStatus *self);
DDS_DLLEXPORT DDS_Boolean DDS_LivelinessChangedStatus_equals(const DDS_LivelinessChangedStatus *left,
                                                             const DDS_LivelinessChangedStatus *right);
DDS_DLLEXPORT void DDS_LivelinessChangedStatus_from_presentation_status(DDS_LivelinessChangedStatus *self,
                                                                        const struct PRESLivelinessChangedStatus *src);
DDS_DLLEXPORT void DDS_LivelinessChangedStatus_to_presentation_status(const DDS_LivelinessChangedStatus *self,
                                                                      struct PRESLivelinessChangedStatus *dst);

/* ---- Subscription matched ---- */
struct DDS_SubscriptionMatchedStatus {
    /* Counts matches cumulatively and does not drop when a writer goes away. If 5 writers match at
       the same time and 2 then leave, total_count stays 5, current_count is 3 and
       current_count_peak is 5. */
    DDS_Long total_count;
    DDS_Long total_count_change;
    DDS_Long current_count;
    DDS_Long current_count_peak;
    /* Negative when matched writers were lost. */
    DDS_Long current_count_change;
    /* Refers to the writer behind the latest change, which may be one that was lost rather than
       gained; the sign of current_count_change helps to tell which. */
    DDS_InstanceHandle_t last_publication_handle;
};
typedef struct DDS_SubscriptionMatchedStatus DDS_SubscriptionMatchedStatus;
#define DDS_SubscriptionMatchedStatus_INITIALIZER \
    { 0, 0, 0, 0, 0, DDS_HANDLE_NIL_NATIVE }

DDS_DLLEXPORT DDS_ReturnCode_t DDS_SubscriptionMatchedStatus_initialize(DDS_SubscriptionMatchedStatus *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SubscriptionMatchedStatus_copy(DDS_SubscriptionMatchedStatus *self,
                                                                  const DDS_SubscriptionMatchedStatus *source);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SubscriptionMatchedStatus_finalize(DDS_SubscriptionMatchedStatus *self);
DDS_DLLEXPORT DDS_Boolean DDS_SubscriptionMatchedStatus_equals(const DDS_SubscriptionMatchedStatus *left,
                                                               const DDS_SubscriptionMatchedStatus *right);
DDS_DLLEXPORT void DDS_SubscriptionMatchedStatus_from_presentation_status(
    DDS_SubscriptionMatchedStatus *self, const struct PRESSubscriptionMatchStatus *src);
DDS_DLLEXPORT void DDS_SubscriptionMatchedStatus_to_presentation_status(const DDS_SubscriptionMatchedStatus *self,
                                                                        struct PRESSubscriptionMatchStatus *dst);

/* ---- Sample lost ---- */
/* Reasons 0 to 16; those without a name here are the engine's. */
typedef enum DDS_SampleLostStatusKind {
    /* Serves both as the initial value and as the replacement for a reason out of range, so the
       conversion result has to be checked before reading it as "nothing was lost". */
    DDS_NOT_LOST = 0,
    DDS_LOST_BY_WRITER = 1,
    DDS_LOST_BY_INSTANCES_LIMIT = 2,
    DDS_LOST_BY_SAMPLES_PER_INSTANCE_LIMIT = 3,
    DDS_LOST_BY_SAMPLES_LIMIT = 4,
    /* Values 5 to 12, 14 and 15 have no enumerator but are in range and can appear in last_reason.
       A switch over this type therefore needs a default branch that copes with an unnamed number. */
    DDS_LOST_BY_DESERIALIZATION_FAILURE = 13,
    /* Upper end of the range the conversion accepts: 7 passes through although it has no name,
       whereas 17 comes back as DDS_NOT_LOST with a non-zero result. A reason added beyond 16 has
       to move this bound and the conversion's check together. */
    DDS_LOST_BY_LAST_REASON = 16
} DDS_SampleLostStatusKind;

struct DDS_SampleLostStatus {
    DDS_Long total_count;
    DDS_Long total_count_change;
    DDS_SampleLostStatusKind last_reason;
};
typedef struct DDS_SampleLostStatus DDS_SampleLostStatus;
#define DDS_SampleLostStatus_INITIALIZER \
    { 0, 0, DDS_NOT_LOST }

DDS_DLLEXPORT DDS_ReturnCode_t DDS_SampleLostStatus_initialize(DDS_SampleLostStatus *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SampleLostStatus_copy(DDS_SampleLostStatus *self,
                                                         const DDS_SampleLostStatus *source);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_SampleLostStatus_finalize(DDS_SampleLostStatus *self);
DDS_DLLEXPORT DDS_Boolean DDS_SampleLostStatus_equals(const DDS_SampleLostStatus *left,
                                                      const DDS_SampleLostStatus *right);
/* 0 on success; a reason outside 0 to 16 becomes DDS_NOT_LOST and the
 * result is non-zero. */
DDS_DLLEXPORT int DDS_SampleLostStatus_from_presentation_status(DDS_SampleLostStatus *self,
                                                                const struct PRESSampleLostStatus *src);
DDS_DLLEXPORT int DDS_SampleLostStatus_to_presentation_status(const DDS_SampleLostStatus *self,
                                                              struct PRESSampleLostStatus *dst);

/* ---- The reader's cache ---- */
struct DDS_DataReaderCacheStatus {
    /* The members of this record have no _change companions. To get activity over an interval,
       keep an earlier copy and subtract: 120 dropped samples before and 150 now means 30 in
       between. */
    DDS_LongLong sample_count_peak;
    DDS_LongLong sample_count;
    /* From here on, drops are split by cause, and no member holds their sum. */
    DDS_LongLong old_source_timestamp_dropped_sample_count;
    DDS_LongLong tolerance_source_timestamp_dropped_sample_count;
    DDS_LongLong ownership_dropped_sample_count;
    DDS_LongLong content_filter_dropped_sample_count;
    DDS_LongLong time_based_filter_dropped_sample_count;
    DDS_LongLong expired_dropped_sample_count;
    DDS_LongLong virtual_duplicate_dropped_sample_count;
    DDS_LongLong replaced_dropped_sample_count;
    DDS_LongLong writer_removed_batch_sample_dropped_sample_count;
    /* Also a drop counter, but its name lacks the _dropped_sample_count ending of the ones above,
       so code that picks out drop counters by suffix would miss it. */
    DDS_LongLong total_samples_dropped_by_instance_replacement;
    /* For each of the four instance states a current level is followed by its peak. The level can
       fall again while the peak keeps the highest value, so the peaks may stem from different
       moments and should not be added up. */
    DDS_LongLong alive_instance_count;
    DDS_LongLong alive_instance_count_peak;
    DDS_LongLong no_writers_instance_count;
    DDS_LongLong no_writers_instance_count_peak;
    DDS_LongLong disposed_instance_count;
    DDS_LongLong disposed_instance_count_peak;
    DDS_LongLong detached_instance_count;
    DDS_LongLong detached_instance_count_peak;
    DDS_LongLong compressed_sample_count;
};
typedef struct DDS_DataReaderCacheStatus DDS_DataReaderCacheStatus;
/* Twenty-one zeros, one for each member. C sets members left out at the end to zero, so a
   forgotten entry would not show up as an error. */
#define DDS_DataReaderCacheStatus_INITIALIZER \
    { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }

DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderCacheStatus_initialize(DDS_DataReaderCacheStatus *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderCacheStatus_copy(DDS_DataReaderCacheStatus *self,
                                                              const DDS_DataReaderCacheStatus *source);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderCacheStatus_finalize(DDS_DataReaderCacheStatus *self);
DDS_DLLEXPORT DDS_Boolean DDS_DataReaderCacheStatus_equals(const DDS_DataReaderCacheStatus *left,
                                                           const DDS_DataReaderCacheStatus *right);
/* The core's count of samples on loan is dropped here. Converting to this record and back into a
   fresh core record therefore does not restore it. */
DDS_DLLEXPORT void DDS_DataReaderCacheStatus_from_presentation_status(DDS_DataReaderCacheStatus *self,
                                                                      const struct PRESDataReaderCacheStatus *src);
/* The core's count of samples on loan, which this record does not carry,
 * is left as it is. */
DDS_DLLEXPORT void DDS_DataReaderCacheStatus_to_presentation_status(const DDS_DataReaderCacheStatus *self,
                                                                    struct PRESDataReaderCacheStatus *dst);
/* Prints the record under name (or a bare line) at the indent level. */
DDS_DLLEXPORT void DDS_DataReaderCacheStatus_printI(const DDS_DataReaderCacheStatus *self, const char *name,
                                                    DDS_UnsignedLong indent);

/* ---- The reader's protocol, as a whole or towards one matched writer ---- */
struct DDS_DataReaderProtocolStatus {
    /* The traffic counters come in groups of four: count, change in count, bytes, change in bytes.
       Three further samples of 100 bytes raise the count by 3 and the bytes by 300, and both
       changes show the same amounts. */
    DDS_LongLong received_sample_count;
    DDS_LongLong received_sample_count_change;
    DDS_LongLong received_sample_bytes;
    DDS_LongLong received_sample_bytes_change;
    DDS_LongLong duplicate_sample_count;
    DDS_LongLong duplicate_sample_count_change;
    DDS_LongLong duplicate_sample_bytes;
    DDS_LongLong duplicate_sample_bytes_change;
    /* Always zero in a record the engine filled. */
    DDS_LongLong reserved_sample_count;
    DDS_LongLong reserved_sample_count_change;
    DDS_LongLong reserved_sample_bytes;
    DDS_LongLong reserved_sample_bytes_change;
    DDS_LongLong received_heartbeat_count;
    DDS_LongLong received_heartbeat_count_change;
    DDS_LongLong received_heartbeat_bytes;
    DDS_LongLong received_heartbeat_bytes_change;
    DDS_LongLong sent_ack_count;
    DDS_LongLong sent_ack_count_change;
    DDS_LongLong sent_ack_bytes;
    DDS_LongLong sent_ack_bytes_change;
    DDS_LongLong sent_nack_count;
    DDS_LongLong sent_nack_count_change;
    DDS_LongLong sent_nack_bytes;
    DDS_LongLong sent_nack_bytes_change;
    DDS_LongLong received_gap_count;
    DDS_LongLong received_gap_count_change;
    DDS_LongLong received_gap_bytes;
    DDS_LongLong received_gap_bytes_change;
    /* Breaks the pattern of four: rejected samples have a count and a change but no byte figures.
       Code that walks the counters in steps of four must stop before this pair. */
    DDS_LongLong rejected_sample_count;
    DDS_LongLong rejected_sample_count_change;
    /* Sequence numbers belong to one writer's stream, so these three make sense only in a record
       obtained for a matched writer. For the reader as a whole, test for the unknown value before
       doing arithmetic with them. */
    DDS_SequenceNumber_t first_available_sample_sequence_number;
    DDS_SequenceNumber_t last_available_sample_sequence_number;
    DDS_SequenceNumber_t last_committed_sample_sequence_number;
    /* Narrower than its neighbours, a DDS_Long among DDS_LongLong counters, so its print format
       and any pointer to it must differ from theirs. In a reader-wide record, 0 means only that no
       figure is available. */
    DDS_Long uncommitted_sample_count;
    /* From this member to the end there are no _change companions, so growth over an interval has
       to be worked out from two copies. */
    DDS_LongLong out_of_range_rejected_sample_count;
    DDS_LongLong received_fragment_count;
    DDS_LongLong dropped_fragment_count;
    DDS_LongLong reassembled_sample_count;
    DDS_LongLong sent_nack_fragment_count;
    DDS_LongLong sent_nack_fragment_bytes;
};
typedef struct DDS_DataReaderProtocolStatus DDS_DataReaderProtocolStatus;
/* Follows the struct's order exactly: 30 zeros up to rejected_sample_count_change, three unknown
   sequence numbers, then 7 zeros. A counter added before the sequence numbers needs another zero
   in the first group, otherwise the unknown initializers land on the wrong members. */
#define DDS_DataReaderProtocolStatus_INITIALIZER                                                  \
    {                                                                                             \
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, \
            DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER, DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER,     \
            DDS_SEQUENCE_NUMBER_UNKNOWN_INITIALIZER, 0, 0, 0, 0, 0, 0, 0                          \
    }

DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderProtocolStatus_initialize(DDS_DataReaderProtocolStatus *self);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderProtocolStatus_copy(DDS_DataReaderProtocolStatus *self,
                                                                 const DDS_DataReaderProtocolStatus *source);
DDS_DLLEXPORT DDS_ReturnCode_t DDS_DataReaderProtocolStatus_finalize(DDS_DataReaderProtocolStatus *self);
DDS_DLLEXPORT DDS_Boolean DDS_DataReaderProtocolStatus_equals(const DDS_DataReaderProtocolStatus *left,
                                                              const DDS_DataReaderProtocolStatus *right);
/* The reader-wide core record has no sequence numbers: they come back
 * unknown, the uncommitted count 0 and the reserved counts 0. */
DDS_DLLEXPORT void DDS_DataReaderProtocolStatus_from_presentation_status(
    DDS_DataReaderProtocolStatus *self, const struct PRESDataReaderProtocolStatus *src);
/* The sequence numbers in self have no place in the reader-wide core record and are lost. Use the
   matched-publication function for a record that describes one writer. */
DDS_DLLEXPORT void DDS_DataReaderProtocolStatus_to_presentation_status(const DDS_DataReaderProtocolStatus *self,
                                                                       struct PRESDataReaderProtocolStatus *dst);
/* Towards one matched writer; the reserved counts come back 0. */
DDS_DLLEXPORT void DDS_DataReaderProtocolStatus_from_matched_publication_presentation_status(
    DDS_DataReaderProtocolStatus *self, const struct PRESMatchedPublicationDataReaderProtocolStatus *src);
/* Takes a different core struct from the reader-wide conversion, so the choice of function depends
   on where the record came from; self itself carries no mark that says which kind it is. */
DDS_DLLEXPORT void DDS_DataReaderProtocolStatus_to_matched_publication_presentation_status(
    const DDS_DataReaderProtocolStatus *self, struct PRESMatchedPublicationDataReaderProtocolStatus *dst);
/* Prints the record under name (or a bare line) at the indent level,
 * without the reserved counts. */
DDS_DLLEXPORT void DDS_DataReaderProtocolStatus_printI(const DDS_DataReaderProtocolStatus *self, const char *name,
                                                       DDS_UnsignedLong indent);

DDS_C_END_DECLS

#endif
