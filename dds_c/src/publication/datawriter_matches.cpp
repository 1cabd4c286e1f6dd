// A data writer's relation to the readers it reaches: asserting its
// liveliness, its matched subscriptions (as handles, locators and data),
// whether one is active, waiting for acknowledgments (all samples or one),
// application acknowledgments, the session's sample count, draining the
// asynchronous publisher, flushing the batch, its built-in topic key and
// its discovery snapshot.
#include <cstring>
#include <vector>

#include "dds_c/dds_c_discovered.h"
#include "dds_c/dds_c_publisher.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/discovery_snapshot.h"
#include "infrastructure/handle_walk.h"
#include "infrastructure/participant_access.h"
#include "publication/datawriter_impl.h"
#include "publication/publication_helpers.h"
#include "qolvcore/pres_discovered.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/pres_ps_writer.h"
#include "qolvcore/pres_topic.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "topic/topic_impl.h"

// Answers what a writer knows about its matched readers and waits for, or prods, the delivery of
// its samples. Operations that use Call share one path: arguments are checked, Call finds the
// worker and puts the writer and its activity on the activity context, usable() tests the writer's
// state, and only then is the core writer or the participant asked. Results of the core come back
// either as a reason that is converted to a DDS return code or as a plain failure. Matched handles
// are collected through a cursor walk, destinations through a count followed by a fill. The
// built-in topic key and the snapshots do without Call.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

using qolv::publication::badParameter;

// Answers true for a bad handle, null or marked invalid, and logs it. Callers chain it with ||
// behind the null checks, so only the first bad argument is logged.
bool badHandle(const DDS_InstanceHandle_t *handle, const char *name, const char *method) {
    if (handle != nullptr && handle->isValid != 0) return false;
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, name);
    return true;
}

// The automatic and unknown identities name no sample.
bool badIdentity(const DDS_SampleIdentity_t *identity, const char *method) {
    // The null test comes first because the comparisons take the pointer. An identity passes only
    // when it differs from both special values.
    if (identity != nullptr && !DDS_SampleIdentity_equals(identity, &DDS_AUTO_SAMPLE_IDENTITY) &&
        !DDS_SampleIdentity_equals(identity, &DDS_UNKNOWN_SAMPLE_IDENTITY)) {
        return false;
    }
    DDSLog_exception(SUBMODULE, method, DDS_LOG_BAD_PARAMETER_s, "identity");
    return true;
}

// The participant as the writer's publisher gives it.
DDS_DomainParticipant *publisherParticipantOf(DDS_DataWriter *self) {
    return DDS_Publisher_get_participant(self->publisher);
}

using qolv::workerOf;

// The guards after the argument checks: worker (when asked), activity
// (when given), enablement and legality (when asked).
class Call {
public:
    // Only stores its arguments. self must already have been checked for null, because the other
    // methods dereference it.
    Call(DDS_DataWriter *self, const char *method) : self_(self), method_(method) {}
    // For operations that must fail before anything else happens when no worker can be had.
    // Operations that skip it get their worker in usable().
    bool takeWorker() {
        worker_ = workerOf(self_);
        if (worker_ == nullptr) DDSLog_exception(SUBMODULE, method_, DDS_LOG_GET_FAILURE_s, "worker");
        return worker_ != nullptr;
    }
    template <typename... Args>
    void push(const ZUVLogMessageTemplate *activity, Args... args) {
        // The writer's entry goes on first and the activity after it. The scope is a member, so it
        // lives until the Call leaves the operation's block, covering the core call and the log
        // messages made on the way.
        scope_.entity(self_, "DW", nullptr);
        scope_.activity(activity, args...);
    }
    // Tests enablement before legality, so a disabled writer reports DDS_RETCODE_NOT_ENABLED even
    // where the operation would be illegal too. Passing false leaves out the legality test.
    DDS_ReturnCode_t usable(bool legality = true) {
        // Keeps a worker that takeWorker() already found; the legality test below needs it.
        if (worker_ == nullptr) worker_ = workerOf(self_);
        // Asks through the entity's function pointer; an entity without one counts as not enabled.
        if (self_->as_entity.is_enabled == nullptr || !self_->as_entity.is_enabled(&self_->as_entity)) {
            DDSLog_exception(SUBMODULE, method_, DDS_LOG_NOT_ENABLED);
            return DDS_RETCODE_NOT_ENABLED;
        }
        // The question is put for the writer's exclusive area, which it shares with its publisher,
        // so the answer concerns the calling worker's use of that area and not just this writer.
        if (legality &&
            !DDS_DomainParticipant_is_operation_legalI(self_->as_entity.participant, self_->as_entity.exclusive_area,
                                                       DDS_BOOLEAN_FALSE, nullptr, worker_)) {
            DDSLog_exception(SUBMODULE, method_, DDS_LOG_ILLEGAL_OPERATION);
            return DDS_RETCODE_ILLEGAL_OPERATION;
        }
        return DDS_RETCODE_OK;
    }
    // Meaningful only after takeWorker() or usable(); it is null before.
    REDAWorker *worker() const { return worker_; }

private:
    DDS_DataWriter *self_;
    const char *method_;
    REDAWorker *worker_ = nullptr;
    qolv::ActivityScope scope_;
};

