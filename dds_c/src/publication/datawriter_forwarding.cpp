// The writer's and the publisher's listener tables and the shared steps
// that turn a core writer event into a call of the application's
// callback.
#include "publication/datawriter_forwarding.h"

#include <cstring>

#include "dds_c/dds_c_write_params.h"

#include "domain/domain_participant_impl.h"
#include "publication/datawriter_impl.h"
#include "publication/publication_helpers.h"
#include "publication/publisher_impl.h"
#include "qolvcore/osapi_thread.h"
#include "runtime/log_private.h"

// Carries events of the core writer to the application's DDS_DataWriterListener callbacks. Two
// static tables of captureless lambdas are what the core calls: one takes the listener from the
// writer, the other from the writer's publisher, and both copy that listener anew for every event.
// The copy goes to a shared forward step, which checks the callback pointer, converts the core
// record to its public form on the stack, and calls the application inside a CallbackScope.
// Converted data and lent buffers belong to the step, so what the callback receives by pointer
// from them is valid only until it returns.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

// A step without callback says so; errors also print when the calling
// thread's category asks for them.
void reportNoCallback(const char *method, const char *text) {
    // Either test is enough: the submodule's exception level may be off while the calling thread's
    // category still asks for errors, and then the message is printed all the same.
    if (DDSLog_isEnabled(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE) ||
        DDSLog_categoryHasLevel(DDS_LOG_LEVEL_EXCEPTION)) {
        // The caller's method name is passed in because __func__ here would name this helper and
        // not the step that lacked a callback.
        ZUVLogMessageParamString_printWithParams(-1, DDS_LOG_LEVEL_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__,
                                                 method, ZUV_LOG_FAILURE_TEMPLATE, "%s", text);
    }
}

// What every step does around the application's callback: the writer is
// marked as in a callback of its status (what the legality checks of calls
// made from the callback read) and its participant takes the listener
// thread's worker.
class CallbackScope {
public:
    // Construct this immediately before the callback and let it end straight after, since the mark
    // lasts as long as the object. allowRecursion is handed to the entity's callback info; the
    // sample removal step is the one that passes false.
    CallbackScope(PRESPsWriter *coreWriter, DDS_StatusMask status, bool allowRecursion, REDAWorker *worker,
                  const char *method)
        : writer_(DDS_DataWriter_get_facadeI(coreWriter)), worker_(worker) {
        // Without a facade nothing is marked, and the destructor tests the same pointer, so set
        // and clear stay paired. Through the two tables a null facade does not get this far: the
        // writer's table then yields a listener with null callbacks, and the publisher's returns
        // early.
        if (writer_ == nullptr) return;
        // A failure to set the mark is logged and no more: the worker is still set and the caller
        // still makes its callback.
        if (!DDS_Entity_set_callback_infoI(&writer_->as_entity, status,
                                           allowRecursion ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE, worker)) {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_CALLBACK_ERROR);
        }
        // The participant is given the worker before the callback runs, so that calls the
        // application makes from inside it can work with the thread's worker.
        DDS_DomainParticipant_set_workerI(reinterpret_cast<DDS_DomainParticipant *>(writer_->as_entity.participant),
                                          worker);
    }
    // Clears the mark when the scope is left, using the same worker it was set with. The
    // participant's worker is not reset here.
    ~CallbackScope() {
        if (writer_ != nullptr) DDS_Entity_clear_callback_infoI(&writer_->as_entity, worker_);
    }
    CallbackScope(const CallbackScope &) = delete;
    CallbackScope &operator=(const CallbackScope &) = delete;

    // The public writer to hand to the callback, resolved once in the constructor.
    DDS_DataWriter *writer() const { return writer_; }

private:
    // Borrowed from the core writer, not owned; null when the core writer has no facade.
    DDS_DataWriter *writer_;
    // Kept so that the destructor can clear the callback info for the worker that set it.
    REDAWorker *worker_;
};

