// The data-reader and subscriber listeners: the no-op callbacks, the
// all-null listener and the check of a listener against a status mask; the
// reader's listener table, the shared steps every reader table calls, and
// setting, reading and calling a reader's listener.
#include "dds_c/dds_c_domain_factory.h"
#include "dds_c/dds_c_subscription.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/entity_listener_ops.h"
#include "infrastructure/noop_listeners.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/pres_ps_reader.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_forwarding.h"
#include "subscription/datareader_impl.h"

// Delivers the core's reader events to the application and manages the listener they go to. For an
// event, a slot of the reader's table copies the installed listener, a forward step converts the
// status, and callBack marks the reader, runs the callback and clears the mark. Setting a listener
// goes the other way: the mask check first, then the shared listener_ops code, which reaches the
// core through ReaderListenerKind. The core is given the table, not the application's listener, so
// the table looks the listener up anew at each event.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

// The statuses a reader listener must serve when the mask asks for them,
// in the order they are checked.
struct RequiredCallback {
    // The bit that makes the callback compulsory; a callback whose bit is not in the mask may be
    // null.
    DDS_StatusKind status;
    // A plain function pointer, so the lambdas that fill it cannot capture anything.
    bool (*missing)(const DDS_DataReaderListener &listener);
    // The complete message, with its newline; it is printed as an argument of "%s", not as a
    // format.
    const char *text;
};

// Builds the test and its message from the same two names, so they cannot drift apart.
// REQUIRED(DDS_SAMPLE_LOST_STATUS, on_sample_lost) tests l.on_sample_lost and gives
// "DDS_SAMPLE_LOST_STATUS is set in status mask, but on_sample_lost in listener is NULL".
#define REQUIRED(STATUS, MEMBER)                                                     \
    {                                                                                \
        STATUS, [](const DDS_DataReaderListener &l) { return l.MEMBER == nullptr; }, \
            #STATUS " is set in status mask, but " #MEMBER " in listener is NULL\n"  \
    }

// The check stops at the first entry that fails, so the order decides which gap is reported: with
// data available and sample lost both asked for and both null, only data available is named. The
// data-on-readers status is not listed, as it belongs to the subscriber's listener and is checked
// there.
const RequiredCallback kRequired[] = {
    REQUIRED(DDS_REQUESTED_DEADLINE_MISSED_STATUS, on_requested_deadline_missed),
    REQUIRED(DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS, on_requested_incompatible_qos),
    REQUIRED(DDS_SAMPLE_REJECTED_STATUS, on_sample_rejected),
    REQUIRED(DDS_LIVELINESS_CHANGED_STATUS, on_liveliness_changed),
    REQUIRED(DDS_DATA_AVAILABLE_STATUS, on_data_available),
    REQUIRED(DDS_SUBSCRIPTION_MATCHED_STATUS, on_subscription_matched),
    REQUIRED(DDS_SAMPLE_LOST_STATUS, on_sample_lost),
};

#undef REQUIRED

using qolv::workerOf;

// What the listener_ops templates need to know about data readers: the types, the hooks, the no-op
// listener and the two core calls. It has no state and is used only as a template argument.
struct ReaderListenerKind {
    using Entity = DDS_DataReader;
    using Listener = DDS_DataReaderListener;
    static constexpr uint32_t kSubmodule = SUBMODULE;
    static constexpr const char *kTag = "DR";
    // The slots are fixed at compile time; when their hooks run is decided by the listener_ops
    // templates.
    static constexpr qolv::HookSlot kBeforeSet = &qolv::EntityHooks::on_before_datareader_set_listener;
    static constexpr qolv::HookSlot kAfterSet = &qolv::EntityHooks::on_after_datareader_set_listener;
    static constexpr qolv::HookSlot kGet = &qolv::EntityHooks::on_datareader_get_listener;
    static const Listener &noop() { return qolv::kNoopDataReaderListener; }
    // Gives the core reader the shared table when a listener is installed and null when there is
    // none. The application's listener is not passed, because the table's slots find it through
    // the reader record.
    static bool setCore(DDS_DataReader *self, bool installed, DDS_StatusMask usedMask, DDS_StatusMask mask,
                        REDAWorker *worker, int *reason) {
        // The two masks have the same type, so the compiler would not notice them exchanged:
        // usedMask goes first, the full mask second. Both are converted, as the core has its own
        // status bits.
        return PRESPsReader_setListener(
            self->presentation_reader, reason, installed ? &DDS_DataReader_PRESENTATION_LISTENER : nullptr,
            DDS_StatusMask_get_presentation_maskI(usedMask), DDS_StatusMask_get_presentation_maskI(mask), worker);
    }
    // The mask goes on as received; unlike setCore, this makes no conversion.
    static bool callCore(DDS_DataReader *self, DDS_UnsignedLong mask, REDAWorker *worker, int *reason) {
        return PRESPsReader_callListener(self->presentation_reader, reason, mask, worker);
    }
};