PRESGuid guidOf(const DDS_InstanceHandle_t &h) {
    PRESGuid guid{};
    DDS_InstanceHandle_to_pres_guid(&h, &guid);
    return guid;
}

// Converts field by field; the sequence number travels as its high and low halves, with no 64-bit
// arithmetic in between.
PRESSampleIdentity coreIdentity(const DDS_SampleIdentity_t &identity) {
    PRESSampleIdentity core{};
    DDS_GUID_copy_to_pres_guid(&identity.writer_guid, &core.writerGuid);
    core.sequenceNumber.high = identity.sequence_number.high;
    core.sequenceNumber.low = identity.sequence_number.low;
    return core;
}

ZUVNtpTime ntpOf(const DDS_Duration_t &duration) {
    ZUVNtpTime ntp{};
    DDS_Duration_to_ntp_time(&duration, &ntp);
    return ntp;
}

// Packs the core's begin, next and end calls into one walk, which fillHandles drives. The lambdas
// capture the core writer and the worker by value, so the walk outlives this function, but it must
// be used while both still exist.
qolv::HandleWalk matchedReaderWalk(DDS_DataWriter *self, REDAWorker *worker, const char *method) {
    PRESPsWriter *core = self->presentation_writer;
    qolv::HandleWalk walk;
    walk.begin = [=](void **cursor, DDS_Long *count) {
        // The core fills an int32_t while the walk counts in DDS_Long, hence the local. It starts
        // at zero, so the count is defined even if the core does not set it.
        int32_t n = 0;
        const int ok = PRESPsWriter_beginGetMatchingPsReaders(core, cursor, &n, worker);
        *count = n;
        return ok;
    };
    walk.next = [=](void *cursor, PRESInstanceHandle *handle) {
        return PRESPsWriter_getNextMatchingPsReader(core, nullptr, cursor, handle, worker);
    };
    // Closes the cursor that begin opened, with the same writer and worker.
    walk.end = [=](void *cursor) { return PRESPsWriter_endGetMatchingPsReaders(core, cursor, worker); };
    walk.beginName = "PRESPsWriter_beginGetMatchingPsReaders";
    walk.endName = "PRESPsWriter_endGetMatchingPsReaders";
    walk.inconsistency = "matchingPsReadersCount inconsistent with sequenceMaxLength";
    walk.submodule = SUBMODULE;
    walk.method = method;
    return walk;
}

