// The subscriber's listener: its table on the core reader group (the
// reader statuses its readers do not take themselves, then data on
// readers), setting, reading and calling it.
#include "dds_c/dds_c_domain_factory.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "infrastructure/entity_listener_ops.h"
#include "infrastructure/noop_listeners.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_forwarding.h"
#include "subscription/datareader_impl.h"
#include "subscription/subscriber_impl.h"

// Connects one constant table of core callbacks to whatever listener the application has
// installed. A reader status arrives with the core reader, leads from there to its subscriber, and
// is handed on with a fresh copy of that subscriber's listener; data on readers arrives with the
// group and calls the application from here. Because the listener is looked up at each callback, a
// new listener needs no new table. Setting, reading and calling go through shared templates, which
// reach the subscriber through SubscriberListenerKind.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

using qolv::workerOf;

// Tells the shared listener templates what is particular to a subscriber: its types, log tag,
// hooks, no-op listener and the two calls into the core.
struct SubscriberListenerKind {
    using Entity = DDS_Subscriber;
    using Listener = DDS_SubscriberListener;
    static constexpr uint32_t kSubmodule = SUBMODULE;
    static constexpr const char *kTag = "Su";
    static constexpr qolv::HookSlot kBeforeSet = &qolv::EntityHooks::on_before_subscriber_set_listener;
    static constexpr qolv::HookSlot kAfterSet = &qolv::EntityHooks::on_after_subscriber_set_listener;
    static constexpr qolv::HookSlot kGet = &qolv::EntityHooks::on_subscriber_get_listener;
    static const Listener &noop() { return qolv::kNoopSubscriberListener; }
    // Without an installed listener the core gets a null table. The mask is translated to the
    // core's status bits first; the unnamed second mask isn't used for subscribers.
    static bool setCore(DDS_Subscriber *self, bool installed, DDS_StatusMask usedMask, DDS_StatusMask,
                        REDAWorker *worker, int *reason) {
        return PRESGroup_setListener(PRESPsReaderGroup_asGroup(self->presentation_subscriber), reason,
                                     installed ? &DDS_Subscriber_PRESENTATION_LISTENER : nullptr,
                                     DDS_StatusMask_get_presentation_maskI(usedMask), worker);
    }
    // Hands the mask on as it comes; unlike setCore, it does no translation to the core's bits.
    static bool callCore(DDS_Subscriber *self, DDS_UnsignedLong mask, REDAWorker *worker, int *reason) {
        return PRESPsReaderGroup_callListener(self->presentation_subscriber, reason, mask, worker);
    }
};

// The reader part of the listener of the reader's subscriber, copied
// whole; false (logged) when there is no subscriber.
bool subscriberListenerOf(PRESPsReader *coreReader, DDS_DataReaderListener *listener) {
    DDS_DataReader *reader = DDS_DataReader_get_facadeI(coreReader);
    // The reader is tested first because the core reader may have no DDS reader to ask for a
    // subscriber.
    DDS_Subscriber *subscriber = reader != nullptr ? DDS_DataReader_get_subscriberI(reader) : nullptr;
    if (subscriber == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Subscriber_get_listenerXI", DDS_LOG_BAD_PARAMETER_s, "self");
        DDSLog_exception(SUBMODULE, "DDS_Subscriber_impl_forward", DDS_LOG_GET_FAILURE_s, "listener");
        return false;
    }
    // Working on a copy keeps the callback on one consistent set of function pointers and listener
    // data, even if another thread sets a new listener meanwhile.
    DDS_SubscriberListener copy{};
    DDS_Subscriber_get_listenerXI(subscriber, &copy);
    *listener = copy.as_datareaderlistener;
    return true;
}

// Slots 1 to 7: the subscriber's listener through the reader's steps.
template <typename Status, void (*Step)(const DDS_DataReaderListener *, PRESPsReader *, const Status *, REDAWorker *)>
void forward(void *, PRESPsReader *reader, const Status *status, REDAWorker *worker) {
    // Step is a template argument, so each status gets its own function with the signature its
    // table slot requires. The unnamed first argument isn't needed, since the listener is found
    // from the reader. Without a subscriber the status is dropped after the logging in
    // subscriberListenerOf.
    DDS_DataReaderListener listener{};
    if (subscriberListenerOf(reader, &listener)) Step(&listener, reader, status, worker);
}

// Written out because this event carries no status argument and so doesn't fit the forward
// template.
void onDataAvailable(void *, PRESPsReader *reader, REDAWorker *worker) {
    DDS_DataReaderListener listener{};
    if (subscriberListenerOf(reader, &listener))
        DDS_DataReaderListener_forward_onDataAvailable(&listener, reader, worker);
}

// Fills the last reader slot with a function that does nothing: the event ends here and reaches no
// application callback.
void onLivelinessUpdated(void *, PRESPsReader *, const PRESLivelinessChangedStatus *, REDAWorker *) {}

