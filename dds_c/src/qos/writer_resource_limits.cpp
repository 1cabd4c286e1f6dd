// The data writer's resource limits: default, equality, consistency, core
// conversions and saving.
#include "dds_c/dds_c_policy_extension.h"
#include "qolvcore/pres_qos_extension.h"
#include "qos/policy_convention.h"
#include "qos/policy_rules.h"

// Handles one flat record of writer limits: it supplies defaults, compares two records, checks
// ranges and pairs, copies to and from the core's record and writes the record out as XML. One
// field-by-field comparison serves both the public equality call and the saving code. Conversion
// to the core also needs the writer's sample limits, because the automatic counts of the
// loaned-sample pool become plain numbers there, and the way back sees just those numbers. The
// functions keep no state between calls, but the conversions do not run the consistency check
// themselves.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

using WRL = DDS_DataWriterResourceLimitsQosPolicy;

// Gives saveEnum the text for a replacement kind. A kind added to the enumeration needs a row
// here, and also a look at the bound passed to mapKind in both conversions, which is the
// ALIVE_OR_DISPOSED kind today.
constexpr EnumName kReplacementKinds[] = {
    {DDS_UNREGISTERED_INSTANCE_REPLACEMENT, "UNREGISTERED_INSTANCE_REPLACEMENT", nullptr},
    {DDS_ALIVE_INSTANCE_REPLACEMENT, "ALIVE_INSTANCE_REPLACEMENT", nullptr},
    {DDS_DISPOSED_INSTANCE_REPLACEMENT, "DISPOSED_INSTANCE_REPLACEMENT", nullptr},
    {DDS_ALIVE_THEN_DISPOSED_INSTANCE_REPLACEMENT, "ALIVE_THEN_DISPOSED_INSTANCE_REPLACEMENT", nullptr},
    {DDS_DISPOSED_THEN_ALIVE_INSTANCE_REPLACEMENT, "DISPOSED_THEN_ALIVE_INSTANCE_REPLACEMENT", nullptr},
    {DDS_ALIVE_OR_DISPOSED_INSTANCE_REPLACEMENT, "ALIVE_OR_DISPOSED_INSTANCE_REPLACEMENT", nullptr},
};

// Covers the same fields as the default initializer below. A new field has to be added here too;
// otherwise two records that differ just in that field compare equal, and the saving code is told
// that nothing differs. The nested allocation settings go through their own function because a
// plain struct has no built-in equality operator.
bool writerLimitsEq(const WRL &a, const WRL &b) {
    return a.initial_concurrent_blocking_threads == b.initial_concurrent_blocking_threads &&
           a.max_concurrent_blocking_threads == b.max_concurrent_blocking_threads &&
           a.max_remote_reader_filters == b.max_remote_reader_filters && a.initial_batches == b.initial_batches &&
           a.max_batches == b.max_batches && a.cookie_max_length == b.cookie_max_length &&
           a.instance_replacement == b.instance_replacement && a.replace_empty_instances == b.replace_empty_instances &&
           a.autoregister_instances == b.autoregister_instances &&
           a.initial_virtual_writers == b.initial_virtual_writers && a.max_virtual_writers == b.max_virtual_writers &&
           a.max_remote_readers == b.max_remote_readers &&
           a.max_app_ack_remote_readers == b.max_app_ack_remote_readers &&
           a.initial_active_topic_queries == b.initial_active_topic_queries &&
           a.max_active_topic_queries == b.max_active_topic_queries &&
           DDS_AllocationSettings_equalsI(&a.writer_loaned_sample_allocation, &b.writer_loaned_sample_allocation) &&
           a.initialize_writer_loaned_sample == b.initialize_writer_loaned_sample;
}

// A maximum that, when not negative, must not be below its initial count.
bool notBelow(DDS_Long max, DDS_Long initial) { return max < 0 || max >= initial; }

// The loaned-sample pool: automatic counts follow the writer's sample limits
// (one more sample than the writer's own, for the loan in progress).
REDAFastBufferPoolGrowthProperty resolveLoanedSamples(const DDS_AllocationSettings &a,
                                                      const DDS_ResourceLimitsQosPolicy &limits) {
    // Value initialization zeroes the structure, so a member that is not assigned below is zero
    // rather than indeterminate.
    REDAFastBufferPoolGrowthProperty g{};
    // The extra sample is added just for the automatic count; an explicit count is taken as it
    // stands. With initial_samples of 32, automatic gives 33, while an explicit 32 stays 32.
    g.initial = a.initial_count == DDS_AUTO_COUNT ? limits.initial_samples + 1 : a.initial_count;
    if (a.max_count == DDS_AUTO_COUNT) {
        // Unlimited is a negative marker, not a quantity, so it is passed through before the
        // addition. Adding one to it would turn "no limit" into a small number. A finite
        // max_samples of 256 gives 257.
        g.maximal = limits.max_samples == DDS_LENGTH_UNLIMITED ? DDS_LENGTH_UNLIMITED : limits.max_samples + 1;
    } else {
        g.maximal = a.max_count;
    }
    // This step must follow the two above, because it compares the resolved initial and maximal
    // values and not the raw settings.
    if (a.incremental_count == DDS_AUTO_COUNT) {
        // A pool whose initial size is already its maximum has nothing to grow by, so its
        // increment is 0. Otherwise it grows by its initial size. Sample limits of 32 and 256 give
        // 33, 257 and an increment of 33; limits of 32 and 32 give 33, 33 and 0.
        g.increment = g.initial == g.maximal ? 0 : g.initial;
    } else {
        g.increment = a.incremental_count;
    }
    return g;
}

}  // namespace

