// A sample type an application defines in C with the public user-type
// macros (tests/support/user_shape_type.c) behaves as the library's own:
// its samples serialize and copy, its sequence holds and lends them, and
// its typed writer and reader carry it between participants.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "test_support.h"
#include "user_shape_type.h"

namespace {

// Needs an initialized sample, because the old color is freed before the new one is duplicated.
// The elements of tag that are not assigned keep what initialization left. The function returns
// void because ASSERT_TRUE leaves it with a bare return; a failure there ends this helper, not the
// calling test.
void fill(UserShape *s, DDS_Long id, const char *color, DDS_LongLong stamp) {
    s->id = id;
    DDS_String_free(s->color);
    s->color = DDS_String_dup(color);
    s->stamp = stamp;
    s->tag[0] = 1;
    s->tag[2] = 3;
    s->size = 40;
    const DDS_Octet bytes[] = {9, 8, 7};
    ASSERT_TRUE(DDS_OctetSeq_from_array(&s->payload, bytes, 3));
}

// Color is compared as text, since a copy holds its own string at another address; a null color on
// either side must not get here, as std::string cannot be built from it. Payload is compared by
// its elements, the fixed tag array byte by byte.
bool sameShape(const UserShape &a, const UserShape &b) {
    return a.id == b.id && std::string(a.color) == b.color && a.stamp == b.stamp &&
           std::memcmp(a.tag, b.tag, sizeof a.tag) == 0 && a.size == b.size &&
           DDS_OctetSeq_equals(&a.payload, &b.payload);
}

TEST(UserType, SamplesSerializeCopyAndDescribeTheirKey) {
    // The type keeps its serializing programs for the process: made before
    // the count starts.
    ASSERT_NE(UserShapePlugin_get_programs(), nullptr);
    qolvtest::HeapCheck heap;
    UserShape *sample = UserShapePluginSupport_create_data();
    ASSERT_NE(sample, nullptr);
    fill(sample, 7, "BLUE", 1234567890123LL);
    char buffer[256];
    // Goes in as the room in the buffer and comes out as the number of bytes written. That result
    // is then held against the type's stated maximum and given to the deserializer as the size of
    // its input.
    DDS_UnsignedLong length = sizeof buffer;
    ASSERT_TRUE(UserShapePlugin_serialize_to_cdr_buffer(buffer, &length, sample));
    EXPECT_LE(length, UserShapePlugin_get_serialized_sample_max_size(nullptr, DDS_BOOLEAN_TRUE, 0, 0));
    UserShape back;
    // A sample on the stack has to be initialized before anything is deserialized or copied into
    // it, as both write through its string and sequence members.
    ASSERT_TRUE(UserShape_initialize(&back));
    ASSERT_TRUE(UserShapePlugin_deserialize_from_cdr_buffer(&back, buffer, length));
    EXPECT_TRUE(sameShape(*sample, back));
    UserShape copy;
    ASSERT_TRUE(UserShape_initialize(&copy));
    ASSERT_TRUE(UserShape_copy(&copy, sample));
    EXPECT_TRUE(sameShape(*sample, copy));
    // Finalize releases the members of the two stack samples and leaves the structs themselves
    // alone, while destroy_data also frees the heap sample that create_data made.
    UserShape_finalize(&copy);
    UserShape_finalize(&back);
    UserShapePluginSupport_destroy_data(sample);

    EXPECT_EQ(UserShapePlugin_get_key_kind(), PRES_TYPEPLUGIN_USER_KEY);
    DDS_TypeCode *tc = UserShape_get_typecode();
    ASSERT_NE(tc, nullptr);
    // Passed to each type code query because the calls take it; the checks rest on the values
    // returned.
    DDS_ExceptionCode_t ex{};
    EXPECT_STREQ(DDS_TypeCode_name(tc, &ex), "QolvTest::UserShape");
    // The six are id, color, stamp, tag, size and payload, the same fields that fill sets and
    // sameShape compares.
    EXPECT_EQ(DDS_TypeCode_member_count(tc, &ex), 6u);
    // Member 0 is part of the key and member 1 is not, in line with the user key kind above.
    EXPECT_TRUE(DDS_TypeCode_is_member_key(tc, 0, &ex));
    EXPECT_FALSE(DDS_TypeCode_is_member_key(tc, 1, &ex));
}

TEST(UserType, ADescriptionThatDoesNotFitItsStructIsRefused) {
    // Holds one DDS_Long, four bytes in all, while the table below describes two.
    struct Small {
        DDS_Long a;
    };
    // Member b starts at offset 4 and takes four bytes, so it ends at 8, beyond the four bytes of
    // Small. Member a, at 0 to 4, fits.
    const DDS_UserTypeMember members[] = {{"a", DDS_USER_TYPE_LONG, 0, sizeof(DDS_Long), DDS_BOOLEAN_FALSE},
                                          {"b", DDS_USER_TYPE_LONG, 4, sizeof(DDS_Long), DDS_BOOLEAN_FALSE}};
    // The sample functions are borrowed from UserShape so that those entries are filled in and the
    // member table is what the type is refused for.
    DDS_UserType bad = {"Bad",
                        "Small",
                        sizeof(Small),
                        members,
                        2,
                        UserShape_user_type.initialize_sample,
                        UserShape_user_type.finalize_sample,
                        UserShape_user_type.print_sample,
                        nullptr};
    qolvtest::LogCapture log;
    // Both ways into the description refuse it with null: asking for its type code and making a
    // plugin from it.
    EXPECT_EQ(DDS_UserType_get_typecode(&bad), nullptr);
    EXPECT_EQ(DDS_UserType_new_plugin(&bad, nullptr, nullptr), nullptr);
    EXPECT_TRUE(log.contains("type (member table)"));
}

TEST(UserType, TheSequenceOwnsCopiesAndGrows) {
    qolvtest::HeapCheck heap;
    UserShapeSeq seq = DDS_SEQUENCE_INITIALIZER;
    // The maximum is set before the length because set_length works within the room there is and
    // does not make more.
    ASSERT_TRUE(UserShapeSeq_set_maximum(&seq, 2));
    ASSERT_TRUE(UserShapeSeq_set_length(&seq, 2));
    fill(UserShapeSeq_get_reference(&seq, 0), 1, "RED", 1);
    fill(UserShapeSeq_get_reference(&seq, 1), 2, "GREEN", 2);
    // Three does not fit a maximum of 2, so the call fails. The ensure_length call below is the
    // one that grows, to length 3 with room for 4.
    EXPECT_FALSE(UserShapeSeq_set_length(&seq, 3));
    // Growing keeps the elements.
    ASSERT_TRUE(UserShapeSeq_ensure_length(&seq, 3, 4));
    EXPECT_EQ(UserShapeSeq_get_maximum(&seq), 4);
    // The string set before the growth is still there afterwards, so the move to larger storage
    // carried the element's members along.
    EXPECT_STREQ(UserShapeSeq_get_reference(&seq, 1)->color, "GREEN");
    UserShapeSeq copy = DDS_SEQUENCE_INITIALIZER;
    // The target starts empty with no room, so the copy has to allocate for all three elements
    // itself.
    ASSERT_NE(UserShapeSeq_copy(&copy, &seq), nullptr);
    EXPECT_EQ(UserShapeSeq_get_length(&copy), 3);
    EXPECT_TRUE(sameShape(*UserShapeSeq_get_reference(&copy, 0), *UserShapeSeq_get_reference(&seq, 0)));
    // The length is 3, so the valid indexes are 0 to 2, and index 3 is answered with null, not
    // with a pointer past the elements.
    EXPECT_EQ(UserShapeSeq_get_reference(&copy, 3), nullptr);
    // A loan only takes an empty sequence, and is given back whole.
    UserShape *lent[1] = {UserShapeSeq_get_reference(&seq, 0)};
    // copy holds three elements in memory of its own, and accepting the loan would lose track of
    // them.
    EXPECT_FALSE(UserShapeSeq_loan_discontiguous(&copy, lent, 1, 1));
    UserShapeSeq borrowed = DDS_SEQUENCE_INITIALIZER;
    // The borrowed sequence refers to the element inside seq through the pointer array. Neither
    // seq's storage nor the array may go away before the unloan.
    ASSERT_TRUE(UserShapeSeq_loan_discontiguous(&borrowed, lent, 1, 1));
    EXPECT_FALSE(UserShapeSeq_has_ownership(&borrowed));
    EXPECT_STREQ(UserShapeSeq_get_reference(&borrowed, 0)->color, "RED");
    // The sequence does not own the memory it was lent, so it may not resize it.
    EXPECT_FALSE(UserShapeSeq_set_maximum(&borrowed, 5));
    // Comes before seq is finalized, since the lent element belongs to seq. Afterwards borrowed
    // holds nothing that would need releasing.
    ASSERT_TRUE(UserShapeSeq_unloan(&borrowed));
    EXPECT_TRUE(UserShapeSeq_finalize(&copy));
    EXPECT_TRUE(UserShapeSeq_finalize(&seq));
}

// One participant holds both the writer and the reader, so a sample written by a test comes back
// to the same process. If an ASSERT fails in SetUp, googletest skips the test body but still runs
// TearDown.
class UserTypeTraffic : public ::testing::Test {
protected:
    // The order is forced: the type must be registered before a topic can name it, and the topic
    // must exist before the reader and writer are made on it.
    void SetUp() override {
        factory = DDS_DomainParticipantFactory_get_instance();
        participant = DDS_DomainParticipantFactory_create_participant(factory, 0, &DDS_PARTICIPANT_QOS_DEFAULT, nullptr,
                                                                      DDS_STATUS_MASK_NONE);
        ASSERT_NE(participant, nullptr);
        PRESTypePlugin *plugin = UserShapePlugin_new();
        ASSERT_NE(plugin, nullptr);
        ASSERT_EQ(DDS_DomainParticipant_register_type(participant, UserShapeTYPENAME, plugin, nullptr), DDS_RETCODE_OK);
        // The plugin can go as soon as the type is registered: the topic, the endpoints and all
        // the traffic that follows work without it.
        UserShapePlugin_delete(plugin);
        topic = DDS_DomainParticipant_create_topic(participant, "Shapes", UserShapeTYPENAME, &DDS_TOPIC_QOS_DEFAULT,
                                                   nullptr, DDS_STATUS_MASK_NONE);
        ASSERT_NE(topic, nullptr);
        DDS_DataReaderQos qos;
        // The struct must be initialized before the defaults are copied into it, and finalized
        // once the reader has been created, as it may own memory.
        DDS_DataReaderQos_initialize(&qos);
        DDS_DomainParticipant_get_default_datareader_qos(participant, &qos);
        // Reliable with keep-all history, so that no sample is dropped or pushed out by a later
        // one of the same key before the test takes it. The dispose test relies on this, with two
        // entries for one key.
        qos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
        qos.history.kind = DDS_KEEP_ALL_HISTORY_QOS;
        DDS_DataReader *r = DDS_DomainParticipant_create_datareader(participant, DDS_Topic_as_topicdescription(topic),
                                                                    &qos, nullptr, DDS_STATUS_MASK_NONE);
        DDS_DataReaderQos_finalize(&qos);
        DDS_DataWriter *w = DDS_DomainParticipant_create_datawriter(participant, topic, &DDS_DATAWRITER_QOS_DEFAULT,
                                                                    nullptr, DDS_STATUS_MASK_NONE);
        reader = UserShapeDataReader_narrow(r);
        writer = UserShapeDataWriter_narrow(w);
        ASSERT_NE(reader, nullptr);
        ASSERT_NE(writer, nullptr);
    }
    // Deletes from the inside out: a participant cannot be deleted while it still contains
    // entities, nor the factory finalized while it still has a participant.
    void TearDown() override {
        EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(factory, participant), DDS_RETCODE_OK);
        EXPECT_EQ(DDS_DomainParticipantFactory_finalize_instance(), DDS_RETCODE_OK);
    }
    // The stamp is derived from the id, so id 1 arrives with stamp 10, which the reading test
    // checks. The nil handle leaves it to the writer to find the instance from the key. The sample
    // can be deleted right after the write, which has taken what it needs from it.
    void write(DDS_Long id, const char *color) {
        UserShape *s = UserShapeDataWriter_create_data(writer);
        ASSERT_NE(s, nullptr);
        fill(s, id, color, id * 10);
        EXPECT_EQ(UserShapeDataWriter_write(writer, s, &DDS_HANDLE_NIL), DDS_RETCODE_OK);
        EXPECT_TRUE(UserShapeDataWriter_delete_data(writer, s));
    }

