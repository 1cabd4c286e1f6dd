// The subscriber's internal instance-state readers: one reader of the
// participant's response topic (and one of its secure twin), shared by
// every reader of the subscriber that recovers instance states, and the
// user reader of "DDSInstanceStateDataResponse" through which the
// application sees the responses.  Each is made once, under the
// participant's entity lock, and lives as long as the subscriber.
#include "builtin/builtin_instance_state_qos.h"
#include "builtin/instance_state_channel.h"
#include "runtime/log_private.h"
#include "subscription/datareader_impl.h"
#include "subscription/subscriber_impl.h"
#include "subscription/subscription_helpers.h"

#include <atomic>

// Each assert call follows one path: it makes sure the topic exists, takes the participant's
// entity lock, and returns early if the subscriber's slot already holds a reader. Otherwise it
// builds topic, QoS and reader in that order and enables the reader when creation asks for it. A
// failure after the reader was made deletes it again, so callers that get the lock next find
// either null or a finished reader. The two internal slots are used under the lock, while the user
// reader's slot is also read without it, by an atomic load.
#define SUBMODULE DDS_SUBMODULE_MASK_SUBSCRIPTION

namespace {

constexpr DDS_StatusMask kAllStatuses = 0xFFFFFFFFu;

// The participant's entity lock, held for the life of the record.
struct ParticipantLock {
    // Null when the subscriber has no participant to give; held then stays false and no lock call
    // is made.
    DDS_Entity *entity;
    const char *method;
    // Must stay declared after entity: members are initialized in declaration order, and this one
    // is computed by locking entity.
    bool held;
    // A lock that can't be taken is logged but not thrown, so every user has to test held before
    // touching the slots.
    ParticipantLock(DDS_Subscriber *subscriber, const char *m)
        : entity(DDS_DomainParticipant_as_entity(DDS_Subscriber_get_participant(subscriber))),
          method(m),
          held(entity != nullptr && DDS_Entity_lock(entity) == DDS_RETCODE_OK) {
        if (!held)
            DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_LOCK_TEMPLATE, "%s", "DomainParticipant");
    }
    // False when the unlock failed.
    bool release() {
        // Makes a second call harmless: after an explicit release the destructor's call ends here.
        // It also gives false for a lock that was never taken.
        if (!held) return false;
        // Cleared before the unlock is tried, so that after a failed unlock the destructor doesn't
        // unlock a second time.
        held = false;
        if (DDS_Entity_unlock(entity) == DDS_RETCODE_OK) return true;
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_UNLOCK_TEMPLATE, "%s", "DomainParticipant");
        return false;
    }
    // Covers the early returns. The unlock result is lost here, so callers that report it call
    // release() themselves.
    ~ParticipantLock() { release(); }
    // A copy would carry held along and unlock the same entity twice.
    ParticipantLock(const ParticipantLock &) = delete;
    ParticipantLock &operator=(const ParticipantLock &) = delete;
};

using qolv::subscription::LocalReaderQos;

// Deletes the reader in *slot, if there is one, and clears the slot even when the deletion fails,
// so a later assert starts from an empty slot. The format must hold exactly one %s, which receives
// the text of the return code.
void deleteSlotReader(DDS_Subscriber *self, DDS_DataReader **slot, const char *method, const char *format) {
    if (*slot == nullptr) return;
    const DDS_ReturnCode_t rc = DDS_Subscriber_delete_datareader(self, *slot);
    if (rc != DDS_RETCODE_OK) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_DELETE_TEMPLATE, format,
                                 DDS_ReturnCode_toString(rc));
    }
    *slot = nullptr;
}

// A reader that needs no enabling counts as a success; the entity call is made only when creation
// set the flag.
bool enableIfAsked(DDS_DataReader *reader, DDS_Boolean needsEnable) {
    return !needsEnable || DDS_Entity_enable(DDS_DataReader_as_entity(reader)) == DDS_RETCODE_OK;
}

// Makes the internal reader of the (secure) response topic into *slot.
bool createInternalReader(DDS_Subscriber *self, DDS_DataReader **slot, DDS_Boolean secure, REDAWorker *worker,
                          const char *method) {
    // Fills the %s in the messages below, trailing space included: "Internal secure instance state
    // topic" with it, "Internal instance state topic" without.
    const char *prefix = secure ? "secure " : "";
    DDS_DomainParticipant *participant = DDS_Subscriber_get_participant(self);
    DDS_Topic *topic = DDS_DomainParticipant_assertInstanceStateTopic(participant, secure, worker);
    if (topic == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE,
                                 "Internal %sinstance state topic", prefix);
        return false;
    }
    LocalReaderQos qos;
    if (!DDS_Builtin_get_instance_state_datareader_qos(&qos.value, participant, secure, worker)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                 "Internal instance state datareader QoS");
        return false;
    }
    DDS_Boolean needsEnable = DDS_BOOLEAN_FALSE;
    *slot =
        DDS_Subscriber_create_datareader_disabledI(self, &needsEnable, DDS_Topic_as_topicdescription(topic), &qos.value,
                                                   &DDS_INSTANCE_STATE_READER_LISTENER_GLOBAL, kAllStatuses);
    if (*slot == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE,
                                 "Internal %sinstance state datareader", prefix);
        return false;
    }
    // On failure the reader stays in *slot; the caller, still holding the lock, deletes it and
    // clears the slot.
    if (!enableIfAsked(*slot, needsEnable)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE,
                                 "Internal %sinstance state datareader", prefix);
        return false;
    }
    return true;
}

