// The listener of the internal service-request readers.  Every request
// instance is copied into the built-in "DDSServiceRequest" reader (when
// the application has that reader), handed to the participant's request
// dispatcher, and taken out of the internal reader once dispatched.  A
// request the core refused for lack of resources stays for a later pass;
// the samples of it that were already dispatched are remembered, so the
// retry repeats only what the core refused.
#include <array>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "builtin/builtin_reader_participant.h"
#include "builtin/builtin_registry.h"
#include "builtin/service_request_channel.h"
#include "dds_c/dds_c_datareader.h"
#include "dds_c/dds_c_datawriter_qos.h"
#include "dds_c/dds_c_remote_writer_queue.h"
#include "dds_c/dds_c_subscriber.h"
#include "dds_c/dds_c_write_params.h"
#include "domain/domain_participant_impl.h"
#include "domain/domain_participant_service.h"
#include "infrastructure/noop_listeners.h"
#include "runtime/log_private.h"

// Drains an internal reader when data arrives: instance by instance it loans the samples, copies
// the newly read ones to the application's reader if there is one, dispatches each sample by
// itself, returns the loan and takes the instance out. It walks the instances in passes until one
// removes nothing, since a newer sample may have replaced one just handled. A process-wide record,
// guarded by a mutex, tells a retry which samples already went through. That record is dropped
// only once an instance needs no retry. A second callback removes a lost writer's queue from the
// application's reader.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace {

constexpr const char *kDataAvailable = "DDS_ServiceRequestChannel_onDataAvailable";

// One request instance on loan from the internal reader.
struct Loan {
    // Borrowed. The struct has no destructor that returns the loan, so code that reads into it
    // must also call return_loan.
    DDS_ServiceRequestDataReader *reader;
    // Both sequences start empty, which lets the read lend the reader's own buffers instead of
    // copying into ours.
    DDS_ServiceRequestSeq requests = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
};

const DDS_SampleInfo &infoOf(const Loan &loan, DDS_Long i) { return *DDS_SampleInfoSeq_get_reference(&loan.infos, i); }
DDS_Long lengthOf(const Loan &loan) { return DDS_ServiceRequestSeq_get_length(&loan.requests); }

// ---- the samples of a dispatch already handled -------------------------------------

// A sample by its writer and the writer's sequence number.
using SampleId = std::pair<std::array<DDS_Octet, 16>, std::pair<DDS_Long, DDS_UnsignedLong>>;
using InstanceKey = std::pair<const void *, std::array<DDS_Octet, 16>>;

struct Dispatched {
    // Guards the map, which the callbacks of different readers may reach at the same time.
    std::mutex mutex;
    std::map<InstanceKey, std::set<SampleId>> samples;
};

// The first call creates the object; C++ makes concurrent first calls wait for that one
// initialization.
Dispatched &dispatched() {
    static Dispatched *d = new Dispatched();  // outlives every reader thread
    return *d;
}

// A std::array has the ordering that map and set keys need, which the plain octet array inside the
// GUID lacks.
std::array<DDS_Octet, 16> octetsOf(const DDS_InstanceHandle_t &handle) {
    DDS_GUID_t guid;
    DDS_GUID_from_instance_handle(&guid, &handle);
    std::array<DDS_Octet, 16> out{};
    std::memcpy(out.data(), guid.value, out.size());
    return out;
}

// The high half is compared before the low one, so {1, 0} sorts after {0, 4294967295}, as the full
// sequence numbers do.
SampleId sampleIdOf(const DDS_SampleInfo &info) {
    return {octetsOf(info.publication_handle), {info.core_sequence_number_1.high, info.core_sequence_number_1.low}};
}

// The reader's address is part of the key, so one request instance received by two readers is
// tracked separately for each.
InstanceKey instanceKeyOf(const void *reader, const DDS_InstanceHandle_t &handle) { return {reader, octetsOf(handle)}; }

// Uses find rather than the index operator, so that asking about an unknown instance does not
// create an empty entry.
bool alreadyDispatched(const InstanceKey &key, const SampleId &id) {
    Dispatched &d = dispatched();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.samples.find(key);
    return it != d.samples.end() && it->second.count(id) != 0;
}