// A step without callback says so; errors also print when the calling
// thread's category asks for them.
void reportNoCallback(const char *method) {
    if (DDSLog_isEnabled(DDS_LOG_LEVEL_EXCEPTION, SUBMODULE) ||
        DDSLog_categoryHasLevel(DDS_LOG_LEVEL_EXCEPTION)) {
        // The file and line are those of this helper whatever the event, so method, the name of
        // the forward step, is what tells which callback was absent.
        ZUVLogMessageParamString_printWithParams(-1, DDS_LOG_LEVEL_EXCEPTION, ZUV_LOG_MODULE_DDS, __FILE__, __LINE__,
                                                 method, ZUV_LOG_FAILURE_TEMPLATE, "%s", "user callback not called.");
    }
}

// Calls back with the reader marked as in a callback of its status (what
// the legality checks of calls made from the callback read) and its
// participant working with the listener thread's worker.  Nothing is
// called when the mark cannot be made.
template <typename Call>
void callBack(PRESPsReader *coreReader, DDS_StatusMask status, REDAWorker *worker, const char *method, Call call) {
    DDS_DataReader *reader = DDS_DataReader_get_facadeI(coreReader);
    // The null test must stay first, since the mark is made through the record. If the mark fails
    // there is nothing to clear, so the function leaves without reaching the clearing call.
    if (reader == nullptr || !DDS_Entity_set_callback_infoI(&reader->as_entity, status, DDS_BOOLEAN_TRUE, worker)) {
        DDSLog_exception(SUBMODULE, method, DDS_LOG_CALLBACK_ERROR);
        return;
    }
    DDS_DomainParticipant_set_workerI(reinterpret_cast<DDS_DomainParticipant *>(reader->as_entity.participant), worker);
    // Runs the application's code on the listener thread and waits for it, so the converted status
    // in the caller's frame stays valid throughout.
    call(reader);
    // Pairs with the mark made above. Left out, later legality checks would still take the reader
    // to be inside this callback.
    DDS_Entity_clear_callback_infoI(&reader->as_entity, worker);
}

// The steps of the statuses whose conversion cannot fail.
template <typename Public, typename Core>
void forwardStatus(void (*callback)(void *, DDS_DataReader *, const Public *), void *data, PRESPsReader *coreReader,
                   const Core *status, void (*convert)(Public *, const Core *), const Public &initial,
                   DDS_StatusMask bit, REDAWorker *worker, const char *method) {
    // Tested before the conversion, so an event nobody handles costs only the log message.
    if (callback == nullptr) {
        reportNoCallback(method);
        return;
    }
    // Starts from the status's initial value, so a field the conversion leaves alone is still
    // defined. The copy ends with this function: an application that wants to keep the status must
    // copy it in its callback.
    Public converted = initial;
    convert(&converted, status);
    // Capturing by reference is enough because callBack runs the lambda before it returns and does
    // not store it.
    callBack(coreReader, bit, worker, method, [&](DDS_DataReader *reader) { callback(data, reader, &converted); });
}

// Starting values for forwardStatus, which copies one for each event and leaves the constant
// itself unchanged.
const DDS_RequestedDeadlineMissedStatus kDeadlineInitial = DDS_RequestedDeadlineMissedStatus_INITIALIZER;
const DDS_LivelinessChangedStatus kLivelinessInitial = DDS_LivelinessChangedStatus_INITIALIZER;
const DDS_SubscriptionMatchedStatus kMatchedInitial = DDS_SubscriptionMatchedStatus_INITIALIZER;

