// The built-in topic key: its octet order in GUIDs, instance handles and
// the core's records, whatever the host's byte order.
#include <cstring>

#include "dds_c/dds_c_builtin_topic_key.h"
#include "qolvcore/pres_types.h"
#include "test_support.h"

namespace {

// Takes one known key through each form it can have, GUID, instance handle, key hash and the
// core's GUID, and back again. Octet forms are compared with this fixed array by memcmp, and word
// forms by value, so a mistake in byte order can't cancel itself out over a round trip. After the
// first trip the target key is reset before each conversion back, so one that writes nothing can't
// pass on old contents. The other tests cover the accessors and null arguments.
const DDS_Octet kParticipantOctets[16] = {0x01, 0x02, 0x03, 0x04, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x01, 0xC1};

// Each word becomes four octets, highest first: 0x01020304 gives 01 02 03 04, and the participant
// object id 0x1C1 gives 00 00 01 C1. The two middle words stay zero from initialization.
DDS_BuiltinTopicKey_t participantKey() {
    DDS_BuiltinTopicKey_t key;
    DDS_BuiltinTopicKey_initializeI(&key);
    DDS_BuiltinTopicKey_set_host_idI(&key, 0x01020304u);
    DDS_BuiltinTopicKey_set_object_idI(&key, DDS_BUILTIN_TOPIC_KEY_PARTICIPANT_OBJECT_ID);
    return key;
}

TEST(BuiltinTopicKey, ConvertsBigEndianAndBack) {
    const DDS_BuiltinTopicKey_t key = participantKey();
    DDS_GUID_t guid;
    DDS_BuiltinTopicKey_to_guid(&key, &guid);
    // Copying the words in host order on a little-endian machine would begin with 04 03 02 01 and
    // fail here.
    EXPECT_EQ(std::memcmp(guid.value, kParticipantOctets, 16), 0);
    DDS_BuiltinTopicKey_t back;
    DDS_BuiltinTopicKey_from_guid(&back, &guid);
    EXPECT_TRUE(DDS_BuiltinTopicKey_equals(&key, &back));

    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    ASSERT_TRUE(DDS_BuiltinTopicKey_to_instance_handle(&key, &handle));
    EXPECT_EQ(std::memcmp(handle.value, kParticipantOctets, 16), 0);
    EXPECT_EQ(handle.length, 16u);
    EXPECT_EQ(handle.isValid, 1u);
    // A handle marked not valid still converts.
    handle.isValid = 0;
    // The length is spoiled as well as the valid flag: all 16 octets must be read even though it
    // says 3.
    handle.length = 3;
    DDS_BuiltinTopicKey_initializeI(&back);
    ASSERT_TRUE(DDS_BuiltinTopicKey_from_instance_handle(&back, &handle));
    EXPECT_TRUE(DDS_BuiltinTopicKey_equals(&key, &back));

    PRESKeyHash hash{};
    DDS_BuiltinTopicKey_to_mig_rtps_keyHashI(&key, &hash);
    EXPECT_EQ(std::memcmp(hash.value, kParticipantOctets, 16), 0);
    EXPECT_EQ(hash.length, 16u);
    DDS_BuiltinTopicKey_initializeI(&back);
    DDS_BuiltinTopicKey_from_mig_rtps_keyHashI(&back, &hash);
    EXPECT_TRUE(DDS_BuiltinTopicKey_equals(&key, &back));

    // The core's GUID holds the words unchanged.
    PRESGuid core{};
    DDS_BuiltinTopicKey_to_mig_rtps_guidI(&key, &core);
    // Here the numbers are compared, not the octets, because this form keeps host-order words.
    EXPECT_EQ(core.hostId, 0x01020304u);
    EXPECT_EQ(core.objectId, 0x1C1u);
    DDS_BuiltinTopicKey_initializeI(&back);
    DDS_BuiltinTopicKey_from_mig_rtps_guidI(&back, &core);
    EXPECT_TRUE(DDS_BuiltinTopicKey_equals(&key, &back));
}

TEST(BuiltinTopicKey, Accessors) {
    DDS_BuiltinTopicKey_t key = participantKey();
    EXPECT_TRUE(DDS_BuiltinTopicKey_is_participant_keyI(&key));
    // The object key is the object id without its lowest octet: 0x1C1 gives 1, and 0x000203C2
    // below gives 0x203.
    EXPECT_EQ(DDS_BuiltinTopicKey_get_mig_rtps_object_keyI(&key), 1u);
    DDS_BuiltinTopicKey_set_object_idI(&key, 0x000203C2u);
    EXPECT_FALSE(DDS_BuiltinTopicKey_is_participant_keyI(&key));
    EXPECT_EQ(DDS_BuiltinTopicKey_get_object_idI(&key), 0x000203C2u);
    EXPECT_EQ(DDS_BuiltinTopicKey_get_mig_rtps_object_keyI(&key), 0x203u);

    DDS_BuiltinTopicKey_t other;
    DDS_BuiltinTopicKey_initializeI(&other);
    DDS_BuiltinTopicKey_set_app_idI(&key, 7);
    DDS_BuiltinTopicKey_set_instance_idI(&key, 8);
    // The prefix is the first three words. The fourth stays 0 in the target although the source
    // holds 0x000203C2 there, and the full copy below then brings it over.
    DDS_BuiltinTopicKey_copy_prefixI(&other, &key);
    EXPECT_EQ(other.value[0], 0x01020304u);
    EXPECT_EQ(other.value[1], 7u);
    EXPECT_EQ(other.value[2], 8u);
    EXPECT_EQ(other.value[3], 0u);
    DDS_BuiltinTopicKey_copy(&other, &key);
    EXPECT_TRUE(DDS_BuiltinTopicKey_equals(&other, &key));
}

TEST(BuiltinTopicKey, NullArgumentsAreLoggedAndIgnored) {
    qolvtest::LogCapture log;
    DDS_BuiltinTopicKey_t key = participantKey();
    // A snapshot for the end of the test, where it shows that the copy and the conversion from a
    // null source left the key unchanged.
    const DDS_BuiltinTopicKey_t before = key;
    DDS_GUID_t guid = DDS_GUID_ZERO;
    DDS_InstanceHandle_t handle = DDS_HANDLE_NIL;
    EXPECT_FALSE(DDS_BuiltinTopicKey_equals(nullptr, &key));
    EXPECT_TRUE(log.contains("self"));
    EXPECT_FALSE(DDS_BuiltinTopicKey_equals(&key, nullptr));
    EXPECT_TRUE(log.contains("other"));
    DDS_BuiltinTopicKey_copy(&key, nullptr);
    EXPECT_TRUE(log.contains("src"));
    DDS_BuiltinTopicKey_from_guid(&key, nullptr);
    EXPECT_TRUE(log.contains("GUID is NULL"));
    DDS_BuiltinTopicKey_to_guid(nullptr, &guid);
    EXPECT_TRUE(log.contains("BuiltinTopicKey is NULL"));
    EXPECT_FALSE(DDS_BuiltinTopicKey_to_instance_handle(&key, nullptr));
    EXPECT_TRUE(log.contains("InstanceHandle is NULL"));
    EXPECT_FALSE(DDS_BuiltinTopicKey_from_instance_handle(nullptr, &handle));
    EXPECT_TRUE(DDS_BuiltinTopicKey_equals(&key, &before));
    // The GUID began as zero and must still be zero, since converting a null key may not write to
    // the output.
    EXPECT_TRUE(DDS_GUID_equals(&guid, &DDS_GUID_ZERO));
}

}  // namespace
