// The participant's thread policies: event, receiver pool and database.
#include "dds_c/dds_c_participant_threads.h"
#include "qos/policy_convention.h"
#include "qos/policy_rules.h"
#include "qos/thread_property.h"
#include "qolvcore/event_database.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_qos_participant.h"

// Implements the event, receiver pool and database policies: life cycle, comparison, consistency,
// XML save and conversion to and from the core's records. Each policy embeds a thread record with
// a CPU list, so the shared templates treat that record apart from the plain members, which are
// simply assigned. A policy has to be initialized before get_default or copy is used on it, since
// both keep its existing thread record, and finalize releases only that record. The conversions
// write straight into core fields, and where thread settings are involved their result code
// becomes the result. The database policy is split over two core records.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

// The default mask of the event and receiver pool threads; the database thread gets the stdio bit
// only.
constexpr DDS_ThreadSettingsKindMask kFloatingPointStdio =
    DDS_THREAD_SETTINGS_FLOATING_POINT | DDS_THREAD_SETTINGS_STDIO;

// Writes the plain members of defaults over self, keeping self's thread
// record (and its CPU list) in place: the thread gets its own default.
template <class P>
void assignKeepingThread(P *self, const P &values) {
    // Plain assignment of the policy would also overwrite the thread record, losing self's CPU
    // list and leaving self sharing the one in values. The saved record is put back for that
    // reason.
    DDS_ThreadSettings_t thread = self->thread;
    *self = values;
    // The thread in values is ignored, so each caller has to set or copy the thread settings
    // itself afterwards.
    self->thread = thread;
}

// For storage that holds no valid policy yet: it assigns everything without saving the old thread
// record, so using it on a live policy would drop that record's CPU list.
template <class P>
void initializePolicy(P *self, const P &defaults) {
    *self = defaults;
    // Has to follow the assignment, which has just replaced the thread with the empty one from the
    // defaults.
    DDS_ThreadSettings_t_initialize(&self->thread);
}

// For a policy that is already initialized, because the thread record it keeps must be valid.
template <class P>
void defaultPolicy(P *self, const P &defaults, DDS_ThreadSettingsKindMask mask) {
    assignKeepingThread(self, defaults);
    DDS_ThreadSettings_get_default(&self->thread);
    // Mask and priority are set after the thread's general defaults so that these values win.
    self->thread.mask = mask;
    self->thread.priority = DDS_THREAD_SETTINGS_PRIORITY_DEFAULT;
}

// Returns self on success and null on failure, with the reason logged under the calling function's
// name.
template <class P>
P *copyPolicy(P *self, const P *src, const char *method) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    if (src == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "src");
        return nullptr;
    }
    // The plain members change before the thread is copied, so a failed thread copy leaves self
    // with src's plain values and not a complete copy.
    assignKeepingThread(self, *src);
    // The thread goes through its own copy function, because assigning the record would make both
    // policies refer to one CPU list.
    if (DDS_ThreadSettings_t_copy(&self->thread, &src->thread) == nullptr) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_COPY_FAILURE_s, "thread_settings");
        return nullptr;
    }
    return self;
}

// Also decides whether a save has anything to write, so a member added to the policy must be added
// here too, or a difference in it alone would go unsaved. The same holds for the two comparisons
// below.
bool eventEq(const DDS_EventQosPolicy &a, const DDS_EventQosPolicy &b) {
    return a.initial_count == b.initial_count && a.max_count == b.max_count && threadEq(a.thread, b.thread);
}

bool receiverPoolEq(const DDS_ReceiverPoolQosPolicy &a, const DDS_ReceiverPoolQosPolicy &b) {
    return threadEq(a.thread, b.thread) && a.buffer_size == b.buffer_size && a.buffer_alignment == b.buffer_alignment &&
           a.initial_receive_threads == b.initial_receive_threads && a.is_timestamp_enabled == b.is_timestamp_enabled &&
           a.max_receive_threads == b.max_receive_threads;
}