    // The endpoints and the topic are not deleted one by one; they belong to the participant and
    // go with its contained entities.
    DDS_DomainParticipantFactory *factory = nullptr;
    DDS_DomainParticipant *participant = nullptr;
    DDS_Topic *topic = nullptr;
    UserShapeDataReader *reader = nullptr;
    UserShapeDataWriter *writer = nullptr;
};

TEST_F(UserTypeTraffic, WrittenSamplesAreReadOnLoanAndByCopy) {
    write(1, "RED");
    write(2, "GREEN");
    // On loan: the reader's own samples.
    UserShapeSeq loaned = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // Both sequences are empty and own nothing yet, which lets the reader lend its samples. There
    // is no wait beforehand: both writes are expected to have arrived by the time they returned.
    ASSERT_EQ(UserShapeDataReader_read(reader, &loaned, &infos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                       DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_OK);
    ASSERT_EQ(UserShapeSeq_get_length(&loaned), 2);
    EXPECT_FALSE(UserShapeSeq_has_ownership(&loaned));
    EXPECT_STREQ(UserShapeSeq_get_reference(&loaned, 1)->color, "GREEN");
    EXPECT_EQ(UserShapeSeq_get_reference(&loaned, 1)->payload.length, 3u);
    // Hands both sequences back together. After it the data sequence owns its memory again, and
    // the pointers into the loaned samples must no longer be used.
    EXPECT_EQ(UserShapeDataReader_return_loan(reader, &loaned, &infos), DDS_RETCODE_OK);
    EXPECT_TRUE(UserShapeSeq_has_ownership(&loaned));

    // By copy into a sequence of the application's.
    UserShapeSeq owned = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq ownedInfos = DDS_SEQUENCE_INITIALIZER;
    // Room in the sequences is what makes the reader copy instead of lend, and the data and info
    // sequences are given the same maximum.
    ASSERT_TRUE(UserShapeSeq_set_maximum(&owned, 4));
    ASSERT_TRUE(DDS_SampleInfoSeq_set_maximum(&ownedInfos, 4));
    // The read above left the samples in the reader, so they can still be taken; the sample state
    // mask admits those already read.
    ASSERT_EQ(UserShapeDataReader_take(reader, &owned, &ownedInfos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                       DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_OK);
    ASSERT_EQ(UserShapeSeq_get_length(&owned), 2);
    EXPECT_STREQ(UserShapeSeq_get_reference(&owned, 0)->color, "RED");
    EXPECT_EQ(UserShapeSeq_get_reference(&owned, 0)->stamp, 10);
    // The first take removed both samples, so the second finds none. It also sets the length to 0,
    // so that the two samples of the earlier call are not mistaken for new ones.
    EXPECT_EQ(UserShapeDataReader_take(reader, &owned, &ownedInfos, DDS_LENGTH_UNLIMITED, DDS_ANY_SAMPLE_STATE,
                                       DDS_ANY_VIEW_STATE, DDS_ANY_INSTANCE_STATE),
              DDS_RETCODE_NO_DATA);
    EXPECT_EQ(UserShapeSeq_get_length(&owned), 0);
    EXPECT_TRUE(UserShapeSeq_finalize(&owned));
    EXPECT_TRUE(DDS_SampleInfoSeq_finalize(&ownedInfos));
}

TEST_F(UserTypeTraffic, InstancesAreFoundByKeyAndDisposed) {
    write(5, "BLUE");
    UserShape key;
    ASSERT_TRUE(UserShape_initialize(&key));
    // For a lookup only the key member matters; the other fields stay as initialized.
    key.id = 5;
    const DDS_InstanceHandle_t byWriter = UserShapeDataWriter_lookup_instance(writer, &key);
    const DDS_InstanceHandle_t byReader = UserShapeDataReader_lookup_instance(reader, &key);
    EXPECT_FALSE(DDS_InstanceHandle_equals(&byWriter, &DDS_HANDLE_NIL));
    EXPECT_FALSE(DDS_InstanceHandle_equals(&byReader, &DDS_HANDLE_NIL));
    // Wiped so that the 5 checked below must come from get_key_value, which fills in the key from
    // the handle.
    key.id = 0;
    ASSERT_EQ(UserShapeDataReader_get_key_value(reader, &key, &byReader), DDS_RETCODE_OK);
    EXPECT_EQ(key.id, 5);
    EXPECT_EQ(UserShapeDataWriter_dispose(writer, &key, &byWriter), DDS_RETCODE_OK);

    // take_next_sample copies into this sample, so it is initialized first and finalized at the
    // end to release the copied color.
    UserShape sample;
    ASSERT_TRUE(UserShape_initialize(&sample));
    DDS_SampleInfo info;
    // The first entry is the data written above, the second the dispose. The dispose carries no
    // data, so valid_data is false and the news is in the instance state.
    ASSERT_EQ(UserShapeDataReader_take_next_sample(reader, &sample, &info), DDS_RETCODE_OK);
    EXPECT_STREQ(sample.color, "BLUE");
    EXPECT_TRUE(info.valid_data);
    ASSERT_EQ(UserShapeDataReader_take_next_sample(reader, &sample, &info), DDS_RETCODE_OK);
    EXPECT_FALSE(info.valid_data);
    EXPECT_EQ(info.instance_state, DDS_NOT_ALIVE_DISPOSED_INSTANCE_STATE);
    UserShape_finalize(&sample);
    UserShape_finalize(&key);

    // A reader of another type does not narrow; writer loans are refused.
    EXPECT_EQ(DDS_KeyedStringDataReader_narrow(UserShapeDataReader_as_datareader(reader)), nullptr);
    UserShape *loan = nullptr;
    EXPECT_EQ(UserShapeDataWriter_get_loan(writer, &loan), DDS_RETCODE_UNSUPPORTED);
}

}  // namespace