// The steps of the statuses that convert a core record and call back.
template <typename Public, typename Core, typename Callback>
void forwardStatus(Callback callback, void *data, PRESPsWriter *coreWriter, const Core *status,
                   void (*convert)(Public *, const Core *), const Public &initial, DDS_StatusMask bit,
                   REDAWorker *worker, const char *method) {
    // The check comes before any conversion, so an event nobody listens to costs no more than the
    // report.
    if (callback == nullptr) {
        reportNoCallback(method, "user callback not called.");
        return;
    }
    // Starts from the status's initial value, so a field the converter does not write still has a
    // defined content.
    Public converted = initial;
    convert(&converted, status);
    // Conversion is finished before the scope opens, so the mark covers the application's code
    // alone. The converter returns nothing, so this path has no failure branch; a status whose
    // conversion can fail needs its own step, as the incompatible QoS one has.
    CallbackScope scope(coreWriter, bit, true, worker, method);
    callback(data, scope.writer(), &converted);
}

// A cookie lent the core's octets for the call.
class LentCookie {
public:
    // Initialization comes first, so a null cookie or a failed conversion leaves an initialized
    // value and get() still gives the callback a non-null pointer. The failure is logged and the
    // callback goes ahead.
    LentCookie(const PRESSequenceOctet *cookie, const char *method) {
        DDS_Cookie_t_initialize(&value_);
        if (cookie != nullptr && DDS_Cookie_from_presentation_qos_policy(&value_, cookie) != DDS_RETCODE_OK) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_ANY_FAILURE_s, "Failed to convert cookie");
        }
    }
    ~LentCookie() {
        // A sequence without ownership holds a loan of the core's buffer. It must be given back
        // before finalize, which is meant for memory the sequence owns itself. When nothing was
        // lent the sequence still has ownership, and the unloan is skipped.
        if (DDS_OctetSeq_has_ownership(&value_.value) == DDS_BOOLEAN_FALSE) DDS_OctetSeq_unloan(&value_.value);
        DDS_Cookie_t_finalize(&value_);
    }
    // Copying is barred because two objects would hold the same loan and both would try to end it.
    LentCookie(const LentCookie &) = delete;
    LentCookie &operator=(const LentCookie &) = delete;

    // Points into this object, so it must not be used after the LentCookie is gone.
    const DDS_Cookie_t *get() const { return &value_; }

private:
    DDS_Cookie_t value_;
};

using qolv::publication::kActivityInitial;
using qolv::publication::kCacheChangedInitial;
using qolv::publication::kDeadlineInitial;
using qolv::publication::kLivelinessLostInitial;
using qolv::publication::kMatchedInitial;
using qolv::publication::kServiceRequestInitial;

// The listener the writer's table hands on: its own, copied whole.
DDS_DataWriterListener writerListenerOf(PRESPsWriter *coreWriter) {
    // Zeroed so that every callback is null if the writer cannot be found. The caller then goes on
    // as usual, and the forward step stops at its own null check.
    DDS_DataWriterListener listener{};
    DDS_DataWriter *writer = DDS_DataWriter_get_facadeI(coreWriter);
    if (writer == nullptr) {
        // The error is logged under the name of the getter that would have refused the null
        // writer, not under this helper's name.
        DDSLog_exception(SUBMODULE, "DDS_DataWriter_get_listenerXI", DDS_LOG_BAD_PARAMETER_s, "self");
        return listener;
    }
    // The return code can be ignored, as both arguments are known to be non-null here and those
    // are the getter's only grounds for failure.
    DDS_DataWriter_get_listenerXI(writer, &listener);
    return listener;
}