extern "C" {

// The initializer is positional, so its order must match the declaration of the struct.
// Neighbouring entries often share a type, and two swapped values would still compile.
const DDS_DataWriterResourceLimitsQosPolicy DDS_DATA_WRITER_RESOURCE_LIMITS_QOS_POLICY_DEFAULT = {
    1,                                      // initial_concurrent_blocking_threads
    DDS_LENGTH_UNLIMITED,                   // max_concurrent_blocking_threads
    DDS_LENGTH_UNLIMITED,                   // max_remote_reader_filters
    8,                                      // initial_batches
    DDS_LENGTH_UNLIMITED,                   // max_batches
    DDS_LENGTH_UNLIMITED,                   // cookie_max_length
    DDS_UNREGISTERED_INSTANCE_REPLACEMENT,  // instance_replacement
    DDS_BOOLEAN_FALSE,                      // replace_empty_instances
    DDS_BOOLEAN_FALSE,                      // autoregister_instances
    1,                                      // initial_virtual_writers
    DDS_LENGTH_UNLIMITED,                   // max_virtual_writers
    DDS_LENGTH_UNLIMITED,                   // max_remote_readers
    DDS_LENGTH_UNLIMITED,                   // max_app_ack_remote_readers
    1,                                      // initial_active_topic_queries
    DDS_LENGTH_UNLIMITED,                   // max_active_topic_queries
    {DDS_AUTO_COUNT, DDS_AUTO_COUNT, DDS_AUTO_COUNT},
    DDS_BOOLEAN_FALSE,  // initialize_writer_loaned_sample
};

void DDS_DataWriterResourceLimitsQosPolicy_get_default(WRL *self) {
    *self = DDS_DATA_WRITER_RESOURCE_LIMITS_QOS_POLICY_DEFAULT;
}

// There is nothing to release: the record consists of numbers, flags, one enumerator and the
// nested counts, and get_default fills it by plain assignment.
void DDS_DataWriterResourceLimitsQosPolicy_finalize(WRL *) {}

DDS_Boolean DDS_DataWriterResourceLimitsQosPolicy_equals(const WRL *left, const WRL *right) {
    // writerLimitsEq takes references, so the pointers have to be dealt with before it is called;
    // the wrapper stands between the two for that reason.
    return nullSafeEquals(left, right, writerLimitsEq);
}

// The record must not be null, since its fields are read at once. Nothing is changed, so a failed
// check leaves the caller's values as they were.
DDS_Boolean DDS_DataWriterResourceLimitsQosPolicy_is_consistentI(const WRL *s) {
    Rules r(__func__);
    // The rules are joined with &&, so checking stops at the first one that fails and later fields
    // are not looked at. notBelow accepts a negative maximum whatever the initial count is. With
    // initial_batches of 8, a max_batches of 4 fails the pair, 8 passes, and so does the unlimited
    // default. Because a negative maximum passes there, the maximum still gets its own range rule.
    const bool ok =
        r.count(s->initial_concurrent_blocking_threads, 1, 10000, false, "initial_concurrent_blocking_threads") &&
        r.pair(notBelow(s->max_concurrent_blocking_threads, s->initial_concurrent_blocking_threads),
               "max_concurrent_blocking_threads", "initial_concurrent_blocking_threads") &&
        r.count(s->max_concurrent_blocking_threads, 1, 10000, true, "max_concurrent_blocking_threads") &&
        r.count(s->max_remote_reader_filters, 0, 2147483645, true, "max_remote_reader_filters") &&
        r.count(s->initial_batches, 1, 100000000, false, "initial_batches") &&
        r.pair(notBelow(s->max_batches, s->initial_batches), "max_batches", "initial_batches") &&
        r.count(s->max_batches, 1, 100000000, true, "max_batches") &&
        r.count(s->initial_virtual_writers, 1, 1000000, true, "initial_virtual_writers") &&
        r.count(s->max_virtual_writers, 1, 1000000, true, "max_virtual_writers") &&
        r.count(s->max_remote_readers, 1, 1000000, true, "max_remote_readers") &&
        r.count(s->max_app_ack_remote_readers, 1, 1000000, true, "max_app_ack_remote_readers") &&
        r.count(s->max_active_topic_queries, 1, 1000000, true, "max_active_topic_queries") &&
        r.count(s->initial_active_topic_queries, 1, 1000000, false, "initial_active_topic_queries") &&
        r.pair(s->max_active_topic_queries < 0 || s->initial_active_topic_queries <= s->max_active_topic_queries,
               "max_active_topic_queries", "initial_active_topic_queries") &&
        r.check(DDS_AllocationSettings_is_consistentI(&s->writer_loaned_sample_allocation) != 0,
                "writer_loaned_sample_allocation");
    return toBoolean(ok);
}

// All three pointers are dereferenced without a test. The limits must be those of the same writer,
// since the loaned-sample counts are worked out from them.
DDS_ReturnCode_t DDS_DataWriterResourceLimitsQosPolicy_to_presentation_qos_policy(
    const WRL *self, PRESWriterResourceLimitsQosPolicy *dst, const DDS_ResourceLimitsQosPolicy *limits) {
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    dst->initialConcurrentBlockingThreads = self->initial_concurrent_blocking_threads;
    dst->maxConcurrentBlockingThreads = self->max_concurrent_blocking_threads;
    dst->maxRemoteReaderFilters = self->max_remote_reader_filters;
    dst->initialBatches = self->initial_batches;
    dst->maxBatches = self->max_batches;
    dst->cookieMaxLength = self->cookie_max_length;
    // An unexpected kind does not end the conversion: the result is kept in rc, the remaining
    // fields are still filled in, and rc is returned at the end. The caller must therefore look at
    // the return code and not at how complete dst seems. The method name is captured from outside
    // because __func__ inside the lambda would name the lambda's own operator.
    rc = mapKind(self->instance_replacement, PRES_ALIVE_OR_DISPOSED_INSTANCE_REPLACEMENT, &dst->instanceReplacement,
                 [method = __func__] {
                     DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s,
                                      "unexpected DataWriterResourceLimitsInstanceReplacementKind");
                 });
    dst->replaceEmptyInstances = boolToCore(self->replace_empty_instances);
    dst->autoregisterInstances = boolToCore(self->autoregister_instances);
    dst->initialVirtualWriters = self->initial_virtual_writers;
    dst->maxVirtualWriters = self->max_virtual_writers;
    dst->maxRemoteReaders = self->max_remote_readers;
    dst->maxAppAckRemoteReaders = self->max_app_ack_remote_readers;
    dst->initialActiveTopicQueries = self->initial_active_topic_queries;
    dst->maxActiveTopicQueries = self->max_active_topic_queries;
    // Automatic counts end here. The core receives numbers, so a later change of the sample limits
    // does not reach this pool setting unless the conversion is run again.
    dst->writerLoanedSampleAllocation = resolveLoanedSamples(self->writer_loaned_sample_allocation, *limits);
    return rc;
}

