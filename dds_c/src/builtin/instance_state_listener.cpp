// The listener of a subscriber's internal instance-state readers.  Each
// batch of responses is copied into the subscriber's user instance-state
// reader (when the application has one), into the queue of the writer
// that sent it, and every response with data is handed to the core, which
// brings the named reader's instances up to the writer's answer.  A copy
// that fails keeps no response from the core.  Writers no longer matched
// lose their queues in the user reader: all of them, not only the last
// one the matched status names.
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <set>
#include <vector>

#include "builtin/instance_state_channel.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_discovered.h"
#include "dds_c/dds_c_remote_writer_queue.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_write_params.h"
#include "infrastructure/noop_listeners.h"
#include "infrastructure/participant_access.h"
#include "qolvcore/pres_instance_state.h"
#include "runtime/log_private.h"
#include "subscription/subscriber_impl.h"

#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace {

// The names that log lines appear under. They belong to the step and not to the helper that writes
// the line: copyOne logs under kCopy, and dispatchOne under kDispatch.
constexpr const char *kDataAvailable = "DDS_InstanceStateListener_onDataAvailable";
constexpr const char *kCopy = "DDS_InstanceStateListener_addSamplesToUserReader";
constexpr const char *kDispatch = "DDS_InstanceStateListener_dispatchInstanceStateResponses";
constexpr const char *kMatched = "DDS_InstanceStateListener_onSubscriptionMatched";

using WriterKey = std::array<DDS_Octet, 16>;

// The writers each user reader holds a queue of (filled by the copy).
struct Queues {
    // Guards the map and the sets in it, because the listener callbacks for different readers may
    // run on different threads.
    std::mutex mutex;
    // Keyed by the user reader's address, which serves only as an identity here and is not
    // followed through this map.
    std::map<const DDS_DataReader *, std::set<WriterKey>> writers;
};

// The first call creates the record, and the language makes that initialization happen once even
// when several threads arrive together. It is never deleted, so a callback late in process
// shutdown still finds the mutex intact.
Queues &queues() {
    static Queues *q = new Queues();  // outlives every listener thread
    return *q;
}

// Turns the C structure into a std::array, which has the ordering that std::set needs. All 16
// bytes take part, so two writers of one participant stay distinct.
WriterKey writerKeyOf(const DDS_GUID_t &guid) {
    WriterKey k{};
    std::memcpy(k.data(), guid.value, k.size());
    return k;
}

// Called for each copied sample; inserting a writer that is already in the set changes nothing.
void rememberQueue(const DDS_DataReader *user, const DDS_GUID_t &writer) {
    Queues &q = queues();
    std::lock_guard<std::mutex> lock(q.mutex);
    // The exception must stop here, as the callers lead back to a C callback that cannot pass it
    // on.
    try {
        q.writers[user].insert(writerKeyOf(writer));
    } catch (const std::bad_alloc &) {
        // Without memory only the last unmatched writer's queue is dropped.
    }
}

// The text goes in as an argument of "%s" and never as the format itself, so a percent sign in it
// would do no harm.
void logTemplateFailure(const char *method, const ZUVLogMessageTemplate *tmpl, const char *what) {
    DDSLog_exceptionTemplate(SUBMODULE, method, tmpl, "%s", what);
}

// One batch on loan from the internal reader.
struct Batch {
    // The reader that made the loan is kept beside the two sequences, because the loan has to be
    // returned to that same reader. Entry i of the infos describes entry i of the data.
    DDS_InstanceStateDataResponseDataReader *reader;
    DDS_InstanceStateDataResponseSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
};

// Ties the QoS to a scope so that it is finalized on each way out. Copying is deleted because two
// copies would finalize the same contents.
struct WriterQos {
    DDS_DataWriterQos value;
    WriterQos() { DDS_DataWriterQos_initialize(&value); }
    ~WriterQos() { DDS_DataWriterQos_finalize(&value); }
    WriterQos(const WriterQos &) = delete;
    WriterQos &operator=(const WriterQos &) = delete;
};

