// The property a monitoring library is enabled with.  Records own their
// strings, sequences and thread settings; the QoS records they point at
// are shared after a plain copy and owned after a deep one.
#include <cstring>

#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_domain_participant_qos.h"
#include "dds_c/dds_c_logger.h"
#include "dds_c/dds_c_monitoring.h"
#include "dds_c/dds_c_publisher_qos.h"
#include "dds_c/dds_c_string.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Initializes, copies, compares and finalizes the monitoring property and its logging, periodic,
// event and command dispatcher sections. The exported functions check their pointers and leave the
// work to the helpers in the unnamed namespace, where a table of operations lets the same
// templates serve three QoS record types. A shallow flag runs through copying and finalizing and
// decides whether a QoS record is shared or owned, so a property has to be finalized with the flag
// it was copied with. Initialize comes first, because copy and finalize work on the strings,
// sequences and thread settings already in the destination.
#define SUBMODULE DDS_SUBMODULE_MASK_MONITORING

namespace {

// Default publication period of both the logging and the event section.
constexpr DDS_Duration_t kOneSecond = {1, 0};

bool durationEquals(const DDS_Duration_t &a, const DDS_Duration_t &b) {
    return a.sec == b.sec && a.nanosec == b.nanosec;
}

// Answers true when a pointer is null, so callers use it as a guard. self is tested first, so two
// null pointers log only self. The finalize functions have no source and pass self twice.
bool badParameter(const void *self, const void *from, const char *method) {
    if (self == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s", "self");
        return true;
    }
    if (from == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s", "from");
        return true;
    }
    return false;
}

void copyFailed(const char *method, const char *member) {
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_COPY_TEMPLATE, "%s", member);
}

// Operations of one QoS record type, for the deep copy and finalize.
struct QosKind {
    // Passed to the allocator along with the size, and printed with it when the allocation fails.
    const char *typeName;
    size_t size;
    // The operations take void pointers, so the compiler can't tell a writer record from a
    // publisher record. The caller has to pair each slot with the matching kind.
    DDS_ReturnCode_t (*initialize)(void *);
    DDS_ReturnCode_t (*finalize)(void *);
    DDS_ReturnCode_t (*copy)(void *, const void *);
    DDS_Boolean (*equals)(const void *, const void *);
};

// The typed functions are template arguments, so each lambda captures nothing and converts to a
// plain function pointer. The cast back to Q happens inside the lambda, which avoids calling a
// function through a pointer of another type.
template <typename Q, DDS_ReturnCode_t (*Init)(Q *), DDS_ReturnCode_t (*Fini)(Q *),
          DDS_ReturnCode_t (*Copy)(Q *, const Q *), DDS_Boolean (*Eq)(const Q *, const Q *, DDS_Boolean)>
constexpr QosKind makeQosKind(const char *typeName) {
    return QosKind{typeName,
                   sizeof(Q),
                   [](void *q) { return Init(static_cast<Q *>(q)); },
                   [](void *q) { return Fini(static_cast<Q *>(q)); },
                   [](void *q, const void *f) { return Copy(static_cast<Q *>(q), static_cast<const Q *>(f)); },
                   [](const void *l, const void *r) {
                       return Eq(static_cast<const Q *>(l), static_cast<const Q *>(r), DDS_BOOLEAN_FALSE);
                   }};
}

// Shared by the logging, periodic and event sections, which each point at a writer record.
const QosKind kWriterQos =
    makeQosKind<DDS_DataWriterQos, DDS_DataWriterQos_initialize, DDS_DataWriterQos_finalize, DDS_DataWriterQos_copy,
                DDS_DataWriterQos_equals_w_params>("struct DDS_DataWriterQos");
const QosKind kParticipantQos =
    makeQosKind<DDS_DomainParticipantQos, DDS_DomainParticipantQos_initialize, DDS_DomainParticipantQos_finalize,
                DDS_DomainParticipantQos_copy, DDS_DomainParticipantQos_equals_w_params>(
        "struct DDS_DomainParticipantQos");
