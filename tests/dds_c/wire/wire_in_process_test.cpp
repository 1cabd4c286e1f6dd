// Two participants of one process that both speak RTPS on loopback: each
// hears the other's announcements, yet the reader is served directly by
// the writer of its process, each sample once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "domain/domain_participant_impl.h"
#include "loopback_participant.h"
#include "qolvcore/pres_participant.h"

namespace {

using Clock = std::chrono::steady_clock;

// Two participants in one domain are set up in a single process, with a reliable writer on the
// first and a reliable reader on the second. Twenty samples of one key are written at once, then a
// pause lets announcements go round before a single take collects what arrived. The take must
// yield each value once and in order, and each participant must count exactly one other. Cleanup
// rests with the participant wrapper's destructor, so it also runs when an assertion ends the test
// early.
DDS_DomainParticipant *loopbackParticipant(int domain) {
    return qolvtest::loopbackParticipant({domain, "qolv-wire-test"});
}

// Owns a participant and its topic. If the participant can't be created, topic stays null, so a
// check of topic alone covers both steps.
struct Participant {
    explicit Participant(int domain) : p(loopbackParticipant(domain)) {
        if (p != nullptr) {
            topic = DDS_DomainParticipant_create_topic(p, "WireInProcess", DDS_KeyedStringTYPENAME,
                                                       &DDS_TOPIC_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
        }
    }
    ~Participant() {
        if (p == nullptr) return;
        // Contained entities go first: DDS refuses to delete a participant that still holds any.
        DDS_DomainParticipant_delete_contained_entities(p);
        DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), p);
    }
    DDS_DomainParticipant *p;
    DDS_Topic *topic = nullptr;
};

// Reads the count from the core beneath the DDS entity.
int discoveredParticipants(DDS_DomainParticipant *p) {
    return PRESParticipant_getRemoteParticipantCount(p->presentation.core);
}

TEST(WireInProcess, AReaderOfTheWritersProcessIsServedDirectlyOnce) {
    Participant a(48);
    Participant b(48);
    ASSERT_TRUE(a.topic != nullptr && b.topic != nullptr);
    DDS_DataWriterQos wq;
    DDS_DataWriterQos_initialize(&wq);
    DDS_DomainParticipant_get_default_datawriter_qos(a.p, &wq);
    wq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    // All samples share the key "k" and are taken only at the end, so a KEEP_LAST depth of 1 would
    // leave just v19 of v0 to v19.
    wq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    DDS_Publisher *publisher =
        DDS_DomainParticipant_create_publisher(a.p, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataWriter *w = DDS_Publisher_create_datawriter(publisher, a.topic, &wq, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataWriterQos_finalize(&wq);
    DDS_DataReaderQos rq;
    DDS_DataReaderQos_initialize(&rq);
    DDS_DomainParticipant_get_default_datareader_qos(b.p, &rq);
    rq.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    rq.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
    DDS_Subscriber *subscriber =
        DDS_DomainParticipant_create_subscriber(b.p, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReader *r = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(b.topic), &rq,
                                                         nullptr, DDS_STATUS_MASK_NONE);
    DDS_DataReaderQos_finalize(&rq);
    ASSERT_TRUE(w != nullptr && r != nullptr);

    // Announcements come and go on loopback meanwhile; matching is direct.
    DDS_KeyedString s;
    s.key = const_cast<char *>("k");
    const int count = 20;
    std::vector<std::string> values;
    for (int i = 0; i < count; ++i) {
        values.push_back("v" + std::to_string(i));
        // Set again after each push_back, since growth of the vector can move the strings and
        // leave an earlier pointer dangling.
        s.value = values.back().data();
        ASSERT_EQ(DDS_KeyedStringDataWriter_write(DDS_KeyedStringDataWriter_narrow(w), &s, &DDS_HANDLE_NIL),
                  DDS_RETCODE_OK);
    }
    // Long enough for every announcement round of the start.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    DDS_KeyedStringSeq samples = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    ASSERT_EQ(
        DDS_KeyedStringDataReader_take(DDS_KeyedStringDataReader_narrow(r), &samples, &infos, DDS_LENGTH_UNLIMITED,
                                       DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
        DDS_RETCODE_OK);
    ASSERT_EQ(DDS_KeyedStringSeq_get_length(&samples), count) << "each sample once";
    for (int i = 0; i < count; ++i) EXPECT_EQ(DDS_KeyedStringSeq_get_reference(&samples, i)->value, values[size_t(i)]);
    // The take filled empty sequences with a loan, which must go back before they are finalized.
    DDS_KeyedStringDataReader_return_loan(DDS_KeyedStringDataReader_narrow(r), &samples, &infos);
    DDS_KeyedStringSeq_finalize(&samples);
    DDS_SampleInfoSeq_finalize(&infos);
    // A peer both met in the process and heard on loopback must count once, and a participant must
    // not count itself.
    EXPECT_EQ(discoveredParticipants(a.p), 1) << "the other participant, learned in the process";
    EXPECT_EQ(discoveredParticipants(b.p), 1);
}

}  // namespace
