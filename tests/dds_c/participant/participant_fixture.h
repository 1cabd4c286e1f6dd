// Participants made through the factory, and the QoS they are made with.
#ifndef TESTS_DDS_C_PARTICIPANT_PARTICIPANT_FIXTURE_H
#define TESTS_DDS_C_PARTICIPANT_PARTICIPANT_FIXTURE_H

#include <gtest/gtest.h>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_impl.h"

namespace parttest {

// A participant QoS at its defaults, finalized with the object.
struct Qos {
    DDS_DomainParticipantQos value;
    Qos() { EXPECT_EQ(DDS_DomainParticipantQos_initialize(&value), DDS_RETCODE_OK); }
    ~Qos() { DDS_DomainParticipantQos_finalize(&value); }
    Qos(const Qos &) = delete;
    Qos &operator=(const Qos &) = delete;
    Qos &property(const char *name, const char *text) {
        EXPECT_EQ(DDS_PropertyQosPolicyHelper_assert_property(&value.property, name, text, DDS_BOOLEAN_FALSE),
                  DDS_RETCODE_OK);
        return *this;
    }
    Qos &name(const char *text) {
        DDS_String_free(value.participant_name.name);
        value.participant_name.name = DDS_String_dup(text);
        return *this;
    }
};

// Each test starts from a fresh factory and must leave it with no
// participant: finalizing it then succeeds.
class ParticipantTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override {
        EXPECT_EQ(DDS_DomainParticipantFactory_get_participant_count(factory), 0);
        // What a failed test left behind goes, so that the next starts clean.
        while (DDS_DomainParticipantFactory_get_participant_count(factory) > 0) {
            DDS_DomainParticipantSeq left = DDS_SEQUENCE_INITIALIZER;
            if (DDS_DomainParticipantFactory_get_participants(factory, &left) != DDS_RETCODE_OK ||
                DDS_DomainParticipantFactory_delete_participant(
                    factory, *DDS_DomainParticipantSeq_get_reference(&left, 0)) != DDS_RETCODE_OK) {
                DDS_DomainParticipantSeq_finalize(&left);
                break;
            }
            DDS_DomainParticipantSeq_finalize(&left);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    DDS_DomainParticipant *createDisabled(const Qos &qos, DDS_DomainId_t domain = 0) {
        return DDS_DomainParticipantFactory_create_participant_disabled(factory, domain, &qos.value, nullptr,
                                                                        DDS_STATUS_MASK_NONE);
    }
    DDS_ReturnCode_t remove(DDS_DomainParticipant *p) {
        return DDS_DomainParticipantFactory_delete_participant(factory, p);
    }
    static DDS_Entity *entity(DDS_DomainParticipant *p) { return DDS_DomainParticipant_as_entity(p); }

    DDS_DomainParticipantFactory *factory = nullptr;
};

}  // namespace parttest

#endif