const QosKind kPublisherQos =
    makeQosKind<DDS_PublisherQos, DDS_PublisherQos_initialize, DDS_PublisherQos_finalize, DDS_PublisherQos_copy,
                DDS_PublisherQos_equals_w_params>("struct DDS_PublisherQos");

// Compares contents rather than addresses, so a deep copy can equal its source.
bool qosEquals(const QosKind &kind, const void *left, const void *right) {
    // With a null on either side the pointers themselves decide: two nulls are equal, and a null
    // never equals a record. The typed comparison is therefore never handed a null.
    if (left == nullptr || right == nullptr) return left == right;
    return kind.equals(left, right) != 0;
}

// Finalizes and frees an owned record; the slot becomes null.
template <typename Q>
void releaseQos(const QosKind &kind, Q **slot, const char *member, const char *method) {
    // A null slot owns nothing, so releasing the same slot twice does nothing the second time.
    if (*slot == nullptr) return;
    // A failed finalize is logged but doesn't stop the release: the memory is still freed and the
    // slot still cleared.
    if (kind.finalize(*slot) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", member);
    }
    ZUVOsapiHeap_freeStructure(*slot);
    *slot = nullptr;
}

// Deep copy of one QoS pointer member: the destination owns its record.
template <typename Q>
bool copyQosDeep(const QosKind &kind, Q **slot, const Q *from, const char *member, const char *method) {
    // A null source has to be mirrored, so the record the destination owned is released rather
    // than left holding old values.
    if (from == nullptr) {
        releaseQos(kind, slot, member, method);
        return true;
    }
    // A record already in the slot is reused and overwritten by the copy below. It must belong to
    // the destination: after a plain copy the slot points at the source's record, and a deep copy
    // would then write into that shared one.
    if (*slot == nullptr) {
        void *record = ZUVOsapiHeap_allocateStructureFunc(kind.size, kind.typeName);
        if (record == nullptr) {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_ALLOCATE_TEMPLATE, "'%s' with size %zu",
                                     kind.typeName, kind.size);
            return false;
        }
        // The typed copy works on an initialized destination, so a fresh record is set up first.
        // If that fails, the raw memory is freed without finalize and the slot stays null, since
        // it is assigned only after success.
        if (kind.initialize(record) != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_INITIALIZE_TEMPLATE, "%s", member);
            ZUVOsapiHeap_freeStructure(record);
            return false;
        }
        *slot = static_cast<Q *>(record);
    }
    // On failure the record stays in the slot, still owned by the destination, so a later deep
    // finalize releases it.
    if (kind.copy(*slot, from) != DDS_RETCODE_OK) {
        copyFailed(method, member);
        return false;
    }
    return true;
}

// Chooses between sharing and owning. The source pointer isn't const because the plain branch
// stores it in the destination as it is.
template <typename Q>
bool copyQos(const QosKind &kind, Q **slot, Q *from, bool shallow, const char *member, const char *method) {
    // The old pointer is overwritten without being released, so a destination that owns a record
    // must go through a deep finalize before a plain copy.
    if (shallow) {
        *slot = from;
        return true;
    }
    return copyQosDeep(kind, slot, from, member, method);
}

// Turns the null that signals failure into false and logs it, so the section copies can chain
// their steps.
bool copyThreadSetting(DDS_ThreadSettings_t *to, const DDS_ThreadSettings_t *from, const char *method) {
    if (DDS_ThreadSettings_t_copy(to, from) == nullptr) {
        copyFailed(method, "thread_setting");
        return false;
    }
    return true;
}

// Method name the section helpers log under, also when they are reached through the copy function
// of a single section.
const char *const COPY_EX = "ZUV_MonitoringProperty_t_copy_ex";

// Thread settings go first because copying them can fail; the period is then a plain assignment. A
// false answer can leave the destination partly updated. The QoS step logs the section name, which
// tells the three writer records apart in the log.
bool copyPeriodic(ZUV_MonitoringPeriodicProperty_t *to, const ZUV_MonitoringPeriodicProperty_t *from, bool shallow) {
    if (!copyThreadSetting(&to->thread_setting, &from->thread_setting, COPY_EX)) return false;
    to->polling_period = from->polling_period;
    return copyQos(kWriterQos, &to->writer_qos, from->writer_qos, shallow, "periodic", COPY_EX);
}