// Includes the members that no XML save or only a private one shows, as well as the durations,
// which need their own comparison.
bool databaseEq(const DDS_DatabaseQosPolicy &a, const DDS_DatabaseQosPolicy &b) {
    return threadEq(a.thread, b.thread) && durationEq(a.shutdown_timeout, b.shutdown_timeout) &&
           durationEq(a.cleanup_period, b.cleanup_period) &&
           durationEq(a.shutdown_cleanup_period, b.shutdown_cleanup_period) && a.initial_records == b.initial_records &&
           a.max_skiplist_level == b.max_skiplist_level &&
           a.table_allocation_block_size == b.table_allocation_block_size &&
           a.initial_weak_references == b.initial_weak_references && a.max_weak_references == b.max_weak_references;
}

// The values are positional, so they depend on the order of the record's members. The empty braces
// stand for the thread, which the initialize and get_default paths fill in.
const DDS_EventQosPolicy kEventDefault = {{}, 256, DDS_LENGTH_UNLIMITED};
// The 4 threads and the unlimited maximum are repeated as tests in the save below and have to
// change together with it.
const DDS_ReceiverPoolQosPolicy kReceiverPoolDefault = {{}, 4, DDS_LENGTH_UNLIMITED, -2, 16, DDS_BOOLEAN_TRUE};
// The three durations are 15 s, 61 s and 10 ms (10000000 ns). The block size 48 is repeated in the
// save's test.
const DDS_DatabaseQosPolicy kDatabaseDefault = {{},  {15, 0}, {61, 0}, {0, 10000000}, 1024, 7, 48, DDS_LENGTH_UNLIMITED,
                                                2049};

// The core's active-database defaults, which the conversion starts from.
const ZUVEventActiveDatabaseProperty kActiveDatabaseDefault = ZUV_EVENT_ACTIVE_DATABASE_PROPERTY_DEFAULT;

// The core grows the event pool and the receive threads by doubling.
constexpr int32_t kDoublingIncrement = -1;

// Passes no base, so the value is not compared here; the caller decides beforehand whether it
// should appear.
void saveCommentedLong(const char *name, DDS_Long value, ZUVXMLSaveContext *ctx) {
    DDS_XMLHelper_save_long(name, value, nullptr, DDS_BOOLEAN_TRUE, ctx);
}

}  // namespace

