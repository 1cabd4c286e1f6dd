// The subscriber's listener: its table on the core reader group (the
// reader statuses its readers do not take themselves, then data on
// readers), setting, reading and calling it.
#include "dds_c/dds_c_domain_factory.h"
#include "domain/domain_participant_impl.h"
#include "infrastructure/activity_scope.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"
#include "subscription/datareader_forwarding.h"
#include "subscription/datareader_impl.h"
#include "subscription/subscriber_impl.h"

namespace {

constexpr uint32_t SUBMODULE = DDS_SUBMODULE_MASK_SUBSCRIPTION;

typedef void *(*BeforeSetListenerHook)(DDS_Subscriber *subscriber, DDS_SubscriberListener *listener,
                                       DDS_StatusMask *mask, DDS_ReturnCode_t *result, void *listener_data);
typedef void (*AfterSetListenerHook)(DDS_Subscriber *subscriber, DDS_ReturnCode_t result, void *cookie,
                                     void *listener_data);
typedef void (*GetListenerHook)(DDS_SubscriberListener *listener, DDS_Subscriber *subscriber, void *listener_data);

DDS_DomainParticipantFactoryEntityListener *hooksOf(DDS_Subscriber *self) {
    DDS_DomainParticipantFactory *factory = self->as_entity.participant_factory;
    return factory != nullptr ? DDS_DomainParticipantFactory_get_entity_listener(factory) : nullptr;
}

template <typename Hook>
Hook hookOf(DDS_DomainParticipantFactoryEntityListener *hooks,
            DDS_DomainParticipantFactoryEntityListener_HookFunction DDS_DomainParticipantFactoryEntityListener::*slot) {
    return hooks != nullptr ? reinterpret_cast<Hook>(hooks->*slot) : nullptr;
}

REDAWorker *workerOf(DDS_Subscriber *self) { return DDS_DomainParticipant_get_workerI(self->as_entity.participant); }

// The reader part of the listener of the reader's subscriber, copied
// whole; false (logged) when there is no subscriber.
bool subscriberListenerOf(PRESPsReader *coreReader, DDS_DataReaderListener *listener) {
    DDS_DataReader *reader = DDS_DataReader_get_facadeI(coreReader);
    DDS_Subscriber *subscriber = reader != nullptr ? DDS_DataReader_get_subscriberI(reader) : nullptr;
    if (subscriber == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Subscriber_get_listenerXI", DDS_LOG_BAD_PARAMETER_s, "self");
        DDSLog_exception(SUBMODULE, "DDS_Subscriber_impl_forward", DDS_LOG_GET_FAILURE_s, "listener");
        return false;
    }
    DDS_SubscriberListener copy{};
    DDS_Subscriber_get_listenerXI(subscriber, &copy);
    *listener = copy.as_datareaderlistener;
    return true;
}

// Slots 1 to 7: the subscriber's listener through the reader's steps.
template <typename Status, void (*Step)(const DDS_DataReaderListener *, PRESPsReader *, const Status *, REDAWorker *)>
void forward(void *, PRESPsReader *reader, const Status *status, REDAWorker *worker) {
    DDS_DataReaderListener listener{};
    if (subscriberListenerOf(reader, &listener)) Step(&listener, reader, status, worker);
}

void onDataAvailable(void *, PRESPsReader *reader, REDAWorker *worker) {
    DDS_DataReaderListener listener{};
    if (subscriberListenerOf(reader, &listener)) DDS_DataReaderListener_forward_onDataAvailable(&listener, reader, worker);
}

void onLivelinessUpdated(void *, PRESPsReader *, const PRESLivelinessChangedStatus *, REDAWorker *) {}

void onDataOnReaders(void *, PRESPsReaderGroup *group, REDAWorker *worker) {
    DDS_Subscriber *subscriber = DDS_Subscriber_get_facadeI(group);
    DDS_SubscriberListener listener{};
    if (subscriber == nullptr || DDS_Subscriber_get_listenerX(subscriber, &listener) != DDS_RETCODE_OK) return;
    DDS_Subscriber_forward_onDataOnReadersI(&listener, subscriber, worker);
}

}  // namespace