// The listener the publisher's table hands on; false (logged) when the
// writer has no publisher.
bool publisherListenerOf(PRESPsWriter *coreWriter, DDS_DataWriterListener *listener, bool coreTemplate,
                         const char *method) {
    DDS_DataWriter *writer = DDS_DataWriter_get_facadeI(coreWriter);
    // A missing facade and a missing publisher both end up as null here and share one error path.
    DDS_Publisher *publisher = writer != nullptr ? DDS_DataWriter_get_publisherI(writer) : nullptr;
    if (publisher == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Publisher_get_listenerXI", DDS_LOG_BAD_PARAMETER_s, "self");
        // coreTemplate changes nothing but the wording of the second log line. The table passes
        // true or false slot by slot; for example onSampleRemoved logs the template message and
        // onInstanceReplaced the plain get failure.
        if (coreTemplate) {
            DDSLog_exception(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "ddsListener");
        } else {
            DDSLog_exception(SUBMODULE, method, DDS_LOG_GET_FAILURE_s, "ddsListener");
        }
        // The listener is left as the caller set it up, and the caller must not forward the event.
        return false;
    }
    // The whole publisher listener is fetched and its writer part is then copied out, so later
    // changes to the publisher's listener do not affect the event in hand.
    DDS_PublisherListener copy{};
    DDS_Publisher_get_listenerXI(publisher, &copy);
    *listener = copy.as_datawriterlistener;
    return true;
}

}  // namespace

extern "C" {

// ---- The shared steps ------------------------------------------------------------------

void DDS_DataWriterListener_forward_onOfferedDeadlineMissedI(const DDS_DataWriterListener *listener,
                                                             PRESPsWriter *writer,
                                                             const PRESOfferedDeadlineMissedStatus *status,
                                                             REDAWorker *worker) {
    // __func__ is expanded here, in the caller, so messages from the shared template name this
    // step.
    forwardStatus(listener->on_offered_deadline_missed, listener->listener_data, writer, status,
                  DDS_OfferedDeadlineMissedStatus_from_presentation_status, kDeadlineInitial,
                  DDS_OFFERED_DEADLINE_MISSED_STATUS, worker, __func__);
}

// Does not use forwardStatus because this status must be initialized and finalized and its
// conversion can fail.
void DDS_DataWriterListener_forward_onOfferedIncompatibleQosI(const DDS_DataWriterListener *listener,
                                                              PRESPsWriter *writer,
                                                              const PRESOfferedIncompatibleQosStatus *status,
                                                              REDAWorker *worker) {
    if (listener->on_offered_incompatible_qos == nullptr) {
        reportNoCallback(__func__, "user callback not called.");
        return;
    }
    DDS_OfferedIncompatibleQosStatus converted;
    DDS_OfferedIncompatibleQosStatus_initialize(&converted);
    // When the conversion fails the callback is skipped, so the application does not see a
    // half-filled status. Both branches meet at the finalize below.
    if (DDS_OfferedIncompatibleQosStatus_from_presentation_status(&converted, status) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_GET_FAILURE_s, "status");
    } else {
        // The scope ends with the else block, so the callback mark is cleared before the status is
        // finalized.
        CallbackScope scope(writer, DDS_OFFERED_INCOMPATIBLE_QOS_STATUS, true, worker, __func__);
        listener->on_offered_incompatible_qos(listener->listener_data, scope.writer(), &converted);
    }
    DDS_OfferedIncompatibleQosStatus_finalize(&converted);
}

// The plain case: the record has a converter that cannot fail and needs no cleanup, so the
// template does everything.
void DDS_DataWriterListener_forward_onLivelinessLostI(const DDS_DataWriterListener *listener, PRESPsWriter *writer,
                                                      const PRESLivelinessLostStatus *status, REDAWorker *worker) {
    forwardStatus(listener->on_liveliness_lost, listener->listener_data, writer, status,
                  DDS_LivelinessLostStatus_from_presentation_status, kLivelinessLostInitial, DDS_LIVELINESS_LOST_STATUS,
                  worker, __func__);
}

void DDS_DataWriterListener_forward_onLivelinessChangedI(const DDS_DataWriterListener *listener, PRESPsWriter *writer,
                                                         const PRESLivelinessChangedStatus *status,
                                                         REDAWorker *worker) {
    // The core's liveliness change is published as reliable reader activity. The callback, the
    // converter, the initial value and the status bit must all be of that public status, or the
    // legality checks would see the wrong one.
    forwardStatus(listener->on_reliable_reader_activity_changed, listener->listener_data, writer, status,
                  DDS_ReliableReaderActivityChangedStatus_from_presentation_status, kActivityInitial,
                  DDS_RELIABLE_READER_ACTIVITY_CHANGED_STATUS, worker, __func__);
}