// The index operator creates the instance's set at its first sample; inserting an id that is
// already there changes nothing.
void rememberDispatched(const InstanceKey &key, const SampleId &id) {
    Dispatched &d = dispatched();
    std::lock_guard<std::mutex> lock(d.mutex);
    // An allocation failure is held back here rather than thrown out through the extern "C"
    // listener callback.
    try {
        d.samples[key].insert(id);
    } catch (...) {
        // Without memory the retry dispatches this sample again.
    }
}

// Erasing an instance that was never recorded does nothing, so the caller need not check first.
void forgetInstance(const InstanceKey &key) {
    Dispatched &d = dispatched();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.samples.erase(key);
}

// ---- the dispatcher's view of one sample -------------------------------------------

struct OneRequest {
    // All that the view's callbacks need to reach one sample. Both pointers are borrowed, so the
    // loan and the key holder must outlive the dispatch call.
    const Loan *loan;
    DDS_Long index;
    DDS_ServiceRequest *key_holder;
};

// Undoes the type erasure of the view: the pointer is the OneRequest that viewOf stored in it.
const OneRequest &oneOf(const void *samples) { return *static_cast<const OneRequest *>(samples); }

// The index is ignored because the view holds a single sample, whose place in the loan is
// one.index. While the third sample of a loan is dispatched, index 0 of the view therefore yields
// loan element 2.
const void *requestAt(const void *samples, DDS_Long) {
    const OneRequest &one = oneOf(samples);
    return DDS_ServiceRequestSeq_get_reference(&one.loan->requests, one.index);
}

const DDS_SampleInfo *requestInfoAt(const void *samples, DDS_Long) {
    const OneRequest &one = oneOf(samples);
    return &infoOf(*one.loan, one.index);
}

DDS_Boolean requestHasData(const void *samples, DDS_Long i) { return requestInfoAt(samples, i)->valid_data; }

DDS_Long serviceIdOf(const void *request) { return static_cast<const DDS_ServiceRequest *>(request)->service_id; }

// Rebuilds the key fields from the instance handle, for a sample that carries no data. The result
// points into the key holder that dispatchLoan shares among its samples, so the next call
// overwrites it. On failure *request is left as it was.
DDS_Boolean keyValue(void *, const void *samples, DDS_Long i, const void **request) {
    const OneRequest &one = oneOf(samples);
    if (DDS_ServiceRequestDataReader_get_key_value(one.loan->reader, one.key_holder,
                                                   &requestInfoAt(samples, i)->instance_handle) != DDS_RETCODE_OK) {
        return DDS_BOOLEAN_FALSE;
    }
    *request = one.key_holder;
    return DDS_BOOLEAN_TRUE;
}

// Presents one sample as a batch of one, read through callbacks. The view stores the address of
// its argument, so that object must live as long as the view; dispatchLoan keeps both within one
// loop iteration.
DDS_DomainParticipantChannelSamples viewOf(const OneRequest &one) {
    DDS_DomainParticipantChannelSamples view{};
    view.samples = &one;
    view.count = 1;
    view.sample = requestAt;
    view.info = requestInfoAt;
    view.valid_data = requestHasData;
    view.service_id = serviceIdOf;
    view.key_value = keyValue;
    return view;
}

// ---- forwarding to the built-in reader ------------------------------------------------

struct KeyHolder {
    // Owned by this object: the destructor finalizes it on every way out of the enclosing
    // function, early returns included.
    DDS_ServiceRequest value = DDS_SERVICE_REQUEST_DEFAULT;
    KeyHolder() { DDS_ServiceRequest_initialize(&value); }
    ~KeyHolder() { DDS_ServiceRequest_finalize(&value); }
    // A copy would share the members of the request, and both destructors would then finalize
    // them.
    KeyHolder(const KeyHolder &) = delete;
    KeyHolder &operator=(const KeyHolder &) = delete;
};

struct WriterQos {
    DDS_DataWriterQos value;
    // Follows the same ownership scheme as KeyHolder, so the QoS is finalized even when the getter
    // that should fill it fails.
    WriterQos() { DDS_DataWriterQos_initialize(&value); }
    ~WriterQos() { DDS_DataWriterQos_finalize(&value); }
    WriterQos(const WriterQos &) = delete;
    WriterQos &operator=(const WriterQos &) = delete;
};