// Copies the destinations into the sequence within its maximum (an owned
// one grows first).
DDS_ReturnCode_t copyDestinations(DDS_LocatorSeq *locators, const std::vector<PRESLocator> &found, const char *method) {
    // Ownership decides what a lack of room means: an owned sequence may be enlarged, while one on
    // a loaned buffer must keep its maximum.
    const bool owned = DDS_LocatorSeq_has_ownership(locators) != DDS_BOOLEAN_FALSE;
    const DDS_Long count = DDS_Long(found.size());
    // Grows only when needed, so a sequence that is already large enough keeps its buffer.
    if (owned && DDS_LocatorSeq_get_maximum(locators) < count && !DDS_LocatorSeq_set_maximum(locators, count)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "maximum");
        return DDS_RETCODE_ERROR;
    }
    // Starts from empty, so that after an early return the length covers only locators appended by
    // this call.
    DDS_LocatorSeq_set_length(locators, 0);
    for (DDS_Long i = 0; i < count; ++i) {
        // For a loaned sequence with maximum 2 and 3 destinations, the first two are copied; at i
        // = 2 the call warns and returns DDS_RETCODE_OUT_OF_RESOURCES, leaving length 2 and two
        // usable locators.
        if (i >= DDS_LocatorSeq_get_maximum(locators)) {
            // An owned sequence was grown to the count above, so running out here is an internal
            // inconsistency and is logged as an error, not as a warning.
            if (owned) {
                DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s,
                                 "matchingDestinationsCount inconsistent with sequenceMaxLength");
                return DDS_RETCODE_ERROR;
            }
            DDSLog_warn(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "sequence out of space");
            return DDS_RETCODE_OUT_OF_RESOURCES;
        }
        // The length is raised before the reference is taken, so the element lies within the
        // sequence when it is written.
        if (!DDS_LocatorSeq_set_length(locators, i + 1)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_SET_FAILURE_s, "length");
            return DDS_RETCODE_ERROR;
        }
        DDS_Locator_t *l = DDS_LocatorSeq_get_reference(locators, i);
        l->kind = found[size_t(i)].kind;
        l->port = found[size_t(i)].port;
        // The size comes from the destination's array, so the copy cannot run past it.
        std::memcpy(l->address, found[size_t(i)].address, sizeof l->address);
    }
    return DDS_RETCODE_OK;
}

// The writer's snapshot header from its QoS and its publisher's.
DDS_ReturnCode_t snapshotSubject(DDS_DataWriter *self, qolv::SnapshotSubject *s, const char *method) {
    DDS_DataWriterQos qos;
    DDS_PublisherQos publisherQos;
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    // Both QoS records must be initialized before they are filled. If the second fails, the first
    // is finalized here, because the common clean-up at the end expects both.
    if (DDS_DataWriterQos_initialize(&qos) != DDS_RETCODE_OK) return DDS_RETCODE_ERROR;
    if (DDS_PublisherQos_initialize(&publisherQos) != DDS_RETCODE_OK) {
        DDS_DataWriterQos_finalize(&qos);
        return DDS_RETCODE_ERROR;
    }
    // The failures in this chain set rc rather than return, so control still reaches the two
    // finalizers below.
    if (DDS_DataWriter_get_qos(self, &qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, ZUV_LOG_GET_FAILURE_s, "DataWriterQos");
        rc = DDS_RETCODE_ERROR;
    } else if (DDS_Publisher_get_qos(self->publisher, &publisherQos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "localPublisherQos");
        rc = DDS_RETCODE_ERROR;
    } else {
        // Topic and type names come from the core topic, not from the QoS.
        PRESTopic *topic = DDS_Topic_get_presentation_topicI(self->topic);
        PRESGuid guid{};
        (void)PRESPsWriter_getGuid(self->presentation_writer, &guid);
        *s = qolv::SnapshotSubject{"Writer",
                                   "Readers",
                                   "publisher_partitions=",
                                   "discovery snapshot (compatible remote readers)",
                                   "discovery snapshot (incompatible remote readers)",
                                   guid,
                                   PRESTopic_getTopicName(topic, nullptr),
                                   PRESTopic_getTypeName(topic, nullptr),
                                   qos.publication_name.name != nullptr,
                                   qos.publication_name.name != nullptr ? qos.publication_name.name : "",
                                   {},
                                   self->presentation_writer,
                                   workerOf(self),
                                   SUBMODULE,
                                   method};
        // The partition list was left empty in the initializer above and is filled here. A null
        // name becomes an empty string, so the list keeps one entry for each name in the QoS;
        // without partitions it stays empty.
        const DDS_StringSeq &names = publisherQos.partition.name;
        for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&names); ++i) {
            const char *name = DDS_StringSeq_get(&names, i);
            s->partitions.emplace_back(name != nullptr ? name : "");
        }
    }
    // Runs on success and on failure alike. A finalizer that fails turns the result into an error
    // even when the subject was filled, and the second one runs whether or not the first
    // succeeded.
    if (DDS_PublisherQos_finalize(&publisherQos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_FINALIZE_FAILURE_s, "publisher qos");
        rc = DDS_RETCODE_ERROR;
    }
    if (DDS_DataWriterQos_finalize(&qos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_FINALIZE_FAILURE_s, "writer qos");
        rc = DDS_RETCODE_ERROR;
    }
    return rc;
}