// The listener the reader's table hands on: the reader's own, copied whole
// (all null, logged, when the core reader has no reader record).
DDS_DataReaderListener readerListenerOf(PRESPsReader *coreReader) {
    // Emptied first, so a core reader without a record yields null callbacks. The forward step
    // then takes its no-callback road, and two messages appear: the bad "self" and "user callback
    // not called."
    DDS_DataReaderListener listener{};
    DDS_DataReader *reader = DDS_DataReader_get_facadeI(coreReader);
    if (reader == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DataReader_get_listenerXI", DDS_LOG_BAD_PARAMETER_s, "self");
        return listener;
    }
    // The internal form runs no get-listener hook, so delivering an event does not look to the
    // hooks like an application reading the listener.
    DDS_DataReader_get_listenerXI(reader, &listener);
    return listener;
}

// ---- The reader's table ----

// A status of the table: handed on with the reader's own listener.
template <typename Status,
          void (*Forward)(const DDS_DataReaderListener *, PRESPsReader *, const Status *, REDAWorker *)>
void onStatus(void *, PRESPsReader *reader, const Status *status, REDAWorker *worker) {
    // The copy is local to this event. If the callback installs another listener, the running
    // event keeps the old callback and data pointer and the next one picks up the new, so the old
    // listener_data must stay valid until callbacks in progress have returned. The unnamed first
    // argument is not needed, since the reader leads to its listener.
    const DDS_DataReaderListener listener = readerListenerOf(reader);
    Forward(&listener, reader, status, worker);
}

// Stands apart from onStatus because this slot receives no status record.
void onDataAvailable(void *, PRESPsReader *reader, REDAWorker *worker) {
    const DDS_DataReaderListener listener = readerListenerOf(reader);
    DDS_DataReaderListener_forward_onDataAvailable(&listener, reader, worker);
}

// A matched writer asserting its liveliness changes no status.
void onLivelinessUpdated(void *, PRESPsReader *, const PRESLivelinessChangedStatus *, REDAWorker *) {}

}  // namespace