// Plain values that can't fail to copy. A number added to the event section has to be added here
// and in eventNumbersEqual, or copies lose it and comparisons ignore it.
void copyEventNumbers(ZUV_MonitoringEventProperty_t *to, const ZUV_MonitoringEventProperty_t *from) {
    to->concurrency_level = from->concurrency_level;
    to->initial_memory_size = from->initial_memory_size;
    to->gc_threshold = from->gc_threshold;
    to->extra_settings[0] = from->extra_settings[0];
    to->extra_settings[1] = from->extra_settings[1];
}

// When the writer record can't be copied, the thread settings and the period are already new while
// the numbers below are still the old ones.
bool copyEvent(ZUV_MonitoringEventProperty_t *to, const ZUV_MonitoringEventProperty_t *from, bool shallow) {
    if (!copyThreadSetting(&to->thread_setting, &from->thread_setting, COPY_EX)) return false;
    to->publication_period = from->publication_period;
    if (!copyQos(kWriterQos, &to->writer_qos, from->writer_qos, shallow, "event", COPY_EX)) return false;
    copyEventNumbers(to, from);
    return true;
}

// Covers the verbosity levels and the publication period too, so copyLogging has only the thread
// settings and the writer record left to handle.
void copyLoggingNumbers(ZUV_MonitoringLoggingProperty_t *to, const ZUV_MonitoringLoggingProperty_t *from) {
    to->verbosity = from->verbosity;
    to->publication_period = from->publication_period;
    to->concurrency_level = from->concurrency_level;
    to->initial_memory_size = from->initial_memory_size;
    to->gc_threshold = from->gc_threshold;
    to->max_logs_per_update = from->max_logs_per_update;
    to->max_historical_logs = from->max_historical_logs;
}

// Both steps that can fail run before any plain value changes, so after a failure the verbosity,
// period and limits are still those the destination had.
bool copyLogging(ZUV_MonitoringLoggingProperty_t *to, const ZUV_MonitoringLoggingProperty_t *from, bool shallow) {
    if (!copyThreadSetting(&to->thread_setting, &from->thread_setting, COPY_EX)) return false;
    if (!copyQos(kWriterQos, &to->writer_qos, from->writer_qos, shallow, "logging", COPY_EX)) return false;
    copyLoggingNumbers(to, from);
    return true;
}

// Leaves out the period, the thread settings and the writer record, which the exported equals
// function compares itself.
bool eventNumbersEqual(const ZUV_MonitoringEventProperty_t *l, const ZUV_MonitoringEventProperty_t *r) {
    return l->concurrency_level == r->concurrency_level && l->initial_memory_size == r->initial_memory_size &&
           l->gc_threshold == r->gc_threshold && l->extra_settings[0] == r->extra_settings[0] &&
           l->extra_settings[1] == r->extra_settings[1];
}

// Includes the publication period but not the verbosity, which has its own equals function and is
// checked by the caller.
bool loggingNumbersEqual(const ZUV_MonitoringLoggingProperty_t *l, const ZUV_MonitoringLoggingProperty_t *r) {
    return l->concurrency_level == r->concurrency_level && l->max_historical_logs == r->max_historical_logs &&
           l->initial_memory_size == r->initial_memory_size && l->gc_threshold == r->gc_threshold &&
           l->max_logs_per_update == r->max_logs_per_update &&
           durationEquals(l->publication_period, r->publication_period);
}

// Settles a comparison as far as the pointers allow. It returns true when result holds the final
// answer and false when both records exist and their fields must be compared. Two nulls give
// result true; one null gives result false.
bool bothOrNeither(const void *left, const void *right, bool *result) {
    // result isn't touched on this path, so callers must not read it after a false answer.
    if (left != nullptr && right != nullptr) return false;
    *result = left == right;
    return true;
}

}  // namespace