// The common body of the two waits for the whole writer. They differ only in the activity shown
// and in the core call, so a change to the guards applies to both.
DDS_ReturnCode_t waitAll(DDS_DataWriter *self, const DDS_Duration_t *timeout, bool asynchronous, const char *method) {
    if (badParameter(self, "self", method) || badParameter(timeout, "timeout", method)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Call call(self, method);
    // The worker is required before the activity is pushed; without one, the wait ends in
    // DDS_RETCODE_ERROR.
    if (!call.takeWorker()) return DDS_RETCODE_ERROR;
    call.push(asynchronous ? DDS_ACTIVITY_WAIT_FOR_ASYNC_PUB : DDS_ACTIVITY_WAIT_FOR_ACKNOWLEDGEMENTS);
    const DDS_ReturnCode_t rc = call.usable();
    if (rc != DDS_RETCODE_OK) return rc;
    // The core takes its timeout as NTP time, so the DDS duration is converted once the guards
    // have passed.
    const ZUVNtpTime ntp = ntpOf(*timeout);
    const int reason = asynchronous
                           ? PRESPsWriter_waitForAsynchPub(self->presentation_writer, &ntp, call.worker())
                           : PRESPsWriter_waitForAcknowledgments(self->presentation_writer, &ntp, call.worker());
    // The core's reason is passed through the conversion whether the wait succeeded or not.
    return DDS_ReturnCode_from_presentation_return_codeI(reason);
}

}  // namespace

extern "C" {

DDS_ReturnCode_t DDS_DataWriter_assert_liveliness(DDS_DataWriter *self) {
    static const char *const METHOD_NAME = "DDS_DataWriter_assert_liveliness";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    Call call(self, METHOD_NAME);
    call.push(DDS_ACTIVITY_ASSERT_LIVELINESS);
    const DDS_ReturnCode_t rc = call.usable();
    if (rc != DDS_RETCODE_OK) return rc;
    int reason = ZUV_RESULT_OK;
    // A failure here becomes DDS_RETCODE_ERROR whatever the reason says; the waits, by contrast,
    // convert theirs.
    if (!PRESPsWriter_assertLiveliness(self->presentation_writer, &reason, call.worker())) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "assert liveliness");
        return DDS_RETCODE_ERROR;
    }
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DataWriter_get_matched_subscriptions(DDS_DataWriter *self,
                                                          DDS_InstanceHandleSeq *subscription_handles) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_matched_subscriptions";
    if (badParameter(self, "self", METHOD_NAME) ||
        badParameter(subscription_handles, "subscription_handles", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Call call(self, METHOD_NAME);
    call.push(DDS_ACTIVITY_GET_MATCHED_e, "Subs");
    const DDS_ReturnCode_t rc = call.usable();
    if (rc != DDS_RETCODE_OK) return rc;
    // The walk needs the worker that usable() has just provided, so it is built only after the
    // guards.
    return qolv::fillHandles(subscription_handles, matchedReaderWalk(self, call.worker(), METHOD_NAME));
}

DDS_ReturnCode_t DDS_DataWriter_get_matched_subscription_locators(DDS_DataWriter *self, DDS_LocatorSeq *locators) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_matched_subscription_locators";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(locators, "locators", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Call call(self, METHOD_NAME);
    call.push(DDS_ACTIVITY_GET_MATCHED_e, "Subs");
    const DDS_ReturnCode_t rc = call.usable();
    if (rc != DDS_RETCODE_OK) return rc;
    // A null array with capacity 0 asks for the number of destinations only; the second call below
    // fetches them.
    const int32_t count = PRESPsWriter_getMatchedDestinations(self->presentation_writer, nullptr, 0, call.worker());
    // No destination: an empty sequence rather than the locators it held.
    if (count < 1) return DDS_LocatorSeq_set_length(locators, 0) ? DDS_RETCODE_OK : DDS_RETCODE_ERROR;
    std::vector<PRESLocator> found;
    // Catches the allocation failure here because the caller uses a C interface, through which no
    // exception should escape.
    try {
        found.resize(size_t(count));
    } catch (const std::bad_alloc &) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_OUT_OF_RESOURCES_s, "locator array");
        return DDS_RETCODE_ERROR;
    }
    // The array's capacity bounds the fill: destinations may have come meanwhile.
    const int32_t filled =
        PRESPsWriter_getMatchedDestinations(self->presentation_writer, found.data(), count, call.worker());
    // Shrinks the array to what the second call reported. If 5 were counted and 3 came back, the
    // two unfilled records at the end are dropped; a negative result leaves none, and the caller's
    // sequence then ends up empty.
    found.resize(size_t(filled > 0 ? filled : 0));
    return copyDestinations(locators, found, METHOD_NAME);
}