extern "C" {

const struct DDS_DataReaderListener DDS_DATAREADER_LISTENER_GLOBAL = DDS_DataReaderListener_INITIALIZER;

// The no-op callbacks differ from null in effect: being non-null, they pass the mask check and let
// a forward step run without complaint, while a null callback fails the check when its bit is set
// and is reported when its event arrives.
void DDS_DataReaderListener_on_requested_deadline_missed_noop(void *, DDS_DataReader *,
                                                              const struct DDS_RequestedDeadlineMissedStatus *) {}
void DDS_DataReaderListener_on_requested_incompatible_qos_noop(void *, DDS_DataReader *,
                                                               const struct DDS_RequestedIncompatibleQosStatus *) {}
void DDS_DataReaderListener_on_sample_rejected_noop(void *, DDS_DataReader *, const struct DDS_SampleRejectedStatus *) {
}
void DDS_DataReaderListener_on_liveliness_changed_noop(void *, DDS_DataReader *,
                                                       const struct DDS_LivelinessChangedStatus *) {}
void DDS_DataReaderListener_on_data_available_noop(void *, DDS_DataReader *) {}
void DDS_DataReaderListener_on_subscription_matched_noop(void *, DDS_DataReader *,
                                                         const struct DDS_SubscriptionMatchedStatus *) {}
void DDS_DataReaderListener_on_sample_lost_noop(void *, DDS_DataReader *, const struct DDS_SampleLostStatus *) {}
void DDS_SubscriberListener_on_data_on_readers_noop(void *, DDS_Subscriber *) {}

// Tells whether the listener can serve the statuses the mask asks for, stopping at the first it
// cannot. warn affects only the message about an empty mask, not the result.
DDS_Boolean DDS_DataReader_check_listener_maskI(const DDS_DataReaderListener *listener, DDS_StatusMask mask,
                                                DDS_Boolean warn) {
    // A listener that asks for nothing is accepted all the same; the warning points out that it
    // will not be called for any status.
    if (mask == 0 && listener != nullptr && warn) {
        DDSLog_warn(SUBMODULE, __func__, ZUV_LOG_LISTENER_MASK_NONE_WARN);
    }
    // A null listener passes with any mask, as there are no callbacks to examine. This must come
    // before the loop, which dereferences the listener.
    if (listener == nullptr || mask == 0) {
        return DDS_BOOLEAN_TRUE;
    }
    for (const RequiredCallback &r : kRequired) {
        // With data available and sample lost in the mask, on_data_available set and
        // on_sample_lost null, the entries for other statuses are skipped, data available passes,
        // and sample lost logs its text and returns false.
        if ((mask & r.status) != 0 && r.missing(*listener)) {
            DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s", r.text);
            return DDS_BOOLEAN_FALSE;
        }
    }
    return DDS_BOOLEAN_TRUE;
}

// Checks the subscriber's own callback first and leaves the rest to the reader check, as a
// subscriber listener contains a reader listener.
DDS_Boolean DDS_Subscriber_check_listener_maskI(const DDS_SubscriberListener *listener, DDS_StatusMask mask,
                                                DDS_Boolean warn) {
    if (mask == 0 && listener != nullptr && warn) {
        DDSLog_warn(SUBMODULE, __func__, ZUV_LOG_LISTENER_MASK_NONE_WARN);
    }
    if (listener == nullptr || mask == 0) {
        return DDS_BOOLEAN_TRUE;
    }
    if ((mask & DDS_DATA_ON_READERS_STATUS) != 0 && listener->on_data_on_readers == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, __func__, ZUV_LOG_CONFIG_FAILURE_TEMPLATE, "%s",
                                 "DDS_DATA_ON_READERS_STATUS is set in status mask, but on_data_on_readers in listener "
                                 "is NULL\n");
        return DDS_BOOLEAN_FALSE;
    }
    // The mask is passed whole: the data-on-readers bit matches no entry of kRequired and is
    // ignored there. Warning is switched off because an empty mask has already been dealt with
    // above.
    return DDS_DataReader_check_listener_maskI(&listener->as_datareaderlistener, mask, DDS_BOOLEAN_FALSE);
}

// The initializers are positional and must follow the slot order of PRESPsReaderListener, which is
// not that of kRequired: sample lost comes before subscription matched. Differing status types let
// the compiler catch most exchanges, but the liveliness-changed slot and onLivelinessUpdated have
// the same signature, so swapping those two would compile and silently drop liveliness changes.
const struct PRESPsReaderListener DDS_DataReader_PRESENTATION_LISTENER = {
    onStatus<PRESRequestedDeadlineMissedStatus, DDS_DataReaderListener_forward_onRequestedDeadlineMissed>,
    onStatus<PRESRequestedIncompatibleQosStatus, DDS_DataReaderListener_forward_onRequestedIncompatibleQos>,
    onStatus<PRESSampleRejectedStatus, DDS_DataReaderListener_forward_onSampleRejected>,
    onStatus<PRESLivelinessChangedStatus, DDS_DataReaderListener_forward_onLivelinessChanged>,
    onStatus<PRESSampleLostStatus, DDS_DataReaderListener_forward_onSampleLost>,
    onStatus<PRESSubscriptionMatchStatus, DDS_DataReaderListener_forward_onSubscriptionMatched>,
    onDataAvailable,
    onLivelinessUpdated,
};

// Returns the address of the one constant table, which lives as long as the library; the caller
// must not free it.
const struct PRESPsReaderListener *DDS_DataReader_get_global_presentation_listener(void) {
    return &DDS_DataReader_PRESENTATION_LISTENER;
}

// ---- The shared steps ------------------------------------------------------------------

