// The octets and keyed-octets writers' own operations (keys as strings,
// payloads as arrays or octet sequences) through a writer and a reader of
// one participant, and the narrowing that keeps the types apart.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "test_support.h"

namespace {

using Bytes = std::vector<DDS_Octet>;

// A sample's content copied out of the loan, so it can be checked after the loan went back. The
// value stays empty when valid is false.
struct Taken {
    std::string key;  // the instance's key (empty for unkeyed samples)
    Bytes value;
    bool valid = false;
    DDS_InstanceStateKind state = DDS_ALIVE_INSTANCE_STATE;
};

class OctetsEndpointsTest : public ::testing::Test {
protected:
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        publisher = DDS_DomainParticipant_create_publisher(participant, &DDS_PUBLISHER_QOS_DEFAULT, nullptr,
                                                           DDS_STATUS_MASK_NONE);
        subscriber = DDS_DomainParticipant_create_subscriber(participant, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr,
                                                             DDS_STATUS_MASK_NONE);
        ASSERT_NE(publisher, nullptr);
        ASSERT_NE(subscriber, nullptr);
    }
    void TearDown() override {
        // Contained entities go before their participant, and the factory is finalized last, when
        // no participant is left. A test that makes a participant of its own must therefore delete
        // it before it ends, and loans must be back before their reader is deleted.
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }

    // A reliable keep-all writer and reader of the type on a topic.
    std::pair<DDS_DataWriter *, DDS_DataReader *> endpoints(const char *topicName, const char *typeName) {
        DDS_Topic *topic = DDS_DomainParticipant_create_topic(participant, topicName, typeName, &DDS_TOPIC_QOS_DEFAULT,
                                                              nullptr, DDS_STATUS_MASK_NONE);
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns one. The callers make the fatal checks after narrowing.
        EXPECT_NE(topic, nullptr);
        if (topic == nullptr) return {nullptr, nullptr};
        DDS_DataReaderQos rqos;
        DDS_DataReaderQos_initialize(&rqos);
        DDS_Subscriber_get_default_datareader_qos(subscriber, &rqos);
        // A reader is best-effort and keeps one sample per instance by default. Unkeyed samples
        // all belong to one instance, so with that history the second of two writes would push out
        // the first before the take.
        rqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        rqos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        // The reader is created before the writer, so it is already there when the first sample is
        // written.
        DDS_DataReader *r = DDS_Subscriber_create_datareader(subscriber, DDS_Topic_as_topicdescription(topic), &rqos,
                                                             nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&rqos);
        DDS_DataWriter *w = DDS_Publisher_create_datawriter(publisher, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr,
                                                            DDS_STATUS_MASK_NONE);
        EXPECT_NE(r, nullptr);
        EXPECT_NE(w, nullptr);
        return {w, r};
    }

    std::vector<Taken> takeKeyed(DDS_KeyedOctetsDataReader *reader) {
        std::vector<Taken> out;
        DDS_KeyedOctetsSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        if (DDS_KeyedOctetsDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                           DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE) != DDS_RETCODE_OK) {
            // No data also ends here. Nothing was lent in that case, so there is no loan to return
            // and the result is empty.
            return out;
        }
        for (DDS_Long i = 0; i < DDS_KeyedOctetsSeq_get_length(&data); ++i) {
            const DDS_KeyedOctets *s = DDS_KeyedOctetsSeq_get_reference(&data, i);
            const DDS_SampleInfo *info = DDS_SampleInfoSeq_get_reference(&infos, i);
            Taken t;
            t.valid = info->valid_data;
            t.state = info->instance_state;
            // A sample without valid data reports a change of the instance's state and has no
            // content to read. Its key is looked up through the instance handle instead.
            if (t.valid) {
                t.key = s->key;
                t.value.assign(s->value, s->value + s->length);
            } else {
                // The call writes into the caller's array without being told its size, so keys
                // used in these tests must stay below 64 characters.
                char key[64] = "";
                EXPECT_EQ(DDS_KeyedOctetsDataReader_get_key_value_w_key(reader, key, &info->instance_handle),
                          DDS_RETCODE_OK);
                t.key = key;
            }
            out.push_back(t);
        }
        // The loan goes back after everything was copied, as the references taken in the loop end
        // here.
        EXPECT_EQ(DDS_KeyedOctetsDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
        return out;
    }

    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Publisher *publisher = nullptr;
    DDS_Subscriber *subscriber = nullptr;
};