// The application's "DDSServiceRequest" reader, when its built-in
// subscriber and that reader exist (neither is made here).
DDS_DataReader *userReaderOf(DDS_DomainParticipant *participant) {
    // The subscriber is looked up first, so the reader is asked for only when there is a
    // subscriber to hold it.
    if (DDS_DomainParticipant_get_builtin_subscriberI(participant, nullptr, nullptr, DDS_BOOLEAN_FALSE,
                                                      DDS_BUILTIN_SUBSCRIBER_KIND) == nullptr) {
        return nullptr;
    }
    return DDS_DomainParticipant_get_builtin_datareaderI(participant, DDS_SERVICE_REQUEST_TOPIC_NAME);
}

// What a forward needs beside the sample.
struct Forward {
    DDS_ServiceRequestDataReader *user;
    // Null until forwardToUserReader has obtained the QoS, which it does before any sample is
    // forwarded.
    const DDS_DataWriterQos *writer_qos;
    // 0 lets requests of every service through; another value admits only requests with that
    // service_id.
    DDS_Long service_id_filter;
};

// Returns false so that a call can be followed by "|| forwardFailed(...)", which logs only when
// the call did not succeed.
bool forwardFailed(const char *what) {
    DDSLog_exception(SUBMODULE, kDataAvailable, DDS_LOG_GET_FAILURE_s, what);
    return false;
}

// The sample for the built-in reader: the received one when alive, else
// the key holder filled from the instance.
const DDS_ServiceRequest *requestForUser(const Loan &loan, DDS_Long i, KeyHolder &key) {
    const DDS_SampleInfo &info = infoOf(loan, i);
    // Of an instance that is no longer alive only the key is used. That is enough for the filter
    // in forwardSamples, because service_id is a key member. The result points into the loan or
    // into key, so it lasts no longer than either, nor past the next refill of key.
    if (info.instance_state == DDS_ALIVE_INSTANCE_STATE) return DDS_ServiceRequestSeq_get_reference(&loan.requests, i);
    if (DDS_ServiceRequestDataReader_get_key_value(loan.reader, &key.value, &info.instance_handle) != DDS_RETCODE_OK) {
        forwardFailed("key value");
        return nullptr;
    }
    return &key.value;
}

bool addToUser(const Forward &f, const DDS_ServiceRequest &request, const DDS_SampleInfo &info) {
    DDS_WriteParams_t params = DDS_WRITEPARAMS_DEFAULT;
    DDS_WriteParams_from_sample_info(&params, &info);
    DDS_GUID_t writer;
    DDS_GUID_from_instance_handle(&writer, &info.publication_handle);
    DDS_DataReader *user = DDS_ServiceRequestDataReader_as_datareader(f.user);
    // The queue for the original writer has to be there before a sample, dispose or unregister can
    // be added to it. Asserting it each time spares the caller from tracking which writers are
    // already known.
    if (DDS_DataReader_assert_remote_writer_queue(user, &writer, f.writer_qos) != DDS_RETCODE_OK) {
        return forwardFailed("remote writer queue");
    }
    if (info.valid_data) {
        return DDS_ServiceRequestDataReader_add_sample_to_remote_writer_queue(f.user, &request, &writer, &params) ==
                   DDS_RETCODE_OK ||
               forwardFailed("sample to cache data reader");
    }
    if (info.instance_state == DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE) {
        return DDS_ServiceRequestDataReader_add_dispose_to_remote_writer_queue(f.user, &writer, &params) ==
                   DDS_RETCODE_OK ||
               forwardFailed("dispose to cache data reader");
    }
    if (info.instance_state == DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE) {
        return DDS_ServiceRequestDataReader_add_unregister_to_remote_writer_queue(f.user, &writer, &params) ==
                   DDS_RETCODE_OK ||
               forwardFailed("unregister to cache data reader");
    }
    // A sample without data on an instance that is still alive has nothing to pass on, which is
    // not a failure.
    return true;
}

