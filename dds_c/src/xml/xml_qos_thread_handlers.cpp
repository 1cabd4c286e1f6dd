// Handlers of the policies that configure the threads and tables of a
// participant and the asynchronous sending of a publisher: event,
// receiver pool, database and asynchronous publisher, and the reader of
// the thread settings record they share (mask, priority, stack size, CPU
// list, CPU rotation, number of uses).
//
// A thread settings record is filled with policy_offset on the record:
// the caller moves policy_offset by the record's place inside its policy
// for the call (nothing to move when the record is the policy's first
// member) and moves it back afterwards.
#include <cerrno>

#include "dds_c/dds_c_asynchronous_publisher.h"
#include "dds_c/dds_c_participant_threads.h"
#include "qolvcore/reda_string.h"
#include "xml/xml_helper.h"
#include "xml/xml_qos_convention.h"
#include "xml/xml_qos_handlers.h"
#include "xml/xml_qos_private.h"
#include "xml/xml_qos_spelling.h"

// Fills the thread, event, receiver pool, database and asynchronous publisher settings from
// closing tags. Thread leaves from each policy meet in one routine, which writes through a record
// pointer and through places relative to policy_offset, so both must name the same record when it
// is called. The policy handlers arrange this and supply a default record, from which the symbolic
// stack size takes its value. Durations and the asynchronous publisher's threads are told apart by
// element codes on the stack, because their inner tags are the same.
#define SUBMODULE DDS_SUBMODULE_MASK_XML

using namespace qolv::xml;

namespace {

// Element codes (xml_qos_dispatch.cpp).
constexpr DDS_Long kShutdownTimeoutCode = 51;
// Like the shutdown timeout code, this identifies the parent of a sec or nanosec, whose own tags
// do not say which database duration they belong to.
constexpr DDS_Long kCleanupPeriodCode = 52;
constexpr DDS_Long kShutdownCleanupPeriodCode = 53;
// This code and the next two separate the three threads of the asynchronous publisher policy,
// whose leaves have identical names.
constexpr DDS_Long kThreadCode = 91;
constexpr DDS_Long kAsynchronousBatchThreadCode = 92;
constexpr DDS_Long kTopicQueryPublicationThreadCode = 93;

// The names DDS_XMLQos_onEndThreadSettingsElement understands. A leaf added there must be added
// here too, or the policy handlers would never pass it on. The tag element stands for one item of
// cpu_list.
constexpr const char *kThreadLeaves[] = {"mask",    "priority",     "stack_size", "cpu_list",
                                         "element", "cpu_rotation", "num_uses"};

bool isThreadLeaf(const char *tag) {
    for (const char *name : kThreadLeaves) {
        if (tagIs(tag, name)) return true;
    }
    return false;
}

// Several spellings lead to the same value. The comparison ignores case, so cpu_rr_rotation
// selects the round-robin kind as well.
constexpr Spelling kRotations[] = {
    {"CPU_NO_ROTATION", DDS_THREAD_SETTINGS_CPU_NO_ROTATION},
    {"DDS_THREAD_SETTINGS_CPU_NO_ROTATION", DDS_THREAD_SETTINGS_CPU_NO_ROTATION},
    {"THREAD_SETTINGS_CPU_NO_ROTATION", DDS_THREAD_SETTINGS_CPU_NO_ROTATION},
    {"CPU_RR_ROTATION", DDS_THREAD_SETTINGS_CPU_RR_ROTATION},
    {"DDS_THREAD_SETTINGS_CPU_RR_ROTATION", DDS_THREAD_SETTINGS_CPU_RR_ROTATION},
    {"THREAD_SETTINGS_CPU_RR_ROTATION", DDS_THREAD_SETTINGS_CPU_RR_ROTATION},
};

constexpr EnumName kBlockingKinds[] = {
    {DDS_SEMAPHORE_BLOCKING_KIND, "SEMAPHORE_BLOCKING_KIND", nullptr},
    {DDS_SPIN_BLOCKING_KIND, "SPIN_BLOCKING_KIND", nullptr},
};

// The default value of a policy, released at the end of the scope.
template <class P>
struct PolicyDefault {
    // The value is initialized before the defaults are read into it, so getDefault works on a
    // valid policy.
    PolicyDefault(void (*initialize)(P *), void (*getDefault)(P *), void (*finalize)(P *)) : finalize_(finalize) {
        initialize(&value);
        getDefault(&value);
    }
    // Runs on every way out of the scope. Copying is deleted because two objects holding the same
    // value would both finalize it.
    ~PolicyDefault() { finalize_(&value); }
    PolicyDefault(const PolicyDefault &) = delete;
    PolicyDefault &operator=(const PolicyDefault &) = delete;
    P value;

private:
    void (*finalize_)(P *);
};

// The thread settings leaves of a policy whose first member is its
// thread: policy_offset already names the record.
template <class P>
void firstMemberThread(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context,
                       void (*initialize)(P *), void (*getDefault)(P *), void (*finalize)(P *)) {
    // The routine called below uses places relative to policy_offset, which still names the
    // policy. That is correct only while the thread sits at offset 0, so moving the member stops
    // the build instead of writing to the wrong fields.
    static_assert(offsetof(P, thread) == 0, "the thread is the policy's first member");
    // The defaults must outlive the call below, which receives a pointer into them. They are built
    // for each thread leaf, though only a symbolic stack size reads them.
    const PolicyDefault<P> defaults(initialize, getDefault, finalize);
    DDS_XMLQos_onEndThreadSettingsElement(self, &policyField<P>(self, 0)->thread, &defaults.value.thread, tag, text,
                                          context);
}

// A CPU number: unsigned, and within the signed range the list holds.
bool readCpu(const char *text, DDS_Long &cpu, ZUVXMLContext *context, const char *method) {
    DDS_UnsignedLong value = 0;
    if (!DDS_XMLHelper_parse_unsigned_int(&value, text, context, method)) return false;
    // The list holds signed numbers, so 2147483647 is the largest CPU accepted. 2147483648 parses
    // as unsigned but would turn negative in the cast, so it is refused here.
    if (value > 0x7fffffffu) {
        // The parse itself succeeded, so errno is set by hand to mark the failure as one of range
        // before it is logged.
        errno = ERANGE;
        DDS_XMLHelper_log_number_failure(context, method, text, 0, 0x7fffffff);
        return false;
    }
    cpu = static_cast<DDS_Long>(value);
    return true;
}

// The duration of the database policy that encloses a sec or nanosec.
bool databaseDurationOf(DDS_Long code, size_t &place) {
    // place is written only when the code matches; on false the caller's value is untouched and
    // must not be used as an offset.
    switch (code) {
        case kShutdownTimeoutCode: place = offsetof(DDS_DatabaseQosPolicy, shutdown_timeout); return true;
        case kCleanupPeriodCode: place = offsetof(DDS_DatabaseQosPolicy, cleanup_period); return true;
        case kShutdownCleanupPeriodCode: place = offsetof(DDS_DatabaseQosPolicy, shutdown_cleanup_period); return true;
        default: return false;
    }
}

}  // namespace