extern "C" {

// ---- Event ---------------------------------------------------------------------

void DDS_EventQosPolicy_initialize(DDS_EventQosPolicy *self) { initializePolicy(self, kEventDefault); }
// Only the thread record needs releasing, since the other members are plain values.
void DDS_EventQosPolicy_finalize(DDS_EventQosPolicy *self) { DDS_ThreadSettings_t_finalize(&self->thread); }
DDS_EventQosPolicy *DDS_EventQosPolicy_copy(DDS_EventQosPolicy *self, const DDS_EventQosPolicy *src) {
    return copyPolicy(self, src, __func__);
}
void DDS_EventQosPolicy_get_default(DDS_EventQosPolicy *self) {
    defaultPolicy(self, kEventDefault, kFloatingPointStdio);
    // Must come after defaultPolicy, which fills in the whole thread record, stack size included.
    self->thread.stack_size = -1;
}
DDS_Boolean DDS_EventQosPolicy_equals(const DDS_EventQosPolicy *left, const DDS_EventQosPolicy *right) {
    return nullSafeEquals(left, right, eventEq);
}
// The rules are joined with &&, so the first broken one ends the check.
DDS_Boolean DDS_EventQosPolicy_is_consistentI(const DDS_EventQosPolicy *s) {
    Rules r(__func__);
    // The pair rule matters when both counts are in range by themselves: initial 256 with maximum
    // 255 passes both range checks and fails there. A negative maximum skips the comparison, as
    // there is no limit to compare with.
    return toBoolean(r.count(s->initial_count, 1, 1000000, false, "initial_count") &&
                     r.count(s->max_count, 1, 1000000, true, "max_count") &&
                     r.pair(s->max_count < 0 || s->max_count >= s->initial_count, "max_count", "initial_count") &&
                     r.check(DDS_ThreadSettings_is_consistentI(&s->thread) != 0, "thread"));
}
void DDS_EventQosPolicy_save(const DDS_EventQosPolicy *self, const DDS_EventQosPolicy *base, DDS_Boolean print_private,
                             ZUVXMLSaveContext *context) {
    using E = DDS_EventQosPolicy;
    // The lambda adapts the pointer form the element calls to the reference form of eventEq.
    SaveElement elem("event", self, base, context, [](const E *a, const E *b) { return eventEq(*a, *b); });
    if (!elem) {
        return;
    }
    DDS_ThreadSettings_save("thread", &self->thread, baseOf(base, &E::thread), print_private, context);
    DDS_XMLHelper_save_long("initial_count", self->initial_count, baseOf(base, &E::initial_count), DDS_BOOLEAN_FALSE,
                            context);
    // Uses the length form because max_count may be DDS_LENGTH_UNLIMITED, which initial_count may
    // not.
    DDS_XMLHelper_save_length("max_count", self->max_count, baseOf(base, &E::max_count), DDS_BOOLEAN_FALSE, context);
}

// ---- Receiver pool ---------------------------------------------------------------

void DDS_ReceiverPoolQosPolicy_initialize(DDS_ReceiverPoolQosPolicy *self) {
    initializePolicy(self, kReceiverPoolDefault);
}
void DDS_ReceiverPoolQosPolicy_finalize(DDS_ReceiverPoolQosPolicy *self) {
    DDS_ThreadSettings_t_finalize(&self->thread);
}
DDS_ReceiverPoolQosPolicy *DDS_ReceiverPoolQosPolicy_copy(DDS_ReceiverPoolQosPolicy *self,
                                                          const DDS_ReceiverPoolQosPolicy *src) {
    return copyPolicy(self, src, __func__);
}
void DDS_ReceiverPoolQosPolicy_get_default(DDS_ReceiverPoolQosPolicy *self) {
    defaultPolicy(self, kReceiverPoolDefault, kFloatingPointStdio);
    self->thread.stack_size = -1;
}
DDS_Boolean DDS_ReceiverPoolQosPolicy_equals(const DDS_ReceiverPoolQosPolicy *left,
                                             const DDS_ReceiverPoolQosPolicy *right) {
    return nullSafeEquals(left, right, receiverPoolEq);
}
DDS_Boolean DDS_ReceiverPoolQosPolicy_is_consistentI(const DDS_ReceiverPoolQosPolicy *s) {
    Rules r(__func__);
    // A power of two has a single bit set, so masking it with itself minus one gives zero: 16 & 15
    // is 0 and passes, while 24 & 23 is 16 and fails. The lower bound is needed as well, since 0
    // would pass the mask test.
    const DDS_Long align = s->buffer_alignment;
    // The pair rule runs before the range check of the maximum, and only DDS_LENGTH_UNLIMITED
    // escapes it. With 4 initial threads, a maximum of -5 is therefore reported as a conflict
    // between the two members and not as a bad range.
    return toBoolean(
        r.check(DDS_ThreadSettings_is_consistentI(&s->thread) != 0, "thread") &&
        r.count(s->initial_receive_threads, 1, 10000, false, "initial_receive_threads") &&
        r.pair(s->max_receive_threads == DDS_LENGTH_UNLIMITED || s->max_receive_threads >= s->initial_receive_threads,
               "initial_receive_threads", "max_receive_threads") &&
        r.count(s->max_receive_threads, 1, 10000, true, "max_receive_threads") &&
        r.check(s->buffer_size == -2 /* automatic */ || (s->buffer_size >= 1 && s->buffer_size <= 1073741824),
                "buffer_size") &&
        r.check(align >= 1 && align <= 1024 && (align & (align - 1)) == 0, "alignment"));
}
void DDS_ReceiverPoolQosPolicy_save(const DDS_ReceiverPoolQosPolicy *self, const DDS_ReceiverPoolQosPolicy *base,
                                    DDS_Boolean print_private, ZUVXMLSaveContext *context) {
    using R = DDS_ReceiverPoolQosPolicy;
    SaveElement elem("receiver_pool", self, base, context,
                     [](const R *a, const R *b) { return receiverPoolEq(*a, *b); });
    if (!elem) {
        return;
    }
    DDS_ThreadSettings_save("thread", &self->thread, baseOf(base, &R::thread), print_private, context);
    // The literal repeats the default in kReceiverPoolDefault. If the two drift apart, a default
    // value is written, or a changed one is left out when private members are not printed.
    if (print_private || self->initial_receive_threads != 4) {
        saveCommentedLong("initial_receive_threads", self->initial_receive_threads, context);
    }
    if (print_private || self->max_receive_threads != DDS_LENGTH_UNLIMITED) {
        saveCommentedLong("max_receive_threads", self->max_receive_threads, context);
    }
    DDS_XMLHelper_save_long("buffer_size", self->buffer_size, baseOf(base, &R::buffer_size), DDS_BOOLEAN_FALSE,
                            context);
    DDS_XMLHelper_save_long("buffer_alignment", self->buffer_alignment, baseOf(base, &R::buffer_alignment),
                            DDS_BOOLEAN_FALSE, context);
    // Timestamps are on by default, so without print_private the flag appears only when they are
    // off, and then inside a comment.
    if (print_private || !self->is_timestamp_enabled) {
        DDS_XMLHelper_save_bool("is_timestamp_enabled", self->is_timestamp_enabled, nullptr, DDS_BOOLEAN_TRUE, context);
    }
}

// ---- Database --------------------------------------------------------------------

void DDS_DatabaseQosPolicy_initialize(DDS_DatabaseQosPolicy *self) { initializePolicy(self, kDatabaseDefault); }
void DDS_DatabaseQosPolicy_finalize(DDS_DatabaseQosPolicy *self) { DDS_ThreadSettings_t_finalize(&self->thread); }
DDS_DatabaseQosPolicy *DDS_DatabaseQosPolicy_copy(DDS_DatabaseQosPolicy *self, const DDS_DatabaseQosPolicy *src) {
    return copyPolicy(self, src, __func__);
}
// Unlike the other two policies, this one keeps the stack size that the thread's general defaults
// give.
void DDS_DatabaseQosPolicy_get_default(DDS_DatabaseQosPolicy *self) {
    defaultPolicy(self, kDatabaseDefault, DDS_THREAD_SETTINGS_STDIO);
}
// Identical pointers, two nulls included, are equal without being read. Otherwise both are
// dereferenced, so neither may be null.
DDS_Boolean DDS_DatabaseQosPolicy_equals(const DDS_DatabaseQosPolicy *left, const DDS_DatabaseQosPolicy *right) {
    return toBoolean(left == right || databaseEq(*left, *right));
}
DDS_Boolean DDS_DatabaseQosPolicy_is_consistentI(const DDS_DatabaseQosPolicy *s) {
    Rules r(__func__);
    const DDS_Duration_t zero = {0, 0};
    // Only shutdown_timeout may be infinite by an explicit rule; the two periods are held to a
    // range up to kMaxDurationSec. For the weak references, an initial 2049 with a maximum of 1000
    // fails the pair rule although each value is in range.
    return toBoolean(
        r.check(DDS_ThreadSettings_is_consistentI(&s->thread) != 0, "thread") &&
        r.check(isInfinite(s->shutdown_timeout) || DDS_Duration_compare(&s->shutdown_timeout, &zero) >= 0,
                "shutdown_timeout") &&
        r.duration(s->cleanup_period, LowerBound::Zero, kMaxDurationSec, "cleanup_period") &&
        r.duration(s->shutdown_cleanup_period, LowerBound::Zero, kMaxDurationSec, "shutdown_cleanup_period") &&
        r.count(s->initial_records, 1, 10000000, false, "initial_records") &&
        r.count(s->max_skiplist_level, 1, 31, false, "max_skiplist_level") &&
        r.count(s->table_allocation_block_size, 1, 10000000, false, "table_allocation_block_size") &&
        r.count(s->initial_weak_references, 1, 100000000, false, "initial_weak_references") &&
        r.pair(s->max_weak_references < 0 || s->max_weak_references >= s->initial_weak_references,
               "initial_weak_references", "max_weak_references") &&
        r.count(s->max_weak_references, 1, 100000000, true, "max_weak_references"));
}
void DDS_DatabaseQosPolicy_save(const DDS_DatabaseQosPolicy *self, const DDS_DatabaseQosPolicy *base,
                                DDS_Boolean print_private, ZUVXMLSaveContext *context) {
    using D = DDS_DatabaseQosPolicy;
    SaveElement elem("database", self, base, context, [](const D *a, const D *b) { return databaseEq(*a, *b); });
    if (!elem) {
        return;
    }
    const DDS_Boolean no = DDS_BOOLEAN_FALSE;
    DDS_ThreadSettings_save("thread", &self->thread, baseOf(base, &D::thread), print_private, context);
    DDS_Duration_save("shutdown_timeout", &self->shutdown_timeout, baseOf(base, &D::shutdown_timeout), no, context);
    DDS_Duration_save("cleanup_period", &self->cleanup_period, baseOf(base, &D::cleanup_period), no, context);
    DDS_Duration_save("shutdown_cleanup_period", &self->shutdown_cleanup_period,
                      baseOf(base, &D::shutdown_cleanup_period), no, context);
    DDS_XMLHelper_save_long("initial_records", self->initial_records, baseOf(base, &D::initial_records), no, context);
    DDS_XMLHelper_save_long("max_skiplist_level", self->max_skiplist_level, baseOf(base, &D::max_skiplist_level), no,
                            context);
    // Private member: written as a comment when asked for or when it differs from 48, the value in
    // kDatabaseDefault.
    if (print_private || self->table_allocation_block_size != 48) {
        saveCommentedLong("table_allocation_block_size", self->table_allocation_block_size, context);
    }
    // The maximum may be unlimited and so takes the length form; the initial count below is always
    // a plain number.
    DDS_XMLHelper_save_length("max_weak_references", self->max_weak_references, baseOf(base, &D::max_weak_references),
                              no, context);
    DDS_XMLHelper_save_long("initial_weak_references", self->initial_weak_references,
                            baseOf(base, &D::initial_weak_references), no, context);
}

}  // extern "C"