bool forwardSamples(const Forward &f, const Loan &loan) {
    KeyHolder key;
    for (DDS_Long i = 0; i < lengthOf(loan); ++i) {
        const DDS_SampleInfo &info = infoOf(loan, i);
        // The state is the one from before this read, so a request kept for a dispatch retry
        // counts as new only once and is not copied to the application's reader again.
        if (info.sample_state == DDS_READ_SAMPLE_STATE) continue;  // forwarded in an earlier pass
        const DDS_ServiceRequest *request = requestForUser(loan, i, key);
        if (request == nullptr) return false;
        // With a filter of 1, a request whose service_id is 3 is skipped and the loop goes on;
        // with a filter of 0 it is forwarded.
        if (f.service_id_filter != 0 && f.service_id_filter != request->service_id) continue;
        if (!addToUser(f, *request, info)) return false;
    }
    return true;
}

// Returns nothing on purpose of control flow: a failure here is logged and ends only the
// forwarding, and handleNextInstance dispatches the loan all the same.
void forwardToUserReader(DDS_DomainParticipant *participant, const Loan &loan) {
    DDS_DataReader *user = userReaderOf(participant);
    if (user == nullptr) return;
    Forward f{DDS_ServiceRequestDataReader_narrow(user), nullptr, participant->builtin.user_reader_service_id};
    if (f.user == nullptr) {
        forwardFailed("narrow cache data reader");
        return;
    }
    WriterQos qos;
    if (!DDS_Builtin_get_service_request_datawriter_qosI(nullptr, &qos.value, participant, DDS_BOOLEAN_FALSE)) {
        forwardFailed("service request datawriter qos");
        return;
    }
    f.writer_qos = &qos.value;
    if (!forwardSamples(f, loan)) {
        DDSLog_exception(SUBMODULE, kDataAvailable, ZUV_LOG_ADD_FAILURE_s,
                         "samples to built-in ServiceRequest DataReader");
    }
}

// ---- dispatching -----------------------------------------------------------------------

struct DispatchResult {
    // Turns false as soon as one sample is not dispatched, whatever the reason.
    bool all = true;
    // Turns true when such a failure was for lack of resources, and then stays true for the rest
    // of the loan.
    bool retry = false;
};

// Each sample not dispatched in an earlier attempt goes to the dispatcher
// on its own, so that a refusal for lack of resources is known per sample.
DispatchResult dispatchLoan(DDS_DomainParticipant *participant, DDS_DataReader *reader, const Loan &loan,
                            const InstanceKey &instance) {
    DispatchResult result;
    KeyHolder key;
    // Take samples A, B and C, where A went through earlier, B succeeds now and C is refused for
    // lack of resources. A is skipped, B is remembered, and the result is all = false, retry =
    // true. The next attempt then offers only C.
    for (DDS_Long i = 0; i < lengthOf(loan); ++i) {
        const SampleId id = sampleIdOf(infoOf(loan, i));
        if (alreadyDispatched(instance, id)) continue;
        const OneRequest one{&loan, i, &key.value};
        const DDS_DomainParticipantChannelSamples view = viewOf(one);
        // Starts at 0 for each sample, so that one refusal is not counted against the next sample.
        DDS_Long outOfResources = 0;
        if (DDS_DomainParticipantRequestDispatcher_dispatchServiceRequestsI(participant, &outOfResources, reader,
                                                                            &view)) {
            rememberDispatched(instance, id);
            continue;
        }
        // The loop goes on after a failure, so the samples behind it still get their attempt.
        result.all = false;
        result.retry = result.retry || outOfResources != 0;
    }
    return result;
}

// Next continues with the following instance, Done ends the pass at the last one, and Stop gives
// up all passes after an error.
enum class Step { Next, Done, Stop };

