// Thread settings (CPU lists, equality, save) and the logging policy.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "qolvcore/osapi_thread.h"
#include "qos_test_support.h"
#include "test_support.h"

using qostest::has;
using qostest::saved;

namespace {

// Covers thread settings (CPU lists turned into a bitmap and back, equality, saving, defaults) and
// the logging policy, with the rules that tie file names to size and count limits. Thread owns one
// settings struct for its scope, filling the CPU list on construction and finalizing it on
// destruction. Logging policies are handled by hand: the copy test finalizes those it creates
// because they own their strings, while the table of rule cases only borrows literals.
struct Thread {
    DDS_ThreadSettings_t t;
    explicit Thread(std::initializer_list<DDS_Long> cpus = {}) {
        DDS_ThreadSettings_t_initialize(&t);
        // With no arguments this sets a length of 0, which gives the empty list that the test of
        // the defaults compares against.
        DDS_LongSeq_ensure_length(&t.cpu_list, static_cast<DDS_Long>(cpus.size()), static_cast<DDS_Long>(cpus.size()));
        DDS_Long i = 0;
        for (DDS_Long cpu : cpus) {
            *DDS_LongSeq_get_reference(&t.cpu_list, i++) = cpu;
        }
    }
    ~Thread() { DDS_ThreadSettings_t_finalize(&t); }
};

TEST(ThreadSettings, CpuListRoundTripsThroughTheBitmap) {
    // The list holds a repeat and a number the bitmap leaves out: 3 counts once and 1500 is
    // dropped, so bits 3 and 7 remain (8 | 128 = 136) and the count is 2.
    Thread in({3, 3, 1500, 7});
    ZUVOsapiCpuBitmap bitmap;
    ASSERT_EQ(DDS_ThreadSettings_cpuListToBitmap(&bitmap, &in.t), DDS_RETCODE_OK);
    EXPECT_EQ(bitmap.count, 2);
    EXPECT_EQ(bitmap.bits[0], (1u << 3) | (1u << 7));

    Thread out;
    // The bitmap keeps neither repeats nor list order, so the way back yields 3 and 7, not the
    // four original entries.
    ASSERT_EQ(DDS_ThreadSettings_CpuListFromBitmap(&bitmap, &out.t), DDS_RETCODE_OK);
    ASSERT_EQ(DDS_LongSeq_get_length(&out.t.cpu_list), 2);
    EXPECT_EQ(DDS_LongSeq_get(&out.t.cpu_list, 0), 3);
    EXPECT_EQ(DDS_LongSeq_get(&out.t.cpu_list, 1), 7);
}

TEST(ThreadSettings, UnknownRotationIsRefusedButTheBitmapFilled) {
    qolvtest::LogCapture log;
    Thread in({1});
    in.t.cpu_rotation = static_cast<DDS_ThreadSettingsCpuRotationKind>(2);
    ZUVOsapiCpuBitmap bitmap;
    EXPECT_EQ(DDS_ThreadSettings_cpuListToBitmap(&bitmap, &in.t), DDS_RETCODE_BAD_PARAMETER);
    // The bitmap is filled despite the refusal, with rotation 0 and CPU 1 counted. A caller learns
    // of the bad rotation from the return code, not from the bitmap.
    EXPECT_EQ(bitmap.rotation, 0);
    EXPECT_EQ(bitmap.count, 1);
    EXPECT_TRUE(log.contains("Bad parameter: rotation"));
}

TEST(ThreadSettings, EqualityComparesTheSetOfCpusAndTheListLength) {
    // The lists separate the two conditions: {1,2} and {2,1} agree in set and length, {1,1} and
    // {1,2} share a length but not a set, and {1} and {1,1} share a set but not a length.
    Thread a({1, 2}), b({2, 1}), c({1, 1}), d({1}), e({1, 1});
    EXPECT_TRUE(DDS_ThreadSettings_is_equal(&a.t, &b.t));
    EXPECT_FALSE(DDS_ThreadSettings_is_equal(&c.t, &a.t));
    EXPECT_FALSE(DDS_ThreadSettings_is_equal(&d.t, &e.t));
    // The CPU lists still match, so the priority alone makes these two unequal.
    b.t.priority = 5;
    EXPECT_FALSE(DDS_ThreadSettings_is_equal(&a.t, &b.t));
}

TEST(ThreadSettings, SaveWritesMaskNamesAndEveryDifferingPriority) {
    Thread self({0, 2});
    // 0x1B is binary 11011: bits 0, 1, 3 and 4 give the four names expected below, and bit 2 adds
    // none.
    self.t.mask = 0x1B;
    const std::string all =
        saved([&](ZUVXMLSaveContext *c) { DDS_ThreadSettings_save("thread", &self.t, nullptr, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(all, "<mask>FLOATING_POINT|STDIO|REALTIME_PRIORITY|PRIORITY_ENFORCE</mask>")) << all;
    EXPECT_TRUE(has(all, "<priority>-9999999</priority>")) << all;
    EXPECT_TRUE(has(all, "<cpu_rotation>THREAD_SETTINGS_CPU_NO_ROTATION</cpu_rotation>")) << all;
    // This member is left out although there is no base to compare with, so a null base does not
    // force everything into the output.
    EXPECT_FALSE(has(all, "num_uses")) << all;

    // Going back to the default priority from a base of 10 must be written.
    Thread base({0, 2});
    // Mask and CPU list are made equal to those of self, which leaves the priority as the only
    // difference to write.
    base.t.mask = 0x1B;
    base.t.priority = 10;
    const std::string diff =
        saved([&](ZUVXMLSaveContext *c) { DDS_ThreadSettings_save("thread", &self.t, &base.t, DDS_BOOLEAN_FALSE, c); });
    EXPECT_TRUE(has(diff, "<priority>-9999999</priority>")) << diff;
    EXPECT_FALSE(has(diff, "mask")) << diff;

    // Saving against itself gives an empty string, without even the enclosing thread element.
    EXPECT_EQ(
        saved([&](ZUVXMLSaveContext *c) { DDS_ThreadSettings_save("thread", &self.t, &self.t, DDS_BOOLEAN_FALSE, c); }),
        "");
}

TEST(ThreadSettings, GetDefaultEmptiesTheListAndClearsTheMask) {
    Thread t({4});
    t.t.mask = 3;
    t.t.num_uses = 2;
    // Runs on a struct already in use, with a CPU, a mask and a use count set. The comparison is
    // with a struct that was only initialized, so both routes must end in the same state.
    DDS_ThreadSettings_get_default(&t.t);
    Thread fresh;
    EXPECT_TRUE(DDS_ThreadSettings_is_equal(&t.t, &fresh.t));
}

// ---- Logging policy -----------------------------------------------------------

struct LoggingCase {
    DDS_Long bytesPerFile;
    // Null and empty count alike as no file: with a size limit set, both are refused.
    const char *file;
    // Null and empty both mean no suffix; only a non-empty one needs a size limit.
    const char *suffix;
    // -1 is accepted with or without a size limit, 0 is refused even with one, and a count such as
    // 3 needs one.
    DDS_Long files;
    const char *message;  // null: consistent
};

TEST(LoggingPolicy, FileSetRules) {
    // The rows show a two-way dependency: a size limit needs a file name and a file count other
    // than 0, while a file count or a suffix needs a size limit.
    const LoggingCase cases[] = {
        {-1, nullptr, nullptr, -1, nullptr},
        {0, "log", nullptr, -1, "inconsistent QoS policy: logging.max_bytes_per_file"},
        {1, "", nullptr, 2, "logging.max_bytes_per_file and logging.output_file"},
        {1, nullptr, nullptr, 2, "logging.max_bytes_per_file and logging.output_file"},
        {1, "log", nullptr, 0, "inconsistent QoS policy: logging.max_files"},
        {1, "log", nullptr, -1, nullptr},
        {-1, nullptr, nullptr, 3, "logging.max_bytes_per_file and logging.max_files"},
        {-1, "log", ".txt", -1, "logging.max_bytes_per_file and logging.output_file_suffix"},
        {-1, "log", "", -1, nullptr},
    };
    for (const LoggingCase &c : cases) {
        SCOPED_TRACE(c.bytesPerFile);
        // A new capture for each row, so a message from an earlier row cannot satisfy a later one.
        qolvtest::LogCapture log;
        DDS_LoggingQosPolicy p;
        DDS_LoggingQosPolicy_initialize(&p);
        p.max_bytes_per_file = c.bytesPerFile;
        // Borrows the literal from the table; the cast only removes const. The policy does not own
        // these strings, which is why the loop does not finalize it.
        p.output_file = const_cast<char *>(c.file);
        p.output_file_suffix = const_cast<char *>(c.suffix);
        p.max_files = c.files;
        EXPECT_EQ(DDS_LoggingQosPolicy_is_consistent(&p) != 0, c.message == nullptr);
        if (c.message != nullptr) {
            EXPECT_TRUE(log.contains(c.message)) << c.message;
        }
    }
}

TEST(LoggingPolicy, CopyEqualsAndSave) {
    qolvtest::HeapCheck heap;
    DDS_LoggingQosPolicy base;
    DDS_LoggingQosPolicy p;
    DDS_LoggingQosPolicy_initialize(&base);
    DDS_LoggingQosPolicy_initialize(&p);
    // Duplicated rather than assigned from a literal, because p is finalized below and must own
    // this string.
    p.output_file = DDS_String_dup("out.log");
    p.verbosity = static_cast<QOLV_Config_LogVerbosity>(5);
    DDS_LoggingQosPolicy copy;
    DDS_LoggingQosPolicy_initialize(&copy);
    ASSERT_EQ(DDS_LoggingQosPolicy_copy(&copy, &p), &copy);
    EXPECT_TRUE(DDS_LoggingQosPolicy_equals(&copy, &p));
    EXPECT_FALSE(DDS_LoggingQosPolicy_equals(&copy, &base));

    const std::string out = saved([&](ZUVXMLSaveContext *c) { DDS_LoggingQoSPolicy_save(&p, &base, c); });
    EXPECT_TRUE(has(out, "<output_file>out.log</output_file>")) << out;
    EXPECT_FALSE(has(out, "verbosity")) << out;  // 5 has no name
    // These members were not changed, so none may show up. The suffix name is longer than the
    // output_file element that is present, so that element cannot match it by accident.
    for (const char *same : {"category", "print_format", "output_file_suffix", "max_bytes_per_file", "max_files"}) {
        EXPECT_FALSE(has(out, same)) << same << "\n" << out;
    }
    const std::string full = saved([&](ZUVXMLSaveContext *c) { DDS_LoggingQoSPolicy_save(&base, nullptr, c); });
    EXPECT_TRUE(has(full, "<verbosity>ERROR</verbosity>")) << full;
    EXPECT_TRUE(has(full, "<print_format>DEFAULT</print_format>")) << full;
    // p and copy are finalized separately, so each holds its own "out.log". The empty result shows
    // that the save compares the text and not the pointers.
    EXPECT_EQ(saved([&](ZUVXMLSaveContext *c) { DDS_LoggingQoSPolicy_save(&p, &copy, c); }), "");

    // Finalized by hand here, before the heap check declared at the top leaves scope.
    DDS_LoggingQosPolicy_finalize(&copy);
    DDS_LoggingQosPolicy_finalize(&p);
    DDS_LoggingQosPolicy_finalize(&base);
}

}  // namespace