// ---- Conversions to and from the core ------------------------------------------

extern "C" {

// The counts are stored before the thread is converted, so dst is partly filled even when an error
// is returned.
DDS_ReturnCode_t DDS_EventQosPolicy_to_facade_property(const DDS_EventQosPolicy *self, PRESFacadeProperty *dst) {
    PRESFacadeEventProperty &event = dst->event;
    event.initialCount = self->initial_count;
    event.maxCount = self->max_count;
    // The policy has no member for the growth step, so it is fixed here and the reverse conversion
    // does not read it.
    event.countIncrement = kDoublingIncrement;
    return threadToCore(self->thread, coreThreadFields(&event.thread));
}

// Writes the counts first and returns the thread conversion's code, so self can be partly updated
// on failure.
DDS_ReturnCode_t DDS_EventQosPolicy_from_facade_property(DDS_EventQosPolicy *self, const PRESFacadeProperty *src) {
    self->initial_count = src->event.initialCount;
    self->max_count = src->event.maxCount;
    return threadFromCore(coreThreadFields(&src->event.thread), &self->thread);
}

DDS_ReturnCode_t DDS_ReceiverPoolQosPolicy_to_facade_property(const DDS_ReceiverPoolQosPolicy *self,
                                                              PRESFacadeProperty *dst) {
    PRESFacadeReceiverPoolProperty &pool = dst->receiverPool;
    // The core's bit has the opposite sense: set means no timestamps. Only this bit is changed, so
    // the other flags survive, and dst's flags must hold a valid value before the call.
    if (self->is_timestamp_enabled != DDS_BOOLEAN_FALSE) {
        pool.flags &= ~PRES_RECEIVER_POOL_FLAG_NO_TIMESTAMP;
    } else {
        pool.flags |= PRES_RECEIVER_POOL_FLAG_NO_TIMESTAMP;
    }
    pool.initialThreads = self->initial_receive_threads;
    pool.maxThreads = self->max_receive_threads;
    pool.threadIncrement = kDoublingIncrement;
    // buffer_size and buffer_alignment are not passed on here, and the reverse conversion
    // accordingly leaves them as they were.
    return threadToCore(self->thread, coreThreadFields(&pool.thread));
}

DDS_ReturnCode_t DDS_ReceiverPoolQosPolicy_from_facade_property(DDS_ReceiverPoolQosPolicy *self,
                                                                const PRESFacadeProperty *src) {
    const PRESFacadeReceiverPoolProperty &pool = src->receiverPool;
    // Turns the inverted bit back into the policy's sense: a clear bit gives true.
    self->is_timestamp_enabled = toBoolean((pool.flags & PRES_RECEIVER_POOL_FLAG_NO_TIMESTAMP) == 0);
    self->initial_receive_threads = pool.initialThreads;
    self->max_receive_threads = pool.maxThreads;
    return threadFromCore(coreThreadFields(&pool.thread), &self->thread);
}

// Only shutdown_cleanup_period lives in the facade record; cleanup_period, the thread and the
// record limits go through the active database conversion. Neither of them carries
// shutdown_timeout.
DDS_ReturnCode_t DDS_DatabaseQosPolicy_to_facade_property(const DDS_DatabaseQosPolicy *self, PRESFacadeProperty *dst) {
    DDS_Duration_to_ntp_time(&self->shutdown_cleanup_period, &dst->shutdownCleanupPeriod);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DatabaseQosPolicy_from_facade_property(DDS_DatabaseQosPolicy *self,
                                                            const PRESFacadeProperty *src) {
    DDS_Duration_from_ntp_time(&self->shutdown_cleanup_period, &src->shutdownCleanupPeriod);
    return DDS_RETCODE_OK;
}

// Starts from the core's defaults, so fields the policy has no value for are still set, and
// anything dst held before is lost.
DDS_ReturnCode_t DDS_DatabaseQosPolicy_to_active_database_property(const DDS_DatabaseQosPolicy *self,
                                                                   ZUVEventActiveDatabaseProperty *dst,
                                                                   const char *name) {
    *dst = kActiveDatabaseDefault;
    dst->initialWeakReferences = self->initial_weak_references;
    // Any value below DDS_LENGTH_UNLIMITED becomes that value, so -7 is passed on as unlimited,
    // while 5000 stays 5000.
    dst->maxWeakReferences =
        self->max_weak_references < DDS_LENGTH_UNLIMITED ? DDS_LENGTH_UNLIMITED : self->max_weak_references;
    dst->tableAllocationBlockSize = self->table_allocation_block_size;
    // Caps the level at 31, the highest the consistency check accepts, so 40 becomes 31. Smaller
    // values pass unchanged.
    dst->maxSkiplistLevel = self->max_skiplist_level > 31 ? 31 : self->max_skiplist_level;
    dst->initialRecords = self->initial_records;
    // The code is kept instead of returned at once, so the cleanup period and the name are still
    // filled in after a thread failure.
    DDS_ReturnCode_t rc = threadToCore(
        self->thread, {&dst->threadMask, &dst->threadPriority, &dst->threadStackSize, &dst->threadCpuBitmap});
    DDS_Duration_to_ntp_time(&self->cleanup_period, &dst->cleanupPeriod);
    // The name labels the database's thread and areas: it must fit whole.
    if (name == nullptr ||
        ZUVOsapiUtility_strcpy(dst->name, ZUV_EVENT_ACTIVE_DATABASE_NAME_MAX_LENGTH, name) == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "name");
        // Replaces an earlier thread error, so a bad name is what the caller sees when both went
        // wrong.
        rc = DDS_RETCODE_BAD_PARAMETER;
    }
    return rc;
}

DDS_ReturnCode_t DDS_DatabaseQosPolicy_from_active_database_property(DDS_DatabaseQosPolicy *self,
                                                                     const ZUVEventActiveDatabaseProperty *src) {
    self->initial_weak_references = src->initialWeakReferences;
    // Translates the core's own marker for unlimited into the DDS one; other values are taken as
    // they are.
    self->max_weak_references = src->maxWeakReferences == ZUV_EVENT_ACTIVE_DATABASE_WEAK_REFERENCES_UNLIMITED
                                    ? DDS_LENGTH_UNLIMITED
                                    : src->maxWeakReferences;
    self->table_allocation_block_size = src->tableAllocationBlockSize;
    // The cap applied on the way out is not undone: a level of 40 comes back as 31.
    self->max_skiplist_level = src->maxSkiplistLevel;
    self->initial_records = src->initialRecords;
    DDS_Duration_from_ntp_time(&self->cleanup_period, &src->cleanupPeriod);
    // Converted last, after the plain members are set, so an error here still leaves those updated
    // in self.
    return threadFromCore({&src->threadMask, &src->threadPriority, &src->threadStackSize, &src->threadCpuBitmap},
                          &self->thread);
}

}  // extern "C"