extern "C" {

// Every initialize function copies from here, and finalize ends in initialize, so a changed value
// reaches both new and finalized records. The values are positional and must follow the field
// order of the declarations. For example, the periodic section polls every 5 seconds and the event
// section publishes every second. The QoS pointers are null, so the default owns no record.
const ZUV_MonitoringProperty_t ZUV_MonitoringProperty_t_DEFAULT = {
    2,
    nullptr,
    nullptr,
    nullptr,
    {{31, 31, 31, 31}, DDS_ThreadSettings_t_INITIALIZER, nullptr, kOneSecond, 5u, 10240, 10u, 1024, 128},
    {{5, 0}, DDS_ThreadSettings_t_INITIALIZER, nullptr},
    {kOneSecond, DDS_ThreadSettings_t_INITIALIZER, nullptr, 5u, 10240, 10u, {3, 0}},
    {{10, 0, 2, 0, 15, 0}, DDS_ThreadSettings_t_INITIALIZER},
    DDS_SEQUENCE_INITIALIZER,
    DDS_SEQUENCE_INITIALIZER,
};

// ---- Verbosity setting ----

void ZUV_MonitoringLoggingVerbositySetting_t_initialize(ZUV_MonitoringLoggingVerbositySetting_t *self) {
    // The levels come from the logging section of the default property, here 31 for all four.
    if (self != nullptr) *self = ZUV_MonitoringProperty_t_DEFAULT.logging.verbosity;
}

// The setting holds only levels and has nothing to release, so a null is logged and a valid record
// keeps its values.
void ZUV_MonitoringLoggingVerbositySetting_t_finalize(ZUV_MonitoringLoggingVerbositySetting_t *self) {
    if (self == nullptr) badParameter(self, self, "ZUV_MonitoringLoggingVerbositySetting_t_finalize");
}

// A structure assignment is enough here, as the setting has no pointers to duplicate. Returns
// self, or null after a logged bad parameter.
ZUV_MonitoringLoggingVerbositySetting_t *ZUV_MonitoringLoggingVerbositySetting_t_copy(
    ZUV_MonitoringLoggingVerbositySetting_t *self, const ZUV_MonitoringLoggingVerbositySetting_t *from) {
    if (badParameter(self, from, "ZUV_MonitoringLoggingVerbositySetting_t_copy")) return nullptr;
    *self = *from;
    return self;
}

// Accepts nulls without logging: two nulls are equal, one null is unequal.
DDS_Boolean ZUV_MonitoringLoggingVerbositySetting_t_equals(const ZUV_MonitoringLoggingVerbositySetting_t *left,
                                                           const ZUV_MonitoringLoggingVerbositySetting_t *right) {
    bool result = false;
    if (bothOrNeither(left, right, &result)) return result;
    return left->middleware_forwarding_level == right->middleware_forwarding_level &&
           left->security_event_forwarding_level == right->security_event_forwarding_level &&
           left->service_forwarding_level == right->service_forwarding_level &&
           left->user_forwarding_level == right->user_forwarding_level;
}

// Fills the four levels from the logger's current verbosity per facility. With a null argument it
// logs which one is missing and leaves self unchanged; when both are null it names self.
void ZUV_MonitoringLoggingVerbositySetting_t_get_from_logger(ZUV_MonitoringLoggingVerbositySetting_t *self,
                                                             QOLV_Config_Logger *logger) {
    static const char *const METHOD_NAME = "ZUV_MonitoringLoggingVerbositySetting_t_get_from_logger";
    if (self == nullptr || logger == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_BAD_PARAMETER_FAILURE_TEMPLATE, "%s",
                                 self == nullptr ? "self" : "logger");
        return;
    }
    // Two steps for each facility: read the logger's own verbosity, then convert it to the syslog
    // scale the levels are stored in.
    auto level = [logger](DDS_Long facility) {
        const DDS_UnsignedLong verbosity = QOLV_Config_Logger_get_verbosity_by_facility(logger, facility);
        return static_cast<DDS_Long>(QOLV_Config_SyslogVerbosity_from_log_verbosity(verbosity));
    };
    // The facility number ties a logger setting to its field, so swapping two numbers would
    // silently swap two levels.
    self->middleware_forwarding_level = level(23);
    self->security_event_forwarding_level = level(10);
    self->service_forwarding_level = level(22);
    self->user_forwarding_level = level(1);
}

// ---- Periodic ----