extern "C" {

void DDS_XMLQos_onEndThreadSettingsKindMaskElement(DDS_XMLQos *self, DDS_ThreadSettingsKindMask *mask, const char *tag,
                                                   const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndThreadSettingsKindMaskElement";
    if (!DDS_XMLHelper_str_to_thread_settings_kind_mask(mask, tag, text, context)) {
        DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds, lineOf(context), tag);
    }
    // Place 0 means the entry lies exactly at policy_offset, so the mask has to be the first
    // member of the record that policy_offset names.
    recordEntry(self, 0, sizeof(DDS_ThreadSettingsKindMask), DDS_XML_QOS_COPY_FIELD);
}

// Writes go partly through settings and partly through policy_offset in the store helpers. A
// caller that passes a record other than the one at policy_offset would have its fields split
// between two places. A tag outside the known leaves changes nothing and returns true.
DDS_Boolean DDS_XMLQos_onEndThreadSettingsElement(DDS_XMLQos *self, DDS_ThreadSettings_t *settings,
                                                  const DDS_ThreadSettings_t *defaults, const char *tag,
                                                  const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndThreadSettingsElement";
    using T = DDS_ThreadSettings_t;
    if (tagIs(tag, "mask")) {
        // Parsed from a clean field: a refused mask keeps the bits named
        // before the bad one.
        DDS_XMLQos_onEndThreadSettingsKindMaskElement(self, &settings->mask, tag, text, context);
        return context->error == 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    }
    bool ok = true;
    if (tagIs(tag, "priority")) {
        ok = storeSigned(self, offsetof(T, priority), text, context, METHOD);
    } else if (tagIs(tag, "stack_size")) {
        // The symbolic names are tried before the number. They take the stack size of the policy's
        // default thread and record it like a given value, so it counts as set even though no
        // number was written.
        if (tagIs(text, "DDS_THREAD_STACK_SIZE_DEFAULT") || tagIs(text, "THREAD_STACK_SIZE_DEFAULT")) {
            settings->stack_size = defaults->stack_size;
            ok = recordEntry(self, offsetof(T, stack_size), sizeof settings->stack_size, DDS_XML_QOS_COPY_FIELD);
        } else {
            ok = storeSigned(self, offsetof(T, stack_size), text, context, METHOD);
        }
    } else if (tagIs(tag, "cpu_list") || tagIs(tag, "element")) {
        // Items and container share the reset: the first item empties the inherited list, later
        // ones find that done, and an empty cpu_list is emptied when it closes. For items 0 and 2
        // the list is cleared once, grows to two, and is recorded at the closing tag.
        if (!resetListOnce(self, &settings->cpu_list, DDS_LongSeq_set_maximum, DDS_LongSeq_set_length, context,
                           METHOD)) {
            return DDS_BOOLEAN_FALSE;
        }
        if (tagIs(tag, "cpu_list")) {
            return recordEntry(self, offsetof(T, cpu_list), sizeof settings->cpu_list, DDS_XML_QOS_COPY_LONG_SEQ)
                       ? DDS_BOOLEAN_TRUE
                       : DDS_BOOLEAN_FALSE;
        }
        // The length before growing is the index of the new item, so the first CPU after a reset
        // goes to index 0.
        const DDS_Long length = DDS_LongSeq_get_length(&settings->cpu_list);
        if (!DDS_LongSeq_ensure_length(&settings->cpu_list, length + 1, length + 1)) {
            internalFailure(context, METHOD, "failed to ensure sequence length");
            return DDS_BOOLEAN_FALSE;
        }
        DDS_Long cpu = 0;
        ok = readCpu(text, cpu, context, METHOD);
        if (ok) *DDS_LongSeq_get_reference(&settings->cpu_list, length) = cpu;
    } else if (tagIs(tag, "cpu_rotation")) {
        DDS_Long rotation = 0;
        // findSpelling leaves rotation alone when nothing matches, so the result is used only on
        // success and the field otherwise keeps its value.
        ok = findSpelling(kRotations, text, rotation);
        if (ok) {
            settings->cpu_rotation = static_cast<DDS_ThreadSettingsCpuRotationKind>(rotation);
        } else {
            DDSLog_exception(SUBMODULE, METHOD, ZUVXML_LOG_PARSER_ILLEGAL_VALUE_ds, lineOf(context), "cpu_rotation");
            context->error = 1;
        }
        recordEntry(self, offsetof(T, cpu_rotation), sizeof settings->cpu_rotation, DDS_XML_QOS_COPY_FIELD);
    } else if (tagIs(tag, "num_uses")) {
        ok = storeSigned(self, offsetof(T, num_uses), text, context, METHOD);
    }
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Tags that are neither thread leaves nor one of the two counts are passed over without an error.
void DDS_XMLQos_onEndEventElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndEventElement";
    using P = DDS_EventQosPolicy;
    if (isThreadLeaf(tag)) {
        firstMemberThread<P>(self, tag, text, context, DDS_EventQosPolicy_initialize, DDS_EventQosPolicy_get_default,
                             DDS_EventQosPolicy_finalize);
    } else if (tagIs(tag, "initial_count")) {
        storeSigned(self, offsetof(P, initial_count), text, context, METHOD);
    } else if (tagIs(tag, "max_count")) {
        storeSigned(self, offsetof(P, max_count), text, context, METHOD);
    }
}