// Copies sample i into the queue of its writer; false (logged) stops the copy.
bool copyOne(DDS_DataReader *user, DDS_InstanceStateDataResponseDataReader *typedUser, const Batch &batch, DDS_Long i,
             const DDS_DataWriterQos &qos) {
    const DDS_InstanceStateDataResponse *sample = DDS_InstanceStateDataResponseSeq_get_reference(&batch.data, i);
    if (sample == nullptr) {
        logTemplateFailure(kCopy, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "reference to instance state response sample");
        return false;
    }
    const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&batch.infos, i);
    if (info == nullptr) {
        logTemplateFailure(kCopy, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "reference to instance state sample info");
        return false;
    }
    // Starts from the default parameters and then takes over what the sample info says of the
    // original write, so that the user reader's sample stands for the remote write and not for a
    // new local one.
    DDS_WriteParams_t params = DDS_WRITEPARAMS_DEFAULT;
    DDS_GUID_t writer = DDS_GUID_UNKNOWN;
    // The queue is chosen by the publication that delivered the sample, taken from its info. The
    // writer_guid inside the response is another matter: dispatchOne uses that one.
    DDS_GUID_from_instance_handle(&writer, &info->publication_handle);
    DDS_WriteParams_from_sample_info(&params, info);
    // The queue must exist before anything can be added to it. This runs for each sample, so from
    // a writer's second sample on it asserts a queue that is already there.
    if (DDS_DataReader_assert_remote_writer_queue(user, &writer, &qos) != DDS_RETCODE_OK) {
        logTemplateFailure(kCopy, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE, "remote writer queue");
        return false;
    }
    // Recorded as soon as the queue exists, before the add that may still fail. Otherwise a queue
    // left by a failed add would be missed when the writer unmatches.
    rememberQueue(user, writer);
    if (info->valid_data) {
        if (DDS_InstanceStateDataResponseDataReader_add_sample_to_remote_writer_queue(typedUser, sample, &writer,
                                                                                      &params) == DDS_RETCODE_OK) {
            return true;
        }
        logTemplateFailure(kCopy, ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "sample to cache data reader");
        return false;
    }
    // Without valid data the sample only reports a state change. When the last writer is gone,
    // that is passed on as an unregister, so the user reader sees the same end of the instance.
    if (info->instance_state == DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE) {
        if (DDS_InstanceStateDataResponseDataReader_add_unregister_to_remote_writer_queue(typedUser, &writer,
                                                                                          &params) == DDS_RETCODE_OK) {
            return true;
        }
        logTemplateFailure(kCopy, ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "unregister to cache data reader");
        return false;
    }
    // The topic has no key, so a dispose is not expected on it; it counts as a failure and stops
    // the copy.
    if (info->instance_state == DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE) {
        logTemplateFailure(kCopy, ZUV_LOG_FAILURE_TEMPLATE, "received dispose sample for unkeyed topic");
        return false;
    }
    // What remains is a sample without data in a state that needs no counterpart in the user
    // reader, so skipping it is a success.
    return true;
}

void copyToUserReader(DDS_Subscriber *subscriber, const Batch &batch) {
    DDS_DataReader *user = DDS_Subscriber_getInstanceStateUserReader(subscriber);
    // Having no user reader is the ordinary case of an application that does not read the
    // responses, so nothing is logged.
    if (user == nullptr) return;
    WriterQos qos;
    DDS_InstanceStateDataResponseDataReader *typedUser = DDS_InstanceStateDataResponseDataReader_narrow(user);
    bool ok = typedUser != nullptr;
    if (!ok) logTemplateFailure(kCopy, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "narrow cache data reader");
    // The first failure ends the loop: if the third of five samples fails, the first two stay in
    // the user reader and the last two are not tried.
    for (DDS_Long i = 0; ok && i < DDS_InstanceStateDataResponseSeq_get_length(&batch.data); ++i) {
        ok = copyOne(user, typedUser, batch, i, qos.value);
    }
    // The result goes no further than the log, which is how the core still gets its responses
    // after a failed copy.
    if (!ok) {
        logTemplateFailure(kDataAvailable, ZUV_LOG_FAILED_TO_ADD_TEMPLATE, "samples to user instance state DataReader");
    }
}