DDS_ReturnCode_t DDS_DataWriter_get_matched_subscription_data(DDS_DataWriter *self,
                                                              DDS_SubscriptionBuiltinTopicData *subscription_data,
                                                              const DDS_InstanceHandle_t *subscription_handle) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_matched_subscription_data";
    // The handle is checked for null first and for validity afterwards, so a null handle is logged
    // once.
    if (badParameter(self, "self", METHOD_NAME) || badParameter(subscription_data, "subscription_data", METHOD_NAME) ||
        badParameter(subscription_handle, "subscription_handle", METHOD_NAME) ||
        badHandle(subscription_handle, "subscription_handle", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Call call(self, METHOD_NAME);
    call.push(DDS_ACTIVITY_GET_MATCHED_DATA_e, "Subs");
    DDS_ReturnCode_t rc = call.usable();
    if (rc != DDS_RETCODE_OK) return rc;
    // Comes back beside the return code and serves only to choose the log level: a subscription
    // that is not found is a warning, anything else an error. The return code goes to the caller
    // unchanged.
    DDS_Long reason = ZUV_RESULT_OK;
    rc = DDS_DomainParticipant_get_subscription_dataI(publisherParticipantOf(self), subscription_data, &reason,
                                                      subscription_handle, self->presentation_writer);
    if (rc != DDS_RETCODE_OK) {
        if (reason == ZUV_RESULT_NOT_FOUND) {
            DDSLog_warn(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "subscription_data");
        } else {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "subscription_data");
        }
    }
    return rc;
}

