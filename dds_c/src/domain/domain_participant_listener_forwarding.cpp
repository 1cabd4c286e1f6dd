// The participant's two listener tables: the core participant's (identity
// notice and inconsistent topics) and the publish-subscribe service's (the
// statuses of readers, subscribers and writers whose own listeners do not
// take them).  Each slot copies the participant's listener whole and hands
// its part to the forwarding step of the entity's own subsystem.
#include <ctime>

#include "domain/domain_participant_impl.h"
#include "publication/datawriter_forwarding.h"
#include "publication/datawriter_impl.h"
#include "qolvcore/osapi_thread.h"
#include "qolvcore/pres_listener.h"
#include "runtime/log_private.h"
#include "subscription/datareader_forwarding.h"
#include "subscription/datareader_impl.h"
#include "subscription/subscriber_impl.h"
#include "topic/topic_impl.h"

// Carries status notices from the core to the participant's listener. A slot goes from the core
// object to its API facade, from the facade to the owning participant, and takes a fresh copy of
// that participant's listener for this one notice. The tables are constant and shared by all
// participants, so the slots ignore their first argument and keep no state of their own. Reader,
// subscriber and writer slots leave the user callback to a step of another subsystem, while the
// two participant-level slots convert the status and call the user themselves. A notice whose core
// object has no facade is dropped without a log.
#define SUBMODULE DDS_SUBMODULE_MASK_DOMAIN

namespace {

// The listener is returned by value, so a slot works from one snapshot even if the participant's
// listener is replaced while the notice is being delivered. The entity pointer must be that of a
// participant, because the cast is unchecked.
DDS_DomainParticipantListener participantListenerOf(DDS_Entity *participant) {
    DDS_DomainParticipantListener listener = DDS_DomainParticipantListener_INITIALIZER;
    DDS_DomainParticipant_get_listenerXI(reinterpret_cast<DDS_DomainParticipant *>(participant), &listener);
    return listener;
}

void reportNoCallback(const char *method) {
    DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILURE_TEMPLATE, "%s", "user callback not called.");
}

// ---- Reader statuses: the subscriber part ----

template <typename Status, void (*Step)(const DDS_DataReaderListener *, PRESPsReader *, const Status *, REDAWorker *)>
void forwardReader(void *, PRESPsReader *coreReader, const Status *status, REDAWorker *worker) {
    // Status and Step are template arguments, so each instantiation is a plain function that fits
    // a table slot and needs no runtime lookup to know which step it serves.
    DDS_DataReader *reader = DDS_DataReader_get_facadeI(coreReader);
    if (reader == nullptr) return;
    const DDS_DomainParticipantListener listener = participantListenerOf(reader->as_entity.participant);
    // The pointer leads into the local copy above, so it is good only until Step returns.
    Step(&listener.as_subscriberlistener.as_datareaderlistener, coreReader, status, worker);
}

// This notice carries no status structure and so does not fit the signature of forwardReader; the
// same route is written out by hand.
void forwardDataAvailable(void *, PRESPsReader *coreReader, REDAWorker *worker) {
    DDS_DataReader *reader = DDS_DataReader_get_facadeI(coreReader);
    if (reader == nullptr) return;
    const DDS_DomainParticipantListener listener = participantListenerOf(reader->as_entity.participant);
    DDS_DataReaderListener_forward_onDataAvailable(&listener.as_subscriberlistener.as_datareaderlistener, coreReader,
                                                   worker);
}

// The notice ends here. The function keeps the slot filled, so the entries around it stay in their
// positions.
void forwardLivelinessUpdated(void *, PRESPsReader *, const PRESLivelinessChangedStatus *, REDAWorker *) {}

void forwardDataOnReaders(void *, PRESPsReaderGroup *group, REDAWorker *worker) {
    DDS_Subscriber *subscriber = DDS_Subscriber_get_facadeI(group);
    if (subscriber == nullptr) return;
    const DDS_DomainParticipantListener listener = participantListenerOf(subscriber->as_entity.participant);
    // Unlike the reader slots, this one passes the whole subscriber part of the listener, and the
    // facade rather than the core group.
    DDS_Subscriber_forward_onDataOnReadersI(&listener.as_subscriberlistener, subscriber, worker);
}

// ---- Writer statuses: the publisher part ----

const DDS_DataWriterListener *writerPart(const DDS_DomainParticipantListener &listener) {
    // The result points into the caller's listener, which must outlive its use. Passing a
    // temporary here would leave a dangling pointer.
    return &listener.as_publisherlistener.as_datawriterlistener;
}

