// A condition handler that, when its condition triggers (typically the
// reader's status condition on an asynchronous wait set), reads the
// reader's changed statuses within its mask and calls the matching
// callbacks of a reader listener, in a fixed order.
#include "dds_c/dds_c_async_waitset.h"
#include "dds_c/dds_c_entity.h"
#include "qolvcore/osapi.h"
#include "runtime/log_private.h"

// Turns a triggered condition into calls on a reader listener. The handler record keeps the
// reader, a copy of the listener and a mask; on a trigger the mask is combined with the reader's
// changed statuses, and the result is dispatched one status at a time. For most statuses a step
// reads the status, calls the callback and releases the status, and the first step to fail ends
// the dispatch. The record only borrows the reader, which must therefore outlive it.
#define SUBMODULE DDS_SUBMODULE_MASK_NDDS_UTILITY

namespace {

// The helpers log under the name of dispatch, so a failure is reported for the public function and
// not for the helper.
const char *const kDispatchMethod = "DDS_DataReaderStatusConditionHandler_dispatch";

// Reads one status (reset as read), hands it to the callback and releases
// it; the read's failure is returned.
template <class Status, class Getter, class Callback, class Finalizer>
DDS_ReturnCode_t deliver(DDS_DataReader *reader, const DDS_DataReaderListener *listener, Status empty, Getter get,
                         Callback callback, Finalizer finalize, const char *what) {
    // Status is deduced from the empty argument alone, which is why the callers convert each
    // initialiser to its type.
    Status status = empty;
    const DDS_ReturnCode_t rc = get(reader, &status);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kDispatchMethod, DDS_LOG_GET_FAILURE_s, what);
        // The status is released even after a failed read, so whatever the getter had already put
        // in it does not leak.
        finalize(&status);
        return rc;
    }
    // The callback gets a pointer to a local that is released on the next line, so it must copy
    // what it wants to keep.
    callback(listener->listener_data, reader, &status);
    // The result of the release is not passed on: once the callback has run, this step counts as
    // done.
    finalize(&status);
    return DDS_RETCODE_OK;
}

// The last step reports both a failed read and a failed release.
DDS_ReturnCode_t deliverSubscriptionMatched(DDS_DataReader *reader, const DDS_DataReaderListener *listener) {
    static const char *const kWhat = "Subscription matched status";
    DDS_SubscriptionMatchedStatus status = DDS_SubscriptionMatchedStatus_INITIALIZER;
    DDS_ReturnCode_t rc = DDS_DataReader_get_subscription_matched_status(reader, &status);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, kDispatchMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", kWhat);
        DDS_SubscriptionMatchedStatus_finalize(&status);
        return rc;
    }
    listener->on_subscription_matched(listener->listener_data, reader, &status);
    // A failure here is returned although the callback has already run, so an error from this step
    // does not mean the listener was not told.
    if ((rc = DDS_SubscriptionMatchedStatus_finalize(&status)) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, kDispatchMethod, ZUV_LOG_FAILED_TO_FINALIZE_TEMPLATE, "%s", kWhat);
    }
    return rc;
}

}  // namespace

extern "C" {

// Returns null, after logging the reason, for a bad argument or when no memory is left. The caller
// frees the result with DDS_DataReaderStatusConditionHandler_delete.
DDS_DataReaderStatusConditionHandler *DDS_DataReaderStatusConditionHandler_new(
    DDS_DataReader *reader, const struct DDS_DataReaderListener *listener, DDS_StatusMask listener_mask) {
    static const char *const METHOD_NAME = "DDS_DataReaderStatusConditionHandler_new";
    // The first failing test names the argument. The null tests come first because the listener is
    // handed to the mask check, and a mask of 0 is refused since such a handler could never call
    // anything.
    const char *bad = reader == nullptr     ? "reader"
                      : listener == nullptr ? "listener"
                      : listener_mask == 0  ? "listener_mask"
                      : !DDS_DataReader_check_listener_maskI(listener, listener_mask, DDS_BOOLEAN_FALSE) ? "listener"
                                                                                                         : nullptr;
    if (bad != nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, bad);
        return nullptr;
    }
    DDS_DataReaderStatusConditionHandler *self = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&self, DDS_DataReaderStatusConditionHandlerImpl)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_OSAPI_MEMORY_LOG_OUT_OF_HEAP_STRUCT_d,
                         static_cast<int>(sizeof(DDS_DataReaderStatusConditionHandlerImpl)));
        return nullptr;
    }
    // onConditionTriggered casts its handler_data back to this record, so the context must be the
    // record itself.
    self->condition_handler.handler_context = self;
    self->condition_handler.on_condition_triggered = DDS_DataReaderStatusConditionHandler_onConditionTriggered;
    self->reader = reader;
    // The structure is copied, so the caller's listener may go away after this call. What
    // listener_data points to is not copied and must stay valid as long as the handler can be
    // triggered.
    self->listener = *listener;
    self->mask = listener_mask;
    return self;
}