DDS_ReturnCode_t DDS_DataWriter_is_matched_subscription_active(DDS_DataWriter *self, DDS_Boolean *is_active,
                                                               const DDS_InstanceHandle_t *subscription_handle) {
    static const char *const METHOD_NAME = "DDS_DataWriter_is_matched_subscription_active";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    Call call(self, METHOD_NAME);
    // Pushed before the remaining arguments are checked, unlike in the other operations, so the
    // activity is already in place when a bad is_active or handle is logged.
    call.push(DDS_ACTIVITY_GET_MATCHED_LIVELINESS_e, "DR");
    if (badParameter(is_active, "is_active", METHOD_NAME) ||
        badParameter(subscription_handle, "subscription_handle", METHOD_NAME) ||
        badHandle(subscription_handle, "subscription_handle", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    const DDS_ReturnCode_t rc = call.usable();
    if (rc != DDS_RETCODE_OK) return rc;
    PRESGuid writer{};
    (void)PRESPsWriter_getGuid(self->presentation_writer, &writer);
    // The service is asked by GUID, so the handle is converted and paired with the writer's own
    // GUID.
    const PRESGuid reader = guidOf(*subscription_handle);
    PRESPsService *service =
        PRESParticipant_getService(DDS_DomainParticipant_get_presentation_participantI(publisherParticipantOf(self)));
    // The core answers in an int. The caller's *is_active is written only on success and keeps its
    // old value on every error return.
    int active = 0;
    int reason = ZUV_RESULT_OK;
    if (!PRESPsService_remoteReaderIsActive(service, &active, &reason, &writer, &reader, 1, call.worker())) {
        // A reader the service does not find is reported as a bad parameter with a warning, since
        // the handle is what named it; other failures are errors.
        if (reason == ZUV_RESULT_NOT_FOUND) {
            DDSLog_warn(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "subscription activity");
            return DDS_RETCODE_BAD_PARAMETER;
        }
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "subscription activity");
        return DDS_RETCODE_ERROR;
    }
    *is_active = active != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_DataWriter_get_matched_subscription_participant_data(
    DDS_DataWriter *self, DDS_ParticipantBuiltinTopicData *participant_data,
    const DDS_InstanceHandle_t *subscription_handle) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_matched_subscription_participant_data";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(participant_data, "participant_data", METHOD_NAME) ||
        badParameter(subscription_handle, "subscription_handle", METHOD_NAME) ||
        badHandle(subscription_handle, "subscription_handle", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Call call(self, METHOD_NAME);
    call.push(DDS_ACTIVITY_GET_MATCHED_DATA_e, "DP");
    // Enablement alone is tested here; the legality test is left out.
    DDS_ReturnCode_t rc = call.usable(false);
    if (rc != DDS_RETCODE_OK) return rc;
    DDS_InstanceHandle_t participant = DDS_HANDLE_NIL;
    // The lookup below wants a participant, so the reader's handle is turned into the handle of
    // the participant that owns it.
    DDS_Entity_instance_handle_to_participant_instance_handle(subscription_handle, &participant);
    rc = DDS_DomainParticipant_get_discovered_participant_data(publisherParticipantOf(self), participant_data,
                                                               &participant);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_GET_FAILURE_s, "discovered_participant_data");
    }
    return rc;
}

// ---- Acknowledgments ---------------------------------------------------------------------

DDS_ReturnCode_t DDS_DataWriter_wait_for_acknowledgments(DDS_DataWriter *self, const DDS_Duration_t *timeout) {
    return waitAll(self, timeout, false, "DDS_DataWriter_wait_for_acknowledgments");
}

DDS_ReturnCode_t DDS_DataWriter_wait_for_asynchronous_publishing(DDS_DataWriter *self, const DDS_Duration_t *timeout) {
    return waitAll(self, timeout, true, "DDS_DataWriter_wait_for_asynchronous_publishing");
}

// Counterpart of the wait for all samples. It checks the worker and the writer's state as the wait
// does, but pushes no activity.
DDS_ReturnCode_t DDS_DataWriter_unblock_wait_for_acknowledgmentsI(DDS_DataWriter *self) {
    static const char *const METHOD_NAME = "DDS_DataWriter_unblock_wait_for_acknowledgmentsI";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    Call call(self, METHOD_NAME);
    if (!call.takeWorker()) return DDS_RETCODE_ERROR;
    const DDS_ReturnCode_t rc = call.usable();
    if (rc != DDS_RETCODE_OK) return rc;
    // The null identity selects the wait for the whole writer; the sample variant below passes an
    // identity to the same core call.
    return DDS_ReturnCode_from_presentation_return_codeI(
        PRESPsWriter_forceWaitForAcknowledgementsTrigger(self->presentation_writer, nullptr, call.worker()));
}