void DDS_DataReaderListener_forward_onRequestedDeadlineMissed(const DDS_DataReaderListener *listener,
                                                              PRESPsReader *reader,
                                                              const PRESRequestedDeadlineMissedStatus *status,
                                                              REDAWorker *worker) {
    // The public and core types are deduced from several arguments at once, so a callback,
    // conversion and initial value of different statuses do not compile together. The status bit
    // is a plain mask without that protection and must be matched by hand; callBack marks the
    // reader with it.
    forwardStatus(listener->on_requested_deadline_missed, listener->listener_data, reader, status,
                  DDS_RequestedDeadlineMissedStatus_from_presentation_status, kDeadlineInitial,
                  DDS_REQUESTED_DEADLINE_MISSED_STATUS, worker, __func__);
}

void DDS_DataReaderListener_forward_onRequestedIncompatibleQos(const DDS_DataReaderListener *listener,
                                                               PRESPsReader *reader,
                                                               const PRESRequestedIncompatibleQosStatus *status,
                                                               REDAWorker *worker) {
    // Returns before the status is initialized, so there is nothing to finalize on this road.
    if (listener->on_requested_incompatible_qos == nullptr) {
        reportNoCallback(__func__);
        return;
    }
    // This status has to be initialized and finalized and its conversion can fail, which is why it
    // does not go through forwardStatus.
    DDS_RequestedIncompatibleQosStatus converted;
    DDS_RequestedIncompatibleQosStatus_initialize(&converted);
    // Anything but 0 is a failure: the event is logged and dropped rather than delivered half
    // converted.
    if (DDS_RequestedIncompatibleQosStatus_from_presentation_status(&converted, status) != 0) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_GET_FAILURE_s, "DDS_RequestedIncompatibleQosStatus");
    } else {
        callBack(reader, DDS_REQUESTED_INCOMPATIBLE_QOS_STATUS, worker, __func__, [&](DDS_DataReader *r) {
            listener->on_requested_incompatible_qos(listener->listener_data, r, &converted);
        });
    }
    // Reached after success and failure alike, so do not add a return between initialize and here.
    // Since it runs once the callback is over, the application must not keep pointers into the
    // status.
    DDS_RequestedIncompatibleQosStatus_finalize(&converted);
}

void DDS_DataReaderListener_forward_onSampleRejected(const DDS_DataReaderListener *listener, PRESPsReader *reader,
                                                     const PRESSampleRejectedStatus *status, REDAWorker *worker) {
    if (listener->on_sample_rejected == nullptr) {
        reportNoCallback(__func__);
        return;
    }
    DDS_SampleRejectedStatus converted = DDS_SampleRejectedStatus_INITIALIZER;
    // A failed conversion ends the event without a callback. This step has nothing to finalize, so
    // it can return at once.
    if (DDS_SampleRejectedStatus_from_presentation_status(&converted, status) != 0) {
        DDSLog_exception(SUBMODULE, __func__, ZUV_LOG_GET_FAILURE_s, "DDS_SampleRejectedStatus");
        return;
    }
    callBack(reader, DDS_SAMPLE_REJECTED_STATUS, worker, __func__,
             [&](DDS_DataReader *r) { listener->on_sample_rejected(listener->listener_data, r, &converted); });
}

void DDS_DataReaderListener_forward_onLivelinessChanged(const DDS_DataReaderListener *listener, PRESPsReader *reader,
                                                        const PRESLivelinessChangedStatus *status, REDAWorker *worker) {
    // Served by the table's liveliness-changed slot; a mere assertion of liveliness ends in
    // onLivelinessUpdated and does not get here.
    forwardStatus(listener->on_liveliness_changed, listener->listener_data, reader, status,
                  DDS_LivelinessChangedStatus_from_presentation_status, kLivelinessInitial,
                  DDS_LIVELINESS_CHANGED_STATUS, worker, __func__);
}

void DDS_DataReaderListener_forward_onDataAvailable(const DDS_DataReaderListener *listener, PRESPsReader *reader,
                                                    REDAWorker *worker) {
    // There is no status to convert: the callback receives only the reader and fetches the data
    // from it.
    if (listener->on_data_available == nullptr) {
        reportNoCallback(__func__);
        return;
    }
    callBack(reader, DDS_DATA_AVAILABLE_STATUS, worker, __func__,
             [&](DDS_DataReader *r) { listener->on_data_available(listener->listener_data, r); });
}