// One instance after *previous: read, forward, dispatch, and take it out
// unless the core asked for a retry.
Step handleNextInstance(DDS_DomainParticipant *participant, DDS_DataReader *reader, Loan &loan,
                        DDS_InstanceHandle_t *previous, int *removed) {
    // Reads rather than takes, so that the samples stay in the reader if the dispatch has to be
    // retried. Reading also marks them as read, which is how the later take tells them from newer
    // arrivals.
    const DDS_ReturnCode_t rc = DDS_ServiceRequestDataReader_read_next_instance(
        loan.reader, &loan.requests, &loan.infos, DDS_LENGTH_UNLIMITED, previous, DDS_ANY_SAMPLE_STATE,
        DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
    // There is no instance after *previous. Nothing was lent, so there is no loan to return.
    if (rc == DDS_RETCODE_NO_DATA) return Step::Done;
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kDataAvailable, ZUV_LOG_ANY_FAILURE_s, "take");
        return Step::Stop;
    }
    *previous = infoOf(loan, 0).instance_handle;
    forwardToUserReader(participant, loan);
    // Built from *previous, a copy of the handle, because the infos cannot be used once the loan
    // is returned.
    const InstanceKey instance = instanceKeyOf(reader, *previous);
    const DispatchResult dispatch = dispatchLoan(participant, reader, loan, instance);
    // Must happen whatever the dispatch gave. If it fails, the instance is still in the reader, so
    // its record of dispatched samples is kept as well.
    if (DDS_ServiceRequestDataReader_return_loan(loan.reader, &loan.requests, &loan.infos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kDataAvailable, ZUV_LOG_ANY_FAILURE_s, "return loan");
        return Step::Stop;
    }
    // Leaves the samples and their record in place and counts no removal. If it counted as one,
    // dispatchAll would loop without pause while the core stays out of resources.
    if (!dispatch.all && dispatch.retry) return Step::Next;
    // Any other failure is logged and the instance is removed like a dispatched one, so it is not
    // attempted again.
    if (!dispatch.all) DDSLog_exception(SUBMODULE, kDataAvailable, ZUV_LOG_ANY_FAILURE_s, "dispatch service requests");
    forgetInstance(instance);
    // Also counts an instance whose read sample was replaced by a newer one, which makes
    // dispatchAll run another pass to fetch it.
    if (DDS_ServiceRequestChannel_removeInstanceFromReader(loan.reader, previous)) ++*removed;
    return Step::Next;
}

// Passes over the instances until one removes nothing.
void dispatchAll(DDS_DomainParticipant *participant, DDS_DataReader *reader, DDS_ServiceRequestDataReader *typed) {
    // With two instances that both dispatch, the first pass removes 2, the second finds no data at
    // once and removes 0, and the loop ends. Each pass starts again from the nil handle, that is,
    // from the first instance.
    for (;;) {
        DDS_InstanceHandle_t previous = DDS_HANDLE_NIL;
        int removed = 0;
        Step step = Step::Next;
        while (step == Step::Next) {
            // Each step needs empty sequences of its own for the read to lend into.
            Loan loan{typed};
            step = handleNextInstance(participant, reader, loan, &previous, &removed);
        }
        if (step == Step::Stop || removed == 0) return;
    }
}

}  // namespace

extern "C" {

// This callback and the empty ones below fill their slots in the listener table; the statuses they
// receive are ignored.
void DDS_ServiceRequestChannel_onRequestedDeadlineMissed(void *, DDS_DataReader *,
                                                         const struct DDS_RequestedDeadlineMissedStatus *) {}
void DDS_ServiceRequestChannel_onRequestedIncompatibleQos(void *, DDS_DataReader *,
                                                          const struct DDS_RequestedIncompatibleQosStatus *) {}
void DDS_ServiceRequestChannel_onSampleRejected(void *, DDS_DataReader *, const struct DDS_SampleRejectedStatus *) {}
void DDS_ServiceRequestChannel_onLivelinessChanged(void *, DDS_DataReader *,
                                                   const struct DDS_LivelinessChangedStatus *) {}
void DDS_ServiceRequestChannel_onSampleLost(void *, DDS_DataReader *, const struct DDS_SampleLostStatus *) {}

DDS_Boolean DDS_ServiceRequestChannel_removeInstanceFromReader(DDS_ServiceRequestDataReader *reader,
                                                               const DDS_InstanceHandle_t *handle) {
    static const char *const kMethod = "DDS_ServiceRequestChannel_removeInstanceFromReader";
    DDS_ServiceRequestSeq requests = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // Only what this pass has read: a sample that arrived since (a
    // withdrawal right after its request, say) waits for the next pass.
    const DDS_ReturnCode_t rc =
        DDS_ServiceRequestDataReader_take_instance(reader, &requests, &infos, DDS_LENGTH_UNLIMITED, handle,
                                                   DDS_READ_SAMPLE_STATE, DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE);
    // Nothing read is left: a newer sample of the instance took its place
    // (one is kept per instance).  This take reset data-available, so no
    // new event would bring that sample: the next pass must.
    if (rc == DDS_RETCODE_NO_DATA) return DDS_BOOLEAN_TRUE;
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, "take");
        return DDS_BOOLEAN_FALSE;
    }
    // The contents are not looked at, but the take lent the reader's buffers, so they still have
    // to be given back.
    if (DDS_ServiceRequestDataReader_return_loan(reader, &requests, &infos) != DDS_RETCODE_OK) {
        DDSLog_exception(SUBMODULE, kMethod, ZUV_LOG_ANY_FAILURE_s, "return loan");
        return DDS_BOOLEAN_FALSE;
    }
    return DDS_BOOLEAN_TRUE;
}