void DDS_DataWriterListener_forward_onPublicationMatchedI(const DDS_DataWriterListener *listener, PRESPsWriter *writer,
                                                          const PRESPublicationMatchStatus *status,
                                                          REDAWorker *worker) {
    forwardStatus(listener->on_publication_matched, listener->listener_data, writer, status,
                  DDS_PublicationMatchedStatus_from_presentation_status, kMatchedInitial,
                  DDS_PUBLICATION_MATCHED_STATUS, worker, __func__);
}

void DDS_DataWriterListener_forward_onPublicationReliableQueueI(const DDS_DataWriterListener *listener,
                                                                PRESPsWriter *writer,
                                                                const PRESPublicationReliableQueueStatus *status,
                                                                REDAWorker *worker) {
    // Here too the core and public names differ: the reliable queue event arrives at the
    // application as a change of the reliable writer cache.
    forwardStatus(listener->on_reliable_writer_cache_changed, listener->listener_data, writer, status,
                  DDS_ReliableWriterCacheChangedStatus_from_presentation_status, kCacheChangedInitial,
                  DDS_RELIABLE_WRITER_CACHE_CHANGED_STATUS, worker, __func__);
}

// A deferred write asks for its data on the thread that sends, without a
// worker: that thread's own serves.
static REDAWorker *sendingWorker(PRESPsWriter *coreWriter, REDAWorker *worker) {
    if (worker != nullptr) return worker;
    DDS_DataWriter *writer = DDS_DataWriter_get_facadeI(coreWriter);
    // Still null when the writer has no facade; otherwise the worker comes from the participant,
    // which the writer's entity refers to.
    return writer != nullptr ? DDS_DomainParticipant_get_workerI(writer->as_entity.participant) : nullptr;
}

// Returns what the application's callback returns, unchanged, as the data for the cookie. Null is
// also the answer when no callback is set, and that case is not logged.
void *DDS_DataWriterListener_forward_onDataRequestI(const DDS_DataWriterListener *listener, PRESPsWriter *writer,
                                                    const PRESSequenceOctet *cookie, REDAWorker *worker) {
    if (listener->on_data_request == nullptr) return nullptr;
    // The worker must be settled before the scope is built, because the scope marks the entity and
    // the participant with it and clears with it afterwards.
    worker = sendingWorker(writer, worker);
    // Declared before the scope and therefore destroyed after it: the mark is cleared first, then
    // the cookie's loan ends. The return value has been computed by then.
    LentCookie lent(cookie, __func__);
    CallbackScope scope(writer, DDS_DATA_WRITER_CACHE_CALLBACKS_STATUS, true, worker, __func__);
    return listener->on_data_request(listener->listener_data, scope.writer(), lent.get());
}

// The counterpart of the data request: it passes the sample back to the application with a cookie,
// under the same status bit and the same worker rule. A missing callback is silent here as well.
void DDS_DataWriterListener_forward_onDataReturnI(const DDS_DataWriterListener *listener, PRESPsWriter *writer,
                                                  void *sample, const PRESSequenceOctet *cookie, REDAWorker *worker) {
    if (listener->on_data_return == nullptr) return;
    worker = sendingWorker(writer, worker);
    LentCookie lent(cookie, __func__);
    CallbackScope scope(writer, DDS_DATA_WRITER_CACHE_CALLBACKS_STATUS, true, worker, __func__);
    listener->on_data_return(listener->listener_data, scope.writer(), sample, lent.get());
}

void DDS_DataWriterListener_forward_onSampleRemovedI(const DDS_DataWriterListener *listener, PRESPsWriter *writer,
                                                     const PRESSequenceOctet *cookie, REDAWorker *worker) {
    if (listener->on_sample_removed == nullptr) {
        // Logged directly as a callback error, without the thread category test that
        // reportNoCallback makes.
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_CALLBACK_ERROR);
        return;
    }
    LentCookie lent(cookie, __func__);
    // Nothing may be called back into from a removal.
    CallbackScope scope(writer, DDS_DATA_WRITER_SAMPLE_REMOVED_STATUS, false, worker, __func__);
    listener->on_sample_removed(listener->listener_data, scope.writer(), lent.get());
}

