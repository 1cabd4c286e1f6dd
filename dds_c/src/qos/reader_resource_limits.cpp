// The data reader's resource limits: default, equality, consistency, core
// conversions and saving.
#include "dds_c/dds_c_policy_extension.h"
#include "qolvcore/pres_qos_extension.h"
#include "qos/policy_convention.h"
#include "qos/policy_rules.h"

// Keeps the rules for a data reader's resource limits and moves them between the public policy,
// the core presentation policy and XML. Two tables of member pointers, kCounts and kFlags, drive
// both core conversions and most of the save, so these cover the same members. Equality, the
// default value and the consistency check name the members by hand instead, so a new limit needs a
// table entry and separate edits in those three places. Nested settings and the two delays go
// through their own helpers after the table loops.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

// A limit that an initial count must not exceed, when it is not negative.
bool withinMax(DDS_Long initial, DDS_Long max) { return max < 0 || initial <= max; }

// Compares member by member and stops at the first difference. Both the public equals function and
// the comparison given to SaveElement rest on this list, so a member left out would let two
// different policies pass as equal in both places. Durations are compared by their raw sec and
// nanosec, without normalizing: 1 s and 0 s plus 1000000000 ns count as different.
bool readerLimitsEq(const DDS_DataReaderResourceLimitsQosPolicy &a, const DDS_DataReaderResourceLimitsQosPolicy &b) {
    return a.max_remote_writers == b.max_remote_writers &&
           a.max_remote_writers_per_instance == b.max_remote_writers_per_instance &&
           a.max_samples_per_remote_writer == b.max_samples_per_remote_writer && a.max_infos == b.max_infos &&
           a.initial_remote_writers == b.initial_remote_writers &&
           a.initial_remote_writers_per_instance == b.initial_remote_writers_per_instance &&
           a.initial_infos == b.initial_infos && a.initial_outstanding_reads == b.initial_outstanding_reads &&
           a.max_outstanding_reads == b.max_outstanding_reads && a.max_samples_per_read == b.max_samples_per_read &&
           a.disable_fragmentation_support == b.disable_fragmentation_support &&
           a.max_fragmented_samples == b.max_fragmented_samples &&
           a.initial_fragmented_samples == b.initial_fragmented_samples &&
           a.max_fragmented_samples_per_remote_writer == b.max_fragmented_samples_per_remote_writer &&
           a.max_fragments_per_sample == b.max_fragments_per_sample &&
           a.dynamically_allocate_fragmented_samples == b.dynamically_allocate_fragmented_samples &&
           a.max_total_instances == b.max_total_instances &&
           a.max_remote_virtual_writers == b.max_remote_virtual_writers &&
           a.initial_remote_virtual_writers == b.initial_remote_virtual_writers &&
           a.max_remote_virtual_writers_per_instance == b.max_remote_virtual_writers_per_instance &&
           a.initial_remote_virtual_writers_per_instance == b.initial_remote_virtual_writers_per_instance &&
           a.max_remote_writers_per_sample == b.max_remote_writers_per_sample &&
           a.max_query_condition_filters == b.max_query_condition_filters &&
           a.max_app_ack_response_length == b.max_app_ack_response_length &&
           a.keep_minimum_state_for_instances == b.keep_minimum_state_for_instances &&
           a.initial_topic_queries == b.initial_topic_queries && a.max_topic_queries == b.max_topic_queries &&
           DDS_AllocationSettings_equalsI(&a.shmem_ref_transfer_mode_attached_segment_allocation,
                                          &b.shmem_ref_transfer_mode_attached_segment_allocation) &&
           DDS_DataReaderResourceLimitsInstanceReplacementSettings_equals(&a.instance_replacement,
                                                                          &b.instance_replacement) &&
           a.autopurge_remote_not_alive_writer_delay.sec == b.autopurge_remote_not_alive_writer_delay.sec &&
           a.autopurge_remote_not_alive_writer_delay.nanosec == b.autopurge_remote_not_alive_writer_delay.nanosec &&
           a.autopurge_remote_virtual_writer_delay.sec == b.autopurge_remote_virtual_writer_delay.sec &&
           a.autopurge_remote_virtual_writer_delay.nanosec == b.autopurge_remote_virtual_writer_delay.nanosec;
}

