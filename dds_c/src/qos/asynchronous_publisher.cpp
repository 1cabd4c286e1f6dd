// The asynchronous publisher policy: the publisher's three worker threads.
#include "dds_c/dds_c_asynchronous_publisher.h"
#include "qolvcore/pres_qos_extension.h"
#include "qos/policy_convention.h"
#include "qos/policy_rules.h"
#include "qos/thread_property.h"

// Sets up, copies, compares, converts and saves the asynchronous publisher policy: its disable
// flags, the blocking kind for batching and the settings of its threads. Set-up, copy, comparison
// and clean-up walk the threads through one table of member pointers, while the core conversions
// and the XML save name each thread by hand. Conversion to the core form leaves out the CPU
// rotation, and conversion back keeps the rotation already in the record. A record starts with
// initialize and ends with finalize, because the thread settings need both calls.
#define SUBMODULE DDS_SUBMODULE_MASK_INFRASTRUCTURE

using namespace qolv::qos;

namespace {

using AP = DDS_AsynchronousPublisherQosPolicy;

// Texts the save function writes for the blocking kind; they keep the DDS_ prefix in XML.
constexpr EnumName kBlockingKinds[] = {
    {DDS_SEMAPHORE_BLOCKING_KIND, "DDS_SEMAPHORE_BLOCKING_KIND", nullptr},
    {DDS_SPIN_BLOCKING_KIND, "DDS_SPIN_BLOCKING_KIND", nullptr},
};

// A thread missing from this table would be skipped by initialize, get_default, finalize, copy and
// equals. The two conversions and the save do not use the table, so a new thread needs its own
// lines there.
constexpr DDS_ThreadSettings_t AP::*kThreads[] = {&AP::thread, &AP::asynchronous_batch_thread,
                                                  &AP::topic_query_publication_thread};

// Counts only the exact value 1 as true: 1 gives 1, while 0 and also 2 give 0.
int32_t flagToCore(DDS_Boolean b) { return b == 1 ? 1 : 0; }

// The rotation stays with the record: only the CPU set is carried.
void threadToCoreWithoutRotation(const DDS_ThreadSettings_t &t, PRESThreadProperty *dst) {
    // Works on a local struct because t is const and its rotation has to survive. The local is a
    // plain assignment from t and is not finalized here, so t keeps whatever it owns.
    DDS_ThreadSettings_t noRotation = t;
    noRotation.cpu_rotation = DDS_THREAD_SETTINGS_CPU_NO_ROTATION;
    threadToCore(noRotation, coreThreadFields(dst));
}

// Saves the rotation before the conversion and puts it back afterwards, whether or not the
// conversion worked, because the core form was never given the real one. The old value is read
// before anything is written, so t must already hold a valid rotation on entry.
DDS_ReturnCode_t threadFromCoreKeepingRotation(const PRESThreadProperty &src, DDS_ThreadSettings_t *t) {
    const DDS_ThreadSettingsCpuRotationKind rotation = t->cpu_rotation;
    const DDS_ReturnCode_t rc = threadFromCore(coreThreadFields(&src), t);
    t->cpu_rotation = rotation;
    return rc;
}

}  // namespace

