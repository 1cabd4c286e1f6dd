// The publisher's instance-state writer: the one writer of the
// participant's response topic that answers the instance-state requests
// for every writer of the publisher that recovers instance states.  Made
// on first need, under the participant's entity lock; deleted with the
// publisher.
#include "builtin/builtin_instance_state_qos.h"
#include "builtin/instance_state_channel.h"
#include "publication/datawriter_impl.h"
#include "publication/publisher_impl.h"
#include "runtime/log_private.h"

// Finds or creates one of two writers kept in the publisher record, one plain and one secure, each
// with its own slot. The entry point asserts the topic, locks the participant, and calls a helper
// only when the chosen slot is still null. The helper builds the QoS, creates the writer disabled
// and then enables it. Cleanup after a failed enable belongs to the entry point, which does it
// before unlocking.
#define SUBMODULE DDS_SUBMODULE_MASK_PUBLICATION

namespace {

constexpr DDS_StatusMask kAllStatuses = 0xFFFFFFFFu;
constexpr const char *kMethod = "DDS_Publisher_assertInstanceStateWriter";

// Ties the QoS to a scope, so each early return in createWriter finalizes it; copying is deleted
// because two owners would finalize the same contents twice.
struct LocalWriterQos {
    DDS_DataWriterQos value;
    LocalWriterQos() { DDS_DataWriterQos_initialize(&value); }
    ~LocalWriterQos() { DDS_DataWriterQos_finalize(&value); }
    LocalWriterQos(const LocalWriterQos &) = delete;
    LocalWriterQos &operator=(const LocalWriterQos &) = delete;
};

// Runs with the participant locked and *slot null. A false return can leave *slot set, when the
// writer was created but not enabled; the caller must then delete it.
bool createWriter(DDS_Publisher *self, DDS_DataWriter **slot, DDS_Boolean secure, REDAWorker *worker) {
    const char *prefix = secure ? "secure " : "";
    DDS_DomainParticipant *participant = DDS_Publisher_get_participant(self);
    // The caller ignored the result of its own assert, so a topic failure is detected and logged
    // here.
    DDS_Topic *topic = DDS_DomainParticipant_assertInstanceStateTopic(participant, secure, worker);
    if (topic == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE, "%sinstance state topic",
                                 prefix);
        return false;
    }
    LocalWriterQos qos;
    if (!DDS_Builtin_get_instance_state_datawriter_qos(&qos.value, participant, secure, worker)) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%sinstance state datawriter Qos",
                                 prefix);
        return false;
    }
    DDS_Boolean needsEnable = DDS_BOOLEAN_FALSE;
    *slot = DDS_Publisher_create_datawriter_disabledI(self, &needsEnable, topic, &qos.value,
                                                      &DDS_INSTANCE_STATE_WRITER_LISTENER_GLOBAL, kAllStatuses);
    if (*slot == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%sinstance state datawriter",
                                 prefix);
        return false;
    }
    // Enabled only when creation asks for it; otherwise the writer is returned as created.
    if (needsEnable && DDS_Entity_enable(DDS_DataWriter_as_entity(*slot)) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE, "%sinstance state datawriter",
                                 prefix);
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_Publisher_assertInstanceStateWriter(DDS_Publisher *self, DDS_Boolean secure, REDAWorker *worker) {
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    // The topic first, outside the participant's lock: topics are made
    // under the topic records' lock, never taken inside the participant's.
    // Found again under the lock without taking it.
    (void)DDS_DomainParticipant_assertInstanceStateTopic(DDS_Publisher_get_participant(self), secure, worker);
    DDS_Entity *participant = DDS_DomainParticipant_as_entity(DDS_Publisher_get_participant(self));
    if (participant == nullptr || DDS_Entity_lock(participant) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s", "DomainParticipant");
        return DDS_BOOLEAN_FALSE;
    }
    // Read under the lock, so two threads cannot both find the slot null and each create a writer.
    DDS_DataWriter **slot = secure ? &self->secure_instance_state_writer : &self->instance_state_writer;
    bool ok = *slot != nullptr || createWriter(self, slot, secure, worker);
    // True only after a failed enable: the earlier failures in createWriter leave the slot null.
    if (!ok && *slot != nullptr) {
        const DDS_ReturnCode_t rc = DDS_Publisher_delete_datawriter(self, *slot);
        if (rc != DDS_RETCODE_OK) {
            DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_DELETE_TEMPLATE,
                                     "%sinstance state DataWriter ('%s')", secure ? "secure " : "",
                                     DDS_ReturnCode_toString(rc));
        }
        *slot = nullptr;
    }
    if (DDS_Entity_unlock(participant) != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "%s", "DomainParticipant");
        // The caller is told of failure, yet a writer made above stays in its slot and a later
        // call finds it.
        ok = false;
    }
    return ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

}  // extern "C"