// The keyed instances of one list, in the core's form.
void collect(const DDS_InstanceUpdateDataSeq *list, std::vector<PRESInstanceStateEntry> *out) {
    // A missing list counts as an empty one, so a response may carry only disposed or only
    // unregistered instances.
    if (list == nullptr) return;
    for (DDS_Long i = 0; i < DDS_InstanceUpdateDataSeq_get_length(list); ++i) {
        const DDS_InstanceUpdateData *item = DDS_InstanceUpdateDataSeq_get_reference(list, i);
        // An entry without a key hash cannot be matched to an instance and is passed over: three
        // items of which one lacks its hash give two entries.
        if (item == nullptr || item->key_hash == nullptr) continue;
        PRESInstanceStateEntry entry{};
        // The length is that of the core's field, so the source hash must hold at least as many
        // bytes.
        std::memcpy(entry.keyHash, item->key_hash->value, sizeof entry.keyHash);
        entry.lastChangeSn.high = item->update_sequence_number.high;
        entry.lastChangeSn.low = item->update_sequence_number.low;
        out->push_back(entry);
    }
}

// Tells dispatchToCore whether to go on: kRefused concerns one response, while kMissing means that
// the participant lacks something each response needs.
enum class Dispatch { kDone, kRefused, kMissing };

Dispatch dispatchOne(DDS_DomainParticipant *participant, const DDS_InstanceStateDataResponse &response) {
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    if (core == nullptr) {
        logTemplateFailure(kDispatch, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "presentation participant from DDS participant");
        return Dispatch::kMissing;
    }
    REDAWorker *worker = DDS_DomainParticipant_get_workerI(DDS_DomainParticipant_as_entity(participant));
    if (worker == nullptr) {
        logTemplateFailure(kDispatch, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "worker");
        return Dispatch::kMissing;
    }
    std::vector<PRESInstanceStateEntry> disposed;
    std::vector<PRESInstanceStateEntry> unregistered;
    try {
        collect(response.disposed_instances, &disposed);
        collect(response.unregistered_instances, &unregistered);
    } catch (const std::bad_alloc &) {
        logTemplateFailure(kDispatch, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE, "instance state response");
        return Dispatch::kRefused;
    }
    // The record only points into the two vectors, so they must stay alive and unchanged until the
    // core's call returns. An empty vector gives a count of 0, and its pointer may then be null.
    const PRESInstanceStateResponse record{disposed.data(), uint32_t(disposed.size()), unregistered.data(),
                                           uint32_t(unregistered.size())};
    PRESGuid reader{};
    PRESGuid writer{};
    DDS_GUID_copy_to_pres_guid(&response.reader_guid, &reader);
    DDS_GUID_copy_to_pres_guid(&response.writer_guid, &writer);
    // The outcome is kept in a variable so that the answer is reported below in either case; a
    // response the core refuses must not hold back the reader's next request.
    const bool applied = PRESPsService_dispatchInstanceStateResponse(core, &record, &reader, &writer, worker) != 0;
    // Answered: the reader's next request may leave.
    DDS_InstanceStateRequests_onAnswered(participant, &reader, &writer);
    if (applied) return Dispatch::kDone;
    logTemplateFailure(kDispatch, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE, "instance state response");
    return Dispatch::kRefused;
}