void ZUV_MonitoringPeriodicProperty_t_initialize(ZUV_MonitoringPeriodicProperty_t *self) {
    // A null is ignored without a log entry, unlike in finalize.
    if (self == nullptr) return;
    *self = ZUV_MonitoringProperty_t_DEFAULT.periodic;
    // The assignment above has just overwritten the thread settings with the default's bytes, so
    // they are initialized again in place. Nothing held before is released, which is why a used
    // record goes through finalize instead.
    DDS_ThreadSettings_t_initialize(&self->thread_setting);
}

// Releases the thread settings but not the writer record, whose pointer is just dropped. A record
// owned after a deep copy is released by the deep finalize of the whole property.
void ZUV_MonitoringPeriodicProperty_t_finalize(ZUV_MonitoringPeriodicProperty_t *self) {
    if (self == nullptr) {
        badParameter(self, self, "ZUV_MonitoringPeriodicProperty_t_finalize");
        return;
    }
    DDS_ThreadSettings_t_finalize(&self->thread_setting);
    // Has to follow the release, as it overwrites the thread settings. Afterwards the section
    // holds defaults and can be used again.
    ZUV_MonitoringPeriodicProperty_t_initialize(self);
}

// A section copied alone is always plain, so both sections point at the same writer record, and
// that record has to outlive them.
ZUV_MonitoringPeriodicProperty_t *ZUV_MonitoringPeriodicProperty_t_copy(ZUV_MonitoringPeriodicProperty_t *self,
                                                                        const ZUV_MonitoringPeriodicProperty_t *from) {
    if (badParameter(self, from, "ZUV_MonitoringPeriodicProperty_t_copy")) return nullptr;
    // Null reports a failed step. self may have changed by then but can still be finalized.
    return copyPeriodic(self, from, true) ? self : nullptr;
}

// Writer records are compared by content, so sections pointing at two equal records are equal.
DDS_Boolean ZUV_MonitoringPeriodicProperty_t_equals(const ZUV_MonitoringPeriodicProperty_t *left,
                                                    const ZUV_MonitoringPeriodicProperty_t *right) {
    bool result = false;
    if (bothOrNeither(left, right, &result)) return result;
    return DDS_ThreadSettings_is_equal(&left->thread_setting, &right->thread_setting) &&
           durationEquals(left->polling_period, right->polling_period) &&
           qosEquals(kWriterQos, left->writer_qos, right->writer_qos);
}

// ---- Event ----

void ZUV_MonitoringEventProperty_t_initialize(ZUV_MonitoringEventProperty_t *self) {
    if (self == nullptr) return;
    *self = ZUV_MonitoringProperty_t_DEFAULT.event;
    // Needed after the assignment for the same reason as in the periodic section.
    DDS_ThreadSettings_t_initialize(&self->thread_setting);
}

// Like the periodic finalize, it drops the writer pointer without freeing the record and ends with
// the defaults in place.
void ZUV_MonitoringEventProperty_t_finalize(ZUV_MonitoringEventProperty_t *self) {
    if (self == nullptr) {
        badParameter(self, self, "ZUV_MonitoringEventProperty_t_finalize");
        return;
    }
    DDS_ThreadSettings_t_finalize(&self->thread_setting);
    ZUV_MonitoringEventProperty_t_initialize(self);
}

// Shares the source's writer record; a deep copy of this section is made only through the whole
// property's copy_ex.
ZUV_MonitoringEventProperty_t *ZUV_MonitoringEventProperty_t_copy(ZUV_MonitoringEventProperty_t *self,
                                                                  const ZUV_MonitoringEventProperty_t *from) {
    if (badParameter(self, from, "ZUV_MonitoringEventProperty_t_copy")) return nullptr;
    return copyEvent(self, from, true) ? self : nullptr;
}

DDS_Boolean ZUV_MonitoringEventProperty_t_equals(const ZUV_MonitoringEventProperty_t *left,
                                                 const ZUV_MonitoringEventProperty_t *right) {
    bool result = false;
    if (bothOrNeither(left, right, &result)) return result;
    // The plain numbers come first, so a difference there ends the comparison before the thread
    // settings and the writer record are looked at.
    return eventNumbersEqual(left, right) &&
           DDS_ThreadSettings_is_equal(&left->thread_setting, &right->thread_setting) &&
           durationEquals(left->publication_period, right->publication_period) &&
           qosEquals(kWriterQos, left->writer_qos, right->writer_qos);
}

