// The readers of participant generic messages pass what they receive to
// the participant's generic-message dispatcher, which hands each message
// to the core's secure channel by its class.
#include "builtin/participant_generic_message_listener.h"

#include "builtin/builtin_reader_participant.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_participant_generic_message.h"
#include "dds_c/dds_c_subscriber.h"
#include "domain/domain_participant_service.h"
#include "infrastructure/noop_listeners.h"
#include "runtime/log_private.h"

// Turns one data-available callback into one dispatch call. The callback narrows the reader, takes
// with no length limit and wraps the two sequences in a view of untyped accessor functions, so the
// dispatcher can walk the samples without knowing their sequence types. The view only borrows the
// callback's locals and the loaned samples, so it is valid only until the dispatch returns.
// Failures are logged and go no further, because the callback returns nothing.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace {

constexpr const char *kMethod = "DDS_ParticipantGenericMessageListener_onDataAvailable";

// Pairs the two sequences of a single take: entry i of infos describes entry i of messages. The
// pointers are borrowed and must not outlive the callback.
struct Received {
    DDS_ParticipantGenericMessageSeq *messages;
    DDS_SampleInfoSeq *infos;
};

// The cast is unchecked, so samples has to be the pointer that channelSamples stored in the view.
const Received &receivedOf(const void *samples) { return *static_cast<const Received *>(samples); }

const void *messageAt(const void *samples, DDS_Long i) {
    return DDS_ParticipantGenericMessageSeq_get_reference(receivedOf(samples).messages, i);
}

const DDS_SampleInfo *messageInfoAt(const void *samples, DDS_Long i) {
    return DDS_SampleInfoSeq_get_reference(receivedOf(samples).infos, i);
}

DDS_Boolean messageHasData(const void *samples, DDS_Long i) {
    const DDS_SampleInfo *info = messageInfoAt(samples, i);
    // A missing info counts as no data. A sample without valid data only reports an instance state
    // change, so its message fields must not be read.
    return info != nullptr ? info->valid_data : DDS_BOOLEAN_FALSE;
}

const char *classIdOf(const void *message) {
    return static_cast<const DDS_ParticipantGenericMessage *>(message)->message_class_id;
}

DDS_DomainParticipantChannelSamples channelSamples(const Received &received) {
    DDS_DomainParticipantChannelSamples view{};
    // Keeps the address and makes no copy. The Received temporary built in the callback lives
    // until the full dispatch call ends, which is long enough.
    view.samples = &received;
    view.count = DDS_ParticipantGenericMessageSeq_get_length(received.messages);
    view.sample = messageAt;
    view.info = messageInfoAt;
    view.valid_data = messageHasData;
    view.message_class_id = classIdOf;
    return view;
}

void dispatch(DDS_DataReader *reader, const Received &received) {
    DDS_DomainParticipant *participant = qolv::builtin::participantOfReader(reader);
    const DDS_DomainParticipantChannelSamples view = channelSamples(received);
    // The null test comes first, so the dispatcher is never called without a participant; both
    // cases share one log message.
    if (participant == nullptr || !DDS_DomainParticipantGenericMessageDispatcher_dispatchSampleI(participant, &view)) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, "dispatch participant generic message");
    }
}

}  // namespace

extern "C" {

void DDS_ParticipantGenericMessageListener_onDataAvailable(void *, DDS_DataReader *reader) {
    DDS_ParticipantGenericMessageDataReader *typed = DDS_ParticipantGenericMessageDataReader_narrow(reader);
    if (typed == nullptr) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, "narrow reader");
        return;
    }
    // Both sequences start empty and without a buffer, which lets take lend the reader's samples
    // instead of copying them.
    DDS_ParticipantGenericMessageSeq messages = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    const DDS_ReturnCode_t rc =
        DDS_ParticipantGenericMessageDataReader_take(typed, &messages, &infos, DDS_LENGTH_UNLIMITED,
                                                     DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
    if (rc == DDS_RETCODE_OK) {
        dispatch(reader, Received{&messages, &infos});
    } else {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, "take");
    }
    // Has to follow the dispatch, because the view points into the loaned samples.
    if (DDS_ParticipantGenericMessageDataReader_return_loan(typed, &messages, &infos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, "return loan");
    }
}

// The initializers are positional and must keep the member order of the listener struct.
const DDS_DataReaderListener DDS_PARTICIPANT_GENERIC_MESSAGE_SUBSCRIPTION_LISTENER_GLOBAL = {
    nullptr,
    DDS_DataReaderListener_on_requested_deadline_missed_noop,
    DDS_DataReaderListener_on_requested_incompatible_qos_noop,
    DDS_DataReaderListener_on_sample_rejected_noop,
    DDS_DataReaderListener_on_liveliness_changed_noop,
    DDS_ParticipantGenericMessageListener_onDataAvailable,
    DDS_DataReaderListener_on_subscription_matched_noop,
    DDS_DataReaderListener_on_sample_lost_noop,
};

const DDS_DataWriterListener DDS_PARTICIPANT_GENERIC_MESSAGE_PUBLICATION_LISTENER_GLOBAL =
    qolv::kNoopDataWriterListener;

}  // extern "C"