extern "C" {

void DDS_AsynchronousPublisherQosPolicy_initialize(AP *self) {
    self->disable_asynchronous_write = DDS_BOOLEAN_FALSE;
    self->disable_asynchronous_batch = DDS_BOOLEAN_FALSE;
    self->asynchronous_batch_blocking_kind = DDS_SEMAPHORE_BLOCKING_KIND;
    self->disable_topic_query_publication = DDS_BOOLEAN_FALSE;
    for (auto member : kThreads) {
        DDS_ThreadSettings_t_initialize(&(self->*member));
    }
}

// Gives the flags and the blocking kind the same values as initialize and differs only in the call
// made for each thread, so a changed default has to be edited in both functions.
void DDS_AsynchronousPublisherQosPolicy_get_default(AP *self) {
    self->disable_asynchronous_write = DDS_BOOLEAN_FALSE;
    self->disable_asynchronous_batch = DDS_BOOLEAN_FALSE;
    self->asynchronous_batch_blocking_kind = DDS_SEMAPHORE_BLOCKING_KIND;
    self->disable_topic_query_publication = DDS_BOOLEAN_FALSE;
    for (auto member : kThreads) {
        DDS_ThreadSettings_get_default(&(self->*member));
    }
}

// Only the threads are finalized, since the flags and the kind hold no resources.
void DDS_AsynchronousPublisherQosPolicy_finalize(AP *self) {
    for (auto member : kThreads) {
        DDS_ThreadSettings_t_finalize(&(self->*member));
    }
}

// Returns self on success and null on failure. A failure part way is not rolled back: if the
// second thread cannot be copied, the flags, the kind and the first thread already hold the values
// of src, and the third thread is untouched.
AP *DDS_AsynchronousPublisherQosPolicy_copy(AP *self, const AP *src) {
    if (self == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "self");
        return nullptr;
    }
    if (src == nullptr) {
        QosLog_exception(DDS_LOG_BAD_PARAMETER_s, "src");
        return nullptr;
    }
    self->disable_asynchronous_write = src->disable_asynchronous_write;
    self->disable_asynchronous_batch = src->disable_asynchronous_batch;
    self->asynchronous_batch_blocking_kind = src->asynchronous_batch_blocking_kind;
    self->disable_topic_query_publication = src->disable_topic_query_publication;
    for (auto member : kThreads) {
        if (DDS_ThreadSettings_t_copy(&(self->*member), &(src->*member)) == nullptr) {
            QosLog_exception(DDS_LOG_COPY_FAILURE_s, "thread_settings");
            return nullptr;
        }
    }
    return self;
}

// A null on either side gives false, even when both are null.
DDS_Boolean DDS_AsynchronousPublisherQosPolicy_equals(const AP *left, const AP *right) {
    if (left == nullptr || right == nullptr) {
        return DDS_BOOLEAN_FALSE;
    }
    bool eq = left->disable_asynchronous_write == right->disable_asynchronous_write &&
              left->disable_asynchronous_batch == right->disable_asynchronous_batch &&
              left->asynchronous_batch_blocking_kind == right->asynchronous_batch_blocking_kind &&
              left->disable_topic_query_publication == right->disable_topic_query_publication;
    for (auto member : kThreads) {
        // Once eq is false, the short circuit skips the remaining thread comparisons.
        eq = eq && DDS_ThreadSettings_is_equal(&(left->*member), &(right->*member));
    }
    return toBoolean(eq);
}

// Everything but the blocking kind is written before that kind is checked, so dst is already
// partly filled when an error is returned. Neither pointer is checked for null.
DDS_ReturnCode_t DDS_AsynchronousPublisherQosPolicy_to_presentation_qos_policy(
    const AP *self, PRESAsynchronousPublisherQosPolicy *dst) {
    dst->disableAsynchronousWrite = flagToCore(self->disable_asynchronous_write);
    dst->disableAsynchronousBatch = flagToCore(self->disable_asynchronous_batch);
    dst->disableTopicQueryPublication = flagToCore(self->disable_topic_query_publication);
    threadToCoreWithoutRotation(self->thread, &dst->thread);
    threadToCoreWithoutRotation(self->asynchronous_batch_thread, &dst->asynchronousBatchThread);
    threadToCoreWithoutRotation(self->topic_query_publication_thread, &dst->topicQueryPublicationThread);
    // The bound is taken from the target's enumeration: the core spin kind here, the DDS one on
    // the way back. The method name is captured because __func__ inside the lambda would name the
    // lambda's own call operator.
    return mapKind(self->asynchronous_batch_blocking_kind, PRES_SPIN_BLOCKING_KIND, &dst->asynchronousBatchBlockingKind,
                   [method = __func__] {
                       DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "blocking kind (unknown kind)");
                   });
}

