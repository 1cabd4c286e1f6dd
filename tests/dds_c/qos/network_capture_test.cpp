// The network-capture parameters and their conversion to the core's record.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dds_c/dds_c.h"
#include "qolvcore/netio_capture.h"
#include "test_support.h"

namespace {

// Owns one set of capture parameters and offers short setters for its sequences, which are awkward
// to fill through the C interface. Initialize and finalize follow the scope.
struct Params {
    QOLV_Utility_NetworkCaptureParams_t p;
    Params() { QOLV_Utility_NetworkCaptureParams_t_initialize(&p); }
    ~Params() { QOLV_Utility_NetworkCaptureParams_t_finalize(&p); }
    // Replaces the whole list. Slots kept from an earlier call may still hold a string, so each
    // one is freed before its new copy is stored.
    void setTransports(const std::vector<std::string> &names) {
        ASSERT_TRUE(DDS_StringSeq_ensure_length(&p.transports, static_cast<DDS_Long>(names.size()),
                                                static_cast<DDS_Long>(names.size())));
        for (size_t i = 0; i < names.size(); ++i) {
            char **slot = DDS_StringSeq_get_reference(&p.transports, static_cast<DDS_Long>(i));
            DDS_String_free(*slot);
            *slot = DDS_String_dup(names[i].c_str());
        }
    }
    // Copies the names out for comparison with a vector. Every slot must hold a string, since a
    // std::string cannot be built from a null pointer.
    std::vector<std::string> transports() const {
        std::vector<std::string> out;
        for (DDS_Long i = 0; i < DDS_StringSeq_get_length(&p.transports); ++i) {
            out.emplace_back(DDS_StringSeq_get(&p.transports, i));
        }
        return out;
    }
    // Sets length and maximum to the number of CPUs and then overwrites each slot in the order
    // given.
    void setCpus(std::initializer_list<DDS_Long> cpus) {
        DDS_LongSeq *list = &p.checkpoint_thread_settings.cpu_list;
        ASSERT_TRUE(
            DDS_LongSeq_ensure_length(list, static_cast<DDS_Long>(cpus.size()), static_cast<DDS_Long>(cpus.size())));
        DDS_Long i = 0;
        for (DDS_Long cpu : cpus) {
            *DDS_LongSeq_get_reference(list, i++) = cpu;
        }
    }
    // Every scalar away from its default.
    void customize() {
        p.dropped_content = 0x5;
        p.traffic = 0x1;
        p.parse_encrypted_content = DDS_BOOLEAN_TRUE;
        p.checkpoint_thread_settings.mask = DDS_THREAD_SETTINGS_FLOATING_POINT;
        p.checkpoint_thread_settings.priority = 12;
        p.checkpoint_thread_settings.stack_size = 131072;
        p.frame_queue_size = 4096;
    }
};

// Mirrors the values of customize() and must change along with it. The Boolean is tested for truth
// only, and the sequences are compared by the tests themselves.
void expectCustomScalars(const QOLV_Utility_NetworkCaptureParams_t &p) {
    EXPECT_EQ(p.dropped_content, 0x5u);
    EXPECT_EQ(p.traffic, 0x1u);
    EXPECT_TRUE(p.parse_encrypted_content);
    EXPECT_EQ(p.checkpoint_thread_settings.mask, DDS_THREAD_SETTINGS_FLOATING_POINT);
    EXPECT_EQ(p.checkpoint_thread_settings.priority, 12);
    EXPECT_EQ(p.checkpoint_thread_settings.stack_size, 131072);
    EXPECT_EQ(p.frame_queue_size, 4096);
}

// Pins the default of each parameter, then checks that both functions refuse a null pointer.
TEST(NetworkCaptureParams, InitializeWritesTheDefault) {
    qolvtest::HeapCheck heap;
    Params params;
    const QOLV_Utility_NetworkCaptureParams_t &p = params.p;
    EXPECT_EQ(DDS_StringSeq_get_length(&p.transports), 0);
    EXPECT_EQ(p.dropped_content, 0u);
    EXPECT_EQ(p.traffic, 3u);
    EXPECT_FALSE(p.parse_encrypted_content);
    EXPECT_EQ(p.checkpoint_thread_settings.mask, DDS_THREAD_SETTINGS_STDIO);
    EXPECT_EQ(p.checkpoint_thread_settings.priority, -9999999);
    EXPECT_EQ(p.checkpoint_thread_settings.stack_size, -1);
    EXPECT_EQ(DDS_LongSeq_get_length(&p.checkpoint_thread_settings.cpu_list), 0);
    EXPECT_EQ(p.frame_queue_size, 2097152);

    qolvtest::LogCapture log;
    EXPECT_FALSE(QOLV_Utility_NetworkCaptureParams_t_initialize(nullptr));
    EXPECT_FALSE(QOLV_Utility_NetworkCaptureParams_t_finalize(nullptr));
    // One message from initialize and one from finalize.
    EXPECT_EQ(log.count("Bad parameter: params"), 2u);
}

TEST(NetworkCaptureParams, CopyIsDeepAndRefusesNullArguments) {
    qolvtest::HeapCheck heap;
    // Both are initialized before the copy, as dst's sequences must be in a valid state to be
    // grown.
    Params src, dst;
    src.customize();
    src.setTransports({"UDPv4", "SHMEM"});
    src.setCpus({2, 4});
    ASSERT_EQ(QOLV_Utility_NetworkCaptureParams_t_copy(&dst.p, &src.p), &dst.p);
    expectCustomScalars(dst.p);
    EXPECT_EQ(dst.transports(), (std::vector<std::string>{"UDPv4", "SHMEM"}));
    // Same text at a different address: each side frees its own strings.
    EXPECT_NE(DDS_StringSeq_get(&dst.p.transports, 0), DDS_StringSeq_get(&src.p.transports, 0));
    EXPECT_TRUE(DDS_ThreadSettings_is_equal(&dst.p.checkpoint_thread_settings, &src.p.checkpoint_thread_settings));

    qolvtest::LogCapture log;
    EXPECT_EQ(QOLV_Utility_NetworkCaptureParams_t_copy(nullptr, &src.p), nullptr);
    EXPECT_TRUE(log.contains("Bad parameter: dst"));
    EXPECT_EQ(QOLV_Utility_NetworkCaptureParams_t_copy(&dst.p, nullptr), nullptr);
    EXPECT_EQ(dst.transports().size(), 2u);  // left as it was
}

// Fills every member, converts to the core's record and back, and compares. The source and the
// target get different CPUs, so the last checks can tell whose list survived.
TEST(NetworkCaptureParams, RoundTripThroughTheCoreLosesOnlyTheCheckpointCpus) {
    qolvtest::HeapCheck heap;
    Params in, out;
    in.customize();
    in.p.parse_encrypted_content = 2;  // any non-zero value is true
    in.setTransports({"UDPv4", "SHMEM", "builtin.udpv6"});
    in.setCpus({1, 3});
    ZUVNetioCapParams core;
    // A non-zero pattern in every byte exposes any member that the conversion forgets to write.
    std::memset(&core, 0x7f, sizeof(core));
    ASSERT_TRUE(ZUVNetioCapParams_fromUtilityParams(&core, &in.p));
    // The core holds the list as one text, joined with commas and without spaces.
    EXPECT_STREQ(core.transports, "UDPv4,SHMEM,builtin.udpv6");
    // The 2 set above arrives as 1, so the core sees a plain true.
    EXPECT_EQ(core.parseEncryptedContent, 1);
    EXPECT_EQ(core.checkpointThreadPriority, 12);

    // The target starts with old contents: the transports must be replaced, while the CPUs and
    // num_uses must stay.
    out.setTransports({"stale"});
    out.setCpus({7});
    out.p.checkpoint_thread_settings.num_uses = 4;
    ASSERT_TRUE(ZUVNetioCapParams_toUtilityParams(&core, &out.p));
    in.p.parse_encrypted_content = DDS_BOOLEAN_TRUE;
    expectCustomScalars(out.p);
    EXPECT_EQ(out.transports(), (std::vector<std::string>{"UDPv4", "SHMEM", "builtin.udpv6"}));
    // The CPUs and num_uses are not carried: the target keeps its own.
    const DDS_LongSeq &cpus = out.p.checkpoint_thread_settings.cpu_list;
    ASSERT_EQ(DDS_LongSeq_get_length(&cpus), 1);
    EXPECT_EQ(DDS_LongSeq_get(&cpus, 0), 7);
    EXPECT_EQ(out.p.checkpoint_thread_settings.num_uses, 4);
}

TEST(NetworkCaptureParams, EmptyTransportsGiveAnEmptyTextAndBack) {
    Params in, out;
    ZUVNetioCapParams core;
    // Filling with 'x' leaves no terminator in the text, so the empty string found below was
    // written by the conversion.
    std::memset(&core, 'x', sizeof(core));
    ASSERT_TRUE(ZUVNetioCapParams_fromUtilityParams(&core, &in.p));
    EXPECT_STREQ(core.transports, "");
    // An empty text must clear the old entry and give no elements, not one element with an empty
    // name.
    out.setTransports({"UDPv4"});
    ASSERT_TRUE(ZUVNetioCapParams_toUtilityParams(&core, &out.p));
    EXPECT_TRUE(out.transports().empty());
}

// The joined text may have at most 126 characters, commas included. One long name and several
// shorter ones are tried on either side of that limit.
TEST(NetworkCaptureParams, TransportsMustFitTheCoreText) {
    struct Case {
        std::vector<std::string> names;
        bool fits;
    };
    const std::string sixty(60, 'a');
    const Case cases[] = {
        {{std::string(126, 'a')}, true},
        {{std::string(127, 'a')}, false},
        {{sixty, sixty, "bcde"}, true},    // 60 + 1 + 60 + 1 + 4 = 126
        {{sixty, sixty, "bcdef"}, false},  // 127
    };
    for (const Case &c : cases) {
        qolvtest::LogCapture log;
        Params in;
        in.setTransports(c.names);
        ZUVNetioCapParams core;
        EXPECT_EQ(ZUVNetioCapParams_fromUtilityParams(&core, &in.p) != 0, c.fits) << c.names.size();
        // The message must appear exactly when the conversion is refused.
        EXPECT_EQ(log.contains("StringSeq to delimited string"), !c.fits);
        if (c.fits) {
            // Both accepted rows were built to reach the limit exactly, so a text cut short would
            // show here.
            EXPECT_EQ(std::strlen(core.transports), 126u);
        }
    }

    qolvtest::LogCapture log;
    Params nullName;
    // The new slot holds a null string. It is refused like a list that is too long, not skipped or
    // written as an empty name.
    ASSERT_TRUE(DDS_StringSeq_ensure_length(&nullName.p.transports, 1, 1));
    ZUVNetioCapParams core;
    EXPECT_FALSE(ZUVNetioCapParams_fromUtilityParams(&core, &nullName.p));
    EXPECT_TRUE(log.contains("StringSeq to delimited string"));
}

TEST(NetworkCaptureParams, CoreTextWithoutTerminatorIsRefused) {
    qolvtest::LogCapture log;
    Params out;
    out.setTransports({"kept"});
    ZUVNetioCapParams core;
    std::memset(&core, 0, sizeof(core));
    // Overwrites the whole array, so no zero byte is left inside it to end the text.
    std::memset(core.transports, 'a', sizeof(core.transports));
    EXPECT_FALSE(ZUVNetioCapParams_toUtilityParams(&core, &out.p));
    EXPECT_TRUE(log.contains("StringSeq from delimited string"));
    // The refusal comes before the target is touched, so its old list is intact.
    EXPECT_EQ(out.transports(), (std::vector<std::string>{"kept"}));
    // A null on the side being read is refused in both directions.
    EXPECT_FALSE(ZUVNetioCapParams_toUtilityParams(nullptr, &out.p));
    EXPECT_FALSE(ZUVNetioCapParams_fromUtilityParams(&core, nullptr));
}

}  // namespace