// Frees only the record; the reader and the listener's data are left alone. The handler must no
// longer be attached to anything that could trigger it, as its context is this record.
DDS_ReturnCode_t DDS_DataReaderStatusConditionHandler_delete(DDS_DataReaderStatusConditionHandler *self) {
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DataReaderStatusConditionHandler_delete", DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    ZUVOsapiHeap_freeStructure(self);
    return DDS_RETCODE_OK;
}

void DDS_DataReaderStatusConditionHandler_onConditionTriggered(void *handler_data, DDS_Condition *) {
    auto *self = static_cast<DDS_DataReaderStatusConditionHandler *>(handler_data);
    // Statuses outside the mask are dropped here and stay unread: if sample lost and data
    // available have changed but the mask holds only data available, only on_data_available is
    // called.
    const DDS_StatusMask mask = self->mask & DDS_Entity_get_status_changes(DDS_DataReader_as_entity(self->reader));
    // The callback returns nothing, so a failed dispatch can only be logged.
    const DDS_ReturnCode_t rc = DDS_DataReaderStatusConditionHandler_dispatch(mask, self->reader, &self->listener);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, "DDS_DataReaderStatusConditionHandler_onConditionTriggered",
                                 ZUV_LOG_FAILURE_TEMPLATE,
                                 "%s: error notifying status changes to reader listener "
                                 "(retcode: %d\n)",
                                 "DDS_DataReaderStatusConditionHandler_onConditionTriggered", static_cast<int>(rc));
    }
}

// Callbacks are called without a null test, so the listener needs one for each bit set in the mask
// that is handled here. On an error the statuses later in the order are not delivered by this
// call, while the earlier callbacks have already run.
DDS_ReturnCode_t DDS_DataReaderStatusConditionHandler_dispatch(DDS_StatusMask mask, DDS_DataReader *reader,
                                                               const struct DDS_DataReaderListener *listener) {
    DDS_ReturnCode_t rc = DDS_RETCODE_OK;
    if ((mask & DDS_REQUESTED_DEADLINE_MISSED_STATUS) != 0 &&
        (rc = deliver(
             reader, listener, DDS_RequestedDeadlineMissedStatus(DDS_RequestedDeadlineMissedStatus_INITIALIZER),
             DDS_DataReader_get_requested_deadline_missed_status, listener->on_requested_deadline_missed,
             DDS_RequestedDeadlineMissedStatus_finalize, "requested deadline missed status")) != DDS_RETCODE_OK) {
        return rc;
    }
    if ((mask & DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS) != 0 &&
        (rc = deliver(
             reader, listener, DDS_RequestedIncompatibleQosStatus(DDS_RequestedIncompatibleQosStatus_INITIALIZER),
             DDS_DataReader_get_requested_incompatible_qos_status, listener->on_requested_incompatible_qos,
             DDS_RequestedIncompatibleQosStatus_finalize, "requested incompatible qos status")) != DDS_RETCODE_OK) {
        return rc;
    }
    if ((mask & DDS_SAMPLE_LOST_STATUS) != 0 &&
        (rc = deliver(reader, listener, DDS_SampleLostStatus(DDS_SampleLostStatus_INITIALIZER),
                      DDS_DataReader_get_sample_lost_status, listener->on_sample_lost, DDS_SampleLostStatus_finalize,
                      "sample lost status")) != DDS_RETCODE_OK) {
        return rc;
    }
    if ((mask & DDS_SAMPLE_REJECTED_STATUS) != 0 &&
        (rc = deliver(reader, listener, DDS_SampleRejectedStatus(DDS_SampleRejectedStatus_INITIALIZER),
                      DDS_DataReader_get_sample_rejected_status, listener->on_sample_rejected,
                      DDS_SampleRejectedStatus_finalize, "sample rejected status")) != DDS_RETCODE_OK) {
        return rc;
    }
    // This callback takes no status record, so nothing is read or released and the step cannot
    // fail. It comes after the lost and rejected samples have been reported and before the
    // liveliness and matching changes.
    if ((mask & DDS_DATA_AVAILABLE_STATUS) != 0) listener->on_data_available(listener->listener_data, reader);
    if ((mask & DDS_LIVELINESS_CHANGED_STATUS) != 0 &&
        (rc = deliver(reader, listener, DDS_LivelinessChangedStatus(DDS_LivelinessChangedStatus_INITIALIZER),
                      DDS_DataReader_get_liveliness_changed_status, listener->on_liveliness_changed,
                      DDS_LivelinessChangedStatus_finalize, "liveliness changed status")) != DDS_RETCODE_OK) {
        return rc;
    }
    // Matching comes last, and its result, including a failed release, becomes the result of the
    // whole dispatch.
    if ((mask & DDS_SUBSCRIPTION_MATCHED_STATUS) != 0) return deliverSubscriptionMatched(reader, listener);
    return DDS_RETCODE_OK;
}

}  // extern "C"
