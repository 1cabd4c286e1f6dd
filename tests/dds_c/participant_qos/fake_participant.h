// A stand-in participant for the QoS operations that read one: an entity
// base, a core participant and the QoS that get_qos answers.  This test
// program links the participant's accessors to it.
#ifndef QOLV_TESTS_PARTICIPANT_QOS_FAKE_PARTICIPANT_H
#define QOLV_TESTS_PARTICIPANT_QOS_FAKE_PARTICIPANT_H

#include <cstdint>

#include "dds_c/dds_c.h"
#include "infrastructure/entity_impl.h"
#include "qolvcore/pres_condition.h"

namespace pqostest {

class FakeParticipant {
public:
    // GUID prefix words host, app and instance; with no core participant
    // the participant reads as one that has none.
    FakeParticipant(uint32_t host, uint32_t app, uint32_t instance, bool withCore = true);
    ~FakeParticipant();
    FakeParticipant(const FakeParticipant &) = delete;
    FakeParticipant &operator=(const FakeParticipant &) = delete;

    DDS_DomainParticipant *handle() { return reinterpret_cast<DDS_DomainParticipant *>(&base_); }
    // What get_qos answers (a copy of it), and whether it fails.
    DDS_DomainParticipantQos &qos() { return qos_; }
    void failGetQos(bool fail) { failGetQos_ = fail; }
    void setEnabled(bool enabled) { enabled_ = enabled ? 1 : 0; }
    int getQosCalls() const { return getQosCalls_; }

    static FakeParticipant *of(DDS_DomainParticipant *participant) {
        return reinterpret_cast<FakeParticipant *>(participant);
    }
    struct PRESParticipant *core() {
        return withCore_ ? reinterpret_cast<PRESParticipant *>(&coreStorage_) : nullptr;
    }
    DDS_ReturnCode_t getQos(DDS_DomainParticipantQos *out);

private:
    static int isEnabled(DDS_Entity *self);
    static DDS_InstanceHandle_t instanceHandle(DDS_Entity *self);

    DDS_EntityImpl base_;  // first: the participant is its entity
    PRESLocalEntity localEntity_{};
    DDS_InstanceHandle_t handle_;
    DDS_DomainParticipantQos qos_;
    int enabled_ = 0;
    bool withCore_;
    bool failGetQos_ = false;
    int getQosCalls_ = 0;
    uint64_t coreStorage_ = 0;
};

}  // namespace pqostest

#endif