DDS_ReturnCode_t DDS_DataWriter_wait_for_sample_acknowledgment(DDS_DataWriter *self,
                                                               const DDS_SampleIdentity_t *identity,
                                                               const DDS_Duration_t *timeout) {
    static const char *const METHOD_NAME = "DDS_DataWriter_wait_for_sample_acknowledgment";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(timeout, "timeout", METHOD_NAME) ||
        badIdentity(identity, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Call call(self, METHOD_NAME);
    if (!call.takeWorker()) return DDS_RETCODE_ERROR;
    call.push(DDS_ACTIVITY_WAIT_FOR_ACKNOWLEDGEMENTS);
    const DDS_ReturnCode_t rc = call.usable();
    if (rc != DDS_RETCODE_OK) return rc;
    // badIdentity() has already refused null and the two special identities, so this one can be
    // dereferenced and may name a sample.
    const PRESSampleIdentity core = coreIdentity(*identity);
    const ZUVNtpTime ntp = ntpOf(*timeout);
    return DDS_ReturnCode_from_presentation_return_codeI(
        PRESPsWriter_waitForSampleAcknowledgment(self->presentation_writer, &core, &ntp, call.worker()));
}

DDS_ReturnCode_t DDS_DataWriter_unblock_wait_for_sample_acknowledgmentI(DDS_DataWriter *self,
                                                                        const DDS_SampleIdentity_t *identity) {
    static const char *const METHOD_NAME = "DDS_DataWriter_unblock_wait_for_sample_acknowledgmentI";
    if (badParameter(self, "self", METHOD_NAME) || badIdentity(identity, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Call call(self, METHOD_NAME);
    if (!call.takeWorker()) return DDS_RETCODE_ERROR;
    const DDS_ReturnCode_t rc = call.usable();
    if (rc != DDS_RETCODE_OK) return rc;
    // Must name the same sample as the wait it is meant to release, so it is converted by the same
    // helper as in the wait.
    const PRESSampleIdentity core = coreIdentity(*identity);
    return DDS_ReturnCode_from_presentation_return_codeI(
        PRESPsWriter_forceWaitForAcknowledgementsTrigger(self->presentation_writer, &core, call.worker()));
}

DDS_ReturnCode_t DDS_DataWriter_is_sample_app_acknowledged(DDS_DataWriter *self, DDS_Boolean *is_app_ack,
                                                           const DDS_SampleIdentity_t *identity) {
    static const char *const METHOD_NAME = "DDS_DataWriter_is_sample_app_acknowledged";
    // The answer has nowhere to go without its pointer.
    if (badParameter(self, "self", METHOD_NAME) || badParameter(is_app_ack, "is_app_ack", METHOD_NAME) ||
        badIdentity(identity, METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Call call(self, METHOD_NAME);
    if (!call.takeWorker()) return DDS_RETCODE_ERROR;
    call.push(DDS_ACTIVITY_IS_ACKNOWLEDGED);
    const DDS_ReturnCode_t rc = call.usable();
    if (rc != DDS_RETCODE_OK) return rc;
    const PRESSampleIdentity core = coreIdentity(*identity);
    // Starts as "not acknowledged". The answer is stored before the reason is converted, so
    // *is_app_ack is written even when the core reports a failure; callers must look at the return
    // code first.
    int answer = 0;
    const int reason = PRESWriter_isSampleAppAck(self->presentation_writer, &answer, &core, call.worker());
    *is_app_ack = answer != 0 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    return DDS_ReturnCode_from_presentation_return_codeI(reason);
}

DDS_ReturnCode_t DDS_DataWriter_get_session_sample_count(DDS_DataWriter *self, DDS_UnsignedLongLong *count,
                                                         DDS_Long session) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_session_sample_count";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(count, "count", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    Call call(self, METHOD_NAME);
    if (!call.takeWorker()) return DDS_RETCODE_ERROR;
    const DDS_ReturnCode_t rc = call.usable();
    if (rc != DDS_RETCODE_OK) return rc;
    uint64_t n = 0;
    const int reason = PRESWriter_getSessionSampleCount(self->presentation_writer, &n, session, call.worker());
    // Here the output is written only on success, so a failed call leaves the caller's count as it
    // was.
    if (reason == ZUV_RESULT_OK) *count = n;
    return DDS_ReturnCode_from_presentation_return_codeI(reason);
}

DDS_ReturnCode_t DDS_DataWriter_flush(DDS_DataWriter *self) {
    static const char *const METHOD_NAME = "DDS_DataWriter_flush";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    Call call(self, METHOD_NAME);
    DDS_ReturnCode_t rc = call.usable();
    if (rc != DDS_RETCODE_OK) return rc;
    PRESPsWriterProperty property{};
    // Without batching there is no batch to send, and the call succeeds without touching the
    // writer.
    if (!PRESPsWriter_getProperty(self->presentation_writer, &property, call.worker()) || !property.batch.enable) {
        return DDS_RETCODE_OK;
    }
    // Pushed this late so that the activity appears only when a flush is really attempted.
    call.push(DDS_ACTIVITY_FLUSH);
    int reason = ZUV_RESULT_OK;
    // The reason is converted only on failure; a true result returns DDS_RETCODE_OK directly.
    if (!PRESPsWriter_flushBatchInternal(self->presentation_writer, &reason, 1, call.worker())) {
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

// ---- Identity ----------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DataWriter_get_builtin_topic_key(DDS_DataWriter *self, DDS_BuiltinTopicKey_t *key) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_builtin_topic_key";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(key, "key", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // No enablement or legality test comes before this, so the key can also be asked of a writer
    // that is still disabled. The GUID starts zeroed and is then turned into the key.
    PRESGuid guid{};
    (void)PRESPsWriter_getGuid(self->presentation_writer, &guid);
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(key, &guid);
    return DDS_RETCODE_OK;
}

// Works from the key alone, without a writer. False has several meanings: a null key, a key that
// does not belong to a data writer, or a writer without a key.
DDS_Boolean DDS_DataWriter_is_keyed(const DDS_BuiltinTopicKey_t *key) {
    if (badParameter(key, "key", "DDS_DataWriter_is_keyed")) return DDS_BOOLEAN_FALSE;
    // The kind is tested first, so the key of a keyed reader answers false rather than true.
    if (DDS_Entity_get_entity_kind_by_builtin_topic_keyI(key->value) != DDS_DATAWRITER_ENTITY_KIND) {
        return DDS_BOOLEAN_FALSE;
    }
    PRESGuid guid{};
    DDS_BuiltinTopicKey_to_mig_rtps_guidI(key, &guid);
    // Whether the topic is keyed is encoded in the entity kind within the GUID's object id, so no
    // lookup is needed.
    return qolv::isKeyedEntityKind(guid.objectId) ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// ---- Discovery snapshot --------------------------------------------------------------------

DDS_ReturnCode_t DDS_DataWriter_get_discovery_snapshot_as_string(DDS_DataWriter *self, char *buffer,
                                                                 DDS_UnsignedLong *length) {
    static const char *const METHOD_NAME = "DDS_DataWriter_get_discovery_snapshot_as_string";
    if (badParameter(self, "self", METHOD_NAME) || badParameter(length, "length", METHOD_NAME)) {
        return DDS_RETCODE_BAD_PARAMETER;
    }
    // The subject is gathered afresh on each call, so the text reflects the QoS and partitions of
    // that moment. The buffer is handed on unchecked; only length must not be null here.
    qolv::SnapshotSubject subject{};
    const DDS_ReturnCode_t rc = snapshotSubject(self, &subject, METHOD_NAME);
    if (rc != DDS_RETCODE_OK) return rc;
    return qolv::snapshotAsString(subject, buffer, length);
}

DDS_ReturnCode_t DDS_DataWriter_take_discovery_snapshot(DDS_DataWriter *self, const char *file_name) {
    static const char *const METHOD_NAME = "DDS_DataWriter_take_discovery_snapshot";
    if (badParameter(self, "self", METHOD_NAME)) return DDS_RETCODE_BAD_PARAMETER;
    // The snapshot helper gets its text through this lambda, so the file and string forms share
    // one source. Each time it runs, the QoS is read again, and an error from there is returned to
    // the helper.
    return qolv::takeSnapshot(
        [self](char *buffer, DDS_UnsignedLong *length) {
            return DDS_DataWriter_get_discovery_snapshot_as_string(self, buffer, length);
        },
        file_name, "DataWriter", SUBMODULE, METHOD_NAME);
}

}  // extern "C"