// On false the output is left untouched. Callers declare their listener without a value, so they
// must test the result before reading it.
bool writerListenerOf(PRESPsWriter *coreWriter, DDS_DomainParticipantListener *listener) {
    DDS_DataWriter *writer = DDS_DataWriter_get_facadeI(coreWriter);
    if (writer == nullptr) return false;
    *listener = participantListenerOf(writer->as_entity.participant);
    return true;
}

template <typename Status, void (*Step)(const DDS_DataWriterListener *, PRESPsWriter *, const Status *, REDAWorker *)>
void forwardWriter(void *, PRESPsWriter *coreWriter, const Status *status, REDAWorker *worker) {
    DDS_DomainParticipantListener listener;
    // The step runs only after the listener has been filled in; a writer without a facade ends the
    // notice here.
    if (writerListenerOf(coreWriter, &listener)) Step(writerPart(listener), coreWriter, status, worker);
}

// The only slot shape here that answers the core: the step's pointer goes back unchanged, and a
// writer without a facade answers null.
void *forwardDataRequest(void *, PRESPsWriter *coreWriter, const PRESSequenceOctet *cookie, REDAWorker *worker) {
    DDS_DomainParticipantListener listener;
    if (!writerListenerOf(coreWriter, &listener)) return nullptr;
    return DDS_DataWriterListener_forward_onDataRequestI(writerPart(listener), coreWriter, cookie, worker);
}

void forwardDataReturn(void *, PRESPsWriter *coreWriter, void *sample, const PRESSequenceOctet *cookie,
                       REDAWorker *worker) {
    DDS_DomainParticipantListener listener;
    if (writerListenerOf(coreWriter, &listener)) {
        // The sample pointer and the cookie pass through unchanged; this function neither frees
        // nor inspects the sample.
        DDS_DataWriterListener_forward_onDataReturnI(writerPart(listener), coreWriter, sample, cookie, worker);
    }
}

// Two payload arguments, instance and locator, keep this notice from using forwardWriter, which
// takes a single status.
void forwardDestinationUnreachable(void *, PRESPsWriter *coreWriter, const PRESInstanceHandle *instance,
                                   const PRESLocator *locator, REDAWorker *worker) {
    DDS_DomainParticipantListener listener;
    if (writerListenerOf(coreWriter, &listener)) {
        DDS_DataWriterListener_forward_onDestinationUnreachableI(writerPart(listener), coreWriter, instance, locator,
                                                                 worker);
    }
}

// ---- The core participant's slots ----

void forwardInvalidLocalIdentityAdvanceNotice(void *, PRESParticipant *core, const ZUVNtpTime *expiry,
                                              REDAWorker *worker) {
    static const char *const METHOD_NAME =
        "DDS_DomainParticipantListener_forwardOnInvalidLocalIdentityStatusAdvanceNotice";
    DDS_DomainParticipant *participant = DDS_DomainParticipant_get_facadeI(core);
    if (participant == nullptr) return;
    DDS_DomainParticipantListener listener = participantListenerOf(&participant->entity);
    // The test comes before the conversion and the warning, so a participant without this callback
    // logs the missing callback and not the expiry time.
    if (listener.on_invalid_local_identity_status_advance_notice == nullptr) {
        reportNoCallback(METHOD_NAME);
        return;
    }
    DDS_InvalidLocalIdentityAdvanceNoticeStatus status{};
    DDS_Time_from_ntp_time(&status.expiration_time, expiry);
    const std::time_t seconds = static_cast<std::time_t>(status.expiration_time.sec);
    std::tm utc{};
    char text[32];
    // gmtime_r writes into the local structure instead of a buffer shared between threads.
    // strftime answers 0 when the text does not fit; with a four-digit year it takes 23 characters
    // and a terminator, 24 of the 32 bytes.
    if (gmtime_r(&seconds, &utc) == nullptr || std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &utc) == 0) {
        DDSLog_exceptionTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s", "UTC time\n");
        return;
    }
    DDSLog_warnTemplate(SUBMODULE, METHOD_NAME, ZUV_LOG_ANY_s, "Credential is about to expire on %s.\n", text);
    // The worker the core brought is set on the participant before user code runs; the
    // inconsistent-topic slot keeps the same order.
    DDS_DomainParticipant_set_workerI(participant, worker);
    // The user's data pointer sits in the topic part of the listener and serves this callback too.
    // The status is a local, so the callback must copy what it wants to keep.
    listener.on_invalid_local_identity_status_advance_notice(listener.as_topiclistener.listener_data, participant,
                                                             &status);
}

