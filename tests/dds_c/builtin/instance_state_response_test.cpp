// Instance-state responses: the records' layout and type code, the three
// optional instance lists through CDR, copy and release, and a response
// carried from a typed writer to a typed reader.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "dds_c/dds_c.h"
#include "dds_c/dds_c_instance_state.h"
#include "loopback_participant.h"
#include "qolvcore/osapi.h"

namespace {

// A response sample made and destroyed by the type's plug-in support.
struct Response {
    // The wrapper owns the sample from construction to destruction, and the destroy call also
    // releases the lists and key hashes a test hangs on it. A test can therefore assign a fresh
    // list to a member and need not free it.
    DDS_InstanceStateDataResponse *value = DDS_InstanceStateDataResponsePluginSupport_create_data();
    ~Response() { DDS_InstanceStateDataResponsePluginSupport_destroy_data(value); }
    Response() = default;
    // Copying is barred because two wrappers holding one pointer would destroy the same sample
    // twice.
    Response(const Response &) = delete;
    Response &operator=(const Response &) = delete;
};

// A present, empty instance list, from the heap the sample releases it to.
DDS_InstanceUpdateDataSeq *newList() {
    // The sequence structure itself is allocated, not just its elements, because an optional list
    // is a pointer member of the sample: null means absent, non-null with length 0 means present
    // but empty. Ownership passes to the sample once the caller stores the pointer. On a failed
    // allocation the caller gets null.
    DDS_InstanceUpdateDataSeq *seq = nullptr;
    if (!ZUVOsapiHeap_allocateStructure(&seq, DDS_InstanceUpdateDataSeq)) return nullptr;
    // The allocation yields only the structure's storage, so the sequence has to be initialized
    // before another sequence function reads its length or maximum.
    DDS_InstanceUpdateDataSeq_initialize(seq);
    return seq;
}

// Appends an instance whose key hash starts with first (none when first is 0).
void addInstance(DDS_InstanceUpdateDataSeq *list, DDS_Octet first, DDS_Long sn) {
    // The old length doubles as the index of the new element: with two items present n is 2, the
    // length becomes 3 and the new item is at index 2.
    const DDS_Long n = DDS_InstanceUpdateDataSeq_get_length(list);
    // A fatal assertion in a void helper leaves the helper alone, not the calling test, which goes
    // on with whatever the list holds by then.
    ASSERT_TRUE(DDS_InstanceUpdateDataSeq_ensure_length(list, n + 1, n + 1));
    // The reference is fetched after the growth because growing can move the elements to another
    // buffer, which would leave an earlier reference dangling.
    DDS_InstanceUpdateData *item = DDS_InstanceUpdateDataSeq_get_reference(list, n);
    if (first != 0) {
        // The hash is first attached to a local record and then copied into the list, so that the
        // item ends up with a key hash of its own instead of a pointer to this stack frame.
        DDS_InstanceUpdateData source;
        ASSERT_TRUE(DDS_InstanceUpdateData_initialize(&source));
        DDS_KeyHashValue hash{};
        hash.value[0] = first;
        // The last octet is set as well as the first, so a copy that loses the end of the 16
        // octets shows up in the list test.
        hash.value[15] = 0x5a;
        source.key_hash = &hash;
        source.update_sequence_number.low = DDS_UnsignedLong(sn);
        source.last_update_timestamp.sec = 7;
        ASSERT_TRUE(DDS_InstanceUpdateData_copy(item, &source));
        // The pointer is cleared before finalizing because it refers to a local variable;
        // finalizing would otherwise release stack storage as if the record owned it.
        source.key_hash = nullptr;
        DDS_InstanceUpdateData_finalize(&source);
    } else {
        item->update_sequence_number.low = DDS_UnsignedLong(sn);
    }
}

// Encoding takes two passes over the same sample. The first has a null buffer and only reports the
// size needed; the second writes into a buffer of that size. The sample must not change between
// them. The final resize keeps just the length the second pass reports, so the reader is not
// handed unused octets at the end.
std::vector<char> encode(const DDS_InstanceStateDataResponse *sample) {
    DDS_UnsignedLong length = 0;
    EXPECT_TRUE(DDS_InstanceStateDataResponsePlugin_serialize_to_cdr_buffer(nullptr, &length, sample));
    std::vector<char> buffer(length);
    EXPECT_TRUE(DDS_InstanceStateDataResponsePlugin_serialize_to_cdr_buffer(buffer.data(), &length, sample));
    buffer.resize(length);
    return buffer;
}

TEST(InstanceStateDataResponse, RecordsHaveTheirWireLayoutAndAnAppendableTypeCode) {
    // On a 64-bit platform the 24 octets are an 8-octet key-hash pointer, an 8-octet timestamp at
    // 8 and an 8-octet sequence number at 16. These checks fail if a member is added, reordered or
    // resized.
    EXPECT_EQ(sizeof(DDS_InstanceUpdateData), 24u);
    EXPECT_EQ(offsetof(DDS_InstanceUpdateData, last_update_timestamp), 8u);
    EXPECT_EQ(offsetof(DDS_InstanceUpdateData, update_sequence_number), 16u);
    // Three list pointers fill octets 0 to 23, two 16-octet GUIDs follow at 24 and 40, then the
    // 4-octet object id at 56 and the flag at 60. The pointers' 8-octet alignment pads the end,
    // giving 64.
    EXPECT_EQ(sizeof(DDS_InstanceStateDataResponse), 64u);
    EXPECT_EQ(offsetof(DDS_InstanceStateDataResponse, writer_guid), 24u);
    EXPECT_EQ(offsetof(DDS_InstanceStateDataResponse, reader_guid), 40u);
    EXPECT_EQ(offsetof(DDS_InstanceStateDataResponse, reader_group_oid), 56u);
    EXPECT_EQ(offsetof(DDS_InstanceStateDataResponse, complete_snapshot), 60u);
    // The access information states the record size separately from the compiler's sizeof, so both
    // are held to the same numbers: 64 for the response and 24 for the list element.
    EXPECT_EQ(DDS_InstanceStateDataResponse_get_sample_access_info()->sampleSize, 64u);
    EXPECT_EQ(DDS_InstanceUpdateData_get_sample_access_info()->sampleSize, 24u);

    DDS_TypeCode *tc = DDS_InstanceStateDataResponse_get_typecode();
    ASSERT_NE(tc, nullptr);
    EXPECT_STREQ(tc->name, "DDS::InstanceStateDataResponse");
    EXPECT_EQ(tc->annotations.allowed_data_representation_mask, 5);
    // A fatal check, because the lines below index the member table. Seven is the three lists, the
    // two GUIDs, the object id and the snapshot flag.
    ASSERT_EQ(tc->member_count, 7u);
    EXPECT_EQ(tc->members[0].flags, ZUV_CDR_MEMBER_FLAG_OPTIONAL);
    EXPECT_EQ(tc->members[0].is_pointer, 1);
    EXPECT_EQ(tc->members[3].flags, ZUV_CDR_MEMBER_FLAG_REQUIRED);
    // The element's name in its type code is not the name of its C structure, so a lookup by type
    // name has to use this string.
    EXPECT_STREQ(DDS_InstanceUpdateData_get_typecode()->name, "DDS::InstanceTransitionData");
    EXPECT_STREQ(DDS_InstanceStateDataResponseTypeSupport_get_type_name(), "DDS::InstanceStateDataResponse");
    EXPECT_EQ(DDS_InstanceStateDataResponsePlugin_get_key_kind(), 0);
}

TEST(InstanceStateDataResponse, AResponseWithoutListsRoundTripsWithNullPointers) {
    Response sent;
    ASSERT_NE(sent.value, nullptr);
    EXPECT_EQ(sent.value->alive_instances, nullptr);
    sent.value->writer_guid.value[0] = 0xab;
    sent.value->reader_group_oid = 0x304;
    sent.value->complete_snapshot = DDS_BOOLEAN_TRUE;
    const std::vector<char> wire = encode(sent.value);

    Response received;
    // The receiving sample starts out with one filled and one empty list, neither of which the
    // sender has. Decoding must remove them; a decoder that merely skipped absent members would
    // leave this stale content in place.
    received.value->alive_instances = newList();
    addInstance(received.value->alive_instances, 9, 1);
    received.value->disposed_instances = newList();
    ASSERT_TRUE(DDS_InstanceStateDataResponsePlugin_deserialize_from_cdr_buffer(received.value, wire.data(),
                                                                                DDS_UnsignedLong(wire.size())));
    EXPECT_EQ(received.value->alive_instances, nullptr);
    EXPECT_EQ(received.value->disposed_instances, nullptr);
    EXPECT_EQ(received.value->unregistered_instances, nullptr);
    EXPECT_EQ(received.value->writer_guid.value[0], 0xab);
    EXPECT_EQ(received.value->reader_group_oid, 0x304u);
    EXPECT_TRUE(received.value->complete_snapshot);
}

TEST(InstanceStateDataResponse, ListsAndKeyHashesTravelAsTheyAre) {
    Response sent;
    sent.value->alive_instances = newList();
    addInstance(sent.value->alive_instances, 1, 11);
    addInstance(sent.value->alive_instances, 2, 12);
    sent.value->disposed_instances = newList();
    // A first octet of 0 makes addInstance leave the key hash out, so this item covers an absent
    // optional member inside a list that is itself present.
    addInstance(sent.value->disposed_instances, 0, 13);
    const std::vector<char> wire = encode(sent.value);

    Response received;
    ASSERT_TRUE(DDS_InstanceStateDataResponsePlugin_deserialize_from_cdr_buffer(received.value, wire.data(),
                                                                                DDS_UnsignedLong(wire.size())));
    ASSERT_NE(received.value->alive_instances, nullptr);
    // The length check is fatal because index 1 is read next, which exists only if both items
    // arrived.
    ASSERT_EQ(DDS_InstanceUpdateDataSeq_get_length(received.value->alive_instances), 2);
    const DDS_InstanceUpdateData *second = DDS_InstanceUpdateDataSeq_get_reference(received.value->alive_instances, 1);
    ASSERT_NE(second->key_hash, nullptr);
    EXPECT_EQ(second->key_hash->value[0], 2);
    EXPECT_EQ(second->key_hash->value[15], 0x5a);
    EXPECT_EQ(second->update_sequence_number.low, 12u);
    EXPECT_EQ(second->last_update_timestamp.sec, 7u);
    ASSERT_NE(received.value->disposed_instances, nullptr);
    ASSERT_EQ(DDS_InstanceUpdateDataSeq_get_length(received.value->disposed_instances), 1);
    EXPECT_EQ(DDS_InstanceUpdateDataSeq_get_reference(received.value->disposed_instances, 0)->key_hash, nullptr);
    // A list that was not set on the sender arrives as null and not as an empty list, so the
    // difference between absent and empty survives the trip.
    EXPECT_EQ(received.value->unregistered_instances, nullptr);
}

TEST(InstanceStateDataResponse, CopyFollowsWhichListsTheSourceHas) {
    Response source;
    source.value->unregistered_instances = newList();
    addInstance(source.value->unregistered_instances, 3, 21);
    Response copy;
    // The target begins with a list the source lacks, and the source has one the target lacks, so
    // a single copy has to release one list and allocate another.
    copy.value->alive_instances = newList();
    addInstance(copy.value->alive_instances, 4, 22);

    ASSERT_TRUE(DDS_InstanceStateDataResponse_copy(copy.value, source.value));
    EXPECT_EQ(copy.value->alive_instances, nullptr);
    ASSERT_NE(copy.value->unregistered_instances, nullptr);
    // Both the list and the key hash inside it must be separate storage. Shared pointers would be
    // released twice when the two wrappers go out of scope.
    EXPECT_NE(copy.value->unregistered_instances, source.value->unregistered_instances);
    const DDS_InstanceUpdateData *item = DDS_InstanceUpdateDataSeq_get_reference(copy.value->unregistered_instances, 0);
    ASSERT_NE(item->key_hash, nullptr);
    EXPECT_NE(item->key_hash,
              DDS_InstanceUpdateDataSeq_get_reference(source.value->unregistered_instances, 0)->key_hash);
    EXPECT_EQ(item->key_hash->value[0], 3);

    // Releasing the optional members also has to null their pointers, since the wrapper's
    // destructor still destroys this same sample afterwards.
    DDS_InstanceStateDataResponse_finalize_optional_members(copy.value, DDS_BOOLEAN_TRUE);
    EXPECT_EQ(copy.value->unregistered_instances, nullptr);
}

TEST(InstanceStateDataResponse, AllocatingOptionalMembersMakesEmptyLists) {
    // A plain local structure is used here, so the test itself pairs initialize with finalize
    // instead of relying on the Response wrapper.
    DDS_InstanceStateDataResponse sample;
    const DDS_TypeAllocationParams_t params = {DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE, DDS_BOOLEAN_TRUE};
    ASSERT_TRUE(DDS_InstanceStateDataResponse_initialize_w_params(&sample, &params));
    ASSERT_NE(sample.alive_instances, nullptr);
    EXPECT_EQ(DDS_InstanceUpdateDataSeq_get_length(sample.disposed_instances), 0);
    DDS_InstanceStateDataResponse_finalize(&sample);
    // Finalizing resets the pointer as well as freeing the list, so the structure holds no
    // dangling list afterwards.
    EXPECT_EQ(sample.alive_instances, nullptr);

    // The last two flags are off here, and creation is expected to return null instead of a partly
    // built sample.
    const DDS_TypeAllocationParams_t noMemory = {DDS_BOOLEAN_TRUE, DDS_BOOLEAN_FALSE, DDS_BOOLEAN_FALSE};
    EXPECT_EQ(DDS_InstanceStateDataResponsePluginSupport_create_data_w_params(&noMemory), nullptr);
    DDS_UnsignedLong size = 0;
    EXPECT_EQ(DDS_InstanceStateDataResponsePlugin_data_to_string(&sample, nullptr, &size, nullptr),
              DDS_RETCODE_BAD_PARAMETER);
}

TEST(InstanceStateDataResponse, ATypedWriterDeliversAResponseToATypedReader) {
    DDS_DomainParticipant *participant = qolvtest::loopbackParticipant({});
    ASSERT_NE(participant, nullptr);
    // Registration has to come before the topic is created, because the topic refers to the type
    // by the registered name "Response", which need not match the type's own name.
    ASSERT_EQ(DDS_InstanceStateDataResponseTypeSupport_register_type(participant, "Response"), DDS_RETCODE_OK);
    DDS_Topic *topic =
        DDS_DomainParticipant_create_topic(participant, "Responses", "Response", &DDS_TOPIC_QOS_DEFAULT, nullptr, 0);
    ASSERT_NE(topic, nullptr);
    DDS_DataReaderQos readerQos;
    DDS_DataReaderQos_initialize(&readerQos);
    DDS_DomainParticipant_get_default_datareader_qos(participant, &readerQos);
    readerQos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    // With reliable delivery and transient-local durability on both ends, the writer keeps its
    // sample for a reader it matches later. The test can therefore write at once without waiting
    // for the two endpoints to discover each other.
    readerQos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    DDS_DataReader *reader = DDS_DomainParticipant_create_datareader(participant, DDS_Topic_as_topicdescription(topic),
                                                                     &readerQos, nullptr, 0);
    ASSERT_NE(reader, nullptr);
    DDS_DataWriterQos writerQos;
    DDS_DataWriterQos_initialize(&writerQos);
    DDS_DomainParticipant_get_default_datawriter_qos(participant, &writerQos);
    writerQos.reliability.kind = DDS_RELIABLE_RELIABILITY_QOS;
    writerQos.durability.kind = DDS_TRANSIENT_LOCAL_DURABILITY_QOS;
    DDS_DataWriter *writer = DDS_DomainParticipant_create_datawriter(participant, topic, &writerQos, nullptr, 0);
    ASSERT_NE(writer, nullptr);

    Response sent;
    sent.value->disposed_instances = newList();
    addInstance(sent.value->disposed_instances, 6, 31);
    sent.value->complete_snapshot = DDS_BOOLEAN_TRUE;
    ASSERT_EQ(DDS_InstanceStateDataResponseDataWriter_write(DDS_InstanceStateDataResponseDataWriter_narrow(writer),
                                                            sent.value, &DDS_HANDLE_NIL),
              DDS_RETCODE_OK);

    DDS_InstanceStateDataResponseDataReader *typed = DDS_InstanceStateDataResponseDataReader_narrow(reader);
    // Both sequences start empty and own no storage, which lets take lend the reader's own buffers
    // instead of copying; that loan is handed back below.
    DDS_InstanceStateDataResponseSeq data = DDS_SEQUENCE_INITIALIZER;
    DDS_SampleInfoSeq infos = DDS_SEQUENCE_INITIALIZER;
    // Starting from the no-data code lets the loop run its first pass. It polls up to 200 times
    // with 10 ms pauses, about two seconds; a result other than no data ends it at once.
    DDS_ReturnCode_t rc = DDS_RETCODE_NO_DATA;
    for (int i = 0; i < 200 && rc == DDS_RETCODE_NO_DATA; ++i) {
        rc = DDS_InstanceStateDataResponseDataReader_take(typed, &data, &infos, DDS_LENGTH_UNLIMITED,
                                                          DDS_ANY_SAMPLE_STATE, DDS_ANY_VIEW_STATE,
                                                          DDS_ANY_INSTANCE_STATE);
        if (rc == DDS_RETCODE_NO_DATA) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(rc, DDS_RETCODE_OK);
    ASSERT_EQ(DDS_InstanceStateDataResponseSeq_get_length(&data), 1);
    // The pointer refers to loaned storage, so the checks that read through it stand before
    // return_loan.
    const DDS_InstanceStateDataResponse *got = DDS_InstanceStateDataResponseSeq_get_reference(&data, 0);
    EXPECT_EQ(got->alive_instances, nullptr);
    ASSERT_NE(got->disposed_instances, nullptr);
    EXPECT_EQ(DDS_InstanceUpdateDataSeq_get_reference(got->disposed_instances, 0)->key_hash->value[0], 6);
    EXPECT_TRUE(got->complete_snapshot);
    // The loan goes back before the entities are deleted, because a reader with samples still on
    // loan cannot be deleted.
    EXPECT_EQ(DDS_InstanceStateDataResponseDataReader_return_loan(typed, &data, &infos), DDS_RETCODE_OK);

    DDS_DataReaderQos_finalize(&readerQos);
    DDS_DataWriterQos_finalize(&writerQos);
    // Contained entities go first: a participant that still holds a topic, reader or writer
    // refuses to be deleted.
    EXPECT_EQ(DDS_DomainParticipant_delete_contained_entities(participant), DDS_RETCODE_OK);
    EXPECT_EQ(DDS_DomainParticipantFactory_delete_participant(DDS_DomainParticipantFactory_get_instance(), participant),
              DDS_RETCODE_OK);
}

}  // namespace