TEST_F(OctetsEndpointsTest, KeyedOctetsByKeyReachTheReader) {
    auto [w, r] = endpoints("Keyed", DDS_KeyedOctetsTYPENAME);
    DDS_KeyedOctetsDataWriter *writer = DDS_KeyedOctetsDataWriter_narrow(w);
    DDS_KeyedOctetsDataReader *reader = DDS_KeyedOctetsDataReader_narrow(r);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);

    const DDS_Octet payload[] = {1, 2, 3};
    // The nil handle leaves it to the writer to find the instance from the key.
    ASSERT_EQ(DDS_KeyedOctetsDataWriter_write_octets_w_key(writer, "abc", payload, 3, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    // A null payload is accepted with a length of 0 and arrives as a valid sample with an empty
    // value, unlike the dispose below.
    ASSERT_EQ(DDS_KeyedOctetsDataWriter_write_octets_w_key(writer, "empty", nullptr, 0, &DDS_HANDLE_NIL),
              DDS_RETCODE_OK);
    // The take follows the writes without any waiting, so the test relies on a write having
    // reached the reader of the same participant when it returns.
    std::vector<Taken> taken = takeKeyed(reader);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].key, "abc");
    EXPECT_EQ(taken[0].value, (Bytes{1, 2, 3}));
    EXPECT_EQ(taken[1].key, "empty");
    EXPECT_TRUE(taken[1].value.empty());

    // Both sides name an instance by the same handle, and give its key back.
    const DDS_InstanceHandle_t registered = DDS_KeyedOctetsDataWriter_register_instance_w_key(writer, "abc");
    // The key was already used by a write, so registering it has to find that instance again. Both
    // lookups below are compared with this handle.
    ASSERT_TRUE(registered.isValid);
    const DDS_InstanceHandle_t looked = DDS_KeyedOctetsDataReader_lookup_instance_w_key(reader, "abc");
    EXPECT_TRUE(DDS_InstanceHandle_equals(&registered, &looked));
    const DDS_InstanceHandle_t mine = DDS_KeyedOctetsDataWriter_lookup_instance_w_key(writer, "abc");
    EXPECT_TRUE(DDS_InstanceHandle_equals(&registered, &mine));
    char key[64] = "";
    ASSERT_EQ(DDS_KeyedOctetsDataWriter_get_key_value_w_key(writer, key, &registered), DDS_RETCODE_OK);
    EXPECT_STREQ(key, "abc");

    // A dispose and an unregister by key carry no payload.
    ASSERT_EQ(DDS_KeyedOctetsDataWriter_dispose_w_key(writer, "abc", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    // The other instance is unregistered, so each state is seen on its own. "abc" ends as
    // disposed, while "empty" loses its one writer without a dispose and ends with no writers.
    ASSERT_EQ(DDS_KeyedOctetsDataWriter_unregister_instance_w_key(writer, "empty", &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    taken = takeKeyed(reader);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_FALSE(taken[0].valid);
    EXPECT_EQ(taken[0].key, "abc");
    EXPECT_EQ(taken[0].state, DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    EXPECT_FALSE(taken[1].valid);
    EXPECT_EQ(taken[1].key, "empty");
    EXPECT_EQ(taken[1].state, DDS_NOT_ALIVE_NO_WRITERS_INSTANCE_STATE);
}

TEST_F(OctetsEndpointsTest, OctetSequencesAreWrittenFromOwnedOrLoanedBuffers) {
    auto [w, r] = endpoints("Plain", DDS_OctetsTYPENAME);
    DDS_OctetsDataWriter *writer = DDS_OctetsDataWriter_narrow(w);
    DDS_OctetsDataReader *reader = DDS_OctetsDataReader_narrow(r);
    ASSERT_NE(writer, nullptr);
    ASSERT_NE(reader, nullptr);

    DDS_OctetSeq owned = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_OctetSeq_ensure_length(&owned, 2, 2));
    *DDS_OctetSeq_get_reference(&owned, 0) = 4;
    *DDS_OctetSeq_get_reference(&owned, 1) = 5;
    ASSERT_EQ(DDS_OctetsDataWriter_write_octets_seq(writer, &owned, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
    // The sequence is freed before the reader takes the sample, so the write must have copied the
    // octets and not kept a pointer to them.
    DDS_OctetSeq_finalize(&owned);

    // A discontiguous loan is gathered for the write.
    DDS_Octet a = 7, b = 8, c = 9;
    // The three octets are separate variables, each reached by its own pointer, so there is no
    // array of them that the writer could use as it stands.
    DDS_Octet *pieces[] = {&a, &b, &c};
    DDS_OctetSeq loaned = DDS_SEQUENCE_INITIALIZER;
    ASSERT_TRUE(DDS_OctetSeq_loan_discontiguous(&loaned, pieces, 3, 3));
    ASSERT_EQ(DDS_OctetsDataWriter_write_octets_seq(writer, &loaned, &DDS_HANDLE_NIL), DDS_RETCODE_OK);

    // Takes all that has arrived and copies it out before returning the loan. Unlike takeKeyed, it
    // fails the test when there is no data, so call it after a write.
    const auto takeAll = [&] {
        std::vector<Bytes> out;
        DDS_OctetsSeq data = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        EXPECT_EQ(DDS_OctetsDataReader_take(reader, &data, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                            DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
                  DDS_RETCODE_OK);
        for (DDS_Long i = 0; i < DDS_OctetsSeq_get_length(&data); ++i) {
            const DDS_Octets *s = DDS_OctetsSeq_get_reference(&data, i);
            out.emplace_back(s->value, s->value + s->length);
        }
        EXPECT_EQ(DDS_OctetsDataReader_return_loan(reader, &data, &infos), DDS_RETCODE_OK);
        return out;
    };
    // The samples come in the order of the writes, first the owned octets and then the gathered
    // ones.
    EXPECT_EQ(takeAll(), (std::vector<Bytes>{{4, 5}, {7, 8, 9}}));
    {
        // Warm, a gathered write and its take leave no block behind: the
        // temporary array is freed.
        qolvtest::HeapCheck heap;
        // The loan of the first round is still in place and is written again. A write thus leaves
        // the caller's sequence as it was.
        ASSERT_EQ(DDS_OctetsDataWriter_write_octets_seq(writer, &loaned, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
        EXPECT_EQ(takeAll(), (std::vector<Bytes>{{7, 8, 9}}));
    }
    // The sequence does not own the pieces, so it is released from them here instead of being
    // finalized like the owned one.
    EXPECT_TRUE(DDS_OctetSeq_unloan(&loaned));
}

TEST_F(OctetsEndpointsTest, NarrowingKeepsTheTypesApart) {
    // The endpoints are of the string type, so both octets types are wrong for them, one tried on
    // the reader and one on the writer.
    auto [w, r] = endpoints("Strings", DDS_StringTYPENAME);
    qolvtest::LogCapture log;
    EXPECT_EQ(DDS_KeyedOctetsDataReader_narrow(r), nullptr);
    EXPECT_TRUE(log.contains("wrong type reader"));
    EXPECT_EQ(DDS_OctetsDataWriter_narrow(w), nullptr);
    EXPECT_TRUE(log.contains("wrong type writer"));
    // The matching narrow on the same reader succeeds, so the refusals above come from the type
    // and not from a bad endpoint.
    EXPECT_NE(DDS_StringDataReader_narrow(r), nullptr);
}

}  // namespace

namespace {

Bytes patterned(size_t size, int seed) {
    Bytes b(size);
    // Values wrap at 256: seed 1 starts 31, 38, 45 and seed 2 starts 62, 69, 76. Two neighbouring
    // seeds differ by 31 at every index, so a buffer overwritten by the next sample shows at any
    // position, and the step of 7 makes shifted octets show as well.
    for (size_t i = 0; i < size; ++i) b[i] = DDS_Octet(i * 7 + size_t(seed) * 31);
    return b;
}

// The samples a read or take lends, and returns them.
class OctetsLoan {
public:
    // The sequences are empty when passed, which asks the reader to lend its samples and not to
    // copy them. A read leaves the samples in the cache, a take removes them.
    OctetsLoan(DDS_OctetsDataReader *reader, bool take) : reader_(reader) {
        const auto access = take ? DDS_OctetsDataReader_take : DDS_OctetsDataReader_read;
        ok_ = access(reader, &data_, &infos_, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                     DDS_ANY_INSTANCE_STATE) == DDS_RETCODE_OK;
    }
    ~OctetsLoan() { giveBack(); }
    OctetsLoan(const OctetsLoan &) = delete;
    OctetsLoan &operator=(const OctetsLoan &) = delete;

    // Copies what the loan shows at the moment of the call, so calling it again later checks the
    // lent memory anew. After giveBack, or when the access failed, the result is empty.
    std::vector<Bytes> values() const {
        std::vector<Bytes> out;
        for (DDS_Long i = 0; ok_ && i < DDS_OctetsSeq_get_length(&data_); ++i) {
            const DDS_Octets *s = DDS_OctetsSeq_get_reference(&data_, i);
            out.emplace_back(s->value, s->value + s->length);
        }
        return out;
    }
    void giveBack() {
        // The flag makes a second call harmless, so a test may return the loan early and the
        // destructor then does nothing.
        if (ok_) {
            EXPECT_EQ(DDS_OctetsDataReader_return_loan(reader_, &data_, &infos_), DDS_RETCODE_OK);
        }
        ok_ = false;
    }

private:
    DDS_OctetsDataReader *reader_;
    DDS_OctetsSeq data_ = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos_ = DDS_SEQUENCE_INITIALIZER;
    bool ok_ = false;
};

}  // namespace

// A reader lends a large sample's value straight from the octets it
// received: what it lends stays intact while lent, whatever is written
// after it and once the cache let the sample go (a depth of one), and
// nothing of it stays once the loan is back.  Small samples are copied.
TEST_F(OctetsEndpointsTest, LentValuesStayIntactUntilTheirLoanComesBack) {
    // A participant of its own, whose octets have no bound.
    DDS_DomainParticipantQos pqos;
    DDS_DomainParticipantQos_initialize(&pqos);
    DDS_DomainParticipantFactory_get_default_participant_qos(factory, &pqos);
    // The property has to be in the QoS before the participant is created from it. The last
    // argument keeps it from being sent to other participants.
    DDS_PropertyQosPolicyHelper_assert_property(&pqos.property, "dds.builtin_type.octets.max_size", "-1",
                                                DDS_BOOLEAN_FALSE);
    // The domain lies between 100 and 199, for example 145 for process 12345, so test processes
    // running side by side mostly do not meet.
    DDS_DomainParticipant *own = DDS_DomainParticipantFactory_create_participant(factory, 100 + int(getpid() % 100),
                                                                                 &pqos, nullptr, DDS_STATUS_MASK_NONE);
    DDS_DomainParticipantQos_finalize(&pqos);
    ASSERT_NE(own, nullptr);
    DDS_Topic *topic = DDS_DomainParticipant_create_topic(own, "Lent", DDS_OctetsTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                          nullptr, DDS_STATUS_MASK_NONE);
    DDS_Subscriber *ownSubscriber =
        DDS_DomainParticipant_create_subscriber(own, &DDS_SUBSCRIBER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    DDS_Publisher *ownPublisher =
        DDS_DomainParticipant_create_publisher(own, &DDS_PUBLISHER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE);
    ASSERT_NE(topic, nullptr);
    DDS_DataReaderQos rqos;
    DDS_DataReaderQos_initialize(&rqos);
    DDS_Subscriber_get_default_datareader_qos(ownSubscriber, &rqos);
    rqos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    rqos.history.kind = DDS_KEEP_LAST_HISTORY_QOS;
    // With a depth of one, the second write makes the cache drop the first sample while its loan
    // is still out, which is the case under test.
    rqos.history.depth = 1;
    DDS_OctetsDataReader *reader = DDS_OctetsDataReader_narrow(DDS_Subscriber_create_datareader(
        ownSubscriber, DDS_Topic_as_topicdescription(topic), &rqos, nullptr, DDS_STATUS_MASK_NONE));
    DDS_DataReaderQos_finalize(&rqos);
    DDS_OctetsDataWriter *writer = DDS_OctetsDataWriter_narrow(DDS_Publisher_create_datawriter(
        ownPublisher, topic, &DDS_DATAWRITER_QOS_DEFAULT, nullptr, DDS_STATUS_MASK_NONE));
    ASSERT_NE(reader, nullptr);
    ASSERT_NE(writer, nullptr);
    const auto write = [&](const Bytes &b) {
        return DDS_OctetsDataWriter_write_octets(writer, b.data(), DDS_Long(b.size()), &DDS_HANDLE_NIL);
    };

    // The sizes are 16 octets, 64 KiB and 1 MiB, so both the copied small values and the large
    // lent ones go through the same checks.
    for (const size_t size : {size_t(16), size_t(64) << 10, size_t(1) << 20}) {
        SCOPED_TRACE(size);
        const Bytes first = patterned(size, 1);
        const Bytes second = patterned(size, 2);
        ASSERT_EQ(write(first), DDS_RETCODE_OK);
        // This is a read and not a take, so the sample is still in the cache when the next write
        // replaces it.
        OctetsLoan read(reader, false);
        ASSERT_EQ(read.values(), std::vector<Bytes>{first});
        // The next sample takes its place in the cache while it is lent.
        ASSERT_EQ(write(second), DDS_RETCODE_OK);
        // The second loan is opened while the first is out, so the reader has to keep both apart.
        OctetsLoan again(reader, false);
        EXPECT_EQ(again.values(), std::vector<Bytes>{second});
        // The lent memory is read again after the replacement. Had the reader reused or freed it,
        // the octets of the second pattern or rubbish would show here.
        EXPECT_EQ(read.values(), std::vector<Bytes>{first}) << "intact while lent";
        // Both loans go back before the take below, the older one first. The destructors find
        // nothing more to do at the end of the round.
        read.giveBack();
        again.giveBack();
        // A take into the caller's own samples copies.
        DDS_OctetsSeq own = DDS_SEQUENCE_INITIALIZER;
        DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
        // The sequences now own room for one sample, and that is what makes the take copy into
        // them instead of lending. Inside the loop the name own means this sequence and hides the
        // participant.
        ASSERT_TRUE(DDS_OctetsSeq_ensure_length(&own, 1, 1));
        ASSERT_TRUE(DDS_SampleInfoSeq_ensure_length(&infos, 1, 1));
        // The sample has been read already, so any sample state must be accepted. Taking it also
        // empties the cache before the next size.
        ASSERT_EQ(DDS_OctetsDataReader_take(reader, &own, &infos, 1, DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                            DDS_ANY_INSTANCE_STATE),
                  DDS_RETCODE_OK);
        ASSERT_EQ(DDS_OctetsSeq_get_length(&own), 1);
        const DDS_Octets *copied = DDS_OctetsSeq_get_reference(&own, 0);
        EXPECT_EQ(Bytes(copied->value, copied->value + copied->length), second);
        // The memory is the caller's, so it is finalized and no loan is returned.
        DDS_OctetsSeq_finalize(&own);
        DDS_SampleInfoSeq_finalize(&infos);
    }
    {
        // Warm, a large sample written, lent and returned leaves no block behind.
        const Bytes large = patterned(size_t(64) << 10, 3);
        ASSERT_EQ(write(large), DDS_RETCODE_OK);
        // The temporary loan lives to the end of this statement and is returned there, so the
        // unmeasured first round is complete before the heap check starts.
        EXPECT_EQ(OctetsLoan(reader, true).values(), std::vector<Bytes>{large});
        qolvtest::HeapCheck heap;
        ASSERT_EQ(write(large), DDS_RETCODE_OK);
        // Locals are destroyed in reverse order, so this loan goes back before the heap check
        // ends. Declared above the check, it would still hold its memory then and be counted as
        // left behind.
        OctetsLoan taken(reader, true);
        EXPECT_EQ(taken.values(), std::vector<Bytes>{large});
    }
    // The loans ended with their blocks, so the reader can be deleted. This participant must be
    // gone before the fixture's TearDown finalizes the factory.
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(own), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, own), DDS_RETCODE_OK);
}