// Overwrites self field by field, and goes on after an unexpected replacement kind, so on an error
// return self holds a mixture of new values and its previous instance_replacement.
DDS_ReturnCode_t DDS_DataWriterResourceLimitsQosPolicy_from_presentation_qos_policy(
    WRL *self, const PRESWriterResourceLimitsQosPolicy *src) {
    self->initial_concurrent_blocking_threads = src->initialConcurrentBlockingThreads;
    self->max_concurrent_blocking_threads = src->maxConcurrentBlockingThreads;
    self->max_remote_reader_filters = src->maxRemoteReaderFilters;
    self->initial_batches = src->initialBatches;
    self->max_batches = src->maxBatches;
    self->cookie_max_length = src->cookieMaxLength;
    // mapKind writes through a DDS_Long here, hence the local variable and the cast to the
    // enumeration further down.
    DDS_Long kind = 0;
    const DDS_ReturnCode_t rc =
        mapKind(src->instanceReplacement, DDS_ALIVE_OR_DISPOSED_INSTANCE_REPLACEMENT, &kind, [method = __func__] {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "unexpected PRESInstanceReplacementPolicy kind");
        });
    // The assignment depends on success, so that the initial 0 in kind is not taken for a real
    // replacement kind after a failed mapping.
    if (rc == DDS_RETCODE_OK) {
        self->instance_replacement = static_cast<DDS_DataWriterResourceLimitsInstanceReplacementKind>(kind);
    }
    self->replace_empty_instances = boolFromCore(src->replaceEmptyInstances);
    self->autoregister_instances = boolFromCore(src->autoregisterInstances);
    self->initial_virtual_writers = src->initialVirtualWriters;
    self->max_virtual_writers = src->maxVirtualWriters;
    self->max_remote_readers = src->maxRemoteReaders;
    self->max_app_ack_remote_readers = src->maxAppAckRemoteReaders;
    self->initial_active_topic_queries = src->initialActiveTopicQueries;
    self->max_active_topic_queries = src->maxActiveTopicQueries;
    // The source holds resolved numbers, so a count that was automatic before the conversion to
    // the core can no longer be told from one that was set explicitly.
    DDS_AllocationSettings_from_reda_growth_property(&self->writer_loaned_sample_allocation,
                                                     &src->writerLoanedSampleAllocation, 1);
    return rc;
}