// Accepts the automatic value and positive delays, and rejects the rest. The flag never changes
// the result; it only decides whether a message is logged. Both messages name
// autopurge_remote_not_alive_writer_delay in their text, so the function can't serve another delay
// as it stands. It is the last link in the chain of the consistency check, so neither message
// appears for a policy that has already failed an earlier rule.
bool autopurgeDelayConsistent(const DDS_Duration_t &d, bool instanceStateConsistency, const char *method) {
    const DDS_Duration_t autoDelay = DDS_DURATION_AUTO;
    // Handled first, so that leaving the delay on automatic returns without the message about a
    // setting that has no effect.
    if (durationEq(d, autoDelay)) {
        return true;
    }
    if (DDS_Duration_isPositive(&d)) {
        if (!instanceStateConsistency) {
            // Logged at local level and not as an exception, because the policy is still valid:
            // the delay is accepted and the caller gets true.
            DDSLog_messageParamString(DDS_LOG_LEVEL_LOCAL, SUBMODULE, method, ZUV_LOG_INCONSISTENT_FAILURE_TEMPLATE,
                                      "Setting non-default value for autopurge_remote_not_alive_writer_delay (sec: %d, "
                                      "nanosec: %u) while Instance State Consistency is disabled will have no effect.",
                                      d.sec, d.nanosec);
        }
        return true;
    }
    // Reached by zero and negative delays, for example sec 0 with nanosec 0. This one makes the
    // whole policy inconsistent, hence the exception level.
    DDSLog_messageParamString(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE, method, ZUV_LOG_INCONSISTENT_FAILURE_TEMPLATE,
                              "autopurge_remote_not_alive_writer_delay (sec: %d, nanosec: %u) is less than or equal "
                              "to zero.",
                              d.sec, d.nanosec);
    return false;
}

using RRL = DDS_DataReaderResourceLimitsQosPolicy;
using PRL = PRESReaderResourceLimitsQosPolicy;