// Finds the typed reader and the participant before touching any data, so a failure here leaves
// the samples unread in the reader.
void DDS_ServiceRequestChannel_onDataAvailable(void *, DDS_DataReader *reader) {
    DDS_ServiceRequestDataReader *typed = DDS_ServiceRequestDataReader_narrow(reader);
    if (typed == nullptr) {
        DDSLog_exception(SUBMODULE, kDataAvailable, ZUV_LOG_ANY_FAILURE_s, "narrow reader");
        return;
    }
    DDS_DomainParticipant *participant = qolv::builtin::participantOfReader(reader);
    if (participant == nullptr) {
        DDSLog_exception(SUBMODULE, kDataAvailable, DDS_LOG_GET_FAILURE_s, "participant");
        return;
    }
    dispatchAll(participant, reader, typed);
}

void DDS_ServiceRequestChannel_onSubscriptionMatched(void *, DDS_DataReader *reader,
                                                     const struct DDS_SubscriptionMatchedStatus *status) {
    // Only a drop in the count matters: going from 2 matched writers to 1 gives -1. A new match
    // needs nothing, since addToUser asserts the queue when it forwards a sample.
    if (status == nullptr || status->current_count_change >= 0) return;
    DDS_DomainParticipant *participant = qolv::builtin::participantOfReader(reader);
    DDS_DataReader *user = participant != nullptr ? userReaderOf(participant) : nullptr;
    if (user == nullptr) return;
    DDS_GUID_t writer;
    DDS_GUID_from_instance_handle(&writer, &status->last_publication_handle);
    const DDS_ReturnCode_t rc = DDS_DataReader_delete_remote_writer_queue(user, &writer);
    // A lost writer may never have had a sample forwarded and so have no queue, hence
    // PRECONDITION_NOT_MET is not logged.
    if (rc != DDS_RETCODE_OK && rc != DDS_RETCODE_PRECONDITION_NOT_MET) {
        DDSLog_exception(SUBMODULE, "DDS_ServiceRequestChannel_onSubscriptionMatched", DDS_LOG_DELETE_FAILURE_s,
                         "remote writer queue");
    }
}

// Filled by position, so the entries must keep the member order of DDS_DataReaderListener. The
// leading null is the listener data, which the callbacks do not use.
const DDS_DataReaderListener DDS_SERVICE_REQUEST_SUBSCRIPTION_LISTENER_GLOBAL = {
    nullptr,
    DDS_ServiceRequestChannel_onRequestedDeadlineMissed,
    DDS_ServiceRequestChannel_onRequestedIncompatibleQos,
    DDS_ServiceRequestChannel_onSampleRejected,
    DDS_ServiceRequestChannel_onLivelinessChanged,
    DDS_ServiceRequestChannel_onDataAvailable,
    DDS_ServiceRequestChannel_onSubscriptionMatched,
    DDS_ServiceRequestChannel_onSampleLost,
};

const DDS_DataWriterListener DDS_SERVICE_REQUEST_PUBLICATION_LISTENER_GLOBAL = qolv::kNoopDataWriterListener;

}  // extern "C"