void DDS_DataReaderListener_forward_onSubscriptionMatched(const DDS_DataReaderListener *listener, PRESPsReader *reader,
                                                          const PRESSubscriptionMatchStatus *status,
                                                          REDAWorker *worker) {
    forwardStatus(listener->on_subscription_matched, listener->listener_data, reader, status,
                  DDS_SubscriptionMatchedStatus_from_presentation_status, kMatchedInitial,
                  DDS_SUBSCRIPTION_MATCHED_STATUS, worker, __func__);
}

void DDS_DataReaderListener_forward_onSampleLost(const DDS_DataReaderListener *listener, PRESPsReader *reader,
                                                 const PRESSampleLostStatus *status, REDAWorker *worker) {
    if (listener->on_sample_lost == nullptr) {
        reportNoCallback(__func__);
        return;
    }
    // An unknown reason arrives as DDS_NOT_LOST (the conversion logs it).
    DDS_SampleLostStatus converted = DDS_SampleLostStatus_INITIALIZER;
    // The result is not tested, in contrast to sample rejected: a loss with an unknown reason is
    // still reported to the application.
    DDS_SampleLostStatus_from_presentation_status(&converted, status);
    callBack(reader, DDS_SAMPLE_LOST_STATUS, worker, __func__,
             [&](DDS_DataReader *r) { listener->on_sample_lost(listener->listener_data, r, &converted); });
}

// ---- Setting, reading and calling the listener -------------------------------------------

DDS_ReturnCode_t DDS_DataReader_get_listenerXI(DDS_DataReader *self, DDS_DataReaderListener *listener) {
    return qolv::listener_ops::getListenerXI<ReaderListenerKind>(self, listener, "DDS_DataReader_get_listenerXI");
}

DDS_ReturnCode_t DDS_DataReader_set_listenerI(DDS_DataReader *self, const DDS_DataReaderListener *listener,
                                              DDS_StatusMask mask, DDS_Boolean warn) {
    // Internal callers share this function, yet the messages carry the public name, the one an
    // application knows.
    static const char *const METHOD_NAME = "DDS_DataReader_set_listener";
    // Must precede workerOf and the scope, which both work on the reader.
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    REDAWorker *worker = workerOf(self);
    qolv::ActivityScope scope;
    scope.entity(self, "DR", nullptr);
    scope.activity(DDS_ACTIVITY_SET_LISTENER);
    // Checked before anything changes, so a refused listener leaves the installed one in place.
    if (!DDS_DataReader_check_listener_maskI(listener, mask, warn)) return DDS_RETCODE_BAD_PARAMETER;
    return qolv::listener_ops::setListener<ReaderListenerKind>(self, listener, mask, worker, METHOD_NAME);
}

DDS_ReturnCode_t DDS_DataReader_set_listener(DDS_DataReader *self, const DDS_DataReaderListener *listener,
                                             DDS_StatusMask mask) {
    // Applications get the empty-mask warning; internal callers choose for themselves through
    // set_listenerI.
    return DDS_DataReader_set_listenerI(self, listener, mask, DDS_BOOLEAN_TRUE);
}

// Returns the listener by value and so has no return code; get_listenerX below fills the caller's
// record and returns one.
DDS_DataReaderListener DDS_DataReader_get_listener(DDS_DataReader *self) {
    return qolv::listener_ops::getListener<ReaderListenerKind>(self, "DDS_DataReader_get_listener");
}

DDS_ReturnCode_t DDS_DataReader_get_listenerX(DDS_DataReader *self, DDS_DataReaderListener *listener) {
    return qolv::listener_ops::getListenerX<ReaderListenerKind>(self, listener, "DDS_DataReader_get_listenerX",
                                                                "DDS_DataReader_get_listener");
}

DDS_ReturnCode_t DDS_DataReader_call_listenerT(DDS_DataReader *self, DDS_StatusMask mask) {
    // The callbacks are not called from here directly: callCore hands the mask to the core reader.
    return qolv::listener_ops::callListener<ReaderListenerKind>(self, mask, "DDS_DataReader_call_listenerT");
}

}  // extern "C"