// The counts, in record order, with their core members and XML forms.
enum class Form { Long, Length, TotalInstances };
// Ties one count to its XML name and to the matching members of the two records. Because these are
// pointers to members, one loop can copy in either direction, and swapping two core pointers by
// mistake would still compile, as they share a type. The name also serves as the key that
// FlagMember::follows is matched against.
struct CountMember {
    const char *name;
    DDS_Long RRL::*member;
    int32_t PRL::*core;
    Form form;
};
// The order here is the order of the XML elements, so moving an entry changes the saved text but
// not the conversions. Form::Length marks the counts whose default is DDS_LENGTH_UNLIMITED, and
// Form::Long those with a plain number as default, such as 1024 for max_samples_per_read.
// max_total_instances has a form of its own because it has two further special values that are
// written as words.
constexpr CountMember kCounts[] = {
    {"max_remote_writers", &RRL::max_remote_writers, &PRL::maxRemoteWriters, Form::Length},
    {"max_remote_writers_per_instance", &RRL::max_remote_writers_per_instance, &PRL::maxRemoteWritersPerInstance,
     Form::Length},
    {"max_samples_per_remote_writer", &RRL::max_samples_per_remote_writer, &PRL::maxSamplesPerRemoteWriter,
     Form::Length},
    {"max_infos", &RRL::max_infos, &PRL::maxInfos, Form::Length},
    {"initial_remote_writers", &RRL::initial_remote_writers, &PRL::initialRemoteWriters, Form::Long},
    {"initial_remote_writers_per_instance", &RRL::initial_remote_writers_per_instance,
     &PRL::initialRemoteWritersPerInstance, Form::Long},
    {"initial_infos", &RRL::initial_infos, &PRL::initialInfos, Form::Long},
    {"initial_outstanding_reads", &RRL::initial_outstanding_reads, &PRL::initialOutstandingReads, Form::Long},
    {"max_outstanding_reads", &RRL::max_outstanding_reads, &PRL::maxOutstandingReads, Form::Length},
    {"max_samples_per_read", &RRL::max_samples_per_read, &PRL::maxSamplesPerRead, Form::Long},
    {"max_fragmented_samples", &RRL::max_fragmented_samples, &PRL::maxFragmentedSamples, Form::Long},
    {"initial_fragmented_samples", &RRL::initial_fragmented_samples, &PRL::initialFragmentedSamples, Form::Long},
    {"max_fragmented_samples_per_remote_writer", &RRL::max_fragmented_samples_per_remote_writer,
     &PRL::maxFragmentedSamplesPerRemoteWriter, Form::Long},
    {"max_fragments_per_sample", &RRL::max_fragments_per_sample, &PRL::maxFragmentsPerSample, Form::Length},
    {"max_total_instances", &RRL::max_total_instances, &PRL::maxTotalInstances, Form::TotalInstances},
    {"max_remote_virtual_writers", &RRL::max_remote_virtual_writers, &PRL::maxRemoteVirtualWriters, Form::Length},
    {"initial_remote_virtual_writers", &RRL::initial_remote_virtual_writers, &PRL::initialRemoteVirtualWriters,
     Form::Long},
    {"max_remote_virtual_writers_per_instance", &RRL::max_remote_virtual_writers_per_instance,
     &PRL::maxRemoteVirtualWritersPerInstance, Form::Length},
    {"initial_remote_virtual_writers_per_instance", &RRL::initial_remote_virtual_writers_per_instance,
     &PRL::initialRemoteVirtualWritersPerInstance, Form::Long},
    {"max_remote_writers_per_sample", &RRL::max_remote_writers_per_sample, &PRL::maxRemoteWritersPerSample, Form::Long},
    {"max_query_condition_filters", &RRL::max_query_condition_filters, &PRL::maxQueryConditionFilters, Form::Long},
    {"max_app_ack_response_length", &RRL::max_app_ack_response_length, &PRL::maxAppAckResponseLength, Form::Long},
    {"initial_topic_queries", &RRL::initial_topic_queries, &PRL::initialTopicQueries, Form::Long},
    {"max_topic_queries", &RRL::max_topic_queries, &PRL::maxTopicQueries, Form::Length},
};

// Flags are kept apart from the counts because the public side is a DDS_Boolean and the core side
// an int32_t, so they need a conversion in each direction where counts are simply assigned.
struct FlagMember {
    const char *name;
    DDS_Boolean RRL::*member;
    int32_t PRL::*core;
    const char *follows;  // the count written just before it
};
// Each follows string must equal a name in kCounts exactly. A flag whose string matches no count
// would still be converted to and from the core, but the save loop would never write it. The three
// positions put the flags where the default initializer also has them, between the counts.
constexpr FlagMember kFlags[] = {
    {"disable_fragmentation_support", &RRL::disable_fragmentation_support, &PRL::disableFragmentationSupport,
     "max_samples_per_read"},
    {"dynamically_allocate_fragmented_samples", &RRL::dynamically_allocate_fragmented_samples,
     &PRL::dynamicallyAllocateFragmentedSamples, "max_fragments_per_sample"},
    {"keep_minimum_state_for_instances", &RRL::keep_minimum_state_for_instances, &PRL::keepMinimumStateForInstances,
     "max_app_ack_response_length"},
};

// Writes one count in the form its table entry asks for. The Long and Length forms hand the base
// value to the helper, while TotalInstances settles the comparison with the base itself.
void saveCount(const CountMember &c, const RRL *self, const RRL *base, ZUVXMLSaveContext *ctx) {
    const DDS_Long v = self->*c.member;
    const DDS_Long *b = baseOf(base, c.member);
    switch (c.form) {
        case Form::Long: DDS_XMLHelper_save_long(c.name, v, b, DDS_BOOLEAN_FALSE, ctx); break;
        case Form::Length: DDS_XMLHelper_save_length(c.name, v, b, DDS_BOOLEAN_FALSE, ctx); break;
        case Form::TotalInstances:
            // Compared here as numbers, because the value may be written as a word below and the
            // string helper could not be given a numeric base. An equal base value writes nothing;
            // a null base leads to a write whatever the value is. The calls below pass null as
            // base since the question is already decided.
            if (b != nullptr && *b == v) {
                break;
            }
            // The special values are written by name, so a policy with
            // DDS_AUTO_MAX_TOTAL_INSTANCES shows AUTO_MAX_TOTAL_INSTANCES in the XML and not its
            // number. Other values, such as 500, go through the length helper.
            if (v == DDS_AUTO_MAX_TOTAL_INSTANCES) {
                DDS_XMLHelper_save_string(c.name, "AUTO_MAX_TOTAL_INSTANCES", nullptr, DDS_BOOLEAN_FALSE, ctx);
            } else if (v == DDS_LENGTH_AUTO) {
                DDS_XMLHelper_save_string(c.name, "LENGTH_AUTO", nullptr, DDS_BOOLEAN_FALSE, ctx);
            } else {
                DDS_XMLHelper_save_length(c.name, v, nullptr, DDS_BOOLEAN_FALSE, ctx);
            }
            break;
    }
}

}  // namespace