void DDS_XMLQos_onEndReceiverPoolElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndReceiverPoolElement";
    using P = DDS_ReceiverPoolQosPolicy;
    // Thread leaves are taken first and go through the shared routine; the buffer fields belong to
    // the policy itself and use their own offsets.
    if (isThreadLeaf(tag)) {
        firstMemberThread<P>(self, tag, text, context, DDS_ReceiverPoolQosPolicy_initialize,
                             DDS_ReceiverPoolQosPolicy_get_default, DDS_ReceiverPoolQosPolicy_finalize);
    } else if (tagIs(tag, "buffer_size")) {
        storeSigned(self, offsetof(P, buffer_size), text, context, METHOD);
    } else if (tagIs(tag, "buffer_alignment")) {
        storeSigned(self, offsetof(P, buffer_alignment), text, context, METHOD);
    }
}

void DDS_XMLQos_onEndDatabaseElement(DDS_XMLQos *self, const char *tag, const char *text, ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndDatabaseElement";
    using P = DDS_DatabaseQosPolicy;
    // Both halves are handled by one path, and isSec picks the parser and the flag to set.
    const bool isSec = tagIs(tag, "sec");
    if (isSec || tagIs(tag, "nanosec")) {
        size_t place = 0;
        // The code on top of the element stack names the duration. A sec under code 52 goes to
        // cleanup_period, one under 53 to shutdown_cleanup_period.
        if (databaseDurationOf(self->element_stack[self->depth], place)) {
            storeDurationHalf(self, place, isSec, text, context, METHOD);
            return;
        }
        // Read first: the half counts as given even where it is refused.
        DDS_Long sec = 0;
        DDS_UnsignedLong nanosec = 0;
        // Seconds are read as signed and nanoseconds as unsigned. A number that fails to parse
        // ends the handling here, before the half is marked as given and before the missing field
        // is reported.
        if (isSec ? !DDS_XMLHelper_parse_int(&sec, text, context, METHOD)
                  : !DDS_XMLHelper_parse_unsigned_int(&nanosec, text, context, METHOD)) {
            return;
        }
        (isSec ? self->sec_set : self->nanosec_set) = 1;
        missingField(context, METHOD);
    } else if (tagIs(tag, "shutdown_timeout") || tagIs(tag, "cleanup_period") ||
               tagIs(tag, "shutdown_cleanup_period")) {
        // The halves were stored as they closed, so what is left when the container closes is to
        // finish the duration.
        endDuration(self, tag, context, METHOD);
    } else if (isThreadLeaf(tag)) {
        firstMemberThread<P>(self, tag, text, context, DDS_DatabaseQosPolicy_initialize,
                             DDS_DatabaseQosPolicy_get_default, DDS_DatabaseQosPolicy_finalize);
    } else if (tagIs(tag, "initial_records")) {
        storeSigned(self, offsetof(P, initial_records), text, context, METHOD);
    } else if (tagIs(tag, "max_skiplist_level")) {
        storeSigned(self, offsetof(P, max_skiplist_level), text, context, METHOD);
    } else if (tagIs(tag, "max_weak_references")) {
        storeSigned(self, offsetof(P, max_weak_references), text, context, METHOD);
    } else if (tagIs(tag, "initial_weak_references")) {
        storeSigned(self, offsetof(P, initial_weak_references), text, context, METHOD);
    }
}