// Every response with data goes to the core, whatever the others did;
// missing participant records end the batch.
void dispatchToCore(DDS_DomainParticipant *participant, const Batch &batch) {
    const DDS_Long n = DDS_InstanceStateDataResponseSeq_get_length(&batch.data);
    bool allDone = true;
    for (DDS_Long i = 0; i < n; ++i) {
        // Samples without data only report the state of the response writer and contain no
        // response to hand over. The copy, by contrast, does look at them.
        if (!DDS_SampleInfoSeq_get_reference(&batch.infos, i)->valid_data) continue;
        const Dispatch d = dispatchOne(participant, *DDS_InstanceStateDataResponseSeq_get_reference(&batch.data, i));
        if (d == Dispatch::kDone) continue;
        allDone = false;
        // The core participant and the worker belong to the participant and not to the response,
        // so the next response would fail in the same way. After a refusal the loop goes on: if
        // the second of three is refused, the third is still dispatched.
        if (d == Dispatch::kMissing) break;
    }
    // One closing line for the batch, however many responses failed; each failure has already
    // logged its own cause.
    if (!allDone) logTemplateFailure(kDataAvailable, ZUV_LOG_FAILURE_TEMPLATE, "dispatching instance state responses");
}

// Deletes the user reader's queue of the writer; a queue already gone is
// no failure.
void dropQueue(DDS_DataReader *user, const DDS_GUID_t &writer) {
    const DDS_ReturnCode_t rc = DDS_DataReader_delete_remote_writer_queue(user, &writer);
    if (rc != DDS_RETCODE_OK && rc != DDS_RETCODE_PRECONDITION_NOT_MET) {
        DDSLog_exceptionTemplate(SUBMODULE, kMatched, ZUV_LOG_FAILED_TO_DELETE_TEMPLATE,
                                 "Remote writer queue for (error %d)\n", int(rc));
    }
}

// The writers the internal reader still matches; false when they cannot
// be had.
bool matchedWriters(DDS_DataReader *reader, std::set<WriterKey> *out) {
    DDS_InstanceHandleSeq handles = DDS_SEQUENCE_INITIALIZER;
    // On failure the loop is skipped and the set stays empty. The caller must look at the result,
    // because an empty set taken at its word would mean that no writer is matched, and all queues
    // would be dropped.
    const bool ok = DDS_DataReader_get_matched_publications(reader, &handles) == DDS_RETCODE_OK;
    for (DDS_Long i = 0; ok && i < DDS_InstanceHandleSeq_get_length(&handles); ++i) {
        DDS_GUID_t guid = DDS_GUID_UNKNOWN;
        DDS_GUID_from_instance_handle(&guid, DDS_InstanceHandleSeq_get_reference(&handles, i));
        out->insert(writerKeyOf(guid));
    }
    DDS_InstanceHandleSeq_finalize(&handles);
    return ok;
}

}  // namespace