DDS_ReturnCode_t DDS_AsynchronousPublisherQosPolicy_from_presentation_qos_policy(
    AP *self, const PRESAsynchronousPublisherQosPolicy *src) {
    self->disable_asynchronous_write = boolFromCore(src->disableAsynchronousWrite);
    self->disable_asynchronous_batch = boolFromCore(src->disableAsynchronousBatch);
    self->disable_topic_query_publication = boolFromCore(src->disableTopicQueryPublication);
    // All three threads are converted even if one fails, so one bad thread does not leave the
    // others stale.
    DDS_ReturnCode_t rc = threadFromCoreKeepingRotation(src->thread, &self->thread);
    const DDS_ReturnCode_t batchRc =
        threadFromCoreKeepingRotation(src->asynchronousBatchThread, &self->asynchronous_batch_thread);
    const DDS_ReturnCode_t queryRc =
        threadFromCoreKeepingRotation(src->topicQueryPublicationThread, &self->topic_query_publication_thread);
    // Keeps the first failure in the order thread, batch, query. With OK, error A and error B the
    // result is A.
    rc = rc != DDS_RETCODE_OK ? rc : (batchRc != DDS_RETCODE_OK ? batchRc : queryRc);
    DDS_Long kind = 0;
    const DDS_ReturnCode_t kindRc =
        mapKind(src->asynchronousBatchBlockingKind, DDS_SPIN_BLOCKING_KIND, &kind, [method = __func__] {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "blocking kind (unknown kind)");
        });
    // The kind goes through a local first, so an unknown core value leaves the record's blocking
    // kind as it was.
    if (kindRc == DDS_RETCODE_OK) {
        self->asynchronous_batch_blocking_kind = static_cast<DDS_AsynchronousPublisherBlockingKind>(kind);
    }
    // An unknown kind outranks a thread error; a thread error is returned only if the kind was
    // accepted.
    return kindRc != DDS_RETCODE_OK ? kindRc : rc;
}

void DDS_AsynchronousPublisherQosPolicy_save(const AP *self, const AP *base, DDS_Boolean print_private,
                                             ZUVXMLSaveContext *context) {
    SaveElement elem("asynchronous_publisher", self, base, context,
                     [](const AP *a, const AP *b) { return DDS_AsynchronousPublisherQosPolicy_equals(a, b) != 0; });
    if (!elem) {
        return;
    }
    const DDS_Boolean no = DDS_BOOLEAN_FALSE;
    DDS_XMLHelper_save_bool("disable_asynchronous_write", self->disable_asynchronous_write,
                            baseOf(base, &AP::disable_asynchronous_write), no, context);
    DDS_ThreadSettings_save("thread", &self->thread, baseOf(base, &AP::thread), print_private, context);
    DDS_XMLHelper_save_bool("disable_asynchronous_batch", self->disable_asynchronous_batch,
                            baseOf(base, &AP::disable_asynchronous_batch), no, context);
    DDS_ThreadSettings_save("asynchronous_batch_thread", &self->asynchronous_batch_thread,
                            baseOf(base, &AP::asynchronous_batch_thread), print_private, context);
    // The explicit null test is needed because a member's address must not be taken through a null
    // base. A false result ends the save here, so the topic-query entries below are not written.
    if (!saveEnum(elem, "asynchronous_batch_blocking_kind", kBlockingKinds, self->asynchronous_batch_blocking_kind,
                  base != nullptr ? enumBase(&base->asynchronous_batch_blocking_kind) : nullptr, __func__)) {
        return;
    }
    DDS_XMLHelper_save_bool("disable_topic_query_publication", self->disable_topic_query_publication,
                            baseOf(base, &AP::disable_topic_query_publication), no, context);
    DDS_ThreadSettings_save("topic_query_publication_thread", &self->topic_query_publication_thread,
                            baseOf(base, &AP::topic_query_publication_thread), print_private, context);
}

}  // extern "C"