// Starts from the group instead of a reader, so it finds the subscriber directly and needs the
// whole listener, not just its reader part. A missing subscriber or a failed read ends the event
// without a call.
void onDataOnReaders(void *, PRESPsReaderGroup *group, REDAWorker *worker) {
    DDS_Subscriber *subscriber = DDS_Subscriber_get_facadeI(group);
    DDS_SubscriberListener listener{};
    if (subscriber == nullptr || DDS_Subscriber_get_listenerX(subscriber, &listener) != DDS_RETCODE_OK) return;
    DDS_Subscriber_forward_onDataOnReadersI(&listener, subscriber, worker);
}

}  // namespace

extern "C" {

// Filled by position: the inner braces are the reader callbacks, the last entry is the group's
// own. The compiler catches many misplaced entries by their status type, but the
// liveliness-changed and liveliness-updated slots have the same signature, so swapping those two
// would compile and silence liveliness changes.
const struct PRESPsReaderGroupListener DDS_Subscriber_PRESENTATION_LISTENER = {
    {
        forward<PRESRequestedDeadlineMissedStatus, DDS_DataReaderListener_forward_onRequestedDeadlineMissed>,
        forward<PRESRequestedIncompatibleQosStatus, DDS_DataReaderListener_forward_onRequestedIncompatibleQos>,
        forward<PRESSampleRejectedStatus, DDS_DataReaderListener_forward_onSampleRejected>,
        forward<PRESLivelinessChangedStatus, DDS_DataReaderListener_forward_onLivelinessChanged>,
        forward<PRESSampleLostStatus, DDS_DataReaderListener_forward_onSampleLost>,
        forward<PRESSubscriptionMatchStatus, DDS_DataReaderListener_forward_onSubscriptionMatched>,
        onDataAvailable,
        onLivelinessUpdated,
    },
    onDataOnReaders,
};

const struct PRESPsReaderGroupListener *DDS_Subscriber_get_presentation_listener(void) {
    return &DDS_Subscriber_PRESENTATION_LISTENER;
}

void DDS_Subscriber_forward_onDataOnReadersI(const DDS_SubscriberListener *listener, DDS_Subscriber *subscriber,
                                             REDAWorker *worker) {
    static const char *const METHOD_NAME = "DDS_Subscriber_impl_forward_onDataOnReaders";
    // Tested before any callback state is set, so this return leaves nothing to clear.
    if (listener->on_data_on_readers == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "user callback not called.");
        return;
    }
    // Gives the participant the worker of this callback before the application's code runs.
    DDS_DomainParticipant_set_workerI(reinterpret_cast<DDS_DomainParticipant *>(subscriber->as_entity.participant),
                                      worker);
    // Records on the entity that a data-on-readers callback is running. If that fails, the
    // application isn't called and the clearing below is skipped too.
    if (!DDS_Entity_set_callback_infoI(&subscriber->as_entity, DDS_DATA_ON_READERS_STATUS, DDS_BOOLEAN_TRUE, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_CALLBACK_ERROR);
        return;
    }
    // The user data lives in the embedded reader part of the listener, so reader callbacks and
    // this one share the same pointer.
    listener->on_data_on_readers(listener->as_datareaderlistener.listener_data, subscriber);
    // Must follow the callback on the same worker, or the entity would still be marked as inside
    // it after the return.
    DDS_Entity_clear_callback_infoI(&subscriber->as_entity, worker);
}

// Logs under the name of the public function, so messages read the same whether the call came
// through DDS_Subscriber_set_listener or from inside the library.
DDS_ReturnCode_t DDS_Subscriber_set_listenerI(DDS_Subscriber *self, const DDS_SubscriberListener *listener,
                                              DDS_StatusMask mask, DDS_Boolean warn) {
    static const char *const METHOD_NAME = "DDS_Subscriber_set_listener";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_SET_LISTENER);
    // Checked before anything is changed: a listener that doesn't fit its mask is refused and the
    // installed one stays.
    if (!DDS_Subscriber_check_listener_maskI(listener, mask, warn)) return DDS_RETCODE_BAD_PARAMETER;
    return qolv::listener_ops::setListener<SubscriberListenerKind>(self, listener, mask, workerOf(self), METHOD_NAME);
}

// The application's road, which always asks for the warning about a listener with an empty mask.
DDS_ReturnCode_t DDS_Subscriber_set_listener(DDS_Subscriber *self, const DDS_SubscriberListener *listener,
                                             DDS_StatusMask mask) {
    return DDS_Subscriber_set_listenerI(self, listener, mask, DDS_BOOLEAN_TRUE);
}

DDS_SubscriberListener DDS_Subscriber_get_listener(DDS_Subscriber *self) {
    return qolv::listener_ops::getListener<SubscriberListenerKind>(self, "DDS_Subscriber_get_listener");
}

DDS_ReturnCode_t DDS_Subscriber_get_listenerX(DDS_Subscriber *self, DDS_SubscriberListener *listener) {
    return qolv::listener_ops::getListenerX<SubscriberListenerKind>(self, listener, "DDS_Subscriber_get_listenerX",
                                                                    "DDS_Subscriber_get_listener");
}

// Goes through SubscriberListenerKind::callCore to the core group, which holds the table above
// while a listener is installed.
DDS_ReturnCode_t DDS_Subscriber_call_listenerT(DDS_Subscriber *self, DDS_StatusMask mask) {
    return qolv::listener_ops::callListener<SubscriberListenerKind>(self, mask, "DDS_Subscriber_call_listenerT");
}

}  // extern "C"
