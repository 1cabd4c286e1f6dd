// The stand-in participant and the participant accessors that read it.
#include "fake_participant.h"

#include <gtest/gtest.h>

#include <cstring>

namespace pqostest {

FakeParticipant::FakeParticipant(uint32_t host, uint32_t app, uint32_t instance, bool withCore) : withCore_(withCore) {
    // base_ has no initialiser in the class, so its bytes are cleared before
    // DDS_Entity_initializeI fills it in further down.
    std::memset(static_cast<void *>(&base_), 0, sizeof base_);
    EXPECT_TRUE(PRESLocalEntity_initialize(&localEntity_, nullptr));
    handle_ = DDS_HANDLE_NIL;
    handle_.isValid = 1;
    // Each word is stored most significant octet first: host 1 becomes 0, 0, 0, 1 in octets 0 to
    // 3, and the fixed last word 0x1c1 becomes 0, 0, 1, 0xc1 in octets 12 to 15.
    const uint32_t words[4] = {host, app, instance, 0x1c1};
    for (int w = 0; w < 4; ++w) {
        for (int b = 0; b < 4; ++b) {
            handle_.value[4 * w + b] = static_cast<DDS_Octet>(words[w] >> (24 - 8 * b));
        }
    }
    // The two callbacks receive the entity pointer and cast it back to FakeParticipant, so base_
    // has to stay the first member.
    DDS_Entity_initializeI(&base_, DDS_DomainParticipantFactory_get_instance(), nullptr, nullptr, isEnabled,
                           instanceHandle, &localEntity_, nullptr, nullptr);
    EXPECT_EQ(DDS_DomainParticipantQos_initialize(&qos_), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantQos_get_defaultI(&qos_), DDS_RETCODE_OK);
}

FakeParticipant::~FakeParticipant() {
    DDS_DomainParticipantQos_finalize(&qos_);
    PRESLocalEntity_finalize(&localEntity_);
}

DDS_ReturnCode_t FakeParticipant::getQos(DDS_DomainParticipantQos *out) {
    // Counted before the failure switch is looked at, so a refused read counts too.
    ++getQosCalls_;
    return failGetQos_ ? DDS_RETCODE_ERROR : DDS_DomainParticipantQos_copy(out, &qos_);
}

// Read at every call, so setEnabled takes effect on an entity that is already initialised.
int FakeParticipant::isEnabled(DDS_Entity *self) { return reinterpret_cast<FakeParticipant *>(self)->enabled_; }

DDS_InstanceHandle_t FakeParticipant::instanceHandle(DDS_Entity *self) {
    return reinterpret_cast<FakeParticipant *>(self)->handle_;
}

}  // namespace pqostest

// The participant record's accessors, as this program's participants
// provide them.
extern "C" {

PRESParticipant *DDS_DomainParticipant_get_presentation_participantI(DDS_DomainParticipant *self) {
    return pqostest::FakeParticipant::of(self)->core();
}

DDS_ReturnCode_t DDS_DomainParticipant_get_qos(DDS_DomainParticipant *self, DDS_DomainParticipantQos *qos) {
    return pqostest::FakeParticipant::of(self)->getQos(qos);
}

}  // extern "C"