extern "C" {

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
    if (listener->on_data_on_readers == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "user callback not called.");
        return;
    }
    DDS_DomainParticipant_set_workerI(reinterpret_cast<DDS_DomainParticipant *>(subscriber->as_entity.participant),
                                      worker);
    if (!DDS_Entity_set_callback_infoI(&subscriber->as_entity, DDS_DATA_ON_READERS_STATUS, DDS_BOOLEAN_TRUE, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_CALLBACK_ERROR);
        return;
    }
    listener->on_data_on_readers(listener->as_datareaderlistener.listener_data, subscriber);
    DDS_Entity_clear_callback_infoI(&subscriber->as_entity, worker);
}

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
    if (!DDS_Subscriber_check_listener_maskI(listener, mask, warn)) return DDS_RETCODE_BAD_PARAMETER;
    REDAWorker *worker = workerOf(self);
    if (!DDS_DomainParticipant_is_operation_legalI(self->as_entity.participant, self->as_entity.exclusive_area,
                                                   DDS_BOOLEAN_FALSE, nullptr, worker)) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_ILLEGAL_OPERATION);
        return DDS_RETCODE_ILLEGAL_OPERATION;
    }
    if (DDS_Entity_lock(&self->as_entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_LOCK_ENTITY_FAILURE);
        return DDS_RETCODE_ERROR;
    }
    const PRESPsReaderGroupListener *table = listener != nullptr ? &DDS_Subscriber_PRESENTATION_LISTENER : nullptr;
    DDS_DomainParticipantFactoryEntityListener *hooks = hooksOf(self);
    DDS_ReturnCode_t result = DDS_RETCODE_OK;
    void *cookie = nullptr;
    DDS_SubscriberListener used = listener != nullptr ? *listener : DDS_SubscriberListener{};
    DDS_StatusMask usedMask = mask;
    bool hooked = false;
    auto before =
        hookOf<BeforeSetListenerHook>(hooks, &DDS_DomainParticipantFactoryEntityListener::on_before_subscriber_set_listener);
    if (before != nullptr) {
        if (listener == nullptr) {
            used = {{nullptr, DDS_DataReaderListener_on_requested_deadline_missed_noop,
                     DDS_DataReaderListener_on_requested_incompatible_qos_noop,
                     DDS_DataReaderListener_on_sample_rejected_noop, DDS_DataReaderListener_on_liveliness_changed_noop,
                     DDS_DataReaderListener_on_data_available_noop, DDS_DataReaderListener_on_subscription_matched_noop,
                     DDS_DataReaderListener_on_sample_lost_noop},
                    DDS_SubscriberListener_on_data_on_readers_noop};
        }
        cookie = before(self, &used, &usedMask, &result, hooks->listener_data);
        hooked = true;
    }
    if (result == DDS_RETCODE_OK) {
        int reason = ZUV_RESULT_OK;
        if (!PRESGroup_setListener(PRESPsReaderGroup_asGroup(self->presentation_subscriber), &reason, table,
                                   DDS_StatusMask_get_presentation_maskI(usedMask), worker)) {
            DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_SET_FAILURE_s, "listener");
            result = DDS_ReturnCode_from_presentation_return_codeI(reason);
        } else {
            self->listener_latch.write(&self->listener,
                                       listener != nullptr || hooked ? used : DDS_SubscriberListener{});
        }
    }
    auto after =
        hookOf<AfterSetListenerHook>(hooks, &DDS_DomainParticipantFactoryEntityListener::on_after_subscriber_set_listener);
    if (after != nullptr) after(self, result, cookie, hooks->listener_data);
    if (DDS_Entity_unlock(&self->as_entity) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_UNLOCK_ENTITY_FAILURE);
    }
    return result;
}

DDS_ReturnCode_t DDS_Subscriber_set_listener(DDS_Subscriber *self, const DDS_SubscriberListener *listener,
                                             DDS_StatusMask mask) {
    return DDS_Subscriber_set_listenerI(self, listener, mask, DDS_BOOLEAN_TRUE);
}

DDS_SubscriberListener DDS_Subscriber_get_listener(DDS_Subscriber *self) {
    DDS_SubscriberListener listener = DDS_SubscriberListener_INITIALIZER;
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Subscriber_get_listener", DDS_LOG_BAD_PARAMETER_s, "self");
        return listener;
    }
    DDS_DomainParticipantFactoryEntityListener *hooks = hooksOf(self);
    auto get = hookOf<GetListenerHook>(hooks, &DDS_DomainParticipantFactoryEntityListener::on_subscriber_get_listener);
    if (get != nullptr) {
        get(&listener, self, hooks->listener_data);
    } else {
        listener = self->listener_latch.read(self->listener);
    }
    return listener;
}

DDS_ReturnCode_t DDS_Subscriber_get_listenerX(DDS_Subscriber *self, DDS_SubscriberListener *listener) {
    if (self == nullptr || listener == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_Subscriber_get_listenerX", DDS_LOG_BAD_PARAMETER_s,
                         self == nullptr ? "self" : "listener");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_GET_LISTENER);
    *listener = DDS_Subscriber_get_listener(self);
    return DDS_RETCODE_OK;
}

DDS_ReturnCode_t DDS_Subscriber_call_listenerT(DDS_Subscriber *self, DDS_StatusMask mask) {
    static const char *const METHOD_NAME = "DDS_Subscriber_call_listenerT";
    if (self == nullptr) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, DDS_LOG_BAD_PARAMETER_s, "self");
        return DDS_RETCODE_BAD_PARAMETER;
    }
    qolv::ActivityScope scope;
    scope.entity(self, "Su", nullptr);
    scope.activity(DDS_ACTIVITY_CALL_LISTENER);
    int reason = ZUV_RESULT_OK;
    if (!PRESPsReaderGroup_callListener(self->presentation_subscriber, &reason,
                                        DDS_StatusMask_get_presentation_maskI(mask), workerOf(self))) {
        DDSLog_exception(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_FAILURE_s, "call listener");
        return DDS_ReturnCode_from_presentation_return_codeI(reason);
    }
    return DDS_RETCODE_OK;
}

}  // extern "C"