// This policy holds three threads, so firstMemberThread, which works only for a thread at offset
// 0, does not serve here. The place of the chosen thread is worked out from the element stack
// instead.
void DDS_XMLQos_onEndAsynchronousPublisherElement(DDS_XMLQos *self, const char *tag, const char *text,
                                                  ZUVXMLContext *context) {
    static const char *const METHOD = "DDS_XMLQos_onEndAsynchronousPublisherElement";
    using P = DDS_AsynchronousPublisherQosPolicy;
    if (tagIs(tag, "disable_asynchronous_write")) {
        storeBoolean(self, offsetof(P, disable_asynchronous_write), text, context, METHOD);
    } else if (tagIs(tag, "disable_asynchronous_batch")) {
        storeBoolean(self, offsetof(P, disable_asynchronous_batch), text, context, METHOD);
    } else if (tagIs(tag, "disable_topic_query_publication")) {
        storeBoolean(self, offsetof(P, disable_topic_query_publication), text, context, METHOD);
    } else if (tagIs(tag, "asynchronous_batch_blocking_kind")) {
        storeEnum(self, offsetof(P, asynchronous_batch_blocking_kind), kBlockingKinds, tag, text, context, METHOD);
    } else if (isThreadLeaf(tag)) {
        // The thread element: a child of the policy element, which in a
        // participant is itself inside the discovery configuration.
        const DDS_Long level = self->kind == DDS_XML_PARTICIPANT_QOS_KIND ? 3 : 2;
        // The depth is checked before indexing, so a leaf too close to the root gives 0, which
        // matches no case and ends as a missing field. In a participant the thread element is
        // looked for at level 3, in other kinds at level 2.
        const DDS_Long code = self->depth >= level ? self->element_stack[level] : 0;
        size_t place = 0;
        switch (code) {
            case kThreadCode: place = offsetof(P, thread); break;
            case kAsynchronousBatchThreadCode: place = offsetof(P, asynchronous_batch_thread); break;
            case kTopicQueryPublicationThreadCode: place = offsetof(P, topic_query_publication_thread); break;
            default: missingField(context, METHOD); return;
        }
        const PolicyDefault<P> defaults(DDS_AsynchronousPublisherQosPolicy_initialize,
                                        DDS_AsynchronousPublisherQosPolicy_get_default,
                                        DDS_AsynchronousPublisherQosPolicy_finalize);
        // Computed before policy_offset is moved; done afterwards, place would be counted twice.
        auto *settings = policyField<DDS_ThreadSettings_t>(self, place);
        const auto *defaultSettings =
            reinterpret_cast<const DDS_ThreadSettings_t *>(reinterpret_cast<const char *>(&defaults.value) + place);
        // From here until the subtraction below, policy_offset names the thread record, as the
        // shared routine expects. For a policy at 400 and a thread at 40 within it, the routine
        // would see 440.
        self->policy_offset = static_cast<DDS_UnsignedShort>(self->policy_offset + place);
        DDS_XMLQos_onEndThreadSettingsElement(self, settings, defaultSettings, tag, text, context);
        // Undoes the shift with the same place. There must be no return between the two lines, or
        // later leaves of the policy would be written at displaced offsets.
        self->policy_offset = static_cast<DDS_UnsignedShort>(self->policy_offset - place);
    }
}

}  // extern "C"