// ---- Logging ----

void ZUV_MonitoringLoggingProperty_t_initialize(ZUV_MonitoringLoggingProperty_t *self) {
    if (self == nullptr) return;
    *self = ZUV_MonitoringProperty_t_DEFAULT.logging;
    DDS_ThreadSettings_t_initialize(&self->thread_setting);
}

// The writer record isn't released here, even if the section came from a deep copy_ex. Its owner
// has to release it before this call clears the pointer.
void ZUV_MonitoringLoggingProperty_t_finalize(ZUV_MonitoringLoggingProperty_t *self) {
    if (self == nullptr) {
        badParameter(self, self, "ZUV_MonitoringLoggingProperty_t_finalize");
        return;
    }
    DDS_ThreadSettings_t_finalize(&self->thread_setting);
    ZUV_MonitoringLoggingProperty_t_initialize(self);
}

// Unlike the periodic and event sections, this one lets its caller choose a deep copy. With
// shallow zero the destination gets its own writer record.
ZUV_MonitoringLoggingProperty_t *ZUV_MonitoringLoggingProperty_t_copy_ex(ZUV_MonitoringLoggingProperty_t *self,
                                                                         const ZUV_MonitoringLoggingProperty_t *from,
                                                                         DDS_Boolean shallow) {
    if (badParameter(self, from, "ZUV_MonitoringLoggingProperty_t_copy_ex")) return nullptr;
    // Any nonzero flag means shallow; comparing with zero turns it into a real bool.
    return copyLogging(self, from, shallow != 0) ? self : nullptr;
}

ZUV_MonitoringLoggingProperty_t *ZUV_MonitoringLoggingProperty_t_copy(ZUV_MonitoringLoggingProperty_t *self,
                                                                      const ZUV_MonitoringLoggingProperty_t *from) {
    return ZUV_MonitoringLoggingProperty_t_copy_ex(self, from, DDS_BOOLEAN_TRUE);
}

DDS_Boolean ZUV_MonitoringLoggingProperty_t_equals(const ZUV_MonitoringLoggingProperty_t *left,
                                                   const ZUV_MonitoringLoggingProperty_t *right) {
    bool result = false;
    if (bothOrNeither(left, right, &result)) return result;
    // The numbers include the publication period, and the verbosity comes last through its own
    // function, so together the four checks cover every value copyLogging copies.
    return loggingNumbersEqual(left, right) &&
           DDS_ThreadSettings_is_equal(&left->thread_setting, &right->thread_setting) &&
           qosEquals(kWriterQos, left->writer_qos, right->writer_qos) &&
           ZUV_MonitoringLoggingVerbositySetting_t_equals(&left->verbosity, &right->verbosity);
}

// ---- Command dispatcher ----

void ZUV_MonitoringCommandDispatcherProperty_t_initialize(ZUV_MonitoringCommandDispatcherProperty_t *self) {
    if (self == nullptr) return;
    *self = ZUV_MonitoringProperty_t_DEFAULT.command_dispatcher;
    DDS_ThreadSettings_t_initialize(&self->thread_setting);
}

// This section has no QoS pointer, so releasing the thread settings is all the cleanup it needs
// and no shallow flag is involved.
void ZUV_MonitoringCommandDispatcherProperty_t_finalize(ZUV_MonitoringCommandDispatcherProperty_t *self) {
    if (self == nullptr) {
        badParameter(self, self, "ZUV_MonitoringCommandDispatcherProperty_t_finalize");
        return;
    }
    DDS_ThreadSettings_t_finalize(&self->thread_setting);
    ZUV_MonitoringCommandDispatcherProperty_t_initialize(self);
}