// Runs under the participant's lock. The new reader is kept in a local variable until it is
// enabled, because the subscriber's slot can be read without the lock and must not show a reader
// that may still be deleted.
bool createUserReader(DDS_Subscriber *self, const char *method) {
    DDS_DomainParticipant *participant = DDS_Subscriber_get_participant(self);
    REDAWorker *worker = DDS_Subscriber_get_workerI(self);
    DDS_Topic *topic = DDS_DomainParticipant_assertInstanceStateUserTopic(participant);
    if (topic == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_ASSERT_TEMPLATE, "%s",
                                 "User instance state topic");
        return false;
    }
    LocalReaderQos qos;
    if (!DDS_Builtin_get_instance_state_datareader_qos(&qos.value, participant, DDS_BOOLEAN_FALSE, worker)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_GET_TEMPLATE, "%s",
                                 "User instance state datareader QoS");
        return false;
    }
    DDS_Boolean needsEnable = DDS_BOOLEAN_FALSE;
    DDS_DataReader *reader = DDS_DataReader_createI(&needsEnable, self, DDS_Topic_as_topicdescription(topic),
                                                    &qos.value, nullptr, 0, 0, 0x3C, nullptr, worker);
    if (reader == nullptr) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s",
                                 "User instance state datareader");
        return false;
    }
    if (!enableIfAsked(reader, needsEnable)) {
        DDSLog_exceptionTemplate(SUBMODULE, method, ZUV_LOG_FAILED_TO_ENABLE_TEMPLATE, "%s",
                                 "User instance state datareader");
        // This clears only the local pointer; the subscriber's slot hasn't been written yet and
        // stays null.
        deleteSlotReader(self, &reader, method, "User instance state DataReader ('%s')");
        return false;
    }
    // Published whole: the instance-state listener finds it from its own
    // thread without the participant's lock.
    std::atomic_ref<DDS_DataReader *>(self->instance_state_user_reader).store(reader, std::memory_order_release);
    return true;
}

}  // namespace

extern "C" {

DDS_Boolean DDS_Subscriber_assertInstanceStateReader(DDS_Subscriber *self, DDS_Boolean secure, REDAWorker *worker) {
    static const char *const kMethod = "DDS_Subscriber_assertInstanceStateReader";
    // Has to come before the topic call, which already asks self for its participant.
    if (self == nullptr) return DDS_BOOLEAN_FALSE;
    // The topic first, outside the participant's lock: topics are made
    // under the topic records' lock, never taken inside the participant's.
    // Found again under the lock without taking it.
    (void)DDS_DomainParticipant_assertInstanceStateTopic(DDS_Subscriber_get_participant(self), secure, worker);
    ParticipantLock lock(self, kMethod);
    if (!lock.held) return DDS_BOOLEAN_FALSE;
    DDS_DataReader **slot = secure ? &self->secure_instance_state_reader : &self->instance_state_reader;
    // Later calls end here with the reader made by the first one; only a failed unlock can still
    // turn the answer into false.
    if (*slot != nullptr) return lock.release() ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
    const bool ok = createInternalReader(self, slot, secure, worker, kMethod);
    // Done before the lock is released, so no other caller can pick up the reader that failed.
    // When the topic or the QoS was the problem, the slot is still null and nothing is deleted.
    if (!ok) deleteSlotReader(self, slot, kMethod, "Instance state DataReader ('%s')");
    // The release stands first so that it runs whatever ok says; true needs both a finished reader
    // and a successful unlock.
    return lock.release() && ok ? DDS_BOOLEAN_TRUE : DDS_BOOLEAN_FALSE;
}

// Takes no lock. The acquire load pairs with the release store in createUserReader, so a thread
// that sees the pointer also sees the reader fully set up. Null means that none has been made yet.
DDS_DataReader *DDS_Subscriber_getInstanceStateUserReader(DDS_Subscriber *self) {
    if (self == nullptr) return nullptr;
    return std::atomic_ref<DDS_DataReader *>(self->instance_state_user_reader).load(std::memory_order_acquire);
}

DDS_DataReader *DDS_Subscriber_assertInstanceStateUserReader(DDS_Subscriber *self) {
    static const char *const kMethod = "DDS_Subscriber_assertInstanceStateUserReader";
    // The topic first, outside the participant's lock (as above).
    (void)DDS_DomainParticipant_assertInstanceStateUserTopic(DDS_Subscriber_get_participant(self));
    ParticipantLock lock(self, kMethod);
    if (!lock.held) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s",
                                 "Instance state user DataReader");
        return nullptr;
    }
    // A plain read is enough here, since the store in createUserReader also happens under this
    // lock.
    if (self->instance_state_user_reader != nullptr) {
        lock.release();
        return self->instance_state_user_reader;
    }
    bool ok = createUserReader(self, kMethod);
    ok = lock.release() && ok;
    if (!ok) {
        DDSLog_exceptionTemplate(SUBMODULE, kMethod, ZUV_LOG_FAILED_TO_CREATE_TEMPLATE, "%s",
                                 "Instance state user DataReader");
    }
    // Reads the slot instead of carrying a pointer out of createUserReader; after a failed
    // creation the slot was never written, so this gives null.
    return DDS_Subscriber_getInstanceStateUserReader(self);
}

}  // extern "C"