void DDS_DataWriterResourceLimitsQosPolicy_save(const WRL *self, const WRL *base, DDS_Boolean print_private,
                                                ZUVXMLSaveContext *context) {
    // The comparison is wrapped in a lambda because SaveElement is given a function on pointers,
    // while writerLimitsEq takes references.
    SaveElement elem("writer_resource_limits", self, base, context,
                     [](const WRL *a, const WRL *b) { return writerLimitsEq(*a, *b); });
    if (!elem) {
        return;
    }
    const DDS_Boolean no = DDS_BOOLEAN_FALSE;
    DDS_XMLHelper_save_long("initial_concurrent_blocking_threads", self->initial_concurrent_blocking_threads,
                            baseOf(base, &WRL::initial_concurrent_blocking_threads), no, context);
    DDS_XMLHelper_save_length("max_concurrent_blocking_threads", self->max_concurrent_blocking_threads,
                              baseOf(base, &WRL::max_concurrent_blocking_threads), no, context);
    DDS_XMLHelper_save_long("max_remote_reader_filters", self->max_remote_reader_filters,
                            baseOf(base, &WRL::max_remote_reader_filters), no, context);
    DDS_XMLHelper_save_long("initial_batches", self->initial_batches, baseOf(base, &WRL::initial_batches), no, context);
    DDS_XMLHelper_save_length("max_batches", self->max_batches, baseOf(base, &WRL::max_batches), no, context);
    // Without print_private the cookie length appears just when it departs from unlimited: a value
    // of 64 is written, the default is left out. It is also the one call here that passes true
    // where the neighbouring calls pass the constant no.
    if (print_private || self->cookie_max_length != DDS_LENGTH_UNLIMITED) {
        DDS_XMLHelper_save_length("cookie_max_length", self->cookie_max_length, baseOf(base, &WRL::cookie_max_length),
                                  DDS_BOOLEAN_TRUE, context);
    }
    DDS_XMLHelper_save_bool("replace_empty_instances", self->replace_empty_instances,
                            baseOf(base, &WRL::replace_empty_instances), no, context);
    DDS_XMLHelper_save_bool("autoregister_instances", self->autoregister_instances,
                            baseOf(base, &WRL::autoregister_instances), no, context);
    // The base record may be absent, so its address is taken after a null test. The enumeration
    // has its own base helper because it is saved by name through the table above.
    if (!saveEnum(elem, "instance_replacement", kReplacementKinds, self->instance_replacement,
                  base != nullptr ? enumBase(&base->instance_replacement) : nullptr, __func__)) {
        // A kind that cannot be saved ends the function, so the fields handled below are then
        // missing from the output while those above have been written.
        return;
    }
    DDS_XMLHelper_save_long("initial_virtual_writers", self->initial_virtual_writers,
                            baseOf(base, &WRL::initial_virtual_writers), no, context);
    DDS_XMLHelper_save_length("max_virtual_writers", self->max_virtual_writers, baseOf(base, &WRL::max_virtual_writers),
                              no, context);
    DDS_XMLHelper_save_length("max_remote_readers", self->max_remote_readers, baseOf(base, &WRL::max_remote_readers),
                              no, context);
    DDS_XMLHelper_save_length("max_app_ack_remote_readers", self->max_app_ack_remote_readers,
                              baseOf(base, &WRL::max_app_ack_remote_readers), no, context);
    DDS_XMLHelper_save_long("initial_active_topic_queries", self->initial_active_topic_queries,
                            baseOf(base, &WRL::initial_active_topic_queries), no, context);
    DDS_XMLHelper_save_long("max_active_topic_queries", self->max_active_topic_queries,
                            baseOf(base, &WRL::max_active_topic_queries), no, context);
    DDS_AllocationSettings_save("writer_loaned_sample_allocation", &self->writer_loaned_sample_allocation,
                                baseOf(base, &WRL::writer_loaned_sample_allocation), context);
    DDS_XMLHelper_save_bool("initialize_writer_loaned_sample", self->initialize_writer_loaned_sample,
                            baseOf(base, &WRL::initialize_writer_loaned_sample), no, context);
}

}  // extern "C"