void DDS_DataWriterListener_forward_onDestinationUnreachableI(const DDS_DataWriterListener *listener,
                                                              PRESPsWriter *writer, const PRESInstanceHandle *instance,
                                                              const PRESLocator *locator, REDAWorker *worker) {
    if (listener->on_destination_unreachable == nullptr) return;
    // If the core gives no locator, the callback still receives this default one, with an empty
    // encapsulation list.
    DDS_Locator_t destination = DDS_LOCATOR_INITIALIZER;
    // Backing store for the lent sequence below. It lives on the stack, so the loan has to end
    // before this function returns.
    DDS_EncapsulationId_t encapsulations[PRES_LOCATOR_ENCAPSULATION_COUNT_MAX] = {};
    if (locator != nullptr) {
        destination.kind = locator->kind;
        destination.port = locator->port;
        // The size is that of the public address, so the core's address array must be at least as
        // long.
        std::memcpy(destination.address, locator->address, sizeof destination.address);
        // Clamps the core's count to the array size. With a count two above the maximum, the copy
        // stops at the maximum and the last two are dropped; a smaller count is taken as it is.
        const uint32_t n = locator->encapsulationCount < PRES_LOCATOR_ENCAPSULATION_COUNT_MAX
                               ? locator->encapsulationCount
                               : PRES_LOCATOR_ENCAPSULATION_COUNT_MAX;
        for (uint32_t i = 0; i < n; ++i) encapsulations[i] = locator->encapsulation[i];
        // Length is n while the capacity is the full array, so the callback sees just the n
        // entries that were copied.
        DDS_EncapsulationIdSeq_loan_contiguous(&destination.encapsulations, encapsulations, DDS_Long(n),
                                               PRES_LOCATOR_ENCAPSULATION_COUNT_MAX);
    }
    {
        // The inner block ends the scope right after the callback, before the locator is taken
        // apart. The instance handle is cast and not copied, so the core and public handle types
        // must keep the same layout.
        CallbackScope scope(writer, DDS_DATA_WRITER_CACHE_CALLBACKS_STATUS, true, worker, __func__);
        listener->on_destination_unreachable(listener->listener_data, scope.writer(),
                                             reinterpret_cast<const DDS_InstanceHandle_t *>(instance), &destination);
    }
    // With a null locator no loan was made and the sequence still has ownership, so it goes
    // straight to finalize.
    if (DDS_EncapsulationIdSeq_has_ownership(&destination.encapsulations) == DDS_BOOLEAN_FALSE) {
        DDS_EncapsulationIdSeq_unloan(&destination.encapsulations);
    }
    DDS_EncapsulationIdSeq_finalize(&destination.encapsulations);
}

void DDS_DataWriterListener_forward_onInstanceReplacedI(const DDS_DataWriterListener *listener, PRESPsWriter *writer,
                                                        const PRESInstanceHandle *instance, REDAWorker *worker) {
    if (listener->on_instance_replaced == nullptr) {
        reportNoCallback(__func__, "user callback not called.");
        return;
    }
    // Nothing is converted: the handle reaches the application through a cast of the core's
    // pointer, and is therefore the core's memory.
    CallbackScope scope(writer, DDS_DATA_WRITER_INSTANCE_REPLACED_STATUS, true, worker, __func__);
    listener->on_instance_replaced(listener->listener_data, scope.writer(),
                                   reinterpret_cast<const DDS_InstanceHandle_t *>(instance));
}