ZUV_MonitoringCommandDispatcherProperty_t *ZUV_MonitoringCommandDispatcherProperty_t_copy(
    ZUV_MonitoringCommandDispatcherProperty_t *self, const ZUV_MonitoringCommandDispatcherProperty_t *from) {
    static const char *const METHOD_NAME = "ZUV_MonitoringCommandDispatcherProperty_t_copy";
    if (badParameter(self, from, METHOD_NAME)) return nullptr;
    // The step that can fail runs first, so the limits are unchanged if the thread settings can't
    // be copied.
    if (!copyThreadSetting(&self->thread_setting, &from->thread_setting, METHOD_NAME)) return nullptr;
    // sizeof is taken from the member itself, so the copy follows the array if its length changes.
    std::memcpy(self->limits, from->limits, sizeof(self->limits));
    return self;
}

DDS_Boolean ZUV_MonitoringCommandDispatcherProperty_t_equals(const ZUV_MonitoringCommandDispatcherProperty_t *left,
                                                             const ZUV_MonitoringCommandDispatcherProperty_t *right) {
    bool result = false;
    if (bothOrNeither(left, right, &result)) return result;
    // The limits are compared as raw bytes over the whole array, the same span the copy function
    // writes.
    return DDS_ThreadSettings_is_equal(&left->thread_setting, &right->thread_setting) &&
           std::memcmp(left->limits, right->limits, sizeof(left->limits)) == 0;
}

// ---- The whole property ----

void ZUV_MonitoringProperty_t_initialize(ZUV_MonitoringProperty_t *self) {
    if (self == nullptr) return;
    *self = ZUV_MonitoringProperty_t_DEFAULT;
    // Each section is initialized again after the whole assignment so that its thread settings are
    // set up in place. The two sequences follow for the same reason.
    ZUV_MonitoringLoggingProperty_t_initialize(&self->logging);
    ZUV_MonitoringPeriodicProperty_t_initialize(&self->periodic);
    ZUV_MonitoringEventProperty_t_initialize(&self->event);
    ZUV_MonitoringCommandDispatcherProperty_t_initialize(&self->command_dispatcher);
    DDS_MonitoringMetricSelectionSeq_initialize(&self->metric_selection_list);
    DDS_StringSeq_initialize(&self->collector_initial_peers);
}

// shallow must match the copy that filled the property. Zero frees the five QoS records; nonzero
// leaves them to their owner and only drops the pointers.
void ZUV_MonitoringProperty_t_finalize_ex(ZUV_MonitoringProperty_t *self, DDS_Boolean shallow) {
    static const char *const METHOD_NAME = "ZUV_MonitoringProperty_t_finalize_ex";
    if (self == nullptr) {
        badParameter(self, self, METHOD_NAME);
        return;
    }
    // Has to happen before the final initialize, which sets the pointers to null and would lose
    // the owned records.
    if (!shallow) {
        releaseQos(kWriterQos, &self->logging.writer_qos, "writer_qos", METHOD_NAME);
        releaseQos(kWriterQos, &self->periodic.writer_qos, "writer_qos", METHOD_NAME);
        releaseQos(kWriterQos, &self->event.writer_qos, "writer_qos", METHOD_NAME);
        releaseQos(kParticipantQos, &self->participant_qos, "participant_qos", METHOD_NAME);
        releaseQos(kPublisherQos, &self->publisher_qos, "publisher_qos", METHOD_NAME);
    }
    // From here on the flag no longer matters: thread settings, name and sequences belong to the
    // property after either kind of copy.
    DDS_ThreadSettings_t_finalize(&self->logging.thread_setting);
    DDS_ThreadSettings_t_finalize(&self->periodic.thread_setting);
    DDS_ThreadSettings_t_finalize(&self->event.thread_setting);
    DDS_ThreadSettings_t_finalize(&self->command_dispatcher.thread_setting);
    DDS_String_free(self->application_name);
    DDS_MonitoringMetricSelectionSeq_finalize(&self->metric_selection_list);
    DDS_StringSeq_finalize(&self->collector_initial_peers);
    // Leaves a default property with null pointers behind, so it can be filled again without a
    // separate initialize.
    ZUV_MonitoringProperty_t_initialize(self);
}