extern "C" {

void DDS_InstanceStateListener_onDataAvailable(void *, DDS_DataReader *reader) {
    Batch batch;
    batch.reader = DDS_InstanceStateDataResponseDataReader_narrow(reader);
    if (batch.reader == nullptr) {
        logTemplateFailure(kDataAvailable, ZUV_LOG_FAILURE_TEMPLATE, "narrowing instance state response reader");
        return;
    }
    DDS_Subscriber *subscriber = DDS_DataReader_get_subscriber(reader);
    DDS_DomainParticipant *participant = DDS_Subscriber_get_participant(subscriber);
    // Takes until the reader reports no data, so one callback empties it even when responses
    // arrive while a batch is being handled.
    for (;;) {
        const DDS_ReturnCode_t rc = DDS_InstanceStateDataResponseDataReader_take(
            batch.reader, &batch.data, &batch.infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
            DDS_ANY_INSTANCE_STATE);
        // The normal way out: there was nothing to take, and so there is no loan to return.
        if (rc == DDS_RETCODE_NO_DATA) return;
        if (rc != DDS_RETCODE_OK) {
            logTemplateFailure(kDataAvailable, ZUV_LOG_FAILED_TO_GET_TEMPLATE,
                               "taking instance state response samples");
            return;
        }
        // Both steps read the samples in place, so they have to finish before the loan is returned
        // below.
        copyToUserReader(subscriber, batch);
        dispatchToCore(participant, batch);
        // The same two sequences are used for the next take, which needs them free of the previous
        // loan. If the return fails, the loop cannot go on.
        if (DDS_InstanceStateDataResponseDataReader_return_loan(batch.reader, &batch.data, &batch.infos) !=
            DDS_RETCODE_OK) {
            logTemplateFailure(kDataAvailable, ZUV_LOG_FAILED_TO_RETURN_TEMPLATE, "instance state response loan");
            return;
        }
    }
}

void DDS_InstanceStateListener_onSubscriptionMatched(void *, DDS_DataReader *reader,
                                                     const struct DDS_SubscriptionMatchedStatus *status) {
    // Only a falling count concerns the queues: a change of -1 goes on, while +1 for a new match
    // returns here.
    if (status == nullptr || status->current_count_change >= 0) return;
    DDS_DataReader *user = DDS_Subscriber_getInstanceStateUserReader(DDS_DataReader_get_subscriber(reader));
    if (user == nullptr) return;
    DDS_GUID_t last = DDS_GUID_UNKNOWN;
    DDS_GUID_from_instance_handle(&last, &status->last_publication_handle);
    std::set<WriterKey> gone;
    std::set<WriterKey> matched;
    try {
        // The writer named by the status goes in first, before the steps that may fail, so it is
        // dropped even when the list of matched writers cannot be had.
        gone.insert(writerKeyOf(last));
        if (matchedWriters(reader, &matched)) {
            Queues &q = queues();
            std::lock_guard<std::mutex> lock(q.mutex);
            std::set<WriterKey> &held = q.writers[user];
            // Moves each held writer that is no longer matched into the set to drop. With A, B and
            // C held, only B still matched and C named by the status, the set becomes A and C, and
            // B stays held.
            for (auto it = held.begin(); it != held.end();) {
                if (matched.count(*it) != 0) {
                    ++it;
                    continue;
                }
                // Inserted before it is erased: if the insert runs out of memory, the writer stays
                // on record and a later unmatch can still drop its queue.
                gone.insert(*it);
                it = held.erase(it);
            }
        }
    } catch (const std::bad_alloc &) {
        // The last unmatched writer's queue goes all the same.
    }
    // Runs after the lock is released, so the mutex is not held during calls into the reader. The
    // set has already merged duplicates, so a writer that was both named and found in the sweep is
    // dropped once.
    for (const WriterKey &k : gone) {
        DDS_GUID_t writer = DDS_GUID_UNKNOWN;
        std::memcpy(writer.value, k.data(), k.size());
        dropQueue(user, writer);
    }
}

// The entries are matched to the structure's members by position, so their order must follow its
// declaration. The listener data is null because both callbacks ignore that argument and find what
// they need through the reader.
const DDS_DataReaderListener DDS_INSTANCE_STATE_READER_LISTENER_GLOBAL = {
    nullptr,
    DDS_DataReaderListener_on_requested_deadline_missed_noop,
    DDS_DataReaderListener_on_requested_incompatible_qos_noop,
    DDS_DataReaderListener_on_sample_rejected_noop,
    DDS_DataReaderListener_on_liveliness_changed_noop,
    DDS_InstanceStateListener_onDataAvailable,
    DDS_InstanceStateListener_onSubscriptionMatched,
    DDS_DataReaderListener_on_sample_lost_noop,
};

// The response writers need no reaction to their events, so they share the listener whose
// callbacks do nothing.
const DDS_DataWriterListener DDS_INSTANCE_STATE_WRITER_LISTENER_GLOBAL = qolv::kNoopDataWriterListener;

}  // extern "C"