void DDS_DataWriterListener_forward_onApplicationAcknowledgmentI(const DDS_DataWriterListener *listener,
                                                                 PRESPsWriter *writer,
                                                                 const PRESAcknowledgmentInfo *info,
                                                                 REDAWorker *worker) {
    if (listener->on_application_acknowledgment == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_CALLBACK_ERROR);
        return;
    }
    // The record is built field by field from defaults. Problems with the cookie or the response
    // data are logged but do not stop the callback, so the acknowledgment is still reported with
    // the handle and the sample identity filled in.
    DDS_AcknowledgmentInfo converted = DDS_ACKNOWLEDGMENT_INFO_DEFAULT_INITIALIZER;
    DDS_InstanceHandle_tcopy_from_pres_instance_handle(&converted.subscription_handle, &info->subscriptionHandle);
    DDS_GUID_copy_from_pres_guid(&converted.sample_identity.writer_guid, &info->sampleIdentity.writerGuid);
    // The sequence number is carried over as its two halves; both must be copied, since either one
    // alone gives a different number.
    converted.sample_identity.sequence_number.high = info->sampleIdentity.sequenceNumber.high;
    converted.sample_identity.sequence_number.low = info->sampleIdentity.sequenceNumber.low;
    // Conversion is tried only if initialization succeeded, so one failure is logged for the
    // cookie and not two.
    if (!DDS_Cookie_initialize_ex(&converted.cookie)) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_INIT_FAILURE_s, "cookie");
    } else if (DDS_Cookie_from_presentation_qos_policy(&converted.cookie, &info->cookie) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "Failed to convert cookie");
    }
    // Only the value 1 counts as valid: 0 gives false, and so would 2 or any other nonzero value.
    converted.valid_response_data = info->validResponseData == 1 ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    // Initialized before the conversion, so that the cleanup at the end can ask about ownership
    // even if the conversion fails.
    DDS_AckResponseData_t_initialize(&converted.response_data);
    if (DDS_AckResponseData_from_presentation_qos_policy(&converted.response_data, &info->responseData) !=
        DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_ANY_FAILURE_s, "Failed to convert response data");
    }
    {
        // Closed before the cleanup loop, so the entity is no longer marked as in a callback when
        // the buffers are released.
        CallbackScope scope(writer, DDS_DATA_WRITER_APPLICATION_ACKNOWLEDGMENT_STATUS, true, worker, __func__);
        listener->on_application_acknowledgment(listener->listener_data, scope.writer(), &converted);
    }
    // Both octet sequences may hold core memory after conversion. For each one a loan is returned
    // first, and finalize then deals with a sequence that has none.
    for (DDS_OctetSeq *lent : {&converted.cookie.value, &converted.response_data.value}) {
        if (DDS_OctetSeq_has_ownership(lent) == DDS_BOOLEAN_FALSE) DDS_OctetSeq_unloan(lent);
        DDS_OctetSeq_finalize(lent);
    }
}

void DDS_DataWriterListener_forward_onServiceRequestAcceptedI(const DDS_DataWriterListener *listener,
                                                              PRESPsWriter *writer,
                                                              const PRESServiceRequestAcceptedStatus *status,
                                                              REDAWorker *worker) {
    // Tested here although forwardStatus tests again, because the missing callback is to be logged
    // as a callback error; the template's own report is not reached from this step.
    if (listener->on_service_request_accepted == nullptr) {
        DDSLog_exception(SUBMODULE, __func__, DDS_LOG_CALLBACK_ERROR);
        return;
    }
    forwardStatus(listener->on_service_request_accepted, listener->listener_data, writer, status,
                  DDS_ServiceRequestAcceptedStatus_from_presentation_status, kServiceRequestInitial,
                  DDS_SERVICE_REQUEST_ACCEPTED_STATUS, worker, __func__);
}

void DDS_DataWriterListener_forward_onOnEmptyVirtualWriterI(const DDS_DataWriterListener *listener,
                                                            PRESPsWriter *writer, const PRESVirtualWriterInfo *info,
                                                            REDAWorker *worker) {
    if (listener->on_empty_virtual_writer == nullptr) {
        reportNoCallback(__func__, "user callback not called");
        return;
    }
    DDS_VirtualWriterInfo converted{};
    // Only the original writer part of the core's record is converted, into a zeroed public
    // record.
    DDS_VirtualWriterInfo_fromWriterHistoryOriginalWriterInfo(&converted, &info->originalWriter);
    CallbackScope scope(writer, DDS_DATA_WRITER_EMPTY_VIRTUAL_WRITER_STATUS, true, worker, __func__);
    listener->on_empty_virtual_writer(listener->listener_data, scope.writer(), &converted);
}