extern "C" {

// The initializer is positional, so its order must follow the declaration of the record; inserting
// a value in the wrong place would shift the later ones, often without a compile error because
// most are integers. The values also have to satisfy the consistency check below: 4 initial and
// 256 per-writer fragmented samples both stay within the 1024 of max_fragmented_samples, and the
// initial counts of 2 pass because their maxima are unlimited.
const DDS_DataReaderResourceLimitsQosPolicy DDS_DATA_READER_RESOURCE_LIMITS_QOS_POLICY_DEFAULT = {
    DDS_LENGTH_UNLIMITED,  // max_remote_writers
    DDS_LENGTH_UNLIMITED,  // max_remote_writers_per_instance
    DDS_LENGTH_UNLIMITED,  // max_samples_per_remote_writer
    DDS_LENGTH_UNLIMITED,  // max_infos
    2,                     // initial_remote_writers
    2,                     // initial_remote_writers_per_instance
    32,                    // initial_infos
    2,                     // initial_outstanding_reads
    DDS_LENGTH_UNLIMITED,  // max_outstanding_reads
    1024,                  // max_samples_per_read
    DDS_BOOLEAN_FALSE,     // disable_fragmentation_support
    1024,                  // max_fragmented_samples
    4,                     // initial_fragmented_samples
    256,                   // max_fragmented_samples_per_remote_writer
    DDS_LENGTH_UNLIMITED,  // max_fragments_per_sample
    DDS_BOOLEAN_TRUE,      // dynamically_allocate_fragmented_samples
    DDS_AUTO_MAX_TOTAL_INSTANCES,
    DDS_LENGTH_UNLIMITED,  // max_remote_virtual_writers
    2,                     // initial_remote_virtual_writers
    DDS_LENGTH_UNLIMITED,  // max_remote_virtual_writers_per_instance
    2,                     // initial_remote_virtual_writers_per_instance
    3,                     // max_remote_writers_per_sample
    4,                     // max_query_condition_filters
    1,                     // max_app_ack_response_length
    DDS_BOOLEAN_TRUE,      // keep_minimum_state_for_instances
    1,                     // initial_topic_queries
    DDS_LENGTH_UNLIMITED,  // max_topic_queries
    {DDS_AUTO_COUNT, DDS_AUTO_COUNT, DDS_AUTO_COUNT},
    {DDS_NO_INSTANCE_REMOVAL, DDS_EMPTY_INSTANCE_REMOVAL, DDS_EMPTY_INSTANCE_REMOVAL},
    DDS_DURATION_AUTO_INITIALIZER,
    DDS_DURATION_INFINITE_INITIALIZER,
};

// Overwrites the whole record by assignment, so self needs no earlier initialization, and changes
// made to it before the call are lost.
void DDS_DataReaderResourceLimitsQosPolicy_get_default(DDS_DataReaderResourceLimitsQosPolicy *self) {
    *self = DDS_DATA_READER_RESOURCE_LIMITS_QOS_POLICY_DEFAULT;
}

// readerLimitsEq takes references, so null arguments have to be dealt with by the wrapper before
// it is called.
DDS_Boolean DDS_DataReaderResourceLimitsQosPolicy_equals(const DDS_DataReaderResourceLimitsQosPolicy *left,
                                                         const DDS_DataReaderResourceLimitsQosPolicy *right) {
    return nullSafeEquals(left, right, readerLimitsEq);
}

// Checks the ranges of single limits and the relations between them. The policy pointer is
// dereferenced at once and must not be null. instance_state_consistency is only passed on to the
// delay check, where it affects logging and not the answer.
DDS_Boolean DDS_DataReaderResourceLimitsQosPolicy_is_consistentI(const DDS_DataReaderResourceLimitsQosPolicy *s,
                                                                 DDS_Boolean instance_state_consistency) {
    Rules r(__func__);
    // The rules are joined by &&, so the first failure ends the check and later ones go
    // unreported. A negative maximum sets no bound: initial_remote_writers 5 passes with an
    // unlimited max_remote_writers but fails with 4. A per-instance maximum may itself be
    // unlimited beside a finite total, yet a finite one must fit: 20 per instance against 10 in
    // total fails. The fragmented sample rules have no unlimited case, so a max_fragmented_samples
    // of 0 forces both the initial and the per-writer count to 0.
    const bool ok =
        r.count(s->max_remote_writers, 1, 1000000, true, "max_remote_writers") &&
        r.count(s->max_remote_writers_per_instance, 1, 1024, true, "max_remote_writers_per_instance") &&
        r.pair(s->max_remote_writers < 0 || s->max_remote_writers_per_instance == DDS_LENGTH_UNLIMITED ||
                   s->max_remote_writers_per_instance <= s->max_remote_writers,
               "max_remote_writers_per_instance", "max_remote_writers") &&
        r.count(s->max_samples_per_remote_writer, 1, 5000000, true, "max_samples_per_remote_writer") &&
        r.count(s->max_infos, 1, 5000000, true, "max_info") &&
        r.count(s->initial_remote_writers, 1, 1000000, false, "initial_remote_writers") &&
        r.pair(withinMax(s->initial_remote_writers, s->max_remote_writers), "initial_remote_writers",
               "max_remote_writers") &&
        r.count(s->initial_remote_writers_per_instance, 1, 1024, false, "initial_remote_writers_per_instance") &&
        r.pair(withinMax(s->initial_remote_writers_per_instance, s->max_remote_writers_per_instance),
               "initial_remote_writers_per_instance", "max_remote_writers_per_instance") &&
        r.count(s->initial_infos, 1, 1000000, false, "initial_infos") &&
        r.pair(withinMax(s->initial_infos, s->max_infos), "initial_infos", "max_infos") &&
        r.count(s->max_outstanding_reads, 1, 65536, true, "max_outstanding_reads") &&
        r.count(s->initial_outstanding_reads, 1, 65536, false, "initial_outstanding_reads") &&
        r.pair(withinMax(s->initial_outstanding_reads, s->max_outstanding_reads), "initial_outstanding_reads",
               "max_outstanding_reads") &&
        r.count(s->max_samples_per_read, 1, 65536, false, "max_samples_per_read") &&
        r.count(s->max_fragmented_samples, 0, 1000000, false, "max_fragmented_samples") &&
        r.pair(s->initial_fragmented_samples >= 0 && s->initial_fragmented_samples <= s->max_fragmented_samples,
               "initial_fragmented_samples", "max_fragmented_samples") &&
        r.pair(s->max_fragmented_samples_per_remote_writer >= 0 &&
                   s->max_fragmented_samples_per_remote_writer <= s->max_fragmented_samples,
               "max_fragmented_samples_per_remote_writer", "max_fragmented_samples") &&
        r.check(s->max_fragments_per_sample != 0, "max_fragments_per_sample") &&
        r.check(s->max_total_instances >= DDS_LENGTH_AUTO, "max_total_instances") &&
        r.count(s->max_remote_virtual_writers, 1, 1000000, true, "max_remote_virtual_writers") &&
        r.count(s->initial_remote_virtual_writers, 1, 1000000, false, "initial_remote_virtual_writers") &&
        r.count(s->max_remote_virtual_writers_per_instance, 1, 1024, true, "max_remote_virtual_writers_per_instance") &&
        r.count(s->initial_remote_virtual_writers_per_instance, 1, 1024, false,
                "initial_remote_virtual_writers_per_instance") &&
        r.pair(withinMax(s->initial_remote_virtual_writers_per_instance, s->max_remote_virtual_writers_per_instance),
               "initial_remote_virtual_writers_per_instance", "max_remote_virtual_writers_per_instance") &&
        r.pair(s->max_remote_virtual_writers < 0 ||
                   s->max_remote_virtual_writers_per_instance == DDS_LENGTH_UNLIMITED ||
                   s->max_remote_virtual_writers_per_instance <= s->max_remote_virtual_writers,
               "max_remote_virtual_writers_per_instance", "max_remote_virtual_writers") &&
        r.count(s->max_query_condition_filters, 0, 32, false, "max_query_condition_filters") &&
        r.count(s->max_remote_writers_per_sample, 1, 1024, false, "max_remote_writers_per_sample") &&
        r.pair(withinMax(s->max_remote_writers_per_sample, s->max_remote_writers), "max_remote_writers_per_sample",
               "max_remote_writers") &&
        r.count(s->max_app_ack_response_length, 0, 32768, false, "max_app_ack_response_length") &&
        r.count(s->max_topic_queries, 1, 1000000, true, "max_topic_queries") &&
        r.count(s->initial_topic_queries, 1, 1000000, false, "initial_topic_queries") &&
        r.pair(withinMax(s->initial_topic_queries, s->max_topic_queries), "initial_topic_queries",
               "max_topic_queries") &&
        r.check(DDS_AllocationSettings_is_consistentI(&s->shmem_ref_transfer_mode_attached_segment_allocation) != 0,
                "shmem_ref_transfer_mode_attached_segment_allocation") &&
        r.check(DDS_DataReaderResourceLimitsInstanceReplacementSettings_is_consistent(&s->instance_replacement) != 0,
                "instance_replacement") &&
        autopurgeDelayConsistent(s->autopurge_remote_not_alive_writer_delay, instance_state_consistency != 0, __func__);
    return toBoolean(ok);
}

// Fills the core policy from the public one. Only the members reached through the tables and the
// assignments below are written, so other content of dst stays as it was. Nothing is validated
// here; the values are taken as they are.
void DDS_DataReaderResourceLimitsQosPolicy_to_presentation_qos_policy(const RRL *self, PRL *dst) {
    // Counts are copied unchanged, special values included: DDS_LENGTH_UNLIMITED or
    // DDS_AUTO_MAX_TOTAL_INSTANCES reaches the core as the same number and is not resolved to a
    // real limit on the way.
    for (const CountMember &c : kCounts) {
        dst->*c.core = self->*c.member;
    }
    for (const FlagMember &f : kFlags) {
        dst->*f.core = boolToCore(self->*f.member);
    }
    DDS_AllocationSettings_to_reda_growth_property(&self->shmem_ref_transfer_mode_attached_segment_allocation,
                                                   &dst->shmemRefTransferModeAttachedSegmentAllocation, 1);
    // The nested replacement settings are flattened into three separate core members. They are in
    // neither table, so this block and its counterpart in the opposite conversion have to be
    // changed together.
    dst->aliveInstanceRemoval = self->instance_replacement.alive_instance_removal;
    dst->disposedInstanceRemoval = self->instance_replacement.disposed_instance_removal;
    dst->noWritersInstanceRemoval = self->instance_replacement.no_writers_instance_removal;
    // The delays change from seconds and nanoseconds to NTP time, so they need a conversion call
    // and can't share the plain copy of the counts.
    DDS_Duration_to_ntp_time(&self->autopurge_remote_not_alive_writer_delay, &dst->autopurgeRemoteNotAliveWriterDelay);
    DDS_Duration_to_ntp_time(&self->autopurge_remote_virtual_writer_delay, &dst->autopurgeRemoteVirtualWriterDelay);
}

// The reverse of the conversion above, walking the same tables, so a count or flag added there is
// carried both ways at once. The members handled outside the loops must be matched by hand with
// the other function, or a round trip would lose them.
void DDS_DataReaderResourceLimitsQosPolicy_from_presentation_qos_policy(RRL *self, const PRL *src) {
    for (const CountMember &c : kCounts) {
        self->*c.member = src->*c.core;
    }
    for (const FlagMember &f : kFlags) {
        self->*f.member = boolFromCore(src->*f.core);
    }
    // The public policy is the first argument here too, although it is now the destination.
    DDS_AllocationSettings_from_reda_growth_property(&self->shmem_ref_transfer_mode_attached_segment_allocation,
                                                     &src->shmemRefTransferModeAttachedSegmentAllocation, 1);
    // The core member is not declared with the public enum, so the way back needs an explicit
    // cast. The cast checks nothing: the number arrives in the policy as the core held it.
    self->instance_replacement.alive_instance_removal =
        static_cast<DDS_DataReaderInstanceRemovalKind>(src->aliveInstanceRemoval);
    self->instance_replacement.disposed_instance_removal =
        static_cast<DDS_DataReaderInstanceRemovalKind>(src->disposedInstanceRemoval);
    self->instance_replacement.no_writers_instance_removal =
        static_cast<DDS_DataReaderInstanceRemovalKind>(src->noWritersInstanceRemoval);
    DDS_Duration_from_ntp_time(&self->autopurge_remote_not_alive_writer_delay,
                               &src->autopurgeRemoteNotAliveWriterDelay);
    DDS_Duration_from_ntp_time(&self->autopurge_remote_virtual_writer_delay, &src->autopurgeRemoteVirtualWriterDelay);
}

// Writes the policy as one XML element with its members inside. base supplies the values to
// compare with and may be null, in which case baseOf has no record to point into.
void DDS_DataReaderResourceLimitsQosPolicy_save(const RRL *self, const RRL *base, ZUVXMLSaveContext *context) {
    // The lambda turns the two pointers into the references that readerLimitsEq expects. elem
    // stays alive until the function returns, so the member saves below all run within its
    // lifetime.
    SaveElement elem("reader_resource_limits", self, base, context,
                     [](const RRL *a, const RRL *b) { return readerLimitsEq(*a, *b); });
    // A false element means that there is nothing to write inside it, so the members are skipped
    // altogether.
    if (!elem) {
        return;
    }
    for (const CountMember &c : kCounts) {
        saveCount(c, self, base, context);
        // After each count the flags are searched for one that belongs right behind it: once
        // max_samples_per_read is written, disable_fragmentation_support follows, and for most
        // counts no flag matches. This keeps the flags in their place in the record without mixing
        // the two member types in one table.
        for (const FlagMember &f : kFlags) {
            // Compares the characters and not the pointers, since two equal string literals need
            // not share an address.
            if (std::strcmp(f.follows, c.name) == 0) {
                DDS_XMLHelper_save_bool(f.name, self->*f.member, baseOf(base, f.member), DDS_BOOLEAN_FALSE, context);
            }
        }
    }
    // From here on the XML order differs from the default initializer, which has the allocation
    // settings and the instance replacement before the two delays. Reordering these calls would
    // change the saved text.
    DDS_Duration_save("autopurge_remote_not_alive_writer_delay", &self->autopurge_remote_not_alive_writer_delay,
                      baseOf(base, &RRL::autopurge_remote_not_alive_writer_delay), DDS_BOOLEAN_FALSE, context);
    DDS_Duration_save("autopurge_remote_virtual_writer_delay", &self->autopurge_remote_virtual_writer_delay,
                      baseOf(base, &RRL::autopurge_remote_virtual_writer_delay), DDS_BOOLEAN_FALSE, context);
    // Nested settings get a pointer to their own part of the base, so their helper can compare
    // them member by member.
    DDS_AllocationSettings_save("shmem_ref_transfer_mode_attached_segment_allocation",
                                &self->shmem_ref_transfer_mode_attached_segment_allocation,
                                baseOf(base, &RRL::shmem_ref_transfer_mode_attached_segment_allocation), context);
    DDS_DataReaderResourceLimitsInstanceReplacementSettings_save(&self->instance_replacement,
                                                                 baseOf(base, &RRL::instance_replacement), context);
}

}  // extern "C"
