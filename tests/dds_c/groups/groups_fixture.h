// A factory with one enabled participant, and helpers for the publishers
// and subscribers made in it.
#ifndef TESTS_DDS_C_GROUPS_GROUPS_FIXTURE_H
#define TESTS_DDS_C_GROUPS_GROUPS_FIXTURE_H

#include <gtest/gtest.h>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_impl.h"

namespace groupstest {

// Pairs a QoS struct with its initialize and finalize functions, passed as template arguments so
// that each alias below fixes a matching set. A holder is ready to use once constructed and
// releases its contents at the end of its scope, also when an ASSERT leaves the test early.
template <typename Qos, DDS_ReturnCode_t (*Initialize)(Qos *), DDS_ReturnCode_t (*Finalize)(Qos *)>
struct QosHolder {
    Qos value;
    QosHolder() { EXPECT_EQ(Initialize(&value), DDS_RETCODE_OK); }
    ~QosHolder() { Finalize(&value); }
    // A copy would share the strings and sequences inside the value, and both destructors would
    // then finalize them.
    QosHolder(const QosHolder &) = delete;
    QosHolder &operator=(const QosHolder &) = delete;
};
using PublisherQos = QosHolder<DDS_PublisherQos, DDS_PublisherQos_initialize, DDS_PublisherQos_finalize>;
using SubscriberQos = QosHolder<DDS_SubscriberQos, DDS_SubscriberQos_initialize, DDS_SubscriberQos_finalize>;
using ParticipantQos =
    QosHolder<DDS_DomainParticipantQos, DDS_DomainParticipantQos_initialize, DDS_DomainParticipantQos_finalize>;
using ReaderQos = QosHolder<DDS_DataReaderQos, DDS_DataReaderQos_initialize, DDS_DataReaderQos_finalize>;

// Leaves the partition with exactly one name, whatever it held before. The sequence owns its
// strings, so the old element is freed before it is overwritten, and the new one is a duplicate
// that the QoS finalizer can free.
inline void setPartition(DDS_PartitionQosPolicy *partition, const char *name) {
    ASSERT_TRUE(DDS_StringSeq_ensure_length(&partition->name, 1, 1));
    DDS_String_free(*DDS_StringSeq_get_reference(&partition->name, 0));
    *DDS_StringSeq_get_reference(&partition->name, 0) = DDS_String_dup(name);
}

// Each test starts from a fresh factory and leaves it with no participant.
class GroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        ASSERT_NE(factory, nullptr);
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
    }
    void TearDown() override {
        // Either pointer may be null: other stays so unless a test asks for a second participant,
        // and participant does if SetUp failed. The factory is finalized only after both are gone.
        for (DDS_DomainParticipant *p : {participant, other}) {
            if (p == nullptr) continue;
            EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(p), DDS_RETCODE_OK);
            EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, p), DDS_RETCODE_OK);
        }
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // A null participant argument means the fixture's own one. The result is neither checked nor
    // recorded; TearDown removes it along with the participant's other contents.
    DDS_Publisher *publisher(const DDS_PublisherQos *qos = &DDS_PUBLISHER_QOS_DEFAULT,
                             DDS_DomainParticipant *in = nullptr) {
        return DDS_DomainParticipant_create_publisher(in != nullptr ? in : participant, qos, nullptr,
                                                      DDS_STATUS_MASK_NONE);
    }
    DDS_Subscriber *subscriber(const DDS_SubscriberQos *qos = &DDS_SUBSCRIBER_QOS_DEFAULT,
                               DDS_DomainParticipant *in = nullptr) {
        return DDS_DomainParticipant_create_subscriber(in != nullptr ? in : participant, qos, nullptr,
                                                       DDS_STATUS_MASK_NONE);
    }
    // There is a single slot for the second participant, so call this at most once in a test: a
    // further call would overwrite the pointer that TearDown needs for deleting the earlier one.
    // The result is not checked here, and a disabled participant is cleaned up in the same way as
    // an enabled one.
    DDS_DomainParticipant *otherParticipant(bool enabled = true) {
        other = enabled ? DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT,
                                                                          nullptr, DDS_STATUS_MASK_NONE)
                        : DDS_DomainParticipantFactory_create_participant_disabled(
                              factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        return other;
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_DomainParticipant *other = nullptr;
};

}  // namespace groupstest

#endif
