// The participant's answer to instance-state requests: a request naming
// one of this participant's writers, from a participant with a reader
// that writer matches, is answered on the instance-state writer of the
// writer's publisher with the writer's alive, disposed and unregistered
// instances.  Requests for other writers are left unanswered.
#include <cstring>

#include "builtin/instance_state_channel.h"
#include "dds_c/dds_c_publisher.h"
#include "infrastructure/participant_access.h"
#include "publication/datawriter_impl.h"
#include "publication/publisher_impl.h"
#include "qolvcore/osapi.h"
#include "qolvcore/pres_group.h"
#include "qolvcore/pres_instance_state.h"
#include "qolvcore/pres_participant.h"
#include "qolvcore/result.h"
#include "runtime/log_private.h"

// Turns one instance-state request into one response sample. The request handler takes a snapshot
// of the named writer's instances from the core, finds the publisher that holds the writer, and
// has the response built and written on that publisher's instance-state writer. The snapshot and
// the response are separate resources: the response is destroyed by the function that creates it,
// and the snapshot is finalised only after the response has been written, because its entries are
// read while the lists are filled.
#define SUBMODULE DDS_SUBMODULE_MASK_BUILTIN

namespace {

constexpr const char *kMethod = "DDS_InstanceStateService_onRequest";

// The publisher of this participant's writer, or null.
DDS_Publisher *publisherOf(DDS_DomainParticipant *participant, const PRESGuid &writer, REDAWorker *worker) {
    // The sequence is finalised whether or not the lookup succeeds. The result stays usable
    // afterwards because it is the publisher pointer read out of an element, not a reference into
    // the sequence.
    DDS_PublisherSeq publishers = DDS_SEQUENCE_INITIALIZER;
    DDS_Publisher *found = nullptr;
    if (DDS_DomainParticipant_get_publishers(participant, &publishers) == DDS_RETCODE_OK) {
        for (DDS_Long i = 0; found == nullptr && i < DDS_PublisherSeq_get_length(&publishers); ++i) {
            DDS_Publisher *p = *DDS_PublisherSeq_get_reference(&publishers, i);
            // Endpoints are looked up by GUID in the core's group, so each publisher is first
            // mapped to its group. The loop condition ends the search at the first group that
            // knows the writer.
            PRESGroup *group = PRESPsWriterGroup_asGroup(DDS_Publisher_get_presentation_publisherI(p));
            if (PRESGroup_lookupEndpointByGuid(group, &writer, worker) != nullptr) found = p;
        }
    }
    DDS_PublisherSeq_finalize(&publishers);
    return found;
}

// The list of a response: absent when the writer has no such instance.
bool fillList(DDS_InstanceUpdateDataSeq **list, const PRESInstanceStateEntry *entries, uint32_t count) {
    // With no entries the list pointer is left untouched, and this counts as success.
    if (count == 0) return true;
    if (!ZUVOsapiHeap_allocateStructure(list, DDS_InstanceUpdateDataSeq)) return false;
    if (!DDS_InstanceUpdateDataSeq_initialize(*list) ||
        !DDS_InstanceUpdateDataSeq_ensure_length(*list, DDS_Long(count), DDS_Long(count))) {
        // A failure here or below leaves the partly built list attached to the response, and
        // answer hands it to destroy_data with the rest.
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        DDS_InstanceUpdateData *item = DDS_InstanceUpdateDataSeq_get_reference(*list, DDS_Long(i));
        // A key hash is allocated just for elements that have none. The copy below writes through
        // this pointer, so it must be set first.
        if (item->key_hash == nullptr && !ZUVOsapiHeap_allocateStructure(&item->key_hash, DDS_KeyHashValue)) {
            return false;
        }
        // The size comes from the destination array, so an entry's key hash must hold at least
        // that many octets.
        std::memcpy(item->key_hash->value, entries[i].keyHash, sizeof item->key_hash->value);
        item->last_update_timestamp.sec = DDS_UnsignedLong(entries[i].lastChangeSec);
        item->last_update_timestamp.frac = entries[i].lastChangeFrac;
        item->update_sequence_number.high = entries[i].lastChangeSn.high;
        item->update_sequence_number.low = entries[i].lastChangeSn.low;
    }
    return true;
}

bool answer(DDS_DataWriter *writer, const PRESInstanceStateRequest &request, const PRESInstanceStateSnapshot &states) {
    DDS_InstanceStateDataResponse *response = DDS_InstanceStateDataResponsePluginSupport_create_data();
    if (response == nullptr) return false;
    DDS_GUID_copy_from_pres_guid(&response->writer_guid, &request.writerGuid);
    DDS_GUID_copy_from_pres_guid(&response->reader_guid, &request.requestInstanceGuid);
    response->reader_group_oid = request.readerGroupOid;
    response->complete_snapshot = DDS_BOOLEAN_TRUE;
    // The lists are filled in order and the first failure stops the chain. If the disposed list
    // fails, the unregistered list is not tried and nothing is written, so a reader gets no
    // partial snapshot.
    bool ok = fillList(&response->alive_instances, states.alive, states.aliveCount) &&
              fillList(&response->disposed_instances, states.disposed, states.disposedCount) &&
              fillList(&response->unregistered_instances, states.unregistered, states.unregisteredCount);
    ok = ok && DDS_InstanceStateDataResponseDataWriter_write(DDS_InstanceStateDataResponseDataWriter_narrow(writer),
                                                             response, &DDS_HANDLE_NIL) == DDS_RETCODE_OK;
    DDS_InstanceStateDataResponsePluginSupport_destroy_data(response);
    return ok;
}

}  // namespace

extern "C" {

int DDS_InstanceStateService_onRequest(void *handler_data, int *fail_reason, int32_t, const void *sample, const void *,
                                       REDAWorker *worker) {
    auto *participant = static_cast<DDS_DomainParticipant *>(handler_data);
    const auto *request = static_cast<const PRESInstanceStateRequest *>(sample);
    if (participant == nullptr || request == nullptr) {
        // The reason pointer is optional, so it is checked before each store.
        if (fail_reason != nullptr) *fail_reason = ZUV_RESULT_BAD_PARAMETER;
        return 0;
    }
    PRESParticipant *core = DDS_DomainParticipant_get_presentation_participantI(participant);
    PRESInstanceStateSnapshot states{};
    // Not this participant's writer, or no reader of the asking
    // participant matches it: nothing to answer.
    if (!PRESPsService_getWriterInstanceStates(core, &request->writerGuid, &request->requestInstanceGuid, &states,
                                               worker)) {
        // Returns 1, the same value as for an answered request, so the caller does not see this as
        // a failure.
        return 1;
    }
    DDS_Publisher *publisher = publisherOf(participant, request->writerGuid, worker);
    DDS_DataWriter *writer = publisher != nullptr ? publisher->instance_state_writer : nullptr;
    // A publisher that was not found, a publisher without an instance-state writer and a failed
    // answer all end as false here and share the error path below.
    const bool answered = writer != nullptr && answer(writer, *request, states);
    PRESInstanceStateSnapshot_finalize(&states);
    if (answered) return 1;
    DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_PROCESS_TEMPLATE, "%s", "instance state request");
    if (fail_reason != nullptr) *fail_reason = ZUV_RESULT_ERROR;
    return 0;
}

}  // extern "C"