// ---- The writer's table ------------------------------------------------------------------

#define QOLV_WRITER_SLOT(NAME, ...)                                               \
    [](void *, PRESPsWriter *writer, __VA_ARGS__ arg, REDAWorker *worker) {       \
        const DDS_DataWriterListener listener = writerListenerOf(writer);         \
        DDS_DataWriterListener_forward_##NAME##I(&listener, writer, arg, worker); \
    }
// The publisher's slot stops when there is no publisher, where the writer's slot goes on with an
// empty listener. NAME is pasted twice: onLivelinessLost calls
// DDS_DataWriterListener_forward_onLivelinessLostI and logs as
// DDS_Publisher_forward_onLivelinessLost. The argument type comes last, as variadic arguments, so
// that a type containing a comma would also fit.
#define QOLV_PUBLISHER_SLOT(NAME, CORE_TEMPLATE, ...)                                                       \
    [](void *, PRESPsWriter *writer, __VA_ARGS__ arg, REDAWorker *worker) {                                 \
        DDS_DataWriterListener listener{};                                                                  \
        if (!publisherListenerOf(writer, &listener, CORE_TEMPLATE, "DDS_Publisher_forward_" #NAME)) return; \
        DDS_DataWriterListener_forward_##NAME##I(&listener, writer, arg, worker);                           \
    }

// Entries are matched by position, so their order must follow the members of PRESPsWriterListener.
// The unnamed first argument is ignored, as the listener is found through the writer. Slots that
// return a value or take more than one event argument do not fit the macro and are written out.
const PRESPsWriterListener DDS_DataWriter_PRESENTATION_LISTENER = {
    QOLV_WRITER_SLOT(onOfferedDeadlineMissed, const PRESOfferedDeadlineMissedStatus *),
    QOLV_WRITER_SLOT(onOfferedIncompatibleQos, const PRESOfferedIncompatibleQosStatus *),
    QOLV_WRITER_SLOT(onLivelinessLost, const PRESLivelinessLostStatus *),
    QOLV_WRITER_SLOT(onLivelinessChanged, const PRESLivelinessChangedStatus *),
    QOLV_WRITER_SLOT(onPublicationMatched, const PRESPublicationMatchStatus *),
    QOLV_WRITER_SLOT(onPublicationReliableQueue, const PRESPublicationReliableQueueStatus *),
    [](void *, PRESPsWriter *writer, const PRESSequenceOctet *cookie, REDAWorker *worker) -> void * {
        // The copy lives on the stack for the whole call, so the callback pointer and its
        // listener_data stay a matching pair even if the application replaces the listener
        // meanwhile.
        const DDS_DataWriterListener listener = writerListenerOf(writer);
        return DDS_DataWriterListener_forward_onDataRequestI(&listener, writer, cookie, worker);
    },
    [](void *, PRESPsWriter *writer, void *sample, const PRESSequenceOctet *cookie, REDAWorker *worker) {
        const DDS_DataWriterListener listener = writerListenerOf(writer);
        DDS_DataWriterListener_forward_onDataReturnI(&listener, writer, sample, cookie, worker);
    },
    QOLV_WRITER_SLOT(onSampleRemoved, const PRESSequenceOctet *),
    [](void *, PRESPsWriter *writer, const PRESInstanceHandle *instance, const PRESLocator *locator,
       REDAWorker *worker) {
        const DDS_DataWriterListener listener = writerListenerOf(writer);
        DDS_DataWriterListener_forward_onDestinationUnreachableI(&listener, writer, instance, locator, worker);
    },
    QOLV_WRITER_SLOT(onInstanceReplaced, const PRESInstanceHandle *),
    QOLV_WRITER_SLOT(onApplicationAcknowledgment, const PRESAcknowledgmentInfo *),
    QOLV_WRITER_SLOT(onServiceRequestAccepted, const PRESServiceRequestAcceptedStatus *),
    QOLV_WRITER_SLOT(onOnEmptyVirtualWriter, const PRESVirtualWriterInfo *),
};

// The table is static and constant and holds no per-writer state, so one instance serves all
// writers and the caller must not free it.
const PRESPsWriterListener *DDS_DataWriter_get_presentation_listener(void) {
    return &DDS_DataWriter_PRESENTATION_LISTENER;
}

// ---- The publisher's table -----------------------------------------------------------------

const PRESPsWriterGroupListener DDS_Publisher_PRESENTATION_LISTENER = {{
    QOLV_PUBLISHER_SLOT(onOfferedDeadlineMissed, false, const PRESOfferedDeadlineMissedStatus *),
    QOLV_PUBLISHER_SLOT(onOfferedIncompatibleQos, false, const PRESOfferedIncompatibleQosStatus *),
    QOLV_PUBLISHER_SLOT(onLivelinessLost, false, const PRESLivelinessLostStatus *),
    QOLV_PUBLISHER_SLOT(onLivelinessChanged, false, const PRESLivelinessChangedStatus *),
    QOLV_PUBLISHER_SLOT(onPublicationMatched, false, const PRESPublicationMatchStatus *),
    QOLV_PUBLISHER_SLOT(onPublicationReliableQueue, false, const PRESPublicationReliableQueueStatus *),
    [](void *, PRESPsWriter *writer, const PRESSequenceOctet *cookie, REDAWorker *worker) -> void * {
        DDS_DataWriterListener listener{};
        // Without a publisher the core gets null, the same answer as when the callback is not set,
        // but here the failure has been logged.
        if (!publisherListenerOf(writer, &listener, true, "DDS_Publisher_forward_onDataRequest")) return nullptr;
        return DDS_DataWriterListener_forward_onDataRequestI(&listener, writer, cookie, worker);
    },
    [](void *, PRESPsWriter *writer, void *sample, const PRESSequenceOctet *cookie, REDAWorker *worker) {
        DDS_DataWriterListener listener{};
        if (!publisherListenerOf(writer, &listener, true, "DDS_Publisher_forward_onDataReturn")) return;
        DDS_DataWriterListener_forward_onDataReturnI(&listener, writer, sample, cookie, worker);
    },
    QOLV_PUBLISHER_SLOT(onSampleRemoved, true, const PRESSequenceOctet *),
    [](void *, PRESPsWriter *writer, const PRESInstanceHandle *instance, const PRESLocator *locator,
       REDAWorker *worker) {
        DDS_DataWriterListener listener{};
        if (!publisherListenerOf(writer, &listener, true, "DDS_Publisher_forward_onDestinationUnreachable")) return;
        DDS_DataWriterListener_forward_onDestinationUnreachableI(&listener, writer, instance, locator, worker);
    },
    QOLV_PUBLISHER_SLOT(onInstanceReplaced, false, const PRESInstanceHandle *),
    QOLV_PUBLISHER_SLOT(onApplicationAcknowledgment, true, const PRESAcknowledgmentInfo *),
    QOLV_PUBLISHER_SLOT(onServiceRequestAccepted, true, const PRESServiceRequestAcceptedStatus *),
    QOLV_PUBLISHER_SLOT(onOnEmptyVirtualWriter, true, const PRESVirtualWriterInfo *),
}};

// As with the writer's table, the pointer stays valid for the life of the program and is shared.
const PRESPsWriterGroupListener *DDS_Publisher_get_presentation_listener(void) {
    return &DDS_Publisher_PRESENTATION_LISTENER;
}

// ---- The listener copy ------------------------------------------------------------------------

DDS_ReturnCode_t DDS_DataWriter_get_listenerXI(DDS_DataWriter *self, DDS_DataWriterListener *listener) {
    // On a null argument the output is not touched, so a caller that ignores the code keeps what
    // it had; writerListenerOf zeroes its listener beforehand. When both are null, "self" is the
    // one named in the log.
    if (self == nullptr || listener == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DataWriter_get_listenerXI", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "listener");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    *listener = self->listener_latch.read(self->listener);
    // The caller now holds a copy of the struct read through the latch. The callbacks and
    // listener_data in it are plain pointers, so what listener_data refers to is still the
    // application's to keep alive.
    return DDS_RETCODE_OK;
}

}  // extern "C"