// Counterpart of the plain copy: the QoS records stay with whoever owns them.
void ZUV_MonitoringProperty_t_finalize(ZUV_MonitoringProperty_t *self) {
    ZUV_MonitoringProperty_t_finalize_ex(self, DDS_BOOLEAN_TRUE);
}

// Copies member by member and stops at the first failure, returning null. Members copied earlier
// keep their new values, so the caller still has to finalize self, with the same flag.
ZUV_MonitoringProperty_t *ZUV_MonitoringProperty_t_copy_ex(ZUV_MonitoringProperty_t *self,
                                                           const ZUV_MonitoringProperty_t *from, DDS_Boolean shallow) {
    if (badParameter(self, from, COPY_EX)) return nullptr;
    const bool plain = shallow != 0;
    if (!copyPeriodic(&self->periodic, &from->periodic, plain)) return nullptr;
    if (!copyEvent(&self->event, &from->event, plain)) return nullptr;
    if (!copyLogging(&self->logging, &from->logging, plain)) return nullptr;
    if (ZUV_MonitoringCommandDispatcherProperty_t_copy(&self->command_dispatcher, &from->command_dispatcher) ==
        nullptr) {
        copyFailed(COPY_EX, "command_dispatcher");
        return nullptr;
    }
    // A null result is a failure only when the source has a name. With a null source name, null is
    // the expected outcome and the copy goes on.
    if (DDS_String_replace(&self->application_name, from->application_name) == nullptr &&
        from->application_name != nullptr) {
        copyFailed(COPY_EX, "application_name");
        return nullptr;
    }
    self->domain_id = from->domain_id;
    if (DDS_MonitoringMetricSelectionSeq_copy(&self->metric_selection_list, &from->metric_selection_list) == nullptr) {
        copyFailed(COPY_EX, "metric_selection_list");
        return nullptr;
    }
    if (DDS_StringSeq_copy(&self->collector_initial_peers, &from->collector_initial_peers) == nullptr) {
        copyFailed(COPY_EX, "collector_initial_peers");
        return nullptr;
    }
    // These two records follow the same rule as the writer records: shared when plain, duplicated
    // when deep.
    if (!copyQos(kParticipantQos, &self->participant_qos, from->participant_qos, plain, "participant_qos", COPY_EX)) {
        return nullptr;
    }
    if (!copyQos(kPublisherQos, &self->publisher_qos, from->publisher_qos, plain, "publisher_qos", COPY_EX)) {
        return nullptr;
    }
    return self;
}

// The result points at the source's QoS records, so those must outlive it, and it is finalized
// with the plain finalize.
ZUV_MonitoringProperty_t *ZUV_MonitoringProperty_t_copy(ZUV_MonitoringProperty_t *self,
                                                        const ZUV_MonitoringProperty_t *from) {
    return ZUV_MonitoringProperty_t_copy_ex(self, from, DDS_BOOLEAN_TRUE);
}

// Compares sections through their own equals functions and QoS records by content, so a plain and
// a deep copy of one source both compare equal to it. The checks stop at the first difference.
DDS_Boolean ZUV_MonitoringProperty_t_equals(const ZUV_MonitoringProperty_t *left,
                                            const ZUV_MonitoringProperty_t *right) {
    bool result = false;
    if (bothOrNeither(left, right, &result)) return result;
    return ZUV_MonitoringPeriodicProperty_t_equals(&left->periodic, &right->periodic) &&
           ZUV_MonitoringEventProperty_t_equals(&left->event, &right->event) &&
           ZUV_MonitoringLoggingProperty_t_equals(&left->logging, &right->logging) &&
           ZUV_MonitoringCommandDispatcherProperty_t_equals(&left->command_dispatcher, &right->command_dispatcher) &&
           DDS_String_equals(left->application_name, right->application_name) &&
           DDS_MonitoringMetricSelectionSeq_equals(&left->metric_selection_list, &right->metric_selection_list) &&
           DDS_StringSeq_equals(&left->collector_initial_peers, &right->collector_initial_peers) &&
           left->domain_id == right->domain_id &&
           qosEquals(kParticipantQos, left->participant_qos, right->participant_qos) &&
           qosEquals(kPublisherQos, left->publisher_qos, right->publisher_qos);
}

}  // extern "C"