void forwardInconsistentTopic(void *, PRESTopic *coreTopic, const PRESInconsistentTopicStatus *status,
                              REDAWorker *worker) {
    auto *topic = static_cast<DDS_Topic *>(PRESTopic_getUserObject(coreTopic));
    if (topic == nullptr) return;
    DDS_DomainParticipant *participant = topic->description._participant;
    const DDS_DomainParticipantListener listener = participantListenerOf(&participant->entity);
    if (listener.as_topiclistener.on_inconsistent_topic == nullptr) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantListener_forwardOnInconsistentTopic", DDS_LOG_CALLBACK_ERROR);
        return;
    }
    DDS_InconsistentTopicStatus converted = DDS_InconsistentTopicStatus_INITIALIZER;
    DDS_InconsistentTopicStatus_from_presentation_status(&converted, status);
    DDS_DomainParticipant_set_workerI(participant, worker);
    // The topic is marked as being inside this callback before the user is called. If marking
    // fails, the callback is skipped and there is nothing to clear.
    if (!DDS_Entity_set_callback_infoI(&topic->entity, DDS_INCONSISTENT_TOPIC_STATUS, DDS_BOOLEAN_TRUE, worker)) {
        DDSLog_exception(SUBMODULE, "DDS_DomainParticipantListener_forwardOnInconsistentTopic", DDS_LOG_CALLBACK_ERROR);
        return;
    }
    listener.as_topiclistener.on_inconsistent_topic(listener.as_topiclistener.listener_data, topic, &converted);
    // Pairs with the successful set above. A new return placed between the two would leave the
    // topic marked after the callback has ended.
    DDS_Entity_clear_callback_infoI(&topic->entity, worker);
}

}  // namespace

extern "C" {

// The entries are matched by position, so their order must follow the declaration of the
// structure.
const struct PRESParticipantListener globalPresentationParticipantListener = {
    forwardInvalidLocalIdentityAdvanceNotice,
    forwardInconsistentTopic,
};

// Positional as well: the reader slots, the group's slot, then the writer slots. Differing status
// types let the compiler catch most swaps, but the liveliness-changed and liveliness-updated slots
// have the same signature. Exchanging those two would compile and send liveliness changes to the
// empty function.
const struct PRESPsServiceListener globalPresentationPsServiceListener = {
    {
        {
            forwardReader<PRESRequestedDeadlineMissedStatus, DDS_DataReaderListener_forward_onRequestedDeadlineMissed>,
            forwardReader<PRESRequestedIncompatibleQosStatus,
                          DDS_DataReaderListener_forward_onRequestedIncompatibleQos>,
            forwardReader<PRESSampleRejectedStatus, DDS_DataReaderListener_forward_onSampleRejected>,
            forwardReader<PRESLivelinessChangedStatus, DDS_DataReaderListener_forward_onLivelinessChanged>,
            forwardReader<PRESSampleLostStatus, DDS_DataReaderListener_forward_onSampleLost>,
            forwardReader<PRESSubscriptionMatchStatus, DDS_DataReaderListener_forward_onSubscriptionMatched>,
            forwardDataAvailable,
            forwardLivelinessUpdated,
        },
        forwardDataOnReaders,
    },
    {
        forwardWriter<PRESOfferedDeadlineMissedStatus, DDS_DataWriterListener_forward_onOfferedDeadlineMissedI>,
        forwardWriter<PRESOfferedIncompatibleQosStatus, DDS_DataWriterListener_forward_onOfferedIncompatibleQosI>,
        forwardWriter<PRESLivelinessLostStatus, DDS_DataWriterListener_forward_onLivelinessLostI>,
        forwardWriter<PRESLivelinessChangedStatus, DDS_DataWriterListener_forward_onLivelinessChangedI>,
        forwardWriter<PRESPublicationMatchStatus, DDS_DataWriterListener_forward_onPublicationMatchedI>,
        forwardWriter<PRESPublicationReliableQueueStatus, DDS_DataWriterListener_forward_onPublicationReliableQueueI>,
        forwardDataRequest,
        forwardDataReturn,
        forwardWriter<PRESSequenceOctet, DDS_DataWriterListener_forward_onSampleRemovedI>,
        forwardDestinationUnreachable,
        forwardWriter<PRESInstanceHandle, DDS_DataWriterListener_forward_onInstanceReplacedI>,
        forwardWriter<PRESAcknowledgmentInfo, DDS_DataWriterListener_forward_onApplicationAcknowledgmentI>,
        forwardWriter<PRESServiceRequestAcceptedStatus, DDS_DataWriterListener_forward_onServiceRequestAcceptedI>,
        forwardWriter<PRESVirtualWriterInfo, DDS_DataWriterListener_forward_onOnEmptyVirtualWriterI>,
    },
};

// The table is static and constant, so the pointer stays good for the life of the program and must
// not be freed.
const struct PRESParticipantListener *DDS_DomainParticipant_get_topic_listener(void) {
    return &globalPresentationParticipantListener;
}

const struct PRESPsServiceListener *DDS_DomainParticipant_get_presentation_listener(void) {
    return &globalPresentationPsServiceListener;
}

}  // extern "C"
