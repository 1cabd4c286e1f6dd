/*
 * Maps topic names to multicast addresses through a one-entry mapping policy and compares the
 * receive address that comes back. Mapping builds the policy and holds the settings that map()
 * fills, so a test can call map() repeatedly on the same output. Where no function is named, the
 * expected address comes from expectedIndex, a separate MD5 calculation; otherwise a function
 * loaded from the test library chooses it. The later tests cover refused results, functions that
 * cannot be loaded, the consistency rules, and equality and saving.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../qos/qos_test_support.h"
#include "build_paths.h"
#include "dds_c/dds_c.h"
#include "qolvcore/cdr_md5.h"
#include "test_support.h"

using qostest::has;
using qostest::saved;

namespace {

const std::string kLibrary = qolvtest::besideThisProgram(QOLVTEST_MAPPING_LIBRARY_DIR) + "/qolvtest_mapping";
// The last octet is the position in the list plus one, so index 2 is 239.255.1.3. The tests turn
// an index into an expected address this way.
const char *const kFour = "239.255.1.1,239.255.1.2,239.255.1.3,239.255.1.4";

// Owns the policy's strings and the address that mapping writes, and releases both in the
// destructor. Tests alter the policy directly when they need more than one entry.
struct Mapping {
    DDS_TransportMulticastMappingQosPolicy policy;
    // The address starts null, so a failed mapping can be seen to leave it alone. The port is an
    // arbitrary marker that mapping must not overwrite.
    DDS_TransportMulticastSettings_t settings = {DDS_SEQUENCE_INITIALIZER, nullptr, 7777};

    explicit Mapping(const char *addresses, const char *topics, const char *dll = nullptr,
                     const char *function = nullptr) {
        DDS_TransportMulticastMappingQosPolicy_initialize(&policy);
        DDS_TransportMulticastMappingSeq_set_maximum(&policy.value, 1);
        DDS_TransportMulticastMappingSeq_set_length(&policy.value, 1);
        DDS_TransportMulticastMapping_t *m = DDS_TransportMulticastMappingSeq_get_reference(&policy.value, 0);
        // The strings are duplicated because finalizing the policy frees them. A null topic
        // expression, library or function name is stored as null, which is how the tests leave
        // that part unset.
        m->addresses = DDS_String_dup(addresses);
        m->topic_expression = topics != nullptr ? DDS_String_dup(topics) : nullptr;
        m->mapping_function.dll = dll != nullptr ? DDS_String_dup(dll) : nullptr;
        m->mapping_function.function_name = function != nullptr ? DDS_String_dup(function) : nullptr;
    }
    ~Mapping() {
        DDS_TransportMulticastMappingQosPolicy_finalize(&policy);
        DDS_String_free(settings.receive_address);
    }
    // Returns 0 when an address was written and 1 in the failures tested here. Every call on one
    // object writes to the same settings.
    int map(const char *topic) {
        return DDS_TransportMulticastMappingQosPolicy_to_TransportMulticastSettings(&policy, topic, &settings);
    }
};

// Computed here from the digest, independently of the library's code.
uint32_t expectedIndex(const std::string &topic, uint32_t count) {
    unsigned char digest[16];
    ZUVCdrMD5State s;
    ZUVCdrMD5_init(&s);
    ZUVCdrMD5_append(&s, reinterpret_cast<const unsigned char *>(topic.data()), topic.size());
    ZUVCdrMD5_finish(&s, digest);
    // Four 32-bit words can add up to more than 32 bits. A wrapped sum would leave a different
    // remainder for counts that do not divide 2^32, such as 3.
    uint64_t sum = 0;
    for (int w = 0; w < 4; ++w) {
        uint32_t word = 0;
        // Reads each word least significant byte first, whatever the host's byte order: digest
        // bytes 1, 2, 0, 0 give 0x0201, or 513.
        for (int b = 3; b >= 0; --b) {
            word = (word << 8) | digest[4 * w + b];
        }
        sum += word;
    }
    return static_cast<uint32_t>(sum % count);
}

}  // namespace

TEST(MulticastMapping, Md5IndexOverFourAddresses) {
    qolvtest::HeapCheck heap;
    for (const char *topic : {"Square", "Circle", "Triangle", "a/very/long/topic/name"}) {
        Mapping m(kFour, "Other,Square,Circle,Triangle,a/*");
        ASSERT_EQ(m.map(topic), 0) << topic;
        const std::string expected = "239.255.1." + std::to_string(expectedIndex(topic, 4) + 1);
        EXPECT_EQ(m.settings.receive_address, expected) << topic;
        EXPECT_EQ(m.settings.receive_port, 7777);
        // A second call finds an address already in the settings. It must give the same answer,
        // and the heap check covers the string it replaces.
        ASSERT_EQ(m.map(topic), 0);
        EXPECT_EQ(m.settings.receive_address, expected);
    }
    // A library without a function name still hashes.
    Mapping m(kFour, "Square", kLibrary.c_str());
    ASSERT_EQ(m.map("Square"), 0);
    EXPECT_EQ(m.settings.receive_address, "239.255.1." + std::to_string(expectedIndex("Square", 4) + 1));
}

TEST(MulticastMapping, RangesCountEveryAddress) {
    Mapping m("239.255.0.250-239.255.1.3", "T*", kLibrary.c_str(), "qolvtest_map_last");
    ASSERT_EQ(m.map("Topic"), 0);
    EXPECT_STREQ(m.settings.receive_address, "239.255.1.3");
}

TEST(MulticastMapping, UserFunctionFromLibrary) {
    {
        Mapping m(kFour, "*", kLibrary.c_str(), "qolvtest_map_by_length");
        EXPECT_TRUE(DDS_TransportMulticastMappingQosPolicy_is_consistentI(&m.policy));
        // Six characters modulo four addresses is 2, the index of the expected 239.255.1.3.
        ASSERT_EQ(m.map("abcdef"), 0);
        EXPECT_STREQ(m.settings.receive_address, "239.255.1.3");
    }
    // Both functions load and run, but their results are rejected, so mapping fails and no address
    // is written.
    for (const char *bad : {"qolvtest_map_negative", "qolvtest_map_count"}) {
        Mapping m(kFour, "*", kLibrary.c_str(), bad);
        qolvtest::LogCapture log;
        EXPECT_EQ(m.map("Square"), 1) << bad;
        EXPECT_EQ(m.settings.receive_address, nullptr);
        EXPECT_TRUE(log.contains("plugin function returned invalid value")) << bad;
    }
    qolvtest::LogCapture log;
    // The library loads but the function is not found in it, which fails both the mapping and the
    // consistency check. The next case fails one step earlier, at the library itself, and logs a
    // different message.
    Mapping missing(kFour, "*", kLibrary.c_str(), "no_such_function");
    EXPECT_EQ(missing.map("Square"), 1);
    EXPECT_FALSE(DDS_TransportMulticastMappingQosPolicy_is_consistentI(&missing.policy));
    EXPECT_TRUE(log.contains("load plugin's create function from library"));
    Mapping noLibrary(kFour, "*", "qolv_no_such_library", "f");
    EXPECT_FALSE(DDS_TransportMulticastMappingQosPolicy_is_consistentI(&noLibrary.policy));
    EXPECT_TRUE(log.contains("load plugin shared library library"));
}

TEST(MulticastMapping, ConsistencyMatchingAndSave) {
    qolvtest::LogCapture log;
    {
        Mapping m(kFour, "Square");
        // A topic outside the expression counts as a failure, not as a fall back to some default
        // address.
        EXPECT_EQ(m.map("Circle"), 1);
        EXPECT_EQ(m.settings.receive_address, nullptr);
    }
    {
        Mapping m(kFour, nullptr);
        EXPECT_FALSE(DDS_TransportMulticastMappingQosPolicy_is_consistentI(&m.policy));
        EXPECT_TRUE(log.contains("topic_expression cannot be null"));
    }
    {
        Mapping m("239.255.1.x", "*");
        EXPECT_FALSE(DDS_TransportMulticastMappingQosPolicy_is_consistentI(&m.policy));
        EXPECT_TRUE(log.contains("incorrect addresses string"));
    }
    Mapping a(kFour, "Square");
    Mapping b("239.255.2.1", "Circle", "lib", "fn");
    // The constructor set a maximum of 1, so this relies on set_length growing the sequence.
    ASSERT_NE(DDS_TransportMulticastMappingSeq_set_length(&a.policy.value, 2), 0);
    ASSERT_TRUE(
        DDS_TransportMulticastMapping_t_copy(DDS_TransportMulticastMappingSeq_get_reference(&a.policy.value, 1),
                                             DDS_TransportMulticastMappingSeq_get_reference(&b.policy.value, 0)));
    EXPECT_FALSE(DDS_TransportMulticastMappingQosPolicy_equals(&a.policy, &b.policy));
    // Saving against an identical base writes nothing. Against b, below, both entries of a are
    // written, although the second is a copy of b's only entry.
    EXPECT_EQ(saved([&](auto *c) { DDS_TransportMulticastMappingQosPolicy_save(&a.policy, &a.policy, c); }), "");
    const std::string out =
        saved([&](auto *c) { DDS_TransportMulticastMappingQosPolicy_save(&a.policy, &b.policy, c); });
    size_t elements = 0;
    // Searching again from one character past the last match finds each opening tag once.
    for (size_t pos = out.find("<element>"); pos != std::string::npos; pos = out.find("<element>", pos + 1)) {
        ++elements;
    }
    EXPECT_EQ(elements, 2u) << out;
    EXPECT_TRUE(has(out, "<function_name>fn</function_name>")) << out;
}
